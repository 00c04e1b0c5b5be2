/*
 * Runs a card cover scene in which the child picks a lace, a photo and decorations from a side
 * list and then hands the finished cover panel to the posting scene. A tap or a drop on the list
 * goes through the selected menu to the matching change, and each kind done for the first time can
 * raise the stars and bring the Next button. The photo is composed off screen, with the frame
 * sprite as its stencil. Decorations are placed by the alpha of the cover picture, read into a
 * mask. A repeating finger hint is put off by most actions.
 */
#include "game/scenes/P010_Cover.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TextureCache.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZLayer.h"
#include "framework/nodes/QZSprite.h"
#include "game/scenes/P010_PopupPhoto.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/P010CoverLayerCommand.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/shell/PreloadedPictures.h"
#include "game/widgets/CardDecorations.h"
#include "game/widgets/DecorSprite.h"
#include "game/widgets/PaintComposer.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"

using engine::Node;
using engine::Vec2;

namespace {

const char* const kTag = "P010_Cover";
// The first hint, its repeats and its restarts all use this one key, so a single unschedule in
// stopTips() cancels whichever is pending.
const char* const kHintKey = "P010_Cover::hint";
// Built during static initialization, which is how the scene's create function reaches PLoader
// without a call from other code here.
const PLoader g_loader(GameP010Cover, &P010_Cover::createSceneNode, nullptr);
const char* const kLaceParticle = "particles/010choice.plist";
const char* const kPhotoParticle = "particles/magic.plist";
const char* const kDecorationParticle = "particles/010decorate.plist";
// What the scene base plays for the kinds done: the Next button's flash and its hint, and the burst
// of a progress star.
const char* const kNextFlashParticle = "particles/fangshe.plist";
const char* const kNextHintParticle = "particles/hint.plist";
const char* const kStarParticle = "particles/starRank001.plist";

// The format must take the picture folder, a number and a suffix, in that order. With
// "%sbg/%03d%s.png", n = 5 and no suffix, the result is the folder followed by "bg/005.png". Names
// longer than 159 characters are cut.
std::string numbered(const char* format, int n, const char* suffix = "") {
    char name[160];
    std::snprintf(name, sizeof(name), format, P010_Cover::kPictureDir, n, suffix);
    return name;
}

// Null when the node is null or not a list cell, so callers test the result before use.
ScrollItem* cellOf(Node* node) {
    return dynamic_cast<ScrollItem*>(node);
}

}  // namespace

Node* P010_Cover::createSceneNode(void* parameter) {
    return createWithParameter<P010_Cover>(parameter);
}

// --- rules ---

int P010_Cover::starsForDone(int coverDone, int insideParts) {
    // Zero means "leave the stars as they are", not "show none": markDone() ignores it. With four
    // inside parts, the first kind makes 5 and gives two stars, the second makes 6 and changes
    // nothing, and the third makes 7 and gives three.
    const int all = coverDone + insideParts;
    if (all == 5) return 2;
    if (all > 6) return 3;
    return 0;
}

// Takes ownership: the pair must come from new, and the pointer is dead after this call. Null is
// read as no inside parts and the first card.
P010_Cover::Parameter P010_Cover::readParameter(Parameter* parameter) {
    if (!parameter) return {0, 0};
    // Only the inside scene sends one; any other keeps to the pictures that exist.
    const Parameter read{std::min(kInsidePartsMax, std::max(0, parameter->first)),
                         std::min(kCardCount - 1, std::max(0, parameter->second))};
    delete parameter;
    return read;
}

// Cards count from 0 and picture files from 1, so card 0 reads "001". The frames, laces and preset
// photos follow the same shift.
std::string P010_Cover::coverPicture(int card) {
    return numbered("%sbg/%03d%s.png", card + 1);
}

std::string P010_Cover::framePicture(int card, const char* suffix) {
    return numbered("%sbg/Shoot%03d%s.png", card + 1, suffix ? suffix : "");
}

