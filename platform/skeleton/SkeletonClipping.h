#pragma once
// Cuts textured triangles to a clipping polygon on the CPU, so that clipping needs no stencil
// buffer and batches like everything else. The polygon (any simple polygon, either winding) is
// split into triangles once per begin(); each drawn triangle is cut against each of them, and the
// pieces, which never overlap, keep their interpolated texture coordinates.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skel {

class SkeletonClipping {
  public:
    // `polygon` holds x, y pairs in skeleton space. False, and no clipping, for fewer than three
    // points or a polygon without area.
    bool begin(const float* polygon, size_t floatCount);
    void end() { _active = false; }
    bool isClipping() const { return _active; }

    // Cuts the triangles (indices into vertexCount x, y positions and u, v pairs). The result
    // replaces the previous one.
    void clipTriangles(const float* vertices, const float* uvs, size_t vertexCount, const uint16_t* triangles,
                       size_t indexCount);
    const std::vector<float>& getVertices() const { return _outVertices; }  // x, y pairs
    const std::vector<float>& getUVs() const { return _outUVs; }
    const std::vector<uint16_t>& getTriangles() const { return _outTriangles; }

  private:
    // Appends the part of triangle (a, b, c) inside clip triangle `clip` (counter-clockwise).
    void clipOne(const float* a, const float* b, const float* c, const float* uvA, const float* uvB,
                 const float* uvC, const float* clip);

    bool _active = false;
    std::vector<float> _clipTriangles;  // 6 floats each, counter-clockwise
    std::vector<float> _outVertices, _outUVs;
    std::vector<uint16_t> _outTriangles;
    std::vector<float> _polyA, _polyB;  // scratch for the cut
};

}  // namespace skel
