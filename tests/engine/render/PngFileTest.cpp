#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "engine/render/PngFile.h"

namespace pinfall::test {
namespace {

// A screenshot that did not reach the disk is a failure with the reason, never "wrote".
TEST(PngFile, AWriteReportsAFullDiskAndWhatItWroteReadsBack) {
    RgbaImage image;
    image.width = 2;
    image.height = 1;
    image.pixels = {255, 0, 0, 255, 0, 0, 255, 255};
    std::string error;
    EXPECT_FALSE(PngFile::Write("/dev/full", image, error));
    EXPECT_EQ(error, "cannot write /dev/full: writing failed: no space left on the device");

    const std::string path = ::testing::TempDir() + "png-" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(PngFile::Write(path, image, error)) << error;
    RgbaImage back;
    ASSERT_TRUE(PngFile::Read(path, back, error)) << error;
    EXPECT_EQ(back.pixels, image.pixels);
    ::unlink(path.c_str());
}

}  // namespace
}  // namespace pinfall::test