// The three lace variants repeat over the cards: card 4 gives 4 % 3 = 1 and so "_a". Adding 3
// before the second remainder keeps a negative card inside the table, as -1 becomes 2 and takes
// "_b".
std::string P010_Cover::lacePicture(int card, int lace) {
    static const char* const kSuffix[] = {"", "_a", "_b"};
    return numbered("%slacework/%03d%s.png", lace + 1, kSuffix[((card % 3) + 3) % 3]);
}

std::string P010_Cover::presetPhoto(int photo) {
    return numbered("%sshoot/%03d%s.png", photo + 1);
}

// --- set-up ---

std::vector<std::string> P010_Cover::getLaterPictures() {
    // The lace names depend on _cardNumber, so the answer fits the card only after init() has read
    // the parameter.
    std::vector<std::string> pictures = ScrollDoubleLayer::itemPictures(kListPrefix, kMenuCount);
    std::vector<std::string> more;
    // The cells hand out the plain laces; the cover shows those of its card's variant.
    for (int lace = 0; lace < kLaceCount; ++lace) more.push_back(lacePicture(_cardNumber, lace));
    // Reading a plist here also keeps its parse for the first emission.
    for (const char* effect : {kLaceParticle, kPhotoParticle, kDecorationParticle, kNextFlashParticle,
                               kNextHintParticle, kStarParticle})
        more.push_back(engine::ParticleSystem::getTextureFileOf(effect));
    PreloadedPictures::addUnlisted(pictures, more);
    return pictures;
}

bool P010_Cover::init() {
    // The scene holds the shared pointer and pictureAnswer() hands out weak ones, so those expire
    // together with the scene.
    _self = std::make_shared<P010_Cover*>(this);
    if (!PBase::init()) return false;
    const Parameter read = readParameter(static_cast<Parameter*>(_sceneParameter));
    // readParameter() has deleted the pair, so the pointer must not be left for a later reader.
    _sceneParameter = nullptr;
    _insideParts = read.first;
    _cardNumber = read.second;
    // The card number has to be set before this call, because the layout's pictures are chosen by
    // it. The call returns nothing, so a missing layout shows only in _layout.
    initSceneJson(kLayoutFile);
    if (!_layout) return false;
    setProgressStarNum(startStars(_insideParts), false, false);
    _menuIndex = 0;
    return true;
}

void P010_Cover::initSceneJson(const char* file) {
    PBase::initSceneJson(file);
    if (!_layout) return;
    _cover = _layout->getSubSprite("basic");
    const std::string coverFile = coverPicture(_cardNumber);
    if (_cover) _cover->loadSpriteTexture(coverFile.c_str(), false, true);
    // The file name is captured by value because the task may run after this function has
    // returned. Until it has run there is no mask, and getRandomPlace() refuses every request.
    Loading::runBehindCurtain(this, [this, coverFile] { readCoverMask(coverFile); });

    _lace = _layout->getSubSprite("lacework");
    if (_lace) {
        _lace->setVisible(false);
        // The tag holds the index of the lace shown. Laces count from 0, so -1 matches none and
        // the first choice always loads its picture.
        _lace->setUserTag(-1);
    }
    if (QZSprite* shadow = _layout->getSubSprite("shoot_s"))
        shadow->loadSpriteTexture(framePicture(_cardNumber, "_s").c_str(), false, true);
    if (QZSprite* over = _layout->getSubSprite("shoot_d")) {
        // Not every card has a decoration over its frame: it shows only when its picture loads.
        const std::string overFile = framePicture(_cardNumber, "_d");
        const bool found = engine::TextureCache::getInstance()->addImage(overFile) != nullptr;
        if (found) over->loadSpriteTexture(overFile.c_str(), false, true);
        over->setVisible(found);
    }
    _decorations = _layout->getSubLayer("bigDeco");
    _frame = _layout->getSubSprite("shoot");
    if (_frame) {
        _frame->loadSpriteTexture(framePicture(_cardNumber, "").c_str(), false, true);
        // The tag records which photo was chosen last; changePhoto() compares it with the new
        // choice to avoid composing the same picture twice.
        _frame->setUserTag(kNoPhoto);
        // changeTexture() moves the frame to the middle of the photo texture while drawing, and
        // both it and the Next handler return it to the position saved here.
        _frame->saveCurrentPosition();
        if (Node* parent = _frame->getParent()) {
            // The composed photo has the frame's content size and takes its position and scale,
            // one step above it in the same parent. It therefore covers the frame exactly, and the
            // frame can be hidden once a photo is drawn.
            _photo = PaintComposer::createTexture(_frame->getContentSize());
            if (_photo) {
                _photo->setPosition(_frame->getPosition());
                _photo->setScale(_frame->getScale());
                parent->addChild(_photo, _frame->getLocalZOrder() + 1);
            }
        }
    }
    initList();
    for (bool& done : _done) done = false;
}

