/*
 * Clips textured triangles to a polygon by cutting triangles against triangles. begin() splits the
 * polygon into counter-clockwise clip triangles by removing ears; clipTriangles() then runs each
 * valid input triangle against those whose bounds it meets, and clipOne() appends what remains to
 * the output lists. The clip triangles stay until the next begin(), while the output lasts until
 * the next clipTriangles(). The sign of cross() decides inside and outside throughout, so the
 * counter-clockwise order must hold.
 */
#include "skeleton/SkeletonClipping.h"

#include <algorithm>
#include <cmath>

namespace skel {

namespace {

// Twice the signed area of (a, b, c): positive when c lies left of the line from a to b, zero when
// the three are in line.
float cross(float ax, float ay, float bx, float by, float cx, float cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Needs a counter-clockwise triangle. Points on an edge count as inside, so a corner that merely
// touches a candidate ear blocks it.
bool inTriangle(float px, float py, const float* t) {
    return cross(t[0], t[1], t[2], t[3], px, py) >= 0 && cross(t[2], t[3], t[4], t[5], px, py) >= 0 &&
           cross(t[4], t[5], t[0], t[1], px, py) >= 0;
}

}  // namespace

bool SkeletonClipping::begin(const float* polygon, size_t floatCount) {
    _active = false;
    _clipTriangles.clear();
    size_t n = floatCount / 2;
    if (n < 3) return false;
    // Ear clipping on a counter-clockwise copy.
    std::vector<float> points(polygon, polygon + n * 2);
    // Twice the signed area, summed in double to limit cancellation. The unit square (0,0), (1,0),
    // (1,1), (0,1) gives 2; the same corners in reverse give -2.
    double area = 0;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        area += static_cast<double>(points[2 * j]) * points[2 * i + 1] -
                static_cast<double>(points[2 * i]) * points[2 * j + 1];
    if (!std::isfinite(area) || std::fabs(area) < 1e-6) return false;
    std::vector<size_t> ring(n);
    // The ring holds corner indices and shrinks as ears go, while the points stay put. A clockwise
    // polygon is walked backwards, so the rest of the method can assume counter-clockwise order.
    for (size_t i = 0; i < n; ++i) ring[i] = area > 0 ? i : n - 1 - i;
    auto px = [&](size_t r) { return points[2 * ring[r]]; };
    auto py = [&](size_t r) { return points[2 * ring[r] + 1]; };
    while (ring.size() > 3) {
        size_t m = ring.size(), ear = m;
        for (size_t i = 0; i < m && ear == m; ++i) {
            size_t prev = (i + m - 1) % m, next = (i + 1) % m;
            if (cross(px(prev), py(prev), px(i), py(i), px(next), py(next)) <= 0) continue;  // reflex
            const float t[6] = {px(prev), py(prev), px(i), py(i), px(next), py(next)};
            bool empty = true;
            for (size_t k = 0; k < m && empty; ++k) {
                if (k == prev || k == i || k == next) continue;
                empty = !inTriangle(px(k), py(k), t);
            }
            if (empty) ear = i;
        }
        // A self-crossing polygon may have no ear left: cut the first corner anyway, so that
        // the loop ends (the clip is then only approximate, never endless).
        if (ear == m) ear = 0;
        size_t prev = (ear + m - 1) % m, next = (ear + 1) % m;
        // A corner cut by force may be reflex or flat. Its triangle is left out then, because
        // clipOne() needs counter-clockwise triangles with area.
        if (cross(px(prev), py(prev), px(ear), py(ear), px(next), py(next)) > 0)
            _clipTriangles.insert(_clipTriangles.end(),
                                  {px(prev), py(prev), px(ear), py(ear), px(next), py(next)});
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(ear));
    }
    if (cross(px(0), py(0), px(1), py(1), px(2), py(2)) > 0)
        _clipTriangles.insert(_clipTriangles.end(), {px(0), py(0), px(1), py(1), px(2), py(2)});
    _active = !_clipTriangles.empty();
    return _active;
}

void SkeletonClipping::clipTriangles(const float* vertices, const float* uvs, size_t vertexCount,
                                     const uint16_t* triangles, size_t indexCount) {
    _outVertices.clear();
    _outUVs.clear();
    _outTriangles.clear();
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
        size_t ia = triangles[i], ib = triangles[i + 1], ic = triangles[i + 2];
        if (ia >= vertexCount || ib >= vertexCount || ic >= vertexCount) continue;
        const float *a = vertices + 2 * ia, *b = vertices + 2 * ib, *c = vertices + 2 * ic;
        float minX = std::min({a[0], b[0], c[0]}), maxX = std::max({a[0], b[0], c[0]});
        float minY = std::min({a[1], b[1], c[1]}), maxY = std::max({a[1], b[1], c[1]});
        for (size_t k = 0; k < _clipTriangles.size(); k += 6) {
            const float* t = &_clipTriangles[k];
            // A cheap rejection by bounding boxes before the full cut; boxes that only touch still
            // go on to clipOne().
            if (std::max({t[0], t[2], t[4]}) < minX || std::min({t[0], t[2], t[4]}) > maxX ||
                std::max({t[1], t[3], t[5]}) < minY || std::min({t[1], t[3], t[5]}) > maxY)
                continue;
            clipOne(a, b, c, uvs + 2 * ia, uvs + 2 * ib, uvs + 2 * ic, t);
        }
    }
}

