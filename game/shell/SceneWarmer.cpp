/*
 * Cuts a node tree into small subtrees and draws them, a few per call, into a shrunken off-screen
 * render texture. collect() fills the retained list and puts the cursor back to its start; each
 * warmNext() call moves the cursor on, making the texture first if there is none. Once the cursor
 * passes the end, the list and the texture are released together.
 */
#include "game/shell/SceneWarmer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"

SceneWarmer::~SceneWarmer() {
    engine::safeRelease(_target);
}

void SceneWarmer::collect(engine::Node* root) {
    _units.clear();
    // The texture is left alone here, so one made ahead by prepare() serves the new units.
    _next = 0;
    if (root) collectUnits(root);
}

void SceneWarmer::collectUnits(engine::Node* node) {
    for (engine::Node* child : node->getChildren()) {
        // A hidden node is not drawn when the scene is shown either.
        if (!child->isVisible()) continue;
        // A subtree of 8 nodes stays whole; one of 9 is entered and its visible children are
        // judged in turn. The count includes hidden descendants, so they can cause a split too.
        if (countNodes(child) > kUnitNodes) {
            collectUnits(child);
        } else {
            _units.emplace_back(child);
        }
    }
}

int SceneWarmer::countNodes(const engine::Node* node) {
    int count = 1;
    for (const engine::Node* child : node->getChildren()) count += countNodes(child);
    return count;
}

bool SceneWarmer::prepare() {
    if (_target) return true;
    engine::Director* director = engine::Director::getInstance();
    engine::Renderer* renderer = director->getRenderer();
    if (!renderer) return false;
    const engine::Size size = director->getWinSize();
    // Rounded up: a window 1334 wide gives 333.5, hence 334. The floor of 1 keeps a zero-sized
    // window from asking for an empty texture.
    const int width = std::max(1, static_cast<int>(std::ceil(size.width * kTargetScale)));
    const int height = std::max(1, static_cast<int>(std::ceil(size.height * kTargetScale)));
    _target = engine::RenderTexture::create(width, height);
    if (!_target) return false;
    // This reference keeps the texture across frames until clear() or the destructor drops it.
    _target->retain();
    engine::LayerColor* point = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), 1, 1);
    renderer->render();  // what was queued before belongs to the screen
    _target->beginWithClear(0, 0, 0, 0);
    if (point) point->visit(renderer, engine::Mat4::identity(), engine::Node::FLAGS_TRANSFORM_DIRTY);
    _target->end();
    renderer->render();
    return true;
}

bool SceneWarmer::warmNext(int units) {
    if (isDone()) return false;
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (!prepare()) {
        clear();
        return false;
    }
    renderer->render();  // what was queued before belongs to the screen
    _target->beginWithClear(0, 0, 0, 0);
    const engine::Mat4 shrink = engine::Mat4::scaling(kTargetScale, kTargetScale);
    // The cursor moves in the loop header, so a skipped unit also uses up one of `units`. With 10
    // parts and 4 per call, the calls handle 4, 4 and 2 and return true, true, false.
    for (int i = 0; i < units && !isDone(); ++i, ++_next) {
        engine::Node* unit = _units[_next].get();
        const engine::Node* parent = unit->getParent();
        if (!parent) continue;  // taken out of the scene since
        // The parent's transform applies first and the shrink after it: a point at (400, 200) in
        // the world lands at (100, 50) in the picture.
        unit->visit(renderer, shrink * parent->getNodeToWorldTransform(),
                    engine::Node::FLAGS_TRANSFORM_DIRTY);
    }
    _target->end();
    renderer->render();
    if (!isDone()) return true;
    clear();
    return false;
}

void SceneWarmer::clear() {
    _units.clear();
    _next = 0;
    engine::safeRelease(_target);
}
