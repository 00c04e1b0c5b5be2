/*
 * Runs the scene where the inside of a card is decorated: a category tap sets the menu index, and
 * item taps or drops are then routed by that index to the method that changes the card, its lace,
 * its postmark or its small decorations. The signature comes by another way, a popup opened from
 * its menu, and arrives in changeSignature. Each part reports to markPart, which counts it once
 * and hands out stars and the Next button. The choices live in the sprites' user tags, so a tag
 * must be set before anything that derives a file name from it. Next plays a closing skeleton,
 * then passes the part count and card number to the cover scene.
 */
#include "game/scenes/P010_Inside.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P010_Popup.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/shell/PreloadedPictures.h"
#include "game/tables/ConfigDataTemplate.h"
#include "game/tables/ScrollDoubleTemplate.h"
#include "game/tables/ScrollItemTemplate.h"
#include "game/widgets/CardDecorations.h"
#include "game/widgets/DecorSprite.h"
#include "game/widgets/DragoutType.h"
#include "game/widgets/OffScreenPanels.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"
#include "skeleton/Animation.h"

using engine::Node;
using engine::Vec2;

namespace {

const char* const kTag = "P010_Inside";
const PLoader s_loader(GameP010Inside, P010_Inside::createSceneNode, nullptr);

// One key serves scheduling and unscheduling, so at most one hint is ever waiting.
const char* const kTipsKey = "P010_Inside::updateTips";
const char* const kCardParticle = "particles/010card.plist";
const char* const kLaceParticle = "particles/010base.plist";
const char* const kPostmarkParticle = "particles/magic.plist";
const char* const kWriteParticle = "particles/010write.plist";
const char* const kDecorationParticle = "particles/010bitdecorate.plist";
const float kWelcomeDelay = 2.0f;
const float kPostmarkSoundDelay = 0.2f;
const float kBackToPlaceSeconds = 0.1f;

// Element 1 the menu column's hint, element m + 2 the hint of menu m; kept for the whole run.
bool s_firstShow[P010_Inside::kMenuCount + 2];

// Shared by the static initialiser below and the test hook, so both leave the flags in the same
// state.
void resetFirstShow() {
    for (bool& flag : s_firstShow) flag = true;
}

// A static bool array starts out all false. The comma expression runs the reset during static
// initialisation, and the constant exists just to give that call a place.
const bool s_firstShowSet = (resetFirstShow(), true);

// The effects the scene base plays for a scene's parts: the Next button's flash and its hint, and
// the burst of a progress star.
const char* const kBaseEffects[] = {"particles/fangshe.plist", "particles/hint.plist",
                                    "particles/starRank001.plist"};

// The second modulo keeps a negative number in range: -1 % 3 is -1, plus 3 is 2, so card -1 gives
// variant 2. Cards 1 and 4 both give 1.
int variantOf(int card) {
    return ((card % 3) + 3) % 3;
}

// The card's width and height as shown (its content size times its scale).
engine::Size shownSize(Node* node) {
    // Takes in the node's own scale but not its parents', so the result is in the parent's units,
    // the same as getPosition(). The spine computations rely on that.
    return engine::Size(node->getContentSize().width * node->getScaleX(),
                        node->getContentSize().height * node->getScaleY());
}

// Null for a null node or one that is no list cell; the list hooks then do nothing.
ScrollItem* cellOf(Node* node) {
    return dynamic_cast<ScrollItem*>(node);
}

// The object dragged out in the cell's gesture (its moving icon's user object), or null.
Node* draggedOf(ScrollItem* cell) {
    QZSprite* icon = cell ? cell->getMovingSprite() : nullptr;
    return icon ? dynamic_cast<Node*>(icon->getUserObject()) : nullptr;
}

}  // namespace

Node* P010_Inside::createSceneNode(void* parameter) {
    return createWithParameter<P010_Inside>(parameter);
}

P010_Inside::~P010_Inside() = default;

// ---------------------------------------------------------------- the rules

std::string P010_Inside::cardPicture(int card) {
    // Card numbers count from 0 and file numbers from 1: card 0 is basic/001.png. snprintf cuts a
    // path too long for the buffer instead of writing past it.
    char file[96];
    std::snprintf(file, sizeof file, "%sbasic/%03d.png", kPictureDir, card + 1);
    return file;
}

