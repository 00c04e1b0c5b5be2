#include "game/shell/SceneWarmer.h"

#include "engine/core/Director.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"

SceneWarmer::~SceneWarmer() {
    engine::safeRelease(_target);
}

void SceneWarmer::collect(engine::Node* root) {
    _units.clear();
    _next = 0;
    if (root) collectUnits(root);
}

void SceneWarmer::collectUnits(engine::Node* node) {
    for (engine::Node* child : node->getChildren()) {
        // A hidden node is not drawn when the scene is shown either.
        if (!child->isVisible()) continue;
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

bool SceneWarmer::warmNext(int units) {
    if (isDone()) return false;
    engine::Director* director = engine::Director::getInstance();
    engine::Renderer* renderer = director->getRenderer();
    if (!_target) {
        const engine::Size size = director->getWinSize();
        _target = engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
        if (_target) _target->retain();
    }
    if (!_target || !renderer) {
        clear();
        return false;
    }
    renderer->render();  // what was queued before belongs to the screen
    _target->beginWithClear(0, 0, 0, 0);
    for (int i = 0; i < units && !isDone(); ++i, ++_next) {
        engine::Node* unit = _units[_next].get();
        const engine::Node* parent = unit->getParent();
        if (!parent) continue;  // taken out of the scene since
        unit->visit(renderer, parent->getNodeToWorldTransform(), engine::Node::FLAGS_TRANSFORM_DIRTY);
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
