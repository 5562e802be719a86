#pragma once
// view_picture: a rectangle of the calling window's view as it stands on
// screen, in its device pixels. The bars of a list stand still while the list
// scrolls under them, yet a view drawn without compositing paints them again
// on every scrolled frame; the page paints this picture of them instead.

#include "core/bytes.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace qvn::own {

/** Where the picture lies: in the view's own (logical) pixels, and its size in device pixels. */
struct PictureRect {
    double x = 0;
    double y = 0;
    int width = 0;  // device pixels
    int height = 0;
};

/**
 * The page's rectangle (CSS pixels) on a view of `view_width` × `view_height`
 * logical pixels at the page zoom `zoom` and the device scale `scale`; none,
 * with the reason in `why`, unless it lies whole in the view on whole device
 * pixels (a picture between pixels would be blurred where the page paints it).
 */
std::optional<PictureRect> picture_rect(double x, double y, double width, double height, double zoom, int scale,
                                        int view_width, int view_height, std::string& why);

/**
 * The answer's bytes: the width and the height (each 4 bytes, little-endian),
 * then each pixel's red, green, blue and alpha, not premultiplied, row by row,
 * from cairo's ARGB32 pixels (premultiplied, native order) of `stride` bytes a row.
 */
Bytes rgba_picture(const std::uint8_t* argb32, int stride, int width, int height);

} // namespace qvn::own