// Cards 0 and 3 take the plain lace, 1 and 4 "_a", 2 and 5 "_b".
const char* P010_Inside::laceSuffix(int card) {
    switch (variantOf(card)) {
        case 1:
            return "_a";
        case 2:
            return "_b";
        default:
            return "";
    }
}

// Lace 1 on card 5 gives lacework/002_b.png. The lace comes first here, the reverse of
// P010_Cover::lacePicture, and both are ints, so a swap would compile.
std::string P010_Inside::lacePicture(int lace, int card) {
    char file[96];
    std::snprintf(file, sizeof file, "%slacework/%03d%s.png", kPictureDir, lace + 1, laceSuffix(card));
    return file;
}

// Postmark 0 gives "skin01", 8 gives "skin09" and 9 wraps to "skin00"; the modulo keeps the number
// to one digit.
std::string P010_Inside::postmarkSkin(int postmark) {
    return "skin0" + std::to_string((postmark + 1) % 10);
}

std::string P010_Inside::closingSkeleton(int card) {
    // Indexed by card number, so the order of the entries matters: card 2 closes with "01a". A
    // number outside the table falls back to the first entry, "02b".
    static const char* const kSuffixes[] = {"02b", "03b", "01a", "02a", "03a", "01b"};
    const int count = static_cast<int>(sizeof kSuffixes / sizeof kSuffixes[0]);
    return std::string(kClosingSkeleton) + kSuffixes[card >= 0 && card < count ? card : 0];
}

// The number goes into the file name as it is, without the + 1 that cards and laces get.
std::string P010_Inside::penPicture(int number) {
    char file[96];
    std::snprintf(file, sizeof file, "%scolor/%03d.png", kPictureDir, number);
    return file;
}

// Tests for equality, not for a minimum: markPart raises the count by one at a time, so neither
// value is skipped and neither reward is given twice.
P010_Inside::PartReward P010_Inside::rewardFor(int partsDone) {
    if (partsDone == 2) return {true, 1};
    if (partsDone == kPartCount) return {false, 2};
    return {false, 0};
}

// The order is parts, then card. The cover scene deletes the parameter; should the allocation
// fail, it gets null and starts with the first card and no inside part done.
bool P010_Inside::gotoCover(int parts, int card) {
    return PLoader::gotoSceneWithParameter(GameP010Cover, new (std::nothrow) CoverParameter(parts, card));
}

void P010_Inside::resetFirstShowForTests() {
    resetFirstShow();
}

// ---------------------------------------------------------------- set-up

std::vector<std::string> P010_Inside::itemPictures() {
    std::vector<std::string> pictures;
    // Table rows count from 1, while the scene's menu and item indexes count from 0. A category or
    // row that is missing is passed over.
    for (int menu = 1; menu <= kMenuCount; ++menu) {
        const ScrollDoubleTemplate* category =
            ConfigDataTemplate<ScrollDoubleTemplate>::Tem(QZUtils::stringAddInt(kListPrefix, menu, 3));
        if (!category) continue;
        for (int index = 1; index <= category->itemCount; ++index) {
            const ScrollItemTemplate* row = ConfigDataTemplate<ScrollItemTemplate>::Tem(
                QZUtils::stringAddInt(category->itemPrefix.c_str(), index, 3));
            // A skeleton's item file is the base name of its skeleton, not a picture.
            if (!row || row->cancelItem || row->dragOutType == kDragoutSkeleton || row->itemFilePath.empty())
                continue;
            PreloadedPictures::addUnlisted(pictures, row->itemFilePath);
        }
    }
    return pictures;
}

std::vector<std::string> P010_Inside::effectPictures() {
    std::vector<std::string> pictures;
    // Reading a plist here also keeps its parse for the first emission.
    for (const char* effect :
         {kCardParticle, kLaceParticle, kPostmarkParticle, kWriteParticle, kDecorationParticle})
        pictures.push_back(engine::ParticleSystem::getTextureFileOf(effect));
    for (const char* effect : kBaseEffects)
        pictures.push_back(engine::ParticleSystem::getTextureFileOf(effect));
    // An effect that yields no texture name leaves an empty string, which must not go on to the
    // preloader as a picture.
    pictures.erase(std::remove(pictures.begin(), pictures.end(), std::string()), pictures.end());
    return pictures;
}

