/*
 * Turns a model file into a node that can be touched, animated and cloned. Creation loads the
 * model and records its file names, which later serve as the default animation source and as the
 * recipe for a clone. Touch tests and the debug wireframe take their box from the same place, so
 * the wireframe shows what a touch is tested against. While debug drawing is on, the per-frame
 * update compares that box with the last one drawn and rebuilds the lines only when needed.
 */
#include "framework/nodes/QZSprite3D.h"

#include <new>

#include "engine/3d/Animate3D.h"
#include "engine/3d/Animation3D.h"
#include "engine/3d/Camera.h"
#include "engine/3d/OBB.h"
#include "engine/3d/Ray.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "framework/nodes/DrawNode3D.h"

using engine::AABB;
using engine::Rect;
using engine::Vec2;
using engine::Vec3;

namespace {
// Compares exactly, with no tolerance: the smallest movement of a corner counts as a new box.
bool sameBox(const AABB& a, const AABB& b) {
    return a._min.x == b._min.x && a._min.y == b._min.y && a._min.z == b._min.z && a._max.x == b._max.x &&
           a._max.y == b._max.y && a._max.z == b._max.z;
}
}  // namespace

QZSprite3D* QZSprite3D::create(const std::string& modelFile, engine::Camera* camera) {
    auto* sprite = new (std::nothrow) QZSprite3D();
    if (sprite && sprite->init() && sprite->initWithFile(modelFile, camera)) {
        // Set only after the model is read, because the bounding box comes from its meshes.
        sprite->setContentSize(sprite->getBoundingBox().size);
        sprite->autorelease();
        return sprite;
    }
    // The node is not autoreleased yet at this point, so it is deleted directly; its destructor
    // gives back a camera that initWithFile had already taken. Deleting null does nothing.
    delete sprite;
    return nullptr;
}

QZSprite3D* QZSprite3D::create(const std::string& modelFile, const std::string& textureFile,
                               engine::Camera* camera) {
    QZSprite3D* sprite = create(modelFile, camera);
    if (!sprite) return nullptr;
    sprite->setTexture(textureFile);
    // Recorded so that clone can apply the same texture to its new model.
    sprite->_modelTextureFileName = textureFile;
    return sprite;
}

QZSprite3D::QZSprite3D() = default;

QZSprite3D::~QZSprite3D() {
    engine::safeRelease(_camera);
}

bool QZSprite3D::initWithFile(const std::string& file, engine::Camera* camera) {
    setCamera3d(camera);
    if (!Sprite3D::initWithFile(file)) return false;
    _modelFileName = file;
    return true;
}

void QZSprite3D::setCamera3d(engine::Camera* camera) {
    if (camera == _camera) return;
    // The new camera is retained before the old one is released, in case that release frees
    // something that was keeping the new one alive.
    engine::safeRetain(camera);
    engine::safeRelease(_camera);
    _camera = camera;
}

// ---------------------------------------------------------------- animations

engine::Action* QZSprite3D::playAnimation(float fromTime, float duration, int repeat, bool stopOthers) {
    return playAnimation("", "", fromTime, duration, repeat, stopOthers);
}

engine::Action* QZSprite3D::playAnimation(const std::string& file, const std::string& animation,
                                          float fromTime, float duration, int repeat, bool stopOthers) {
    engine::Animation3D* anim = engine::Animation3D::create(file.empty() ? _modelFileName : file, animation);
    if (!anim) return nullptr;
    engine::Animate3D* animate = engine::Animate3D::create(anim, fromTime, duration);
    if (!animate) return nullptr;
    engine::Action* action = nullptr;
    // A repeat of 3 plays three times, while 0 or -1 plays forever. The cast is reached only for
    // values of 1 or more, so a negative count cannot wrap into a huge one.
    if (repeat >= 1)
        action = engine::Repeat::create(animate, static_cast<unsigned int>(repeat));
    else
        action = engine::RepeatForever::create(animate);
    if (!action) return nullptr;
    // Placed after every step that can fail, so a bad file leaves the running actions alone, and
    // before runAction, which would otherwise have its new action stopped too.
    if (stopOthers) stopAllActions();
    return runAction(action);
}

// ---------------------------------------------------------------- lifecycle

void QZSprite3D::onEnter() {
    doOnEnter();
    Sprite3D::onEnter();
}

void QZSprite3D::onExit() {
    doOnExit();
    Sprite3D::onExit();
}

