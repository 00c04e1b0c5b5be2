/*
 * Keeps a sprite's picture replaceable at run time: a file or frame name, a loaded flag and a
 * frame flag decide what the next load does. The suffix swaps and the enabled state work out a new
 * name and pass it to the load that takes a file, which clears the flag and runs the common load.
 * Files end in asyncLoadCallback, whether they came synchronously or not, while frames are
 * initialised directly from their name. The rest mirrors engine events to the protected node,
 * which the engine does not reach as a child, and copies all this state into clones.
 */
#include "framework/nodes/QZSprite.h"

#include "engine/core/Director.h"
#include "engine/render/PngPremultiplyOff.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/utils/QZStringsInternal.h"
#include "framework/utils/QZUtils.h"

using engine::Director;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::Texture2D;
using engine::TextureCache;
using qz::orEmpty;

namespace {

// Tells the whole-file form of a suffix from the inserted form: "|x" gives true, while "_x", an
// empty suffix and null give false.
bool startsWithBar(const char* suffix) {
    return suffix && suffix[0] == '|';
}

}  // namespace

// ---------------------------------------------------------------- creators

QZSprite* QZSprite::create() {
    return engine::createAndInit<QZSprite>();
}

QZSprite* QZSprite::create(const char* file, bool premultiplied) {
    return engine::createWith<QZSprite>([&](QZSprite* s) { return s->initWithFile(file, premultiplied); });
}

QZSprite* QZSprite::spriteWithFile(const char* file) {
    return create(file, true);
}

QZSprite* QZSprite::createWithTexture(Texture2D* texture, const char* fileName) {
    return engine::createWith<QZSprite>([&](QZSprite* s) {
        // The qualified call goes straight to the engine's version. A false result makes the
        // creator's initialisation fail, before any name is recorded.
        if (!s->engine::Sprite::initWithTexture(texture)) return false;
        if (fileName) s->_spriteFileName = fileName;
        return true;
    });
}

QZSprite* QZSprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    return engine::createWith<QZSprite>([&](QZSprite* s) { return s->initWithSpriteFrame(frame); });
}

QZSprite* QZSprite::createWithSpriteFrameName(const char* name) {
    return engine::createWith<QZSprite>([&](QZSprite* s) { return s->initWithSpriteFrameName(name); });
}

QZSprite* QZSprite::createWithSpriteFrame() {
    QZSprite* sprite = create();
    if (sprite) sprite->_spriteFrame = true;
    return sprite;
}

QZSprite* QZSprite::spriteWithoutLoad(const char* file) {
    return engine::createWith<QZSprite>([&](QZSprite* sprite) {
        // The placeholder is initialised without touching _spriteFileName, so the name recorded
        // below is the real picture's and a later load finds it.
        sprite->loadLazySpriteTexture();
        // Without the placeholder the sprite still works, as an untextured one.
        if (!sprite->getTexture()) sprite->engine::Sprite::init();
        sprite->_spriteLoaded = false;
        if (file) sprite->_spriteFileName = file;
        return true;
    });
}

