/*
 * Keeps one DecoLayer per hoop style and forwards each operation to the one at _currentIndex.
 * init() must have succeeded first, because the current style is looked up without a bounds check.
 * The two methods that change the index therefore reject values outside the range and leave the
 * current style as it was.
 */
#include "game/widgets/CircleLayer.h"

#include "engine/base/Log.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/utils/QZUtils.h"
#include "game/widgets/DecoLayer.h"

using namespace engine;

namespace {

const char* const kTag = "QZUtils";
constexpr int kStyleZ = 100;

}  // namespace

CircleLayer* CircleLayer::create(QZLayerJson* layout, PBase* scene) {
    return createAndInit<CircleLayer>(layout, scene);
}

CircleLayer::~CircleLayer() = default;

bool CircleLayer::init(QZLayerJson* layout, PBase* scene) {
    if (!QZLayer::init() || !layout) return false;
    _scene = scene;
    for (int i = 1; i <= kStyleCount; ++i) {
        // Layout names count from 1 and styles from 0: i = 1 gives "style_001" and style 0.
        const std::string name = QZUtils::stringAddInt("style_", i, 3);
        QZLayer* subLayer = layout->getSubLayer(name.c_str());
        DecoLayer* style = subLayer ? DecoLayer::create(subLayer, i - 1) : nullptr;
        if (!style) {
            Log::print(kTag, "%s: %s %s", "CircleLayer::init", "no dream-catcher style", name.c_str());
            return false;
        }
        addChild(style, kStyleZ);
        style->setPBase(scene);
        style->setJson(layout);
        // All the layout's style layers start hidden; init() selects style 0 but does not call
        // seeThis() on it.
        subLayer->setVisible(false);
        _styles.push_back(style);
    }
    _currentIndex = 0;
    return true;
}

// Changes the index alone. Visibility is left as it is, unlike in changeCircle().
void CircleLayer::setCurrentIndex(int index) {
    if (index < 0 || index >= kStyleCount) {
        Log::print(kTag, "%s: %s %d", "CircleLayer::setCurrentIndex", "no dream-catcher style", index);
        return;
    }
    _currentIndex = index;
}

void CircleLayer::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
}

QZLayer* CircleLayer::getCurrentLayer() {
    // The pose is set before the layer is handed out, so the caller receives it already frozen.
    getCurrentDeco()->setPose();
    return getCurrentDeco()->getLayer();
}

QZSkeletonAnimation* CircleLayer::getCurrentCircle() const {
    return getCurrentDeco()->getCircle();
}

void CircleLayer::changeCircle(int n, QZSkeletonAnimation* hoop) {
    if (n < 0 || n >= kStyleCount) {
        Log::print(kTag, "%s: %s %d", "CircleLayer::changeCircle", "no dream-catcher style", n);
        return;
    }
    // The old style must be hidden before the index changes, since getCurrentDeco() follows the
    // index. If n is already current, it is hidden and shown again.
    getCurrentDeco()->seeThis(false);
    _currentIndex = n;
    getCurrentDeco()->seeThis(true);
    getCurrentDeco()->changeCircle(n, hoop);
}

// Here n does not select a style: it goes with the hoop to the style already current, and neither
// index nor visibility changes.
void CircleLayer::changeColor(int n, QZSkeletonAnimation* hoop) {
    getCurrentDeco()->changeCircle(n, hoop);
}

void CircleLayer::changeDrop(QZSkeletonAnimation* drop, MarkDrop* anchor, int n) {
    getCurrentDeco()->changeDrop(drop, anchor, n);
}

void CircleLayer::changeDeco(int n, Node* ornament, MarkDrop* anchor) {
    getCurrentDeco()->changeDeco(n, ornament, anchor);
}

MarkDrop* CircleLayer::getRandomDrop(int n) {
    return getCurrentDeco()->getRandomDrop(n);
}

MarkDrop* CircleLayer::getRandomPoint(int n) {
    return getCurrentDeco()->getRandomPoint(n);
}

// Asks the current style alone, so anchors of hidden styles cannot be hit.
MarkDrop* CircleLayer::isDropCollidedWithCircle(Node* node) {
    return getCurrentDeco()->isDropCollidedWithCircle(node);
}

MarkDrop* CircleLayer::isDecoCollidedWithCircle(Node* node) {
    return getCurrentDeco()->isDecoCollidedWithCircle(node);
}

// Acts on the style current at the time of the call; a later style change does not carry the
// animation over.
void CircleLayer::startPlayCircleAni(float delay, bool drops) {
    getCurrentDeco()->startplayCircleAni(delay, drops);
}

void CircleLayer::stopPlayCircleAni(bool drops) {
    getCurrentDeco()->stopplayCircleAni(drops);
}