void P010_Cover::readCoverMask(const std::string& coverFile) {
    auto* mask = new (std::nothrow) engine::Image();
    // The member must take its own reference here, as the release below gives up the one that came
    // with new. If the file cannot be read the release frees the image and _mask stays null.
    if (mask && mask->initWithImageFile(coverFile)) _mask = mask;
    if (mask) mask->release();
    if (!_mask)
        engine::Log::print(kTag, "no cover mask from %s: decorations find no place", coverFile.c_str());
}

void P010_Cover::initList() {
    _list = ScrollDoubleLayer::create(kListPrefix, kScrollDragNone, kMenuCount, true, _hints);
    if (!_list) {
        engine::Log::print(kTag, "no list \"%s\"; nothing can be chosen", kListPrefix);
        return;
    }
    _list->setClickMenuScrollItemEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onMenuClick(n, e, l); });
    _list->setClickScrollItemEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onCellClick(n, e, l); });
    // Touching a cell removes the hint at once, and returning true lets the touch go on.
    _list->setScrollItemTouchAbleEvent([this](Node*, QZTouchEvent*, QZScrollLayer*) {
        stopTips();
        return true;
    });
    // Nothing is decided while a cell is being dragged; onCellTouchEnded() tests the place once,
    // when the finger lifts.
    _list->setScrollItemMovingCollisionEvent([](Node*, QZTouchEvent*, QZScrollLayer*) { return false; });
    _list->setScrollItemTouchEndedEvent(
        [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onCellTouchEnded(n, e, l); });
    _list->setClickCancelItemEvent([this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onCancel(n, e, l); });
    _list->setPosition(getSidePanelPosition(_layout));
    _layout->addChild(_list, 100000);
}

void P010_Cover::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (_list) _list->show(0.5f, 165);
    // The first hint waits until the scene has fully entered, and any choice made before the 2.5
    // seconds are over puts it off again.
    restartTips(2.5f);
}

// --- the hint ---

void P010_Cover::updateTips() {
    // This has to come before the scheduling below, since it also unschedules the hint key and
    // would otherwise cancel the next repeat.
    stopTips();
    if (_list && _cover)
        startMoveFingerTips(PUtils::getPositionWorld(_list), PUtils::getPositionWorld(_cover), 2, 0.5f);
    // Each run schedules the next one, so the hint repeats every kHintRepeat seconds until
    // stopTips() breaks the chain.
    scheduleOnce([this](float) { updateTips(); }, kHintRepeat, kHintKey);
}

void P010_Cover::restartTips(float delay) {
    stopTips();
    scheduleOnce([this](float) { updateTips(); }, delay, kHintKey);
}

// Ends both the pending timer and a finger already moving. No hint comes back until restartTips()
// or updateTips() is called.
void P010_Cover::stopTips() {
    unschedule(kHintKey);
    stopMoveFingerTips();
}

void P010_Cover::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    // Keeps the moving finger out of the snapshot; onSnapshotClosed() starts the wait again.
    stopTips();
}

void P010_Cover::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    restartTips(kHintRestart);
}

// --- the list ---

void P010_Cover::onMenuClick(Node* node, QZTouchEvent*, QZScrollLayer*) {
    // The chosen menu gives a cell its meaning: the same cell index is a lace, a decoration or a
    // photo depending on _menuIndex.
    if (ScrollItem* cell = cellOf(node)) _menuIndex = cell->getItemIndex();
    restartTips(kHintRestart);
}

