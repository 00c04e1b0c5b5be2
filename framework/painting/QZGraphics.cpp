/*
 * Reads, writes, alpha-scales and flood-fills RGBA pixels in an image's own buffer, in place. The
 * fill is a scanline fill: fillColor pops a seed, fillLine paints left and right from it, and
 * searchNewSeed scans the rows above and below that span and pushes one seed for each run still to
 * paint. The seed stack and the pixels already painted are the only state between steps, so
 * painting must come before searching. Unusable images are logged and left untouched.
 */
#include "framework/painting/QZGraphics.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/render/Image.h"

using engine::Color4B;
using engine::Image;
using engine::Vec2;

namespace {

const char* const kTag = "QZGraphics";

// The image is usable as RGBA8888 pixels: non-null, not empty, 4 bytes a pixel.
bool usable(const Image* image, const char* what) {
    // The null test must come first, since the later ones dereference the image. Only the byte
    // count is compared, not the pixel format; the cast makes the product size_t, so large
    // pictures do not overflow int.
    if (!image || image->isEmpty() || image->getWidth() <= 0 || image->getHeight() <= 0 ||
        image->getDataLen() < static_cast<size_t>(image->getWidth()) * image->getHeight() * 4) {
        engine::Log::print(kTag, "%s: no RGBA8888 picture", what);
        return false;
    }
    return true;
}

bool inside(const Image* image, int x, int y, const char* what) {
    if (!usable(image, what)) return false;
    if (x < 0 || y < 0 || x >= image->getWidth() || y >= image->getHeight()) {
        engine::Log::print(kTag, "%s: pixel (%d, %d) outside %d x %d", what, x, y, image->getWidth(),
                           image->getHeight());
        return false;
    }
    return true;
}

// Sum of the four channel differences, 0 to 1020: (250, 10, 10, 255) against (255, 0, 0, 255)
// gives 5 + 10 + 10 + 0 = 25.
int distance(const unsigned char* p, const Color4B& c) {
    return std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b) + std::abs(p[3] - c.a);
}

Color4B at(const unsigned char* p) {
    return Color4B(p[0], p[1], p[2], p[3]);
}

void put(unsigned char* p, const Color4B& c) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

}  // namespace

void QZGraphics::setPointColor(Image* image, int x, int y, const Color4B& color) {
    if (!inside(image, x, y, "setPointColor")) return;
    put(image->getData() + (x + y * image->getWidth()) * 4, color);
}

void QZGraphics::setImagePointColor(Image* image, int x, int y, const Color4B& color) {
    setPointColor(image, x, y, color);
}

void QZGraphics::getPointColor(const Image* image, int x, int y, Color4B& out) {
    if (!inside(image, x, y, "getPointColor")) {
        // A failed read gives transparent black, which a caller cannot tell from a real pixel of
        // that colour.
        out = Color4B(0, 0, 0, 0);
        return;
    }
    out = at(image->getData() + (x + y * image->getWidth()) * 4);
}

void QZGraphics::getImagePointColor(const Image* image, int x, int y, Color4B& out) {
    getPointColor(image, x, y, out);
}

Color4B QZGraphics::getImagePointColor(const Image* image, int x, int y) {
    Color4B out;
    getPointColor(image, x, y, out);
    return out;
}

// The tolerance bounds the summed difference, not each channel. An empty list matches nothing, so
// a fill without borders stops only at the picture's limits.
bool QZGraphics::ccc4BEqual(const Color4B& color, const std::vector<Color4B>& colors, int tolerance) {
    const unsigned char p[4] = {color.r, color.g, color.b, color.a};
    for (const Color4B& c : colors)
        if (distance(p, c) <= tolerance) return true;
    return false;
}

void QZGraphics::blendAlpha(Image* image) {
    if (!usable(image, "blendAlpha")) return;
    unsigned char* p = image->getData();
    const size_t count = static_cast<size_t>(image->getWidth()) * image->getHeight();
    for (size_t i = 0; i < count; ++i, p += 4) {
        const float f = p[3] / 255.0f;
        // Truncates: 200 at alpha 128 becomes 100. Alpha itself stays, but low alphas lose colour
        // for good (200 at alpha 1 becomes 0), which unblendAlpha cannot bring back.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(static_cast<int>(p[c] * f));
    }
}

void QZGraphics::unblendAlpha(Image* image) {
    if (!usable(image, "unblendAlpha")) return;
    Image::unpremultiply(image->getData(), static_cast<size_t>(image->getWidth()) * image->getHeight());
}

