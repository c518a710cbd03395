#pragma once

#include <string>

namespace pinfall {

class BalanceRecorder;
struct RgbaImage;

// The balance plot: money in the wallet and money earned over game time, with a mark and a
// short label at every purchase, axes with numbers and a legend, drawn for a person to read
// at 900 × 500.
class BalancePlot {
  public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 500;

    // Draws the plot of `books` into `image` (resized to kWidth × kHeight).
    static void Draw(const BalanceRecorder& books, RgbaImage& image);
    // Draws and writes it as a PNG; false with `error` when the file cannot be written.
    static bool Write(const BalanceRecorder& books, const std::string& path, std::string& error);
    // A purchase's label on the plot: "lane 2", "Lane 3 up", "Ball hire".
    static std::string ShortLabel(const std::string& name, const std::string& kind);
};

}  // namespace pinfall