void P010_Cover::onCellClick(Node* node, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* cell = cellOf(node);
    if (!cell) return;
    stopTips();
    switch (_menuIndex) {
        case kMenuLace:
            changeLace(cell->getItemIndex());
            restartTips(kHintRestart);
            break;
        case kMenuDecoration:
            if (DecorSprite* decoration = DecorSprite::create(cell->getItemFilePath()))
                addDecorationAtRandom(decoration);
            restartTips(kHintRestart);
            break;
        case kMenuPhoto:
            // The hint is not restarted here because changePhoto() does it itself, and only for
            // the preset photos; the choice of an own photo opens a popup instead.
            changePhoto(cell->getItemIndex());
            break;
        default:
            break;
    }
}

void P010_Cover::onCellTouchEnded(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    ScrollItem* cell = cellOf(node);
    QZSprite* icon = cell ? cell->getMovingSprite() : nullptr;
    Node* object = cell ? cell->getDragObject() : nullptr;
    // A touch that counts as a click is left to onCellClick(); going on here would apply the same
    // choice twice.
    if (!cell || !icon || icon->isClick() || !object) return;
    bool taken = false;
    // The lace's area stands for the card as drop target. A decoration must also pass the stricter
    // test of addDecorationByDrop(), while a lace or photo has a fixed place, so dropping it
    // anywhere on that area equals a tap.
    if (_lace && PUtils::isOneCollideWithOne(object, _lace, false, Vec2(), Vec2())) {
        if (_menuIndex == kMenuDecoration) {
            taken = addDecorationByDrop(object);
        } else {
            onCellClick(node, event, list);
            taken = true;
        }
    }
    if (taken) CardDecorations::takeDragged(icon, object);
    restartTips(kHintRestart);
}

void P010_Cover::onCancel(Node*, QZTouchEvent*, QZScrollLayer*) {
    stopTips();
    restartTips(kHintRestart);
    removeDecoration(nullptr);
}

// --- lace and photo ---

void P010_Cover::markDone(Kind kind) {
    // Only the first time counts, so changing a lace again or adding more decorations neither
    // repeats the stars nor the button.
    if (_done[kind]) return;
    _done[kind] = true;
    const int a = getDoneCount();
    const int stars = starsForDone(a, _insideParts);
    if (stars > 0) setProgressStarNum(stars, true, true);
    // The count rises by one with each new kind, so it equals 2 exactly once. Any two of the three
    // kinds bring the Next button; the third is optional.
    if (a == 2) showNextButton(true, 0);
}

int P010_Cover::getDoneCount() const {
    return static_cast<int>(std::count(std::begin(_done), std::end(_done), true));
}

void P010_Cover::changeLace(int lace) {
    if (!_lace) return;
    Common::playSound("P010:017");
    const Vec2 centre(_lace->getContentSize().width / 2, _lace->getContentSize().height / 2);
    // Choosing the lace already shown only repeats the sound and the sparkle. Its kind was marked
    // done when it was first put on.
    if (static_cast<int>(_lace->getUserTag()) == lace) {
        PUtils::playParticle(kLaceParticle, _lace, centre, 10, -1);
        return;
    }
    _lace->loadSpriteTexture(lacePicture(_cardNumber, lace).c_str(), false, true);
    _lace->setUserTag(static_cast<float>(lace));
    _lace->setVisible(true);
    // Comes after the new picture is loaded, when the sprite has let go of the previous lace and
    // its texture can be dropped.
    engine::TextureCache::getInstance()->removeUnusedTextures();
    PUtils::playParticle(kLaceParticle, _lace, centre, 10, -1);
    markDone(kKindLace);
}

void P010_Cover::playMagicOnPhoto() {
    if (_photo && _photo->getParent())
        PUtils::playParticle(kPhotoParticle, _photo->getParent(), _photo->getPosition(),
                             _photo->getLocalZOrder() + 100, -1);
}

