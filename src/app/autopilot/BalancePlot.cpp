/*
 * Turns the recorded samples and purchases into a chart in memory and hands it to the PNG writer.
 * Every shape, text included, ends up as filled rectangles that one bounds-checked pixel write
 * puts into the image. The drawing first fits round axis steps to the data, then maps seconds and
 * money to pixels through two small functions. Later layers paint over earlier ones, so the order
 * matters: grid, axes, purchase marks, curves, and the legend last.
 */
#include "app/autopilot/BalancePlot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/autopilot/BalanceRecorder.h"
#include "engine/render/PngFile.h"

#include <stb_easy_font.h>

namespace pinfall {

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

constexpr Rgb kBackground{255, 255, 255};
constexpr Rgb kInk{40, 40, 40};
constexpr Rgb kGrid{225, 225, 225};
constexpr Rgb kWallet{31, 119, 180};
constexpr Rgb kEarned{230, 120, 20};
constexpr Rgb kMark{150, 60, 160};

// Margins around the plot area, in pixels; the axis numbers and titles are drawn inside them.
constexpr int kLeft = 80;
constexpr int kRight = 24;
constexpr int kTop = 44;
constexpr int kBottom = 56;

// Draws on an image it does not own. The image must have its size and pixel storage set first,
// since the bounds check trusts `width` and `height`.
class Canvas {
  public:
    explicit Canvas(RgbaImage& image) : image_(image) {}

    void Pixel(int x, int y, Rgb c) {
        // Clipping here lets the shapes and labels above run past the edges without checks of
        // their own.
        if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) {
            return;
        }
        std::uint8_t* p = &image_.pixels[(static_cast<std::size_t>(y) * image_.width + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 255;
    }
    // Both corners are included and may come in either order, so a box n pixels wide ends at x0 +
    // n - 1.
    void Fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
                Pixel(x, y, c);
            }
        }
    }
    // A line `width` pixels thick.
    void Line(double x0, double y0, double x1, double y1, Rgb c, int width = 1) {
        // Stepping along the longer axis leaves no gaps, and the minimum of 1 avoids dividing by
        // zero when both ends coincide.
        const double steps = std::max({std::fabs(x1 - x0), std::fabs(y1 - y0), 1.0});
        for (int i = 0; i <= static_cast<int>(steps); ++i) {
            const double t = i / steps;
            const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t));
            const int y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
            // Splits the thickness around the centre: width 3 covers x - 1 to x + 1, width 2
            // covers x - 1 to x.
            Fill(x - width / 2, y - width / 2, x + (width - 1) / 2, y + (width - 1) / 2, c);
        }
    }
    // Text at `scale` times the 7-pixel bitmap font, its top-left corner at (x, y).
    void Text(int x, int y, const std::string& text, Rgb c, int scale = 2) {
        // Reused by every call, so text must be drawn from one thread at a time. At 64 bytes a
        // quad it holds 1024 quads.
        static std::vector<char> buffer(64 * 1024);
        // The font library takes a mutable, zero-terminated string, hence the copy.
        std::vector<char> mutableText(text.begin(), text.end());
        mutableText.push_back('\0');
        unsigned char colour[4] = {c.r, c.g, c.b, 255};
        const int quads = stb_easy_font_print(0, 0, mutableText.data(), colour, buffer.data(),
                                              static_cast<int>(buffer.size()));
        for (int q = 0; q < quads; ++q) {
            // Four vertices of 16 bytes each: x, y, z as floats, then the colour.
            const float* v0 = reinterpret_cast<const float*>(buffer.data() + q * 64);
            // Vertex 2 is the corner opposite vertex 0, so these two give the whole rectangle. The
            // quads are laid out at the origin, then scaled and moved; the -1 below is there
            // because Fill includes its end pixel.
            const float* v2 = reinterpret_cast<const float*>(buffer.data() + q * 64 + 32);
            Fill(x + static_cast<int>(v0[0] * scale), y + static_cast<int>(v0[1] * scale),
                 x + static_cast<int>(v2[0] * scale) - 1, y + static_cast<int>(v2[1] * scale) - 1,
                 c);
        }
    }
    static int TextWidth(const std::string& text, int scale = 2) {
        std::vector<char> mutableText(text.begin(), text.end());
        mutableText.push_back('\0');
        return stb_easy_font_width(mutableText.data()) * scale;
    }

  private:
    RgbaImage& image_;
};