// Since the suffix depends on card mod 3 alone, a variant 0 ... 2 serves as well as a card number,
// and preloadLaces passes one. A missing lace category gives an empty list.
std::vector<std::string> P010_Inside::lacePictures(int card) {
    std::vector<std::string> pictures;
    const ScrollDoubleTemplate* laces =
        ConfigDataTemplate<ScrollDoubleTemplate>::Tem(QZUtils::stringAddInt(kListPrefix, kMenuLace + 1, 3));
    for (int lace = 0; laces && lace < laces->itemCount; ++lace) pictures.push_back(lacePicture(lace, card));
    return pictures;
}

std::vector<std::string> P010_Inside::getLaterPictures() {
    std::vector<std::string> pictures = ScrollDoubleLayer::itemPictures(kListPrefix, kMenuCount);
    const std::vector<std::string> items = itemPictures();
    // The item pictures are taken out here because onEnterTransitionDidFinish loads them into
    // _itemPictures, which holds them separately.
    pictures.erase(std::remove_if(pictures.begin(), pictures.end(),
                                  [&items](const std::string& picture) {
                                      return std::find(items.begin(), items.end(), picture) != items.end();
                                  }),
                   pictures.end());
    PreloadedPictures::addUnlisted(pictures, effectPictures());
    return pictures;
}

bool P010_Inside::init() {
    if (!PBase::init()) return false;
    // Must come before initListAndCard, which looks up its sprites in the layout by name. Without
    // a layout the scene is refused.
    initSceneJson(kLayoutFile);
    if (!_layout) return false;
    initListAndCard();
    initPlayNpcAni();
    return true;
}

void P010_Inside::initListAndCard() {
    _menuIndex = 0;
    // The list gets the run-wide flag array itself, so what it clears there stays cleared for the
    // next scene of this kind.
    _list = ScrollDoubleLayer::create(kListPrefix, kScrollDragLeft, kMenuCount, true, s_firstShow);
    if (_list) {
        _list->setPosition(getSidePanelPosition(_layout));
        _list->setClickMenuScrollItemEvent(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onClickMenu(n, e, l); });
        _list->setClickScrollItemEvent(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onClickItem(n, e, l); });
        // Ends the hint as soon as an item is touched; returning true lets the touch go on.
        _list->setScrollItemTouchAbleEvent([this](Node*, QZTouchEvent*, QZScrollLayer*) {
            stopTips();
            return true;
        });
        // Nothing counts as over a target while dragging: the drop is judged on release.
        _list->setScrollItemMovingCollisionEvent([](Node*, QZTouchEvent*, QZScrollLayer*) { return false; });
        _list->setScrollItemTouchEndedEvent(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onItemTouchEnded(n, e, l); });
        _list->setClickCancelItemEvent(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onCancel(n, e, l); });
        _layout->addChild(_list, kZList);
        // Slid out until the talk ends (and whenever its tab sends it out): not drawn meanwhile.
        if (OffScreenPanels* panels = OffScreenPanels::create()) {
            panels->watch(_list);
            addChild(panels, kZOffScreenPanels);
        }
    } else {
        engine::Log::print(kTag, "no list \"%s\"; nothing can be chosen", kListPrefix);
    }

    _card = _layout->getSubSprite("basic");
    if (_card) {
        // The layout's card counts as card 0, so tapping number 0 first plays the sound and effect
        // but marks no part.
        _card->setUserTag(0);
        changeSkeletonAnimation(_card);
    } else {
        engine::Log::print(kTag, "no card \"basic\" in %s", kLayoutFile);
    }
    _lace = _layout->getSubSprite("lacework");
    // Lace and postmark carry -1 until one is chosen, so that the first choice of number 0 counts.
    if (_lace) {
        _lace->setUserTag(-1);
        _lace->setVisible(false);
    }
    _postmark = _layout->getSubSkeleton("postmark");
    if (_postmark) {
        _postmark->setUserTag(-1);
        _postmark->setVisible(false);
    }
    // The place is kept in the layout's space because later signatures become children of the
    // layout and are set to this same point.
    _signature = _layout->getSubSprite("name");
    if (_signature && _signature->getParent())
        _signaturePlace = _layout->convertToNodeSpace(PUtils::getPositionWorld(_signature));
    _decorations = QZLayer::create();
    _layout->addChild(_decorations, kZDecorations);
    // No mask and a variant that no card has make the first refreshCardMask decode the picture.
    _cardMask = nullptr;
    _maskVariant = -1;
    for (bool& done : _partsDone) done = false;
}

