#pragma once
// One mesh of a 3D sprite: the sprite's own view of a mesh of its model, with its visibility,
// texture and box. The triangles belong to the shared model, and so do their GL buffers: every
// mesh drawn from the same model mesh in the same GL context draws from one vertex and one index
// buffer (made on the first draw, deleted with the last mesh that holds them), so that a hundred
// sprites of one model keep three buffers in the driver and its caches, not three hundred. Made
// and owned by its Sprite3D. Main thread only.

#include <memory>
#include <string>

#include "engine/3d/AABB.h"
#include "engine/3d/Model3D.h"
#include "engine/base/Ref.h"

namespace engine {

class Sprite3D;
class Texture2D;
struct MeshBuffers;  // the GL buffers of one model mesh (Mesh.cpp)

class Mesh : public Ref {
  public:
    // `owner` is not retained (it owns the mesh); the mesh keeps `model` (and so `data`, one of
    // its meshes) alive, also for a render command that outlives the sprite.
    static Mesh* create(Sprite3D* owner, std::shared_ptr<const Model3D> model, const Model3D::Mesh* data);
    ~Mesh() override;

    const std::string& getName() const { return _data->name; }
    void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }
    // Retained; null draws the mesh in its material's colour.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }
    // The box of the mesh's vertices in its sprite's current pose, in the sprite's (model) space;
    // empty for a mesh without vertices. calculateAABB() recomputes it.
    void calculateAABB();
    const AABB& getAABB() const { return _aabb; }
    const Model3D::Mesh& getData() const { return *_data; }
    size_t getVertexCount() const { return _data->vertexCount(); }
    size_t getIndexCount() const { return _data->indices.size(); }

    // Draws the triangles with the current program and palette (the attribute locations of the
    // bone weights and indices, -1 when the program has none). ownArrays: from the buffers' own
    // vertex array object, made on the first such draw and left bound (the caller binds 0 when
    // done; only where VertexArrays::isSupported()); else from the current attribute set, whose
    // position, texture and bone arrays the caller enables. False when nothing was drawn (no
    // triangles, no context, no vertex array object to be had). Internal to the sprite's render
    // command.
    bool drawNow(int weightLocation, int indexLocation, bool ownArrays);
    // The palette of this mesh in the sprite's current pose: three rows (x, y, z of an affine
    // matrix) per bone, or for a rigid mesh one entry, its node's transform.
    void computePalette(float* rows) const;

  private:
    Mesh() = default;
    bool ensureBuffers();

    Sprite3D* _owner = nullptr;
    std::shared_ptr<const Model3D> _model;
    const Model3D::Mesh* _data = nullptr;
    bool _visible = true;
    Texture2D* _texture = nullptr;  // retained
    AABB _aabb;
    std::shared_ptr<MeshBuffers> _buffers;  // those of _data, shared; null until the first draw
};

}  // namespace engine
