/*
 * Holds an RGBA picture as one byte array, row after row from the top, and offers the drawing
 * steps the writers need. Access to single pixels is clipped, so shapes and copied pictures may
 * hang over the edge. Filling and copying replace whole pixels, the shape methods change only
 * alpha, and blend() changes only colour.
 */
#include "Raster.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

namespace assetgen {

Raster::Raster(int width, int height, Rgba fill) : _width(width), _height(height) {
    assert(width > 0 && height > 0 && "a picture needs a positive size");
    // The cast comes first so that the product is computed in size_t and not in int.
    _pixels.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < _pixels.size(); i += 4) {
        _pixels[i] = fill.r;
        _pixels[i + 1] = fill.g;
        _pixels[i + 2] = fill.b;
        _pixels[i + 3] = fill.a;
    }
}

Rgba Raster::pixel(int x, int y) const {
    // Outside the picture reads give transparent black, and writes in setPixel() do nothing.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return Rgba{0, 0, 0, 0};
    const uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

void Raster::setPixel(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Raster::fillRect(int x, int y, int w, int h, Rgba colour) {
    // Clipped before the loop: x = -2 with w = 5 fills columns 0 to 2, and a negative width or
    // height fills nothing.
    for (int j = std::max(0, y); j < std::min(_height, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(_width, x + w); ++i) setPixel(i, j, colour);
}

// Sets alpha outside the ellipse if outside is true, otherwise inside it. Pixels are judged by
// their centres: in a 64 x 64 ellipse the corner pixel has dx = dy = -0.98, and the squares add up
// to 1.94, so it lies outside.
void Raster::setAlphaEllipse(int x, int y, int w, int h, uint8_t alpha, bool outside) {
    const double cx = x + w / 2.0, cy = y + h / 2.0, rx = w / 2.0, ry = h / 2.0;
    for (int j = 0; j < _height; ++j) {
        for (int i = 0; i < _width; ++i) {
            const double dx = (i + 0.5 - cx) / rx, dy = (j + 0.5 - cy) / ry;
            // An ellipse without width or height contains no pixel; the radius tests keep the
            // results of the division by zero out of the decision.
            const bool inside = rx > 0 && ry > 0 && dx * dx + dy * dy <= 1.0;
            if (inside != outside) _pixels[(static_cast<size_t>(j) * _width + i) * 4 + 3] = alpha;
        }
    }
}

// Even-odd rule: a pixel centre is inside if a ray to its right crosses an odd number of edges. In
// a square from 0 to 64, x = 0.5 has only the right edge ahead of it, so it is inside. An empty
// list clears the whole picture.
void Raster::clearOutsidePolygon(const std::vector<std::pair<double, double>>& pts) {
    for (int j = 0; j < _height; ++j) {
        for (int i = 0; i < _width; ++i) {
            const double px = i + 0.5, py = j + 0.5;
            bool inside = false;
            for (size_t a = 0, b = pts.size() - 1; a < pts.size(); b = a++) {
                const auto& pa = pts[a];
                const auto& pb = pts[b];
                // The first test is true only if the edge's ends lie on different sides of the
                // row, so their y values differ and the division below cannot be by zero.
                if ((pa.second > py) != (pb.second > py) &&
                    px < (pb.first - pa.first) * (py - pa.second) / (pb.second - pa.second) + pa.first)
                    inside = !inside;
            }
            if (!inside) _pixels[(static_cast<size_t>(j) * _width + i) * 4 + 3] = 0;
        }
    }
}

// Mixes by coverage, and 127 rounds to the nearest value: 200 over 100 at coverage 128 gives 38427
// / 255 = 150. Full coverage gives exactly c. The pixel's alpha stays, and c.a plays no part.
void Raster::blend(int x, int y, Rgba c, uint8_t coverage) {
    if (x < 0 || y < 0 || x >= _width || y >= _height || coverage == 0) return;
    uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
    const int k = coverage;
    p[0] = static_cast<uint8_t>((c.r * k + p[0] * (255 - k) + 127) / 255);
    p[1] = static_cast<uint8_t>((c.g * k + p[1] * (255 - k) + 127) / 255);
    p[2] = static_cast<uint8_t>((c.b * k + p[2] * (255 - k) + 127) / 255);
}

// Copies alpha too and does not mix, so transparent source pixels erase what was there.
void Raster::blit(const Raster& source, int x, int y) {
    for (int j = 0; j < source.height(); ++j)
        for (int i = 0; i < source.width(); ++i) setPixel(x + i, y + j, source.pixel(i, j));
}

Rgba Raster::colourFor(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    // Hue from the hash, full saturation, value 0.55..0.95: distinct and never grey.
    const double hue = (h % 3600) / 10.0;
    const double value = 0.55 + ((h >> 12) % 41) / 100.0;
    const double chroma = value;
    const double hp = hue / 60.0;
    // The middle channel rises and falls between sectors of 60 degrees: hp = 1.5 gives half of
    // chroma, hp = 2.25 a quarter. The third channel stays 0.
    const double xval = chroma * (1 - std::abs(static_cast<int>(hp) % 2 + (hp - static_cast<int>(hp)) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hp)) {
        case 0:
            r = chroma, g = xval;
            break;
        case 1:
            r = xval, g = chroma;
            break;
        case 2:
            g = chroma, b = xval;
            break;
        case 3:
            g = xval, b = chroma;
            break;
        case 4:
            r = xval, b = chroma;
            break;
        default:
            r = chroma, b = xval;
            break;
    }
    return Rgba{static_cast<uint8_t>(r * 255), static_cast<uint8_t>(g * 255), static_cast<uint8_t>(b * 255),
                255};
}

Rgba Raster::textColourOn(Rgba bg) {
    // The weights add up to 1000, so luma stays within 0 to 255. A green of 242 gives 142 and
    // black text; a red of 242 gives 72 and white text.
    const int luma = (bg.r * 299 + bg.g * 587 + bg.b * 114) / 1000;
    return luma > 140 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
}

}  // namespace assetgen