QZSprite::QZSprite() {
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

QZSprite::~QZSprite() {
    if (_protectedNode) {
        // Someone else may still hold a reference to the node, so its parent pointer is cleared
        // first; otherwise it would point at a destroyed sprite. The release then pairs with the
        // retain in getProtectedNode.
        _protectedNode->setParent(nullptr);
        _protectedNode->release();
        _protectedNode = nullptr;
    }
}

// ---------------------------------------------------------------- initialisation

bool QZSprite::initWithFile(const char* file, bool premultiplied) {
    _spriteLoaded = true;
    _spriteFileName = orEmpty(file);
    // The guard object lives until the function returns, so it spans the image read on the next
    // line. It is switched on only when premultiplied is false.
    engine::PngPremultiplyOff keepStored(!premultiplied);
    return engine::Sprite::initWithFile(_spriteFileName);
}

bool QZSprite::initWithFile(const char* file, const Rect& rect, bool premultiplied) {
    _spriteLoaded = true;
    _spriteFileName = orEmpty(file);
    engine::PngPremultiplyOff keepStored(!premultiplied);
    return engine::Sprite::initWithFile(_spriteFileName, rect);
}

bool QZSprite::initWithSpriteFrameName(const char* name) {
    _spriteFileName = orEmpty(name);
    // A missing frame is a failed load: the engine logs it and the picture stays.
    return engine::Sprite::initWithSpriteFrameName(_spriteFileName);
}

bool QZSprite::initWithSpriteFrame(SpriteFrame* frame) {
    _spriteLoaded = true;
    _spriteFrame = true;
    return engine::Sprite::initWithSpriteFrame(frame);
}

// ---------------------------------------------------------------- loading

QZSprite::Look QZSprite::saveLook() const {
    // Taken just before a re-initialisation and handed to restoreLook right after it, so a picture
    // that arrives late does not undo a colour, flip or anchor set in the meantime.
    return Look{getAnchorPoint(), getOpacity(), getColor(), isFlippedX(), isFlippedY()};
}

void QZSprite::restoreLook(const Look& look) {
    setAnchorPoint(look.anchor);
    setOpacity(look.opacity);
    setColor(look.color);
    setFlippedX(look.flippedX);
    setFlippedY(look.flippedY);
}

void QZSprite::loadSpriteTexture(bool async) {
    if (_spriteLoaded) return;
    // Set before the work starts, so a second call while an asynchronous load is pending returns
    // above and does not queue the same file twice. After a failed load the flag also stays set;
    // another attempt needs an unload or the overload that takes a file.
    _spriteLoaded = true;
    // Frames are looked up by name at once, so this branch ignores async and takes no extra
    // reference.
    if (_spriteFrame) {
        const Look look = saveLook();
        initWithSpriteFrameName(_spriteFileName.c_str());
        restoreLook(look);
        return;
    }
    if (async) {
        // The callbacks capture a bare this pointer, so the sprite must outlive the request.
        // Exactly one release belongs to this retain, made by asyncLoadCallback or by
        // asyncLoadFailCallback.
        retain();
        // A copy, because _spriteFileName may change before the result arrives. If "a.png" is
        // requested and then "b.png", the result for "a.png" finds "b.png" as the current name and
        // is dropped, yet its reference is still released.
        const std::string requested = _spriteFileName;
        TextureCache::getInstance()->addImageAsync(
            requested,
            [this, requested](Texture2D* texture) {
                // A result the sprite no longer wants (unloaded meanwhile, or given another file)
                // is dropped, so a late load cannot replace a newer picture.
                const bool wanted = _spriteLoaded && _spriteFileName == requested;
                asyncLoadCallback(wanted ? texture : nullptr, true);
            },
            [this]() { asyncLoadFailCallback(); });
        return;
    }
    // The synchronous path took no reference, hence false. A null texture leaves the current
    // picture in place.
    asyncLoadCallback(TextureCache::getInstance()->addImage(_spriteFileName), false);
}

void QZSprite::asyncLoadCallback(Texture2D* texture, bool release) {
    if (texture) {
        const Look look = saveLook();
        engine::Sprite::initWithTexture(texture);
        restoreLook(look);
    }
    if (release) this->release();  // last: this may free the sprite
}

void QZSprite::asyncLoadFailCallback() {
    // May free the sprite, so an override should touch no member after calling this.
    release();
}

void QZSprite::loadSpriteTexture(const char* file, bool async, bool premultiplied) {
    _spriteFileName = orEmpty(file);
    // Without clearing the flag, the common load below would return at once for a sprite that
    // already shows a picture.
    _spriteLoaded = false;
    // The guard ends with this function, while an asynchronous decode can run later, so it is used
    // for synchronous loads only.
    engine::PngPremultiplyOff keepStored(!async && !premultiplied);
    loadSpriteTexture(async);
}

void QZSprite::loadLazySpriteTexture() {
    engine::Sprite::initWithFile(kPlaceholderFile);
    _spriteLoaded = false;
}

void QZSprite::unloadSpriteTexture() {
    // A sprite that is not loaded already shows its placeholder. For a pending asynchronous load
    // the flag is set, so unloading goes ahead and clears it, and the late result is then dropped.
    if (!_spriteLoaded) return;
    const engine::Vec2 anchor = getAnchorPoint();
    loadLazySpriteTexture();
    setAnchorPoint(anchor);
}

void QZSprite::loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) {
    if (!suffix) return;
    if (startsWithBar(suffix)) {
        loadSpriteTexture(orEmpty(extra), async, true);
        return;
    }
    if (_spriteFileName.empty()) return;
    const std::string swapped = QZUtils::addFileSuffix(_spriteFileName.c_str(), suffix, orEmpty(extra));
    // An unchanged name means there is no other picture to show, so the load and its
    // re-initialisation are skipped.
    if (swapped != _spriteFileName) loadSpriteTexture(swapped.c_str(), async, true);
}

void QZSprite::loadSpriteTextureRemoveSuffix(const char* suffix, bool async) {
    if (!suffix) return;
    if (startsWithBar(suffix)) {
        // Without a normal file name there is nothing to go back to; loading "" would blank it.
        if (getNormalFileName().empty()) return;
        // Goes back to the recorded normal file whatever the current name is, since a whole-file
        // swap leaves no suffix to strip from it.
        loadSpriteTexture(getNormalFileName().c_str(), async, true);
        return;
    }
    if (_spriteFileName.empty()) return;
    const std::string swapped = QZUtils::removeFileSuffix(_spriteFileName.c_str(), suffix);
    if (swapped != _spriteFileName) loadSpriteTexture(swapped.c_str(), async, true);
}

void QZSprite::setEnabled(bool enabled, bool recursive) {
    // The mix-in's state changes first and holds even when no disabled suffix is set. The swaps
    // below are synchronous, so a cached or readable picture is shown before this call returns.
    QZBase::setEnabled(enabled, recursive);
    const char* suffix = getDisabledSpriteSuffix();
    if (!suffix) return;
    if (enabled)
        loadSpriteTextureRemoveSuffix(suffix, false);
    else
        loadSpriteTextureAddSuffix(suffix, getDisabledFileName().c_str(), false);
}

// ---------------------------------------------------------------- geometry

Size QZSprite::getContentScaleSize() {
    const Size size = getContentSize();
    // Both sides use the same factor: a 100 by 50 sprite at scale 2 gives 200 by 100.
    return Size(size.width * getScale(), size.height * getScale());
}

Rect QZSprite::getContentRectInWorld() {
    return getNodeToWorldAffineTransform().applyToRect(getContentRectInNode());
}

Rect QZSprite::getContentRectInNode() {
    return Rect(engine::Vec2(), getContentSize());
}

// ---------------------------------------------------------------- clone

QZBase* QZSprite::clone(bool withEvents, bool deep) {
    // Starts from an untextured sprite; copySpriteInto then supplies the picture before the
    // properties, because initialising a sprite resets parts of its look.
    QZSprite* copy = create();
    if (!copy) return nullptr;
    copySpriteInto(copy, withEvents, deep);
    return copy;
}

void QZSprite::copySpriteInto(QZSprite* copy, bool withEvents, bool deep) {
    if (Texture2D* texture = getTexture()) {
        // The picture as shown: a frame sprite's clone gets its frame (or at least its part of
        // the sheet), not the whole sheet.
        SpriteFrame* frame =
            _spriteFrame ? SpriteFrameCache::getInstance()->getSpriteFrameByName(_spriteFileName) : nullptr;
        // The cached frame is used only if it lies on the texture now shown. A frame sprite still
        // showing its placeholder fails this test, so its clone gets the placeholder's texture and
        // rectangle.
        if (frame && frame->getTexture() == texture)
            copy->engine::Sprite::initWithSpriteFrame(frame);
        else
            copy->engine::Sprite::initWithTexture(texture, getTextureRect(), isTextureRectRotated());
    }
    // Written after the picture, so the copy ends with this sprite's name and flags whatever the
    // initialisation did to them.
    copy->_spriteFileName = _spriteFileName;
    copy->_spriteFrame = _spriteFrame;
    copy->_spriteLoaded = _spriteLoaded;
    copyProperties(this, copy, withEvents);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    copy->setBlendFunc(getBlendFunc());
    copy->setFlippedX(isFlippedX());
    copy->setFlippedY(isFlippedY());
    // Tested first because getProtectedNode creates the node on demand; the copy gets one only if
    // this sprite has one.
    if (_protectedNode) cloneSubNodes(_protectedNode, copy->getProtectedNode(), withEvents, deep);
    cloneSubNodes(this, copy, withEvents, deep);
}