// Returns the number of pixels painted, from which fillColor derives the span. Pixels that already
// have the fill colour are painted over and counted too, unless they match a border.
int QZGraphics::fillLine(Image* image, const Vec2& seed, const Color4B& fill,
                         const std::vector<Color4B>& borders, bool leftward, int tolerance) {
    if (!usable(image, "fillLine")) return 0;
    const int width = image->getWidth();
    const int x = static_cast<int>(seed.x);
    const int y = static_cast<int>(seed.y);
    if (x > width - 1) return 0;
    if (y < 0 || y >= image->getHeight() || x < 0) {
        engine::Log::print(kTag, "fillLine: seed (%d, %d) outside the picture", x, y);
        return 0;
    }
    unsigned char* row = image->getData() + static_cast<size_t>(y) * width * 4;
    int filled = 0;
    const int stepX = leftward ? -1 : 1;
    const int end = leftward ? 0 : width - 1;
    // The leftward pass starts beside the seed so that the two passes never count it twice. The
    // end column is excluded, so leftward stops before column 0 and rightward before the last one;
    // i >= 0 covers a leftward seed at x 0, where i starts at -1 and would never meet the end.
    for (int i = leftward ? x - 1 : x; i != end && i >= 0; i += stepX) {
        unsigned char* p = row + i * 4;
        if (ccc4BEqual(at(p), borders, tolerance)) break;
        put(p, fill);
        ++filled;
    }
    return filled;
}

void QZGraphics::searchNewSeed(Image* image, std::stack<Vec2>& seeds, int xLeft, int xRight, int y,
                               const Color4B& fill, const std::vector<Color4B>& borders, int tolerance) {
    if (!usable(image, "searchNewSeed")) return;
    const int width = image->getWidth();
    // The first and last rows get no new seeds, so only a starting seed placed there paints in
    // them.
    if (y <= 0 || y >= image->getHeight() - 1) return;
    xLeft = std::max(0, xLeft);
    xRight = std::min(width - 1, xRight);
    const unsigned char* row = image->getData() + static_cast<size_t>(y) * width * 4;
    bool inRun = false;
    for (int x = xLeft; x <= xRight; ++x) {
        const unsigned char* p = row + x * 4;
        // Leaving out pixels that already have the exact fill colour keeps painted rows from being
        // seeded again, which lets the loop in fillColor run dry.
        const bool fillable = distance(p, fill) != 0 && !ccc4BEqual(at(p), borders, tolerance);
        if (fillable) {
            inRun = true;
        } else if (inRun) {
            // The seed is the blocked pixel just after the run, which suits fillLine's leftward
            // pass starting at x - 1. Scanning columns 4 to 12 with a border at 8 pushes seeds at
            // 8 and 12.
            seeds.push(Vec2(static_cast<float>(x), static_cast<float>(y)));
            inRun = false;
        }
    }
    // A run reaching the end of the scan is seeded on its own last pixel, so the rightward pass
    // can carry on beyond xRight.
    if (inRun) seeds.push(Vec2(static_cast<float>(xRight), static_cast<float>(y)));
}

void QZGraphics::fillColor(Image* image, const Vec2& seed, const Color4B& fill,
                           const std::vector<Color4B>& borders, int tolerance) {
    if (!usable(image, "fillColor")) return;
    const int width = image->getWidth();
    const int height = image->getHeight();
    // A seed outside the picture is moved to the nearest edge pixel instead of being refused.
    Vec2 first(std::clamp(seed.x, 0.0f, static_cast<float>(width - 1)),
               std::clamp(seed.y, 0.0f, static_cast<float>(height - 1)));
    std::stack<Vec2> seeds;
    seeds.push(first);
    while (!seeds.empty()) {
        const Vec2 s = seeds.top();
        seeds.pop();
        const int left = fillLine(image, s, fill, borders, true, tolerance);
        int xLeft = static_cast<int>(s.x - left);
        const int right = fillLine(image, s, fill, borders, false, tolerance);
        // The rightward count includes the seed, hence the -1: seed 10 with 3 left and 4 right
        // spans 7 to 13. With nothing painted either way xRight falls below xLeft and the searches
        // find nothing.
        int xRight = static_cast<int>(s.x + right - 1);
        if (xLeft < 0) xLeft = 0;
        if (xRight >= width) xRight = width - 1;
        searchNewSeed(image, seeds, xLeft, xRight, static_cast<int>(s.y - 1), fill, borders, tolerance);
        searchNewSeed(image, seeds, xLeft, xRight, static_cast<int>(s.y + 1), fill, borders, tolerance);
    }
}

void QZGraphics::fillColor(Image* image, const Vec2& seed, const Color4B& fill, const Color4B& border,
                           int tolerance) {
    fillColor(image, seed, fill, std::vector<Color4B>{border}, tolerance);
}
