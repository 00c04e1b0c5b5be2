/*
 * Answers containment, overlap and union questions about rectangles. The queries first bring their
 * operands to non-negative size through normalized, so the min and max edges can be compared
 * directly, and the stored rectangles stay as they were.
 */
#include "engine/math/Rect.h"

#include <algorithm>

namespace engine {

Rect Rect::normalized() const {
    Rect r = *this;
    if (r.size.width < 0) {
        // The origin must move before the sign flips, as it needs the negative width: x = 10 with
        // width -4 becomes x = 6 with width 4.
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

bool Rect::containsPoint(const Vec2& p) const {
    Rect r = normalized();
    return p.x >= r.getMinX() && p.x <= r.getMaxX() && p.y >= r.getMinY() && p.y <= r.getMaxY();
}

bool Rect::intersectsRect(const Rect& other) const {
    Rect a = normalized(), b = other.normalized();
    // Two rectangles miss each other when one lies strictly beyond the other on some axis. The
    // strict comparisons make a shared edge or corner count as a hit.
    return !(a.getMaxX() < b.getMinX() || b.getMaxX() < a.getMinX() || a.getMaxY() < b.getMinY() ||
             b.getMaxY() < a.getMinY());
}

// A zero-size rectangle at (5, 5) joined with (0, 0, 1, 1) therefore gives (0, 0, 5, 5).
Rect Rect::unionWithRect(const Rect& other) const {
    Rect a = normalized(), b = other.normalized();
    float minX = std::min(a.getMinX(), b.getMinX());
    float minY = std::min(a.getMinY(), b.getMinY());
    float maxX = std::max(a.getMaxX(), b.getMaxX());
    float maxY = std::max(a.getMaxY(), b.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine
