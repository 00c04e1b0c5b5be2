/*
 * Shows a picture through a nine-slice child sprite, while the view node itself carries the
 * content size, colour and opacity. A load from a file runs init, which makes a fresh child, then
 * initScale9SpriteWithFile, and last loadTextureAfter, which settles the size and records the file
 * name. The fields for insets, grey, blend and nine-slice mode outlast the child and are applied
 * to the next one. A size request ends in refreshScale9Sprite, which fits the child to the node.
 */
#include "framework/nodes/QZSpriteImageView.h"

#include "engine/render/PngPremultiplyOff.h"
#include "engine/render/Scale9Sprite.h"
#include "framework/utils/QZStringsInternal.h"

using engine::Rect;
using engine::Scale9Sprite;
using engine::Size;
using qz::orEmpty;

namespace {

bool isZero(const Size& size) {
    return size.width == 0 && size.height == 0;
}

}  // namespace

// ---------------------------------------------------------------- creators

QZSpriteImageView* QZSpriteImageView::create() {
    return engine::createAndInit<QZSpriteImageView>();
}

QZSpriteImageView* QZSpriteImageView::create(const char* file, bool premultiplied) {
    return engine::createWith<QZSpriteImageView>(
        [&](QZSpriteImageView* view) { return view->initWithFile(file, premultiplied); });
}

// ---------------------------------------------------------------- building and loading