void P010_Inside::onNpcTalkEndCallBack() {
    PBase::onNpcTalkEndCallBack();
    runActionDelay(kWelcomeDelay, [] { Common::playSound("P010:007"); });
    if (_list) _list->show(0.5f, 165);
    restartTips(kHintFirst);
}

// ---------------------------------------------------------------- the hint

void P010_Inside::updateTips() {
    // Clears the finger and any waiting hint first, then schedules itself again at the end, so the
    // hint repeats until stopTips or a restart with another delay. The repeat goes on even when
    // the list or card is missing and no finger is shown.
    stopTips();
    if (_list && _card)
        startMoveFingerTips(PUtils::getPositionWorld(_list), PUtils::getPositionWorld(_card), 2, 0.5f);
    restartTips(kHintAgain);
}

// Replaces the waiting hint, so repeated actions push it back instead of piling up hints. A finger
// already moving is left alone; stopTips ends that too.
void P010_Inside::restartTips(float delay) {
    unschedule(kTipsKey);
    scheduleOnce([this](float) { updateTips(); }, delay, kTipsKey);
}

void P010_Inside::stopTips() {
    unschedule(kTipsKey);
    stopMoveFingerTips();
}

void P010_Inside::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    // With the timer gone no new finger starts while the snapshot is open; onSnapshotClosed begins
    // the wait again.
    stopTips();
}

void P010_Inside::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    restartTips(kHintAfterAction);
}

// ---------------------------------------------------------------- the list

void P010_Inside::onClickMenu(Node* node, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* cell = cellOf(node);
    if (!cell) return;
    // Item taps and drops are routed by this value, so it has to be set before either arrives.
    _menuIndex = cell->getItemIndex();
    restartTips(kHintAfterAction);
    if (_menuIndex == kMenuSignature) {
        // Cancels the hint scheduled just above, so none runs over the popup. changeSignature
        // schedules it again on each of its paths, also when it gets null.
        stopTips();
        Common::playSound("P010:019");
        P010_Popup::showPopup(this, _signature);
    }
}

void P010_Inside::onClickItem(Node* node, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* cell = cellOf(node);
    if (!cell) return;
    const int i = cell->getItemIndex();
    // Also reached from onItemTouchEnded, so a dropped card, lace or postmark acts just as a
    // tapped one. The signature menu has no item action here and falls to the default.
    switch (_menuIndex) {
        case kMenuCard:
            changeCard(i);
            break;
        case kMenuLace:
            changeLace(i);
            break;
        case kMenuPostmark:
            changePostmark(i);
            break;
        case kMenuDecorations:
            addDecorationAtRandom(cell->getItemFilePath());
            break;
        default:
            break;
    }
    restartTips(kHintAfterAction);
}

// Called once a drop has been accepted; after a refused drop the object stays with the cell.
void P010_Inside::dropDragged(ScrollItem* cell) {
    CardDecorations::takeDragged(cell ? cell->getMovingSprite() : nullptr, draggedOf(cell));
}

void P010_Inside::onItemTouchEnded(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    ScrollItem* cell = cellOf(node);
    Node* dragged = draggedOf(cell);
    if (!dragged) return;
    const bool onCard = _card && PUtils::isOneCollideWithOne(dragged, _card, false, Vec2(), Vec2());
    // The range test relies on the card, lace and postmark menus having adjacent numbers. For
    // these it is enough that the dragged object touches the card, as the place of the drop has no
    // effect on the result.
    if (onCard && _menuIndex >= kMenuCard && _menuIndex <= kMenuPostmark) {
        onClickItem(cell, event, list);
        dropDragged(cell);
    } else if (onCard && _menuIndex == kMenuDecorations && !isInFreeArea(PUtils::getPositionWorld(dragged))) {
        // Decorations do keep their place, so the drop point must lie outside the postmark and
        // signature areas, and addDroppedDecoration must find the card under it.
        auto* object = dynamic_cast<QZSprite*>(dragged);
        if (object && addDroppedDecoration(object)) dropDragged(cell);
    }
    restartTips(kHintAfterAction);
}

void P010_Inside::onCancel(Node*, QZTouchEvent*, QZScrollLayer*) {
    stopTips();
    restartTips(kHintAfterAction);
    // Null names no particular decoration; CardDecorations::remove makes the choice.
    removeDecoration(nullptr);
}

// ---------------------------------------------------------------- the parts