void P010_Cover::changePhoto(int photo) {
    if (!_frame) return;
    if (photo == kOwnPhoto) {
        Common::playSound("P010:020");
        // The tag changes before a picture is picked. A preset that was showing until now no
        // longer matches it, so tapping that preset again draws it anew.
        _frame->setUserTag(kOwnPhoto);
        P010_PopupPhoto::showPopup(this);
        return;
    }
    restartTips(kHintRestart);
    Common::playSound("P010:017");
    if (static_cast<int>(_frame->getUserTag()) == photo) {
        playMagicOnPhoto();
        return;
    }
    _frame->setVisible(false);
    changeTexture(presetPhoto(photo));
    _frame->setUserTag(static_cast<float>(photo));
    playMagicOnPhoto();
    engine::TextureCache::getInstance()->removeUnusedTextures();
    markDone(kKindPhoto);
}

// Draws the picture into the photo texture, then the frame over it with a blend that keeps the
// picture only where the frame is opaque. The frame sprite is borrowed for this, so its blend,
// scale and position are put back afterwards. False means nothing was touched and the old photo
// remains.
bool P010_Cover::changeTexture(const std::string& file) {
    if (!_photo || !_frame) return false;
    QZSprite* picture = QZSprite::create(file.c_str(), true);
    if (!picture || picture->getContentSize().width <= 0 || picture->getContentSize().height <= 0) {
        engine::Log::print(kTag, "%s could not be loaded: the photo stays as it was", file.c_str());
        return false;
    }
    const float w = static_cast<float>(_photo->getPixelsWide());
    const float h = static_cast<float>(_photo->getPixelsHigh());
    const engine::Size size = picture->getContentSize();
    // The picture covers the whole frame; the frame's shape then cuts it.
    picture->setScale(std::max(h / size.height, w / size.width));
    // Positions inside the texture are in its own pixels, so both sprites are centred there and
    // the frame is drawn unscaled. With a 300 x 200 texture, a 600 x 600 picture gets the scale
    // max(200/600, 300/600) = 0.5 and measures 300 x 300, losing 50 at the top and at the bottom.
    const Vec2 centre(w / 2, h / 2);
    picture->setPosition(centre);
    const engine::BlendFunc blend = _frame->getBlendFunc();
    const float scale = _frame->getScale();
    _frame->setBlendFunc(PaintComposer::kKeepWhereOpaque);
    _frame->setPosition(centre);
    _frame->setScale(1);
    PaintComposer::drawInto(_photo, true, {picture, _frame});
    _frame->setBlendFunc(blend);
    _frame->setScale(scale);
    // The composed photo now shows the frame's shape, so the frame itself must not appear beneath
    // it.
    _frame->setVisible(false);
    _frame->setPosition(_frame->getSavedPosition());
    return true;
}

std::function<void(int, const char*)> P010_Cover::pictureAnswer() {
    // The answer can arrive after the scene is gone. Holding only a weak pointer, the callback
    // then finds nothing to lock and does nothing, where a captured "this" would dangle.
    std::weak_ptr<P010_Cover*> scene = _self;
    return [scene](int tag, const char* path) {
        if (std::shared_ptr<P010_Cover*> alive = scene.lock()) (*alive)->showCameraCallBack(tag, path);
    };
}

