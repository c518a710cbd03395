#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pinfall {

// An RGBA image, 8 bits a channel, rows from the top.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    const std::uint8_t* At(int x, int y) const {
        return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

// Writing and reading PNG files (screenshots, and the tests that look at them).
class PngFile {
  public:
    // Writes `image`; on failure returns false with `error` naming the file.
    static bool Write(const std::string& path, const RgbaImage& image, std::string& error);
    // Reads a PNG as RGBA; on failure returns false with `error` naming the file.
    static bool Read(const std::string& path, RgbaImage& image, std::string& error);
};

}  // namespace pinfall