void QZSprite3D::update(float dt) {
    Sprite3D::update(dt);
    if (!_debugDrawEnabled || !_debugDrawNode) return;
    const AABB box = getTouchAABB();
    // The same box as last frame leaves the lines (and the GL buffer) as they are.
    if (_debugBoxDrawn && sameBox(box, _debugBox) && _debugDrawNode->getCount() == 24) return;
    _debugDrawNode->clear();
    // Cleared along with the lines. If the box turns empty and later returns to its old value, the
    // comparison above must not take it as already drawn.
    _debugBoxDrawn = false;
    // An empty box (no visible vertices) has no corners to draw.
    if (box.isEmpty()) return;
    Vec3 corners[8];
    box.getCorners(corners);
    _debugDrawNode->drawCube(corners, engine::Color4F(0, 1, 0, 1));
    _debugBox = box;
    _debugBoxDrawn = true;
}

void QZSprite3D::setDebugDrawEnabled(bool enabled) {
    if (enabled == _debugDrawEnabled) return;
    _debugDrawEnabled = enabled;
    if (enabled) {
        if (!_debugDrawNode) {
            _debugBoxDrawn = false;
            _debugDrawNode = DrawNode3D::create();
            if (_debugDrawNode) addChild(_debugDrawNode);
        }
        // The wireframe is drawn from update, so it needs the per-frame call. It is requested even
        // if the node could not be created; update then returns early.
        scheduleUpdate();
    } else if (_debugDrawNode) {
        // The parent holds the node, so removing it may free it; the pointer is cleared at once,
        // and turning drawing on again makes a new node.
        _debugDrawNode->removeFromParent();
        _debugDrawNode = nullptr;
    }
}

// ---------------------------------------------------------------- touch box

AABB QZSprite3D::getTouchAABB() {
    if (_customTouchAABBEnabled) return _customTouchAABB;
    // Recomputed on each call, so the box follows changes in the meshes; the field holds the
    // latest result.
    _touchAABB = getAABB();
    return _touchAABB;
}

void QZSprite3D::setCustomizeTouchAABB(const AABB& box) {
    _customTouchAABB = box;
    _customTouchAABBEnabled = true;
}

bool QZSprite3D::containsTouchLocation(engine::Touch* touch) {
    if (!touch) return false;
    engine::Director* director = engine::Director::getInstance();
    engine::Camera* camera = _camera;
    if (!camera) {
        engine::Scene* scene = director->getRunningScene();
        camera = scene ? scene->getDefaultCamera() : nullptr;
    }
    if (!camera) return false;
    // The view's own coordinates: points of the window, y downwards.
    const engine::Size win = director->getWinSize();
    const Vec2 p = touch->getLocation();
    // Flips y for the unprojection: in a window 640 high, a touch at y 100 becomes 540.
    const Vec2 view(p.x, win.height - p.y);
    // Depth 0 and depth 1 give the two ends of the line of sight under the touch; their difference
    // is the ray's direction.
    const Vec3 nearPoint = camera->unproject(win, Vec3{view.x, view.y, 0});
    const Vec3 farPoint = camera->unproject(win, Vec3{view.x, view.y, 1});
    const engine::Ray ray(nearPoint,
                          Vec3{farPoint.x - nearPoint.x, farPoint.y - nearPoint.y, farPoint.z - nearPoint.z});
    // The box is built in the model's space and only then transformed, so it turns with the node
    // instead of growing into a larger upright box.
    engine::OBB box(getTouchAABB());
    box.transform(getNodeToWorldTransform());
    return ray.intersects(box);
}

// ---------------------------------------------------------------- host operations

engine::Size QZSprite3D::getContentScaleSize() {
    return getBoundingBox().size;
}

Rect QZSprite3D::getContentRectInWorld() {
    const engine::Node* parent = getParent();
    const Rect box = getBoundingBox();
    // The bounding box already includes the node's own transform, so only the parent's is applied;
    // using the node's would count it twice. Without a parent the box is returned as it is.
    return parent ? parent->getNodeToWorldAffineTransform().applyToRect(box) : box;
}

Rect QZSprite3D::getContentRectInNode() {
    return getWorldToNodeAffineTransform().applyToRect(getContentRectInWorld());
}

QZBase* QZSprite3D::clone(bool withEvents, bool deep) {
    // The model is read again by name, and the texture form is chosen only when a texture file was
    // recorded. The null camera makes the copy's touch test use the running scene's default one
    // until it is given its own.
    QZSprite3D* copy = _modelTextureFileName.empty() ? create(_modelFileName, nullptr)
                                                     : create(_modelFileName, _modelTextureFileName, nullptr);
    if (!copy) return nullptr;
    copyProperties(this, copy, withEvents);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    cloneSubNodes(this, copy, withEvents, deep);
    return copy;
}