// ---------------------------------------------------------------- protected node

Node* QZSprite::getProtectedNode() {
    if (_protectedNode) return _protectedNode;
    _protectedNode = Node::create();
    // No child list holds this node, so the sprite needs its own reference; the destructor gives
    // it back.
    _protectedNode->retain();
    _protectedNode->setCascadeColorEnabled(true);
    _protectedNode->setCascadeOpacityEnabled(true);
    // The parent pointer gives its content this sprite's transform and cascade; it is still not
    // one of the children.
    _protectedNode->setParent(this);
    // Later changes are forwarded by the overrides below, but a node created now has missed the
    // earlier ones, so the current mask, opacity and colour are handed over here.
    _protectedNode->setCameraMask(getCameraMask());
    _protectedNode->updateDisplayedOpacity(getDisplayedOpacity());
    _protectedNode->updateDisplayedColor(getDisplayedColor());
    // A sprite already on stage has had its own enter calls, so a late node gets them by hand;
    // otherwise its content would not count as running.
    if (isRunning()) {
        _protectedNode->onEnter();
        _protectedNode->onEnterTransitionDidFinish();
    }
    return _protectedNode;
}

void QZSprite::visitAfterDraw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) {
    if (_protectedNode) _protectedNode->visit(renderer, transform, flags);
}

// ---------------------------------------------------------------- engine overrides

void QZSprite::onEnter() {
    doOnEnter();
    engine::Sprite::onEnter();
    if (_protectedNode) _protectedNode->onEnter();
}

// The mix-in hears of the exit before the engine processes it, and the protected node follows
// last, the same order as in onEnter.
void QZSprite::onExit() {
    doOnExit();
    engine::Sprite::onExit();
    if (_protectedNode) _protectedNode->onExit();
}

void QZSprite::onEnterTransitionDidFinish() {
    engine::Sprite::onEnterTransitionDidFinish();
    if (_protectedNode) _protectedNode->onEnterTransitionDidFinish();
}

void QZSprite::onExitTransitionDidStart() {
    engine::Sprite::onExitTransitionDidStart();
    if (_protectedNode) _protectedNode->onExitTransitionDidStart();
}

// Forwarded so that cleanup also reaches the content of the protected node, as it does for
// ordinary children.
void QZSprite::cleanup() {
    engine::Sprite::cleanup();
    if (_protectedNode) _protectedNode->cleanup();
}

void QZSprite::update(float dt) {
    engine::Sprite::update(dt);
}

void QZSprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The engine's call must come first: it refreshes this sprite's displayed opacity, which is
    // the value passed on to the protected node.
    engine::Sprite::updateDisplayedOpacity(parentOpacity);
    if (_protectedNode) _protectedNode->updateDisplayedOpacity(getDisplayedOpacity());
}

void QZSprite::updateDisplayedColor(const engine::Color3B& parentColor) {
    engine::Sprite::updateDisplayedColor(parentColor);
    if (_protectedNode) _protectedNode->updateDisplayedColor(getDisplayedColor());
}

void QZSprite::disableCascadeOpacity() {
    engine::Sprite::disableCascadeOpacity();
    // With the cascade off the sprite's opacity no longer applies below it, so the protected node
    // is reset to a full parent value of 255.
    if (_protectedNode) _protectedNode->updateDisplayedOpacity(255);
}

void QZSprite::disableCascadeColor() {
    engine::Sprite::disableCascadeColor();
    if (_protectedNode) _protectedNode->updateDisplayedColor(engine::Color3B::white());
}

void QZSprite::setCameraMask(unsigned short mask, bool applyChildren) {
    // applyChildren covers only real children, so the protected node needs its own call with the
    // same arguments.
    engine::Sprite::setCameraMask(mask, applyChildren);
    if (_protectedNode) _protectedNode->setCameraMask(mask, applyChildren);
}