int P010_Inside::getPartsDone() const {
    int count = 0;
    for (bool done : _partsDone) count += done ? 1 : 0;
    return count;
}

// The number is kept as a float in the sprite's user tag, which holds such small integers exactly.
// Without a card it is 0.
int P010_Inside::getCardNumber() const {
    return _card ? static_cast<int>(_card->getUserTag()) : 0;
}

void P010_Inside::markPart(int part) {
    // A part counts once, and later changes of it return here. Lace, postmark, lace again: the
    // second call brings the count to 2, which shows Next and the first star, and the third does
    // nothing. Removing a decoration does not take its part back.
    if (part < 0 || part >= kPartCount || _partsDone[part]) return;
    _partsDone[part] = true;
    const PartReward reward = rewardFor(getPartsDone());
    if (reward.showNext) showNextButton(true, 0);
    if (reward.stars > 0) setProgressStarNum(reward.stars, true, true);
}

void P010_Inside::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (_card) preloadClosing(getCardNumber());
    if (!PLoader::isScenePreloadsEnabled()) return;
    // Queued right after the scene base's later pictures, in the same frame (its action runs
    // first), past the release of unused resources that frame makes: held from their batches' end.
    runAction(engine::Sequence::create(engine::DelayTime::create(kLaterPicturesDelay),
                                       engine::CallFunc::create([this] {
                                           // Each picture is a batch of its own, so it is held as
                                           // soon as it is loaded and need not wait for the rest.
                                           for (const std::string& picture : itemPictures())
                                               _itemPictures.preload({picture});
                                       })));
}

void P010_Inside::preloadClosing(int card) {
    if (!PLoader::isScenePreloadsEnabled()) return;
    const std::string skeleton = closingSkeleton(card);
    // Also returns while the read for this skeleton is still under way, so it is not requested
    // twice.
    if (_closingData && _closingData->skeleton == skeleton) return;
    // A card chosen meanwhile, or the scene gone, drops what an earlier read brings.
    _closingData = std::make_shared<ClosingData>();
    _closingData->skeleton = skeleton;
    // Weak, so that the pending read does not keep its holder alive. Going from card 0 to card 2
    // before the read ends replaces the holder, and the callback for "02b" then stores nothing.
    std::weak_ptr<ClosingData> holder = _closingData;
    QZSkeletonDataCache::getInstance()->addSkeletonDataAsync(
        (skeleton + ".json").c_str(), (skeleton + ".atlas").c_str(), nullptr,
        [holder](const std::string& file, const std::string&, void*) {
            if (std::shared_ptr<ClosingData> held = holder.lock())
                held->data = QZSkeletonDataCache::getInstance()->getSkeletonData(file.c_str());
        });
}

// Keeps two sets ready: the laces of the current card's variant, for the next lace tap, and the
// shown lace in its three variants, for the next card tap. Called after either changes.
void P010_Inside::preloadLaces() {
    if (!PLoader::isScenePreloadsEnabled() || !_card) return;
    const int variant = variantOf(getCardNumber());
    // Going from card 1 to card 4 stays in variant 1 and keeps the set. Otherwise a new object
    // replaces the old one, which gives up its pictures; for variant 0 the new set stays empty.
    if (variant != _variantLacesOf) {
        _variantLacesOf = variant;
        _variantLaces = std::make_unique<PreloadedPictures>();
        if (variant != 0) _variantLaces->preload(lacePictures(variant));
    }
    // -1 while no lace is visible, which skips the second set. Below, 0, 1 and 2 are passed as
    // card numbers to get each suffix once.
    const int shown = _lace && _lace->isVisible() ? static_cast<int>(_lace->getUserTag()) : -1;
    if (shown >= 0 && shown != _shownLaceVariantsOf) {
        _shownLaceVariantsOf = shown;
        _shownLaceVariants = std::make_unique<PreloadedPictures>();
        // The one shown is cached already and only held.
        _shownLaceVariants->preload({lacePicture(shown, 0), lacePicture(shown, 1), lacePicture(shown, 2)});
    }
}

