#include "own/view_picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvn::own {
namespace {

// A device pixel's edge: how far a rectangle's side may lie off it.
constexpr double kOnPixel = 1.0 / 64;

bool on_pixel(double v) { return std::fabs(v - std::round(v)) <= kOnPixel; }

void put_u32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

} // namespace

std::optional<PictureRect> picture_rect(double x, double y, double width, double height, double zoom, int scale,
                                        int view_width, int view_height, std::string& why) {
    for (double v : {x, y, width, height, zoom}) {
        if (!std::isfinite(v)) {
            why = "the rectangle is no number";
            return std::nullopt;
        }
    }
    if (!(zoom > 0) || scale < 1 || view_width < 1 || view_height < 1) {
        why = "the view has no size";
        return std::nullopt;
    }
    const double lx = x * zoom, ly = y * zoom, lw = width * zoom, lh = height * zoom;
    if (lx < 0 || ly < 0 || lw < 1 || lh < 1 || lx + lw > view_width + kOnPixel || ly + lh > view_height + kOnPixel) {
        why = "the rectangle is not within the view";
        return std::nullopt;
    }
    for (double v : {lx, ly, lw, lh}) {
        if (!on_pixel(v * scale)) {
            why = "the rectangle does not lie on device pixels";
            return std::nullopt;
        }
    }
    return PictureRect{std::round(lx * scale) / scale, std::round(ly * scale) / scale, static_cast<int>(std::round(lw * scale)),
                       static_cast<int>(std::round(lh * scale))};
}

Bytes rgba_picture(const std::uint8_t* argb32, int stride, int width, int height) {
    Bytes out;
    out.reserve(8 + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    put_u32(out, static_cast<std::uint32_t>(width));
    put_u32(out, static_cast<std::uint32_t>(height));
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* line = argb32 + static_cast<std::ptrdiff_t>(row) * stride;
        for (int col = 0; col < width; ++col) {
            std::uint32_t px;
            std::memcpy(&px, line + col * 4, 4);
            const std::uint32_t a = px >> 24;
            std::uint32_t r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
            if (a != 0 && a != 255) {
                r = std::min<std::uint32_t>(255, (r * 255 + a / 2) / a);
                g = std::min<std::uint32_t>(255, (g * 255 + a / 2) / a);
                b = std::min<std::uint32_t>(255, (b * 255 + a / 2) / a);
            }
            out.push_back(static_cast<std::uint8_t>(r));
            out.push_back(static_cast<std::uint8_t>(g));
            out.push_back(static_cast<std::uint8_t>(b));
            out.push_back(static_cast<std::uint8_t>(a));
        }
    }
    return out;
}

} // namespace qvn::own