void P010_Cover::showCameraCallBack(int /*tag*/, const char* path) {
    restartTips(kHintRestart);
    // A null or empty path means there is no picture to show; the photo stays, and only the hint
    // has been restarted.
    if (!path || !*path || !_frame || !_photo) return;
    // The picker may hand the same file again with a new picture in it.
    engine::TextureCache::getInstance()->removeTextureForKey(path);
    QZSprite* flying = QZSprite::create(path, true);
    if (!flying || flying->getContentSize().width <= 0 || flying->getContentSize().height <= 0) {
        engine::Log::print(kTag, "the picked picture %s could not be decoded: the photo stays as it was",
                           path);
        return;
    }
    _frame->setVisible(false);
    const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
    flying->setPosition(Vec2(visible.getMidX(), visible.getMidY()));
    addChild(flying, _layout ? _layout->getLocalZOrder() : kZLayout);
    // Input is off during the flight and comes back in the callback at its end, so no other choice
    // can change the photo in between.
    setEnabled(false, true);
    // The callback runs a second later, when the caller's path may no longer be valid, so the
    // frame keeps a copy of it.
    _frame->setUserString(path);
    Common::playSound("P010:024");

    const engine::Size size = flying->getContentSize();
    // The smaller ratio makes the flying picture fit inside the photo, unlike changeTexture(),
    // which covers it. A 600 x 600 picture over a 300 x 200 photo lands at a third of its size,
    // 200 x 200, and is then replaced by the covering version.
    const float fit = std::min(static_cast<float>(_photo->getPixelsWide()) / size.width,
                               static_cast<float>(_photo->getPixelsHigh()) / size.height);
    // Ten full turns, the shrinking and the move share the same second. The target is converted to
    // the scene's own space because the flying sprite is a child of the scene, not of the layout.
    auto* flight = engine::Spawn::create(
        {engine::RotateTo::create(1, 3600), engine::ScaleTo::create(1, fit),
         engine::MoveTo::create(1, convertToNodeSpace(PUtils::getPositionWorld(_frame)))});
    flying->runAction(engine::Sequence::create({engine::EaseExponentialIn::create(flight),
                                                engine::Hide::create(), engine::CallFunc::create([this] {
                                                    changeTexture(_frame->getUserString());
                                                    setEnabled(true, true);
                                                    Common::playSound("P010:025");
                                                    PUtils::playItemBounceEffect(_photo, 0.15f);
                                                    playMagicOnPhoto();
                                                }),
                                                engine::RemoveSelf::create()}));
    // Marked at take-off, so stars and the Next button do not wait for the landing.
    markDone(kKindPhoto);
}

// --- big decorations ---

Vec2 P010_Cover::coverPointOf(const Vec2& world) const {
    // Without a cover the point lies outside every valid range, so a bounds check rejects it.
    return _cover ? _cover->convertToNodeSpace(world) : Vec2(-1, -1);
}

int P010_Cover::alphaAt(const Vec2& point) const {
    return _cover ? CardDecorations::alphaAt(_mask.get(), _cover->getContentSize(), point) : 0;
}

bool P010_Cover::isOnFrame(const Vec2& world) const {
    // Tests the frame's whole rectangle, so transparent corners of its shape count as frame too.
    return _frame && _frame->getContentRectInWorld().containsPoint(world);
}

// The two tests use different spaces: alphaAt() takes a point on the cover, isOnFrame() a world
// position. The output may be used only when the result is true, as a limited number of draws can
// fail.
bool P010_Cover::getRandomPlace(Vec2* world) {
    if (!_mask) return false;
    return CardDecorations::randomPlace(
        _cover, [this](const Vec2& point) { return alphaAt(point); },
        [this](const Vec2& at) { return isOnFrame(at); }, kMaxPlaceDraws, world);
}

bool P010_Cover::addDecorationAtRandom(DecorSprite* decoration) {
    if (!decoration || !_decorations) return false;
    Vec2 world;
    if (!getRandomPlace(&world)) {
        // Rather than a decoration in the screen's corner, none at all.
        engine::Log::print(kTag, "no place on the cover after %d draws: the decoration is refused",
                           kMaxPlaceDraws);
        return false;
    }
    decoration->setPosition(_decorations->convertToNodeSpace(world));
    // The counter only grows, so each new decoration lies above the earlier ones; raising a
    // touched one uses the same counter.
    _decorations->addChild(decoration, ++_zCounter);
    return acceptDecoration(decoration);
}

bool P010_Cover::addDecorationByDrop(Node* object) {
    QZBase* base = QZBase::convertToQZBase(object);
    if (!base || !_cover || !_decorations) return false;
    const Vec2 world = PUtils::getPositionWorld(object);
    const Vec2 point = coverPointOf(world);
    const engine::Size size = _cover->getContentSize();
    // The far edges are excluded: on a cover 400 wide, x = 399.5 is accepted and x = 400 is not.
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height) return false;
    if (isOnFrame(world) || alphaAt(point) < 1) return false;
    // The dragged object is cloned rather than moved, because onCellTouchEnded() still hands the
    // original to CardDecorations::takeDragged().
    auto* copy = dynamic_cast<QZSprite*>(base->cloneToNode(_decorations, ++_zCounter, false, true));
    return copy && acceptDecoration(copy);
}