void P010_Inside::changeCard(int card) {
    if (!_card) return;
    Common::playSound("P010:017");
    // Choosing the card already shown repeats the sound and the effect but loads nothing and marks
    // no part.
    if (getCardNumber() != card) {
        _card->loadSpriteTexture(cardPicture(card).c_str(), false, true);
        // Must come before changeLace and preloadLaces, which read the card number back from this
        // tag to pick the lace variant.
        _card->setUserTag(static_cast<float>(card));
        preloadClosing(card);
        // Redraws the shown lace for the new card: lace 1 goes from 002.png on card 0 to 002_a.png
        // on card 4.
        if (_lace && _lace->isVisible()) changeLace(-1);
        // The left page still uses the old card's texture until this call, so it has to come
        // before the unused textures are released, or the old one would stay in memory.
        changeSkeletonAnimation(_card);
        engine::TextureCache::getInstance()->removeUnusedTextures();
        preloadLaces();
        markPart(kPartCard);
    }
    QZUtils::playParticle(kCardParticle, _card, 1, true, true, Vec2(), 1, 0);
}

// A lace number from 0 up chooses that lace; a negative one redraws the current lace for a changed
// card, with the sound but without the effect.
void P010_Inside::changeLace(int lace) {
    if (!_lace) return;
    Common::playSound("P010:017");
    if (lace >= 0) {
        QZUtils::playParticle(kLaceParticle, _lace, 1, true, true, Vec2(), 1, 0);
        // The same lace again gets its sound and effect, but no reload. The tag starts at -1, so a
        // first choice of lace 0 passes this test.
        if (static_cast<int>(_lace->getUserTag()) == lace) return;
    } else {
        // Needs a lace chosen before, as a tag still at -1 would ask for file number 000.
        // changeCard makes sure of it by testing that the lace is visible.
        lace = static_cast<int>(_lace->getUserTag());
    }
    _lace->loadSpriteTexture(lacePicture(lace, getCardNumber()).c_str(), false, true);
    _lace->setUserTag(static_cast<float>(lace));
    _lace->setVisible(true);
    engine::TextureCache::getInstance()->removeUnusedTextures();
    preloadLaces();
    markPart(kPartLace);
}

// Has no early return for the same postmark: each tap plays the animation from code again. The
// skin is set before the skeleton is shown, so the previous one does not appear first.
void P010_Inside::changePostmark(int postmark) {
    if (!_postmark) return;
    runActionDelay(kPostmarkSoundDelay, [] { Common::playSound("P010:012"); });
    QZUtils::playParticle(kPostmarkParticle, _postmark, 1, true, true, Vec2(), 1, 0);
    _postmark->setSkin(postmarkSkin(postmark));
    _postmark->setUserTag(static_cast<float>(postmark));
    _postmark->setVisible(true);
    _postmark->playAnimation("animation", false, 0);
    engine::TextureCache::getInstance()->removeUnusedTextures();
    markPart(kPartPostmark);
}

// Keeps the left page a copy of the card's picture. The first call clones the card into the
// layout; later calls only pass on the new texture and its rectangle and move the page.
void P010_Inside::changeSkeletonAnimation(QZSprite* card) {
    if (!card || !card->getParent() || !_layout) return;
    if (!_leftPage) {
        _leftPage = dynamic_cast<QZSprite*>(card->cloneToNode(_layout, kZLeftPage, false, false));
        if (!_leftPage) return;
        // Anchored at the middle of its right edge, so setting its position to the spine lays the
        // page out to the left of it.
        _leftPage->setAnchorPoint(Vec2(1, 0.5f));
    } else {
        _leftPage->setTexture(card->getTexture());
        _leftPage->setTextureRect(card->getTextureRect());
    }
    // The spine is the card's left edge, taken as the position less half the shown width, which
    // holds for a card anchored at its centre: at x 500 and 300 wide it is x 350. The point goes
    // through world space because the card's parent need not be the layout.
    const Vec2 spine = card->getPosition() - Vec2(shownSize(card).width / 2, 0);
    _leftPage->setPosition(_layout->convertToNodeSpace(card->getParent()->convertToWorldSpace(spine)));
}

Vec2 P010_Inside::getSignaturePosition() const {
    return _layout ? _layout->convertToWorldSpace(_signaturePlace) : _signaturePlace;
}

