/*
 * Builds a row of dots spaced by the size of the marker picture and moves the marker over the
 * selected dot. Changing the pictures or the count throws all children away and builds them anew,
 * so a selection has to be applied after the rebuild. Dots are found again by their tag, which is
 * their index.
 */
#include "framework/lists/QZTrackBar.h"

#include "engine/base/Log.h"
#include "framework/nodes/QZSprite.h"

using engine::Vec2;

bool QZTrackBar::init() {
    if (!QZLayer::init()) return false;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void QZTrackBar::setSpriteFile(const char* dotFile, const char* markerFile, float scale, float spacing) {
    _dotFile = dotFile;
    _markerFile = markerFile;
    _scale = scale;
    _spacing = spacing;
    recreateSprites();
}

void QZTrackBar::setCount(int n) {
    if (n <= 0) return;
    _count = n;
    recreateSprites();
    setSelectIndex(1);
}

void QZTrackBar::setSelectIndex(int index) {
    if (index < 0 || index >= _count || !_marker) return;
    if (_selectedIndex >= 0) {
        // The old dot comes back before the new one is hidden, so selecting the same index again
        // still ends with its dot hidden.
        if (engine::Node* old = getChildByTag(_selectedIndex)) old->setVisible(true);
    }
    engine::Node* dot = getChildByTag(index);
    _marker->setVisible(true);
    if (dot) _marker->setPosition(dot->getPosition());
    _selectedIndex = index;
    if (dot) dot->setVisible(false);
}

void QZTrackBar::recreateSprites() {
    removeAllChildrenWithCleanup(true);
    _marker = nullptr;
    if (_count <= 0 || !_dotFile) return;
    QZSprite* marker = _markerFile ? QZSprite::create(_markerFile, true) : nullptr;
    if (!marker) {
        engine::Log::print("QZTrackBar", "no marker picture \"%s\": the bar stays empty",
                           _markerFile ? _markerFile : "");
        return;
    }
    _marker = marker;
    marker->setScale(_scale);
    marker->setAnchorPoint(Vec2(0, 0));
    marker->setVisible(false);
    addChild(marker, 1, -1);
    // The marker's scaled box sets the pitch: 4 dots, width 20 and spacing 5 give a bar 95 wide,
    // with dot 2 at x = 50.
    const engine::Size box = marker->getBoundingBox().size;
    setContentSize(engine::Size(box.width * _count + (_count - 1) * _spacing, box.height));
    for (int i = 0; i < _count; ++i) {
        QZSprite* dot = QZSprite::create(_dotFile, true);
        if (!dot) {
            engine::Log::print("QZTrackBar", "no dot picture \"%s\": dot %d left out", _dotFile, i);
            // The gap stays, as positions come from the index.
            continue;
        }
        dot->setScale(_scale);
        dot->setAnchorPoint(Vec2(0, 0));
        dot->setPosition(Vec2(i * (box.width + _spacing), 0));
        addChild(dot, 0, i);
    }
}

QZBase* QZTrackBar::clone(bool, bool) {
    auto* bar = engine::createAndInit<QZTrackBar>();
    if (!bar) {
        engine::Log::print("QZTrackBar", "cannot make a copy of the bar");
        return nullptr;
    }
    QZBase::copyProperties(this, bar, true);
    bar->_dotFile = _dotFile;
    bar->_markerFile = _markerFile;
    bar->_scale = _scale;
    bar->_spacing = _spacing;
    bar->_count = _count;
    // The rebuild reads the values copied above and makes the marker that the selection needs.
    bar->recreateSprites();
    bar->setSelectIndex(_selectedIndex);
    return bar;
}
