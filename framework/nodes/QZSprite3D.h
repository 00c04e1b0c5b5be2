#pragma once
// The framework's 3D model node: the engine's 3D sprite plus the interaction mix-in, so a model
// can be clicked, dragged and cloned like any framework node. Its touch test casts a ray from the
// touch through a camera (its own, else the running scene's default one) and intersects the
// touch box, turned into an oriented box in world space; the box is the visible meshes' (in the
// model's own space) or a custom one. It plays its file's animations with a repeat count and can
// draw its touch box as a green wireframe (a DrawNode3D child) for debugging. Main thread only.

#include <string>

#include "engine/3d/AABB.h"
#include "engine/3d/Sprite3D.h"
#include "framework/base/QZBase.h"

namespace engine {
class Action;
class Camera;
}  // namespace engine

class DrawNode3D;

class QZSprite3D : public engine::Sprite3D, public QZBase {
  public:
    // Autoreleased, content size = the bounding box's size; null (with the engine's log line)
    // when the model cannot be read. `camera` may be null.
    static QZSprite3D* create(const std::string& modelFile, engine::Camera* camera);
    // The same, then the texture of every mesh from `textureFile` (a missing picture logs and
    // keeps the model's own).
    static QZSprite3D* create(const std::string& modelFile, const std::string& textureFile,
                              engine::Camera* camera);
    QZSprite3D();
    ~QZSprite3D() override;

    using engine::Sprite3D::initWithFile;
    // Takes the camera, then reads the model; on success records the file name.
    virtual bool initWithFile(const std::string& file, engine::Camera* camera);
    virtual engine::Camera* getCamera3d() const { return _camera; }
    // Retained; null falls back to the running scene's default camera.
    virtual void setCamera3d(engine::Camera* camera);
    // The model file's default animation; see the named form.
    virtual engine::Action* playAnimation(float fromTime, float duration, int repeat, bool stopOthers);
    // The animation `animation` ("" the default) of `file` ("" the model's own file) from
    // fromTime for duration seconds, `repeat` times (<= 0: forever). stopOthers stops every
    // running action of the node first. Returns the running action; null, with nothing stopped,
    // when the file or animation cannot be had.
    virtual engine::Action* playAnimation(const std::string& file, const std::string& animation,
                                          float fromTime, float duration, int repeat, bool stopOthers);

    int getQZInstanceType() const override { return kInstanceSprite3D; }
    void onEnter() override;
    void onExit() override;
    // The engine's update, then the debug box redrawn while debug drawing is on.
    void update(float dt) override;

    // --- touch box (the model's own space) ---
    // The custom box when one is on; else the visible meshes' boxes, recomputed and merged.
    engine::AABB getTouchAABB();
    void setCustomizeTouchAABB(const engine::AABB& box);
    // Back to the meshes' box (the custom box is kept for later).
    void cancelCustomizeTouchAABB() { _customTouchAABBEnabled = false; }
    bool isCustomizeTouchAABB() const { return _customTouchAABBEnabled; }
    // Whether the touch's ray meets the touch box. False without any camera.
    bool containsTouchLocation(engine::Touch* touch) override;

    // --- debug drawing ---
    // On: a DrawNode3D child (made the first time) shows the touch box in opaque green, redrawn
    // every frame. Off: the child is removed and forgotten.
    void setDebugDrawEnabled(bool enabled);
    bool isDebugDrawEnabled() const { return _debugDrawEnabled; }
    DrawNode3D* getDebugDrawNode() const { return _debugDrawNode; }

    const std::string& getModelFileName() const { return _modelFileName; }
    const std::string& getModelTextureFileName() const { return _modelTextureFileName; }

    // --- mix-in host operations ---
    // A model has no picture to load or swap.
    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    void loadSpriteTextureAddSuffix(const char*, const char*, bool) override {}
    void loadSpriteTextureRemoveSuffix(const char*, bool) override {}
    // The bounding box's size.
    engine::Size getContentScaleSize() override;
    // The bounding box (parent space) carried to the world.
    engine::Rect getContentRectInWorld() override;
    // getContentRectInWorld() brought into the node's space.
    engine::Rect getContentRectInNode() override;
    // A new node on the model file (and the texture file), never with the camera; properties,
    // opacity, colour and cloned children as for every framework node. Null when the file can no
    // longer be read.
    QZBase* clone(bool withEvents, bool deep) override;

  private:
    std::string _modelFileName;
    std::string _modelTextureFileName;
    bool _debugDrawEnabled = false;
    DrawNode3D* _debugDrawNode = nullptr;  // a child while debug drawing is on (not retained)
    engine::AABB _debugBox;                // the box the debug node shows
    bool _debugBoxDrawn = false;
    engine::AABB _touchAABB;
    engine::AABB _customTouchAABB;
    bool _customTouchAABBEnabled = false;
    engine::Camera* _camera = nullptr;  // retained
};