void P010_Inside::changeSignature(engine::Sprite* sprite) {
    // Null or the present signature changes nothing and marks no part; only the hint starts again.
    if (!sprite || sprite == _signature) {
        restartTips(kHintAfterAction);
        return;
    }
    Common::playSound("P010:025");
    // The first signature is the layout's "name": its entry goes with it, so that no look-up finds
    // a node that has gone.
    if (_layout && _signature && _layout->getSubNode("name") == _signature)
        _layout->removeSubNode("name", true);
    else if (_signature)
        _signature->removeFromParentAndCleanup(true);
    _signature = sprite;
    // Removed without cleanup, so the sprite's actions survive the move to the layout. Its z
    // order, one below the decoration layer, lets decorations lie over the signature.
    if (_layout && sprite->getParent() != _layout) {
        sprite->removeFromParentAndCleanup(false);
        _layout->addChild(sprite, kZDecorations - 1);
    }
    sprite->setPosition(_signaturePlace);
    sprite->setRotation(0);
    const float width = sprite->getContentSize().width;
    const engine::Rect area = worldRectOf("Rect_signature");
    // Fits the width to the signature area, and the height follows in proportion: a sprite 480
    // wide in an area 240 wide gets 0.5. The guards avoid a division by zero and a scale of 0 when
    // the area is missing.
    if (width > 0 && area.size.width > 0) sprite->setScale(area.size.width / width);
    sprite->setVisible(true);
    if (_layout)
        QZUtils::playParticle(kWriteParticle, _layout, kZWriteParticle, true, false, _signaturePlace, 1, 0);
    markPart(kPartSignature);
    restartTips(kHintAfterAction);
}

// ---------------------------------------------------------------- small decorations

engine::Rect P010_Inside::worldRectOf(const char* name) const {
    // Prefers a framework node's own content rectangle and falls back to the bounding box of a
    // plain node. An unknown name gives an empty rectangle.
    Node* node = _layout ? _layout->getSubNode(name) : nullptr;
    if (QZBase* base = QZBase::convertToQZBase(node)) return base->getContentRectInWorld();
    return node ? QZUtils::calculateAABBInWorld(node) : engine::Rect();
}

// True inside the two areas kept free of decorations, so a hit here speaks against a place.
bool P010_Inside::isInFreeArea(const Vec2& world) const {
    return worldRectOf("Rect_postmark").containsPoint(world) ||
           worldRectOf("Rect_signature").containsPoint(world);
}

bool P010_Inside::refreshCardMask() {
    if (!_card) return false;
    const int variant = ((getCardNumber() % 3) + 3) % 3;
    // Cards with the same number mod 3 share one mask: going from card 1 to 4 keeps it, from 1 to
    // 2 decodes the new picture.
    if (_cardMask && variant == _maskVariant) return true;
    auto* image = new (std::nothrow) engine::Image();
    if (!image) return false;
    const bool read = image->initWithImageFile(_card->getSpriteFileName());
    if (read) {
        // _cardMask takes a reference of its own, so the release below gives back only the one
        // from new; after a failed read that release frees the image. A failure leaves the old
        // mask and variant in place, so callers must heed the result, and the next call tries
        // again.
        _cardMask = image;
        _maskVariant = variant;
    }
    image->release();
    if (!read)
        engine::Log::print(kTag, "%s: the card's picture cannot be read; no decoration is added",
                           _card->getSpriteFileName().c_str());
    return read;
}

// Reads the mask as the last refreshCardMask left it, so call that first. The point is in the
// card's own space, not the world's.
int P010_Inside::alphaAt(const Vec2& point) const {
    return _card ? CardDecorations::alphaAt(_cardMask.get(), _card->getContentSize(), point) : 0;
}

bool P010_Inside::getRandomPosition(Vec2* world) {
    // Without a card or a readable mask, returns before `world` is written.
    if (!_card || !refreshCardMask()) return false;
    return CardDecorations::randomPlace(
        _card, [this](const Vec2& point) { return alphaAt(point); },
        [this](const Vec2& at) { return isInFreeArea(at); }, kRandomPlaceDraws, world);
}

DecorSprite* P010_Inside::addDecorationAtRandom(const std::string& file) {
    if (!_decorations) return nullptr;
    Vec2 world;
    if (!getRandomPosition(&world)) {
        // A card that leaves no room takes nothing, rather than a decoration in the screen's corner.
        engine::Log::print(kTag, "no place for a decoration on the card after %d draws; the tap is refused",
                           kRandomPlaceDraws);
        return nullptr;
    }
    DecorSprite* sprite = DecorSprite::create(file);
    if (!sprite) return nullptr;
    sprite->setPosition(_decorations->convertToNodeSpace(world));
    // The rising counter puts each new decoration above the earlier ones.
    _decorations->addChild(sprite, ++_zCounter);
    return acceptDecoration(sprite) ? sprite : nullptr;
}