void SkeletonClipping::clipOne(const float* a, const float* b, const float* c, const float* uvA,
                               const float* uvB, const float* uvC, const float* clip) {
    // Sutherland-Hodgman against the three edges of the (convex) clip triangle.
    _polyA.assign({a[0], a[1], b[0], b[1], c[0], c[1]});
    for (int e = 0; e < 3 && _polyA.size() >= 6; ++e) {
        float ex0 = clip[2 * e], ey0 = clip[2 * e + 1];
        float ex1 = clip[(2 * e + 2) % 6], ey1 = clip[(2 * e + 3) % 6];
        _polyB.clear();
        size_t n = _polyA.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            float sx = _polyA[2 * i], sy = _polyA[2 * i + 1];
            float tx = _polyA[2 * ((i + 1) % n)], ty = _polyA[2 * ((i + 1) % n) + 1];
            float ds = cross(ex0, ey0, ex1, ey1, sx, sy), dt = cross(ex0, ey0, ex1, ey1, tx, ty);
            if (ds >= 0) _polyB.insert(_polyB.end(), {sx, sy});
            if ((ds >= 0) != (dt >= 0)) {
                // Exactly one of ds and dt is negative here, so the divisor cannot be zero. With
                // ds = 3 and dt = -1 the crossing lies at f = 0.75 of the way from s to t.
                float f = ds / (ds - dt);
                _polyB.insert(_polyB.end(), {sx + (tx - sx) * f, sy + (ty - sy) * f});
            }
        }
        _polyA.swap(_polyB);
    }
    size_t n = _polyA.size() / 2;
    // Indices are 16 bits wide, so a piece that would take the output past 65535 vertices is
    // dropped whole.
    if (n < 3 || _outVertices.size() / 2 + n > 65535) return;
    // Texture coordinates from the point's barycentric weights in the original triangle.
    float det = cross(a[0], a[1], b[0], b[1], c[0], c[1]);
    if (std::fabs(det) < 1e-12f) return;
    uint16_t base = static_cast<uint16_t>(_outVertices.size() / 2);
    for (size_t i = 0; i < n; ++i) {
        float x = _polyA[2 * i], y = _polyA[2 * i + 1];
        // Each weight is a sub-triangle's area over the whole one. Both change sign with the
        // winding, so clockwise input triangles work as well.
        float wa = cross(x, y, b[0], b[1], c[0], c[1]) / det;
        float wb = cross(a[0], a[1], x, y, c[0], c[1]) / det;
        float wc = 1 - wa - wb;
        _outVertices.insert(_outVertices.end(), {x, y});
        _outUVs.insert(_outUVs.end(),
                       {uvA[0] * wa + uvB[0] * wb + uvC[0] * wc, uvA[1] * wa + uvB[1] * wb + uvC[1] * wc});
    }
    // The piece is convex, so a fan from its first point covers it: five points give three
    // triangles.
    for (size_t i = 1; i + 1 < n; ++i)
        _outTriangles.insert(_outTriangles.end(),
                             {base, static_cast<uint16_t>(base + i), static_cast<uint16_t>(base + i + 1)});
}

}  // namespace skel