// A round step for about `ticks` divisions of `range`: 1, 2 or 5 times a power of ten.
double NiceStep(double range, int ticks) {
    // The floor keeps the logarithm finite for an empty range. For range 30 and 10 ticks, raw is 3
    // and power is 1; 1 and 2 are too small, so the step is 5.
    const double raw = std::max(range, 1e-9) / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw) {
            return m * power;
        }
    }
    return 10.0 * power;
}

std::string Format(double value) {
    char text[32];
    // The tolerance hides the error that builds up as the grid loops add their step again and
    // again.
    if (std::fabs(value - std::round(value)) < 1e-6) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%.1f", value);
    }
    return text;
}

}  // namespace

std::string BalancePlot::ShortLabel(const std::string& name, const std::string& kind) {
    std::string label = name;
    // Matches only at the start of the name, so "Zone lane 2" becomes "lane 2" while a later "Zone
    // " stays.
    if (label.rfind("Zone ", 0) == 0) {
        label = label.substr(5);
    }
    if (kind == "upgrade") {
        // "Lane 3 upgrade" is cut before " upgrade" and becomes "Lane 3 up"; a name without that
        // word is kept whole.
        const auto cut = label.find(" upgrade");
        return (cut == std::string::npos ? label : label.substr(0, cut)) + " up";
    }
    if (kind == "hire") {
        const auto space = label.find(' ');
        return (space == std::string::npos ? label : label.substr(0, space)) + " hire";
    }
    return label;
}