// Does not test the postmark and signature areas itself; onItemTouchEnded has done so before
// calling.
QZSprite* P010_Inside::addDroppedDecoration(QZSprite* object) {
    if (!object || !_card || !_decorations || !refreshCardMask()) return nullptr;
    const Vec2 inCard = _card->convertToNodeSpace(PUtils::getPositionWorld(object));
    // Any pixel that is not fully transparent will do for a drop, judged at the object's position
    // alone. A decoration moved later is held to kStayAlpha instead.
    if (alphaAt(inCard) < 1) return nullptr;
    // The card gets a copy, while the dragged object stays with its cell until dropDragged takes
    // it.
    auto* copy = dynamic_cast<QZSprite*>(object->cloneToNode(_decorations, ++_zCounter, false, true));
    if (!copy) return nullptr;
    return acceptDecoration(copy) ? copy : nullptr;
}

bool P010_Inside::acceptDecoration(QZSprite* decoration) {
    // Comes first, so that a refused decoration gets no hooks, marks no part and makes no sound.
    if (!CardDecorations::pushOntoStack(_list, decoration)) return false;
    runLittleDecoAction(decoration);
    decoration->noClickMoveEffect();
    decoration->setMoveAble(true);
    decoration->saveCurrentPosition();
    decoration->setOnTouchAble([this](Node* n, QZTouchEvent* e) { return onDecorationTouchAble(n, e); });
    decoration->setOnWillMoveTo([](Node*, QZTouchEvent*) { return true; });
    decoration->setOnTouchEnded([this](Node* n, QZTouchEvent* e) { onDecorationTouchEnded(n, e); });
    QZUtils::playParticle(kDecorationParticle, decoration, 0, true, true, Vec2(), 1, 0);
    markPart(kPartDecorations);
    Common::playSound("P010:011");
    return true;
}

bool P010_Inside::onDecorationTouchAble(Node* node, QZTouchEvent*) {
    // Uses the counter that also orders new decorations, so both draw from one rising sequence.
    CardDecorations::raise(node, &_zCounter);
    stopTips();
    return true;
}

void P010_Inside::onDecorationTouchEnded(Node* node, QZTouchEvent*) {
    restartTips(kHintAfterAction);
    // The mask is refreshed on each check because the card may have changed since the decoration
    // was placed. If it cannot be read, the && stops there and the point counts as off the card.
    CardDecorations::settleMoved(
        this, _list, dynamic_cast<QZSprite*>(node), _card, kBackToPlaceSeconds,
        [this](const Vec2& world) { return isInFreeArea(world); },
        [this](const Vec2& inCard) { return refreshCardMask() && alphaAt(inCard) >= kStayAlpha; });
}

void P010_Inside::removeDecoration(QZSprite* decoration) {
    CardDecorations::remove(this, _list, decoration);
}

// ---------------------------------------------------------------- Next

void P010_Inside::onClickNextButton(Node* node, QZTouchEvent* event) {
    PBase::onClickNextButton(node, event);
    stopTips();
    if (_list) _list->hide(0, true);
    if (_leftPage) _leftPage->setVisible(false);
    const int card = getCardNumber();
    // Stays 0 when the card, the skeleton or its animation is missing, so the cover scene still
    // follows, just without the wait.
    float seconds = 0;
    if (_card && _card->getParent()) {
        _closing = QZSkeletonAnimation::createWithFile(closingSkeleton(card).c_str(), 1);
        if (_closing) {
            // The same spine point as in changeSkeletonAnimation, but left in the card's parent
            // space because the skeleton is added to that parent.
            _closing->setPosition(_card->getPosition() - Vec2(shownSize(_card).width / 2, 0));
            _card->getParent()->addChild(_closing, kZClosing);
            _closing->playAnimation(kClosingAnimation, false, 0);
            if (const skel::Animation* closing = _closing->getAnimation(kClosingAnimation))
                seconds = closing->getDuration();
        }
    }
    Common::playSound("P010:009");
    // Comes before the wait, so that the choices cannot be changed by touch while the card closes.
    setEnabled(false, true);
    // Copied by value into the callback, which then needs nothing from the scene itself.
    const int parts = getPartsDone();
    runActionDelay(seconds, [parts, card] { gotoCover(parts, card); });
}
