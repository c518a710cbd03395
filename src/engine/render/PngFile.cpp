/*
 * Converts between RgbaImage and PNG files with the stb libraries, whose code is compiled into
 * this unit with internal linkage. Write checks the image, encodes it into a string in memory and
 * hands that to OutsideFile, while Read decodes straight from the path.
 */
#include "engine/render/PngFile.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/core/OutsideFile.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace pinfall {

bool PngFile::Write(const std::string& path, const RgbaImage& image, std::string& error) {
    // A 2 x 3 image must hold exactly 2 * 3 * 4 = 24 bytes, as the encoder gets a bare pointer and
    // cannot check it.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        error = "cannot write " + path + ": the image is empty or its size is inconsistent";
        return false;
    }
    // Encoded in memory, then written and closed with every step checked: a full disk is
    // a failed screenshot, not a silent one.
    std::string bytes;
    // It captures nothing, so it converts to the plain function pointer stb takes; the string
    // travels through `context`.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    if (stbi_write_png_to_func(append, &bytes, image.width, image.height, 4, image.pixels.data(),
                               image.width * 4) == 0) {
        error = "cannot write " + path + ": the PNG encoder failed";
        return false;
    }
    if (!OutsideFile::Write(path, bytes, error)) {
        error = "cannot write " + error;
        return false;
    }
    return true;
}

bool PngFile::Read(const std::string& path, RgbaImage& image, std::string& error) {
    int w = 0;
    int h = 0;
    int channels = 0;
    // The final 4 asks for four channels whatever the file stores, so `channels`, the file's own
    // count, plays no part in the size below.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (data == nullptr) {
        error = "cannot read " + path + ": " + stbi_failure_reason();
        return false;
    }
    image.width = w;
    image.height = h;
    image.pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace pinfall