// Both ways of adding end here. The decoration must get onto the list's stack first; if that is
// refused, no handlers are set and the kind is not marked done.
bool P010_Cover::acceptDecoration(QZSprite* decoration) {
    if (!CardDecorations::pushOntoStack(_list, decoration)) return false;
    runLittleDecoAction(decoration);
    decoration->saveCurrentPosition();
    decoration->noClickMoveEffect();
    decoration->setOnTouchAble([this](Node* n, QZTouchEvent*) {
        CardDecorations::raise(n, &_zCounter);
        stopTips();
        return true;
    });
    // Moves are allowed everywhere, also off the cover; the place is judged only when the finger
    // lifts.
    decoration->setOnWillMoveTo([](Node*, QZTouchEvent*) { return true; });
    decoration->setOnTouchEnded([this](Node* n, QZTouchEvent* e) { onDecorationTouchEnded(n, e); });
    const engine::Size size = decoration->getContentSize();
    PUtils::playParticle(kDecorationParticle, decoration, Vec2(size.width / 2, size.height / 2), 10, -1);
    markDone(kKindDecoration);
    Common::playSound("P010:011");
    return true;
}

void P010_Cover::onDecorationTouchEnded(Node* node, QZTouchEvent*) {
    auto* decoration = dynamic_cast<QZSprite*>(node);
    if (!decoration || !_cover) return;
    restartTips(kHintRestart);
    // The frame test receives world positions and the alpha test points on the cover, so the two
    // callbacks cannot be exchanged.
    CardDecorations::settleMoved(
        this, _list, decoration, _cover, 0.1f, [this](const Vec2& world) { return isOnFrame(world); },
        [this](const Vec2& point) { return alphaAt(point) >= 1; });
}

void P010_Cover::removeDecoration(QZSprite* decoration) {
    // Removing decorations does not undo the progress: the kind stays done, and the stars and the
    // Next button remain.
    CardDecorations::remove(this, _list, decoration);
}

// --- Next ---

void P010_Cover::onClickNextButton(Node* node, QZTouchEvent* event) {
    PBase::onClickNextButton(node, event);
    stopTips();
    if (_frame && _photo) {
        // The frame itself shows the photo from now on, so the copies the posting scene makes of
        // the panel carry it.
        _frame->setPosition(_frame->getSavedPosition());
        if (engine::Texture2D* texture = _photo->getTexture()) {
            _frame->setTexture(texture);
            _frame->setTextureRect(engine::Rect(0, 0, static_cast<float>(_photo->getPixelsWide()),
                                                static_cast<float>(_photo->getPixelsHigh())));
        }
        // A render texture holds its rows bottom up, so the frame has to be flipped to show the
        // photo upright.
        _frame->setFlippedY(true);
        _frame->setVisible(true);
        _photo->setVisible(false);
    }
    if (_decorations) {
        // Collected first and removed afterwards, because removing a child inside the loop would
        // change the list being walked. These are the decorations still flying off, which would
        // otherwise be carried along in the panel.
        std::vector<Node*> flung;
        for (Node* child : _decorations->getChildren()) {
            QZBase* base = QZBase::convertToQZBase(child);
            if (base && base->getUserString() == ScrollBase::kThrowUserString) flung.push_back(child);
        }
        for (Node* child : flung) {
            child->stopAllActions();
            child->removeFromParentAndCleanup(true);
        }
    }
    if (QZLayer* panel = _layout ? _layout->getSubLayer(kCoverPanel) : nullptr) {
        P010CoverLayerCommand* command = P010CoverLayerCommand::create();
        command->setCoverLayer(panel);
        // The panel must be handed over before the scene change below, and after the frame has
        // taken the photo and the flung decorations are gone.
        GameManager::getInstance()->pushGameCommandIntoGame(command, true);
    } else {
        engine::Log::print(kTag, "no \"%s\" in %s: the posting scene gets no cover", kCoverPanel,
                           kLayoutFile);
    }
    // The star count travels as a heap integer through the untyped scene parameter. If the
    // allocation fails, null is passed instead.
    PLoader::gotoSceneWithParameter(GameP010Post, new (std::nothrow) int(getProgressStarNum()));
}
