#pragma once
// A 3D model in the scene graph, read from a model file (see Model3D) and drawn with real GL:
// textured triangles with the depth test on, so its own faces hide each other where the target
// has a depth buffer (the headless screen has 24 bits; render textures made without one draw in
// queue order). Skinned meshes follow their bones on the GPU; rigid ones follow their node. An
// Animate3D action moves the pose.
//
// Placement: the node's 2D transform (position, rotation about z, scale, anchor at (0, 0)), then
// a depth position and turns about x and y in the model's space (setPositionZ, setRotation3D).
// Colour and opacity tint every mesh; textures are drawn premultiplied like sprites' (blend ONE,
// ONE_MINUS_SRC_ALPHA by default). Faces turned away from the viewer are not drawn (triangles
// are counter-clockwise seen from outside, as model formats write them; mirrored nodes too). A
// translucent sprite tests depth but does not write it.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/3d/AABB.h"
#include "engine/core/Node.h"
#include "engine/math/BlendFunc.h"

namespace engine {

class Mesh;
class Model3D;
class Texture2D;
struct Sprite3DDraw;  // what a render command of the sprite draws (Sprite3D.cpp)

class Sprite3D : public Node {
  public:
    // Null with a log line when the model cannot be read.
    static Sprite3D* create(const std::string& modelFile);
    Sprite3D();
    ~Sprite3D() override;
    // Reads the model through Model3DCache and builds the meshes, each with its material's
    // texture (white with a log line where it cannot be loaded). False with a log line when the
    // file is missing, damaged or of an unknown format; a sprite already holding a model keeps it.
    virtual bool initWithFile(const std::string& modelFile);

    // The same texture on every mesh; a file that cannot be loaded logs and changes nothing.
    void setTexture(const std::string& file);
    void setTexture(Texture2D* texture);

    const std::vector<Mesh*>& getMeshes() const { return _meshes; }
    Mesh* getMeshByIndex(size_t index) const { return index < _meshes.size() ? _meshes[index] : nullptr; }
    // The first mesh of that name, or null.
    Mesh* getMeshByName(const std::string& name) const;
    size_t getMeshCount() const { return _meshes.size(); }
    const std::shared_ptr<const Model3D>& getModel() const { return _model; }

    // The box of the visible meshes in the sprite's own space, each mesh's box brought to the
    // current pose; empty when no mesh is visible or has vertices. The boxes follow the pose and
    // the meshes shown alone, so while neither changed since the last call it gives the last
    // merge again without going through the vertices.
    AABB getAABB() const;
    // getAABB() in the parent's space, x and y only; a zero rectangle at the position when empty.
    Rect getBoundingBox() const override;

    void setPositionZ(float z);
    float getPositionZ() const { return _positionZ; }
    // Degrees about x, then y, in the model's space (z: the node's own rotation).
    void setRotation3D(const Vec3& degrees);
    const Vec3& getRotation3D() const { return _rotation3D; }
    const Mat4& getNodeToParentTransform() const override;

    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    // --- pose (animations drive it) ---
    size_t getPoseNodeCount() const { return _nodeLocal.size(); }
    // The node's transform relative to its parent node; out-of-range indices are ignored.
    void setPoseNodeTransform(size_t node, const Mat4& local);
    const Mat4& getPoseNodeTransform(size_t node) const;
    // The node's transform in the sprite's (model) space in the current pose.
    const Mat4& getPoseNodeModelTransform(size_t node) const;
    // Back to the model's bind pose.
    void resetPose();

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  private:
    void updatePose() const;

    std::shared_ptr<const Model3D> _model;
    std::vector<Mesh*> _meshes;  // retained
    BlendFunc _blendFunc = BlendFunc::alphaPremultiplied();
    float _positionZ = 0;
    Vec3 _rotation3D;
    mutable Mat4 _transform3D;
    std::vector<Mat4> _nodeLocal;
    mutable std::vector<Mat4> _nodeModel;
    mutable bool _poseDirty = true;
    uint64_t _poseVersion = 0;  // counts the changes of the pose
    // The last getAABB(): its result, the pose it was for and which meshes were shown.
    mutable AABB _aabb;
    mutable uint64_t _aabbPoseVersion = UINT64_MAX;
    mutable std::vector<bool> _aabbVisible;
    std::shared_ptr<Sprite3DDraw> _lastDraw;  // the record of the last visit
};

}  // namespace engine
