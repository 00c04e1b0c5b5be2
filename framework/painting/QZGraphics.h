#pragma once
// Static helpers on the pixels of an RGBA8888 engine image: single pixels, colour comparison with
// a tolerance, straight <-> premultiplied alpha, and a scanline seed flood fill bounded by border
// colours. No instances, no state. Main thread (or any thread that owns the image).
//
// Pixel (x, y) is at byte offset (x + y * width) * 4 of the image data; row 0 is the data's first
// row (the top row of a decoded PNG, the bottom row of an unflipped render-texture read-back).
// Callers keep x in [0, width) and y in [0, height); an out-of-range pixel, a null or empty image
// is logged and reads as transparent black / is not written.

#include <stack>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"

namespace engine {
class Image;
}

class QZGraphics {
  public:
    QZGraphics() = delete;

    static void setPointColor(engine::Image* image, int x, int y, const engine::Color4B& color);
    static void setImagePointColor(engine::Image* image, int x, int y, const engine::Color4B& color);
    static void getPointColor(const engine::Image* image, int x, int y, engine::Color4B& out);
    static void getImagePointColor(const engine::Image* image, int x, int y, engine::Color4B& out);
    static engine::Color4B getImagePointColor(const engine::Image* image, int x, int y);

    // True when the sum of the absolute channel differences between `color` and at least one entry
    // is at most `tolerance` (0..1020); false for an empty list.
    static bool ccc4BEqual(const engine::Color4B& color, const std::vector<engine::Color4B>& colors,
                           int tolerance);

    // In place: rgb = trunc(c * a / 255) (single precision); alpha unchanged.
    static void blendAlpha(engine::Image* image);
    // In place, pixels with alpha > 0: rgb = trunc(c / (a / 255)), at most 255; alpha-0 pixels kept.
    static void unblendAlpha(engine::Image* image);

    // Fills one run of row trunc(seed.y) starting at column trunc(seed.x) (rightward) or just left
    // of it (leftward), up to the first border pixel; the walk never reaches the last column, and a
    // leftward walk never column 0. Returns the number of pixels filled.
    static int fillLine(engine::Image* image, const engine::Vec2& seed, const engine::Color4B& fill,
                        const std::vector<engine::Color4B>& borders, bool leftward, int tolerance);
    // Pushes one seed per run of fillable pixels (not the fill colour, not a border) of row y over
    // columns xLeft..xRight. Rows 0 and height - 1 are never searched.
    static void searchNewSeed(engine::Image* image, std::stack<engine::Vec2>& seeds, int xLeft, int xRight,
                              int y, const engine::Color4B& fill, const std::vector<engine::Color4B>& borders,
                              int tolerance);
    // Flood fill from `seed` (clamped into the image) through 4-connected non-border pixels. The
    // last column is never filled, the outer rows only on the first seed's row.
    static void fillColor(engine::Image* image, const engine::Vec2& seed, const engine::Color4B& fill,
                          const std::vector<engine::Color4B>& borders, int tolerance);
    static void fillColor(engine::Image* image, const engine::Vec2& seed, const engine::Color4B& fill,
                          const engine::Color4B& border, int tolerance);
};