bool QZSpriteImageView::init() {
    if (!engine::Sprite::init()) return false;
    initScale9Sprite();
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void QZSpriteImageView::initScale9Sprite() {
    if (_scale9Sprite) _scale9Sprite->removeFromParent();
    _scale9Sprite = Scale9Sprite::create();
    _scale9Sprite->setAnchorPoint(engine::Vec2());
    _scale9Sprite->setScale9Enabled(_scale9Enabled);
    _scale9Sprite->setCapInsets(_capInsets);
    _scale9Sprite->setCascadeColorEnabled(true);
    _scale9Sprite->setCascadeOpacityEnabled(true);
    // A new nine-slice sprite keeps the view's look: a grey or specially blended view stays so
    // across suffix swaps and reloads.
    if (_grey) _scale9Sprite->setState(Scale9Sprite::State::GRAY);
    getProtectedNode()->addChild(_scale9Sprite, 0);
}

void QZSpriteImageView::initScale9SpriteWithFile(const std::string& file, const Rect& rect) {
    // A zero rectangle means the whole image. Failure is logged by the engine; the sprite stays empty.
    _scale9Sprite->initWithFile(file, rect, _capInsets);
    if (_customBlend) _scale9Sprite->setBlendFunc(getBlendFunc());
}

bool QZSpriteImageView::initWithFile(const char* file, bool premultiplied) {
    return initWithFile(file, Rect(), premultiplied);
}

bool QZSpriteImageView::initWithFile(const char* file, const Rect& rect, bool premultiplied) {
    if (!init()) return false;
    const std::string name = orEmpty(file);
    {
        // The block limits the setting to this one load: the object is destroyed before
        // loadTextureAfter runs.
        engine::PngPremultiplyOff keepStored(!premultiplied);
        initScale9SpriteWithFile(name, rect);
    }
    return loadTextureAfter(name.c_str());
}

bool QZSpriteImageView::loadTextureAfter(const char* file) {
    _spriteLoaded = true;
    _spriteFileName = orEmpty(file);
    if (_keepContentSize && !isZero(_keptContentSize)) {
        // The kept size is applied, not merely requested: setContentSize would ignore it, which
        // would leave a reloaded lazy view at the placeholder's size.
        engine::Node::setContentSize(_keptContentSize);
        refreshScale9Sprite();
    } else {
        // Set through Node, so the image's size is not stored as a kept size and a later image may
        // bring a size of its own.
        engine::Node::setContentSize(_scale9Sprite->getContentSize());
    }
    _scale9Sprite->setColor(engine::Color3B::white());
    _scale9Sprite->setOpacity(255);
    return true;
}

void QZSpriteImageView::asyncLoadCallback(engine::Texture2D*, bool) {}

// Second half of a lazy load: loadLazySpriteTexture clears the flag, and this call then swaps the
// placeholder for the real image. Since loadTextureAfter sets the flag, further calls return at
// once.
void QZSpriteImageView::loadSpriteTexture(bool) {
    if (_spriteLoaded) return;
    initScale9Sprite();
    initScale9SpriteWithFile(_spriteFileName, Rect());
    loadTextureAfter(_spriteFileName.c_str());
}

void QZSpriteImageView::loadSpriteTexture(const char* file, bool async, bool premultiplied) {
    QZSprite::loadSpriteTexture(file, async, premultiplied);
}

void QZSpriteImageView::loadLazySpriteTexture() {
    initScale9SpriteWithFile(kPlaceholderFile, Rect());
    engine::Node::setContentSize(_scale9Sprite->getContentSize());
    _spriteLoaded = false;
}

// ---------------------------------------------------------------- size and look

void QZSpriteImageView::setContentSize(const Size& size) {
    // With keep on and 200 x 80 accepted earlier, a request for 50 x 50 leaves the node as it is;
    // with keep off each request replaces the kept size.
    if (!_keepContentSize || isZero(_keptContentSize)) {
        _keptContentSize = size;
        engine::Node::setContentSize(size);
    }
    refreshScale9Sprite();
}

void QZSpriteImageView::refreshScale9Sprite() {
    if (!_scale9Sprite) return;
    const Size& node = getContentSize();
    if (_scale9Enabled) {
        // This mode stretches by size alone, so a scale left over from the other mode has to go
        // first or it would enlarge the result again.
        _scale9Sprite->setScale(1.0f);
        _scale9Sprite->setContentSize(node);
        return;
    }
    // The child stays at the image's own size and only its scale changes: a 100 x 50 image in a
    // 200 x 150 node is scaled by 2 and 3.
    const Size image = _scale9Sprite->getOriginalSize();
    _scale9Sprite->setContentSize(image);
    // A side of zero (no image) would give an infinite scale.
    if (image.width != 0 && image.height != 0) {
        _scale9Sprite->setScaleX(node.width / image.width);
        _scale9Sprite->setScaleY(node.height / image.height);
    }
}

void QZSpriteImageView::setScale9Enabled(bool enabled) {
    _scale9Enabled = enabled;
    if (_scale9Sprite) _scale9Sprite->setScale9Enabled(enabled);
    refreshScale9Sprite();
}

void QZSpriteImageView::setCapInsets(const Rect& insets) {
    _capInsets = insets;
    if (_scale9Sprite) _scale9Sprite->setCapInsets(insets);
}

void QZSpriteImageView::setGrayEnabled(bool grey, bool recursive) {
    if (_scale9Sprite)
        _scale9Sprite->setState(grey ? Scale9Sprite::State::GRAY : Scale9Sprite::State::NORMAL);
    QZSprite::setGrayEnabled(grey, recursive);
}

void QZSpriteImageView::setBlendFunc(const engine::BlendFunc& blend) {
    // The node stores the blend as well, and initScale9SpriteWithFile reads it back from there for
    // each later image.
    engine::Sprite::setBlendFunc(blend);
    _customBlend = true;
    if (_scale9Sprite) _scale9Sprite->setBlendFunc(blend);
}

// ---------------------------------------------------------------- clone

QZBase* QZSpriteImageView::clone(bool withEvents, bool deep) {
    QZSpriteImageView* copy = create();
    if (!copy) return nullptr;
    // Three cases: without a file name only the kept size is passed on, a loaded view loads its
    // image again, and a lazy view hands over its name with the loaded flag clear, so the copy can
    // load later.
    if (_spriteFileName.empty()) {
        copy->_keptContentSize = _keptContentSize;
    } else if (_spriteLoaded) {
        copy->initWithFile(_spriteFileName.c_str(), true);
        // A view whose size only ever came from its image has no kept size: the clone keeps the
        // size its own load gave it instead of shrinking to nothing.
        if (!isZero(_keptContentSize)) copy->setContentSize(_keptContentSize);
    } else {
        copy->_spriteFileName = _spriteFileName;
        copy->_spriteLoaded = false;
        copy->_keptContentSize = _keptContentSize;
    }
    copyProperties(this, copy, withEvents);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    if (_customBlend)
        copy->setBlendFunc(getBlendFunc());
    else if (_scale9Sprite)
        copy->_scale9Sprite->setBlendFunc(_scale9Sprite->getBlendFunc());
    // Keep is switched on only now, so the sizes given to the copy before this were accepted, even
    // a second one.
    copy->_keepContentSize = _keepContentSize;
    copy->setCapInsets(_capInsets);
    // Ends with a refresh, which fits the copy's child to the final size in the copied mode.
    copy->setScale9Enabled(_scale9Enabled);
    cloneSubNodes(this, copy, withEvents, deep);
    return copy;
}