void BalancePlot::Draw(const BalanceRecorder& books, RgbaImage& image) {
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.assign(static_cast<std::size_t>(kWidth) * kHeight * 4, 255);
    Canvas canvas(image);
    canvas.Fill(0, 0, kWidth - 1, kHeight - 1, kBackground);

    const auto& samples = books.Samples();
    const double endSeconds = std::max(books.Time(), samples.empty() ? 1.0 : samples.back().time);
    // A hair under, so a run of 30 minutes and a few frames of rounding ends at 30.
    const double minutes = std::max(endSeconds / 60.0 - 1e-3, 1.0 / 60.0);
    // The peak of every sample taken, so a long run's thinned curves keep their scale.
    double top = std::max(10.0, books.SampledPeak());
    // A peak of 870 gives a raw step of 145, rounded up to 200, and the top of the axis then rises
    // to 1000, a whole number of steps.
    const double yStep = NiceStep(top, 6);
    top = std::ceil(top / yStep) * yStep;
    const double xStep = NiceStep(minutes, 10);
    const double right = std::ceil(minutes / xStep - 1e-9) * xStep;

    const int x0 = kLeft;
    const int x1 = kWidth - kRight;
    const int y0 = kHeight - kBottom;  // the axis, money 0
    const int y1 = kTop;
    // Pixel y grows downwards, so money is subtracted from the axis row. With x from 80 to 876 and
    // a right end of 30 minutes, 900 seconds lands at 478.
    auto px = [&](double seconds) { return x0 + (x1 - x0) * (seconds / 60.0) / right; };
    auto py = [&](double money) { return y0 - (y0 - y1) * money / top; };

    // Grid and numbers.
    for (double m = 0.0; m <= top + 1e-9; m += yStep) {
        const int y = static_cast<int>(std::lround(py(m)));
        canvas.Line(x0, y, x1, y, kGrid);
        const std::string label = "$" + Format(m);
        // Right-aligned, ending 8 pixels left of the axis whatever the number's length.
        canvas.Text(x0 - 8 - Canvas::TextWidth(label), y - 6, label, kInk);
    }
    for (double t = 0.0; t <= right + 1e-9; t += xStep) {
        const int x = static_cast<int>(std::lround(px(t * 60.0)));
        canvas.Line(x, y1, x, y0, kGrid);
        canvas.Line(x, y0, x, y0 + 5, kInk);
        const std::string label = Format(t);
        canvas.Text(x - Canvas::TextWidth(label) / 2, y0 + 10, label, kInk);
    }
    canvas.Line(x0, y0, x1, y0, kInk, 2);
    canvas.Line(x0, y0, x0, y1, kInk, 2);
    const std::string xTitle = "game time (minutes)";
    canvas.Text((x0 + x1 - Canvas::TextWidth(xTitle)) / 2, kHeight - 22, xTitle, kInk);
    canvas.Text(8, 12, "money ($)", kInk);

    // Purchases: a dashed line and a short label. Labels go in the first row where they
    // clear the label before them, so purchases close together stay readable.
    const auto& purchases = books.Purchases();
    constexpr int kRows = 8;
    int rowEnd[kRows];
    // Far left of the image, so the first label in each row always fits.
    std::fill(rowEnd, rowEnd + kRows, -1000);
    for (std::size_t i = 0; i < purchases.size(); ++i) {
        const int x = static_cast<int>(std::lround(px(purchases[i].time)));
        for (int y = y1; y < y0; y += 8) {
            canvas.Line(x, y, x, std::min(y + 4, y0), kMark);
        }
        const std::string label = ShortLabel(purchases[i].name, purchases[i].kind);
        const int width = Canvas::TextWidth(label);
        int lx = x + 3;
        // Near the right edge the label flips to the left of its line to stay inside the plot.
        if (lx + width > x1) {
            lx = x - 3 - width;
        }
        int row = 0;
        // If a row's last label ends at 163, one starting at 150 moves down a row, as more than 6
        // pixels must separate them. The last row takes whatever is left, even if it overlaps.
        while (row < kRows - 1 && lx <= rowEnd[row] + 6) {
            ++row;
        }
        rowEnd[row] = lx + width;
        // The 72 pixels keep the first row below the legend, whose box ends 60 pixels under the
        // plot's top.
        const int ly = y1 + 72 + row * 18;
        // Blanks the grid and earlier purchases' dashes behind the text.
        canvas.Fill(lx - 1, ly - 2, lx + width, ly + 14, kBackground);
        canvas.Line(x, ly - 2, x, ly + 14, kMark);
        canvas.Text(lx, ly, label, kMark);
    }

    // The two curves.
    for (std::size_t i = 1; i < samples.size(); ++i) {
        canvas.Line(px(samples[i - 1].time), py(samples[i - 1].earned), px(samples[i].time),
                    py(samples[i].earned), kEarned, 2);
        // Drawn after the earned curve, so the wallet's colour shows wherever the two coincide, as
        // they do while nothing has been spent from an empty start.
        canvas.Line(px(samples[i - 1].time), py(samples[i - 1].wallet), px(samples[i].time),
                    py(samples[i].wallet), kWallet, 2);
    }

    // Legend, top left inside the plot.
    const int lx = x0 + 12;
    const int ly = y1 + 8;
    // An opaque box, so curves passing behind the legend do not cross its text.
    canvas.Fill(lx - 6, ly - 6, lx + 230, ly + 52, kBackground);
    canvas.Line(lx - 6, ly - 6, lx + 230, ly - 6, kGrid);
    canvas.Line(lx - 6, ly + 52, lx + 230, ly + 52, kGrid);
    canvas.Line(lx, ly + 6, lx + 26, ly + 6, kEarned, 3);
    canvas.Text(lx + 34, ly, "money earned", kInk);
    canvas.Line(lx, ly + 24, lx + 26, ly + 24, kWallet, 3);
    canvas.Text(lx + 34, ly + 18, "money in the wallet", kInk);
    for (int y = ly + 36; y < ly + 48; y += 5) {
        canvas.Line(lx + 13, y, lx + 13, y + 2, kMark);
    }
    canvas.Text(lx + 34, ly + 36, "purchase", kInk);
    canvas.Text(x0 + 260, 12, "Pinfall balance: autopilot from $0", kInk);
}

bool BalancePlot::Write(const BalanceRecorder& books, const std::string& path, std::string& error) {
    RgbaImage image;
    // Draw sizes the image itself, so an empty one will do; the result reported is that of the
    // file write.
    Draw(books, image);
    return PngFile::Write(path, image, error);
}

}  // namespace pinfall
