/*
 * Runs the nail painting of one hand: a tap on a nail zooms the hand in, side lists and tools then
 * colour, pattern and decorate that nail, and the back button zooms out again. _handstate steers
 * this: onClickNormalNail leaves kHandStateWhole, ClickNormalNailEnded and the menu cells pick one
 * of three working states, and onRestoreSavedPosEnd returns to whole. The nail being worked on is
 * not stored but found by its own state through getSelectNailLayer. Brush, eraser and dragged
 * colour cells turn touches into strokes on that nail's colour and glitter canvases. Set-up has a
 * fixed order, because initNailLayer hands the nails callbacks into the list that initLists
 * builds.
 */
#include "game/widgets/HandLayer.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/Touch.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/storage/FileUtils.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/painting/QZCanvas.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PUtils.h"
#include "game/shell/PreloadedPictures.h"
#include "game/shell/SoundTable.h"
#include "game/shell/TipDialog.h"
#include "game/tables/ConfigDataTemplate.h"
#include "game/tables/ScrollDoubleTemplate.h"
#include "game/tables/ScrollItemTemplate.h"
#include "game/widgets/NailLayer.h"
#include "game/widgets/QZPenHue.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"

using namespace engine;

namespace {

const char* const kTag = "QZUtils";
const char* const kNailColorFolder = "game/03_minigame/p008/nailcolor/";
const char* const kBrushFolder = "game/03_minigame/p008/nailcolorbrush/";
const char* const kBraceletFile = "game/03_minigame/p008/bracelet/001.png";
const char* const kEraserFile = "game/03_minigame/p008/eraser.png";
const char* const kApplyLayout = "game/json/p008_applytoall.json";
// Hand, bracelet template and wrist are children of this layer and are ordered among themselves:
// 10, 20, 100. The buttons, tools and lists below are children of the layout's parent, where a
// tool at 800 is drawn over a list at 600 and a button at 100 under it.
constexpr int kHandZ = 10;
constexpr int kBraceletTemplateZ = 20;
constexpr int kWristZ = 100;
constexpr int kButtonZ = 100;
constexpr int kToolZ = 800;
constexpr int kListZ = 600;
constexpr int kTagHint = 3666;
constexpr int kTagBrush = 5777;
constexpr int kTagWand = 3667;
constexpr float kZoomSeconds = 0.5f;
// The turn of each nail's zoom (nails 1 ... 5).
constexpr float kZoomTurn[] = {0, 0, 0, -2, -2};

// Colour indexes are 0-based. Indexes 7 to 13 are painted on the star canvas, while 0 to 6 and
// those from 14 up are painted on the nail canvas. Began, moved and ended all ask this function,
// so one stroke stays on one canvas as long as its index stays the same.
bool isGlitter(int k) {
    return k >= 7 && k <= 13;
}
// Picture numbers start at 1, so index 7 takes picture number 8.
std::string nailColorFile(const char* folder, int k) {
    return QZUtils::stringAddInt(folder, k + 1, 3) + ".png";
}
// "a/b.png" with "_s" -> "a/b_s.png".
std::string withSuffix(const std::string& file, const char* suffix) {
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? file + suffix : file.substr(0, dot) + suffix + file.substr(dot);
}
ScrollItem* asCell(Node* node) {
    return dynamic_cast<ScrollItem*>(node);
}
// Null when there is no event or it carries no touch; the painting methods test for that and do
// nothing.
Touch* touchOf(QZTouchEvent* event) {
    return event ? event->touch : nullptr;
}
// The moving icon of a cell's drag and the object it carries.
Node* draggedObject(ScrollItem* cell) {
    QZSprite* icon = cell ? cell->getMovingSprite() : nullptr;
    return icon ? dynamic_cast<Node*>(icon->getUserRef()) : nullptr;
}
void addPicture(std::vector<std::string>& pictures, const std::string& file) {
    PreloadedPictures::addUnlisted(pictures, file);
}
void addPictures(std::vector<std::string>& pictures, const std::vector<std::string>& files) {
    PreloadedPictures::addUnlisted(pictures, files);
}
// Lists the texture that an effect draws with, not the plist itself, because this list is about
// pictures to decode.
void addEffects(std::vector<std::string>& pictures, std::initializer_list<const char*> effects) {
    for (const char* effect : effects)
        addPicture(pictures, ParticleSystem::getTextureFileOf(std::string("particles/") + effect));
}
// The family of cells of menu `menu` (1-based) of the two-level list.
const ScrollDoubleTemplate* menuRow(int menu) {
    // A row without items counts as missing, so callers need just the null test before they use
    // its prefix and count.
    const ScrollDoubleTemplate* row =
        ConfigDataTemplate<ScrollDoubleTemplate>::Tem(QZUtils::stringAddInt(HandLayer::kMenuPrefix, menu, 3));
    return row && row->itemCount > 0 ? row : nullptr;
}

}  // namespace

std::vector<std::string> HandLayer::getCellIcons(const char* prefix, int count) {
    std::vector<std::string> pictures;
    // The prefix is part of the loop condition, so a null prefix gives an empty list. Numbers run
    // from 1 to count, and a number without a row in the table is skipped.
    for (int index = 1; prefix && index <= count; ++index) {
        const ScrollItemTemplate* row =
            ConfigDataTemplate<ScrollItemTemplate>::Tem(QZUtils::stringAddInt(prefix, index, 3));
        // A cancel cell shows the shared cancel icon instead of its row's own icon, so the shared
        // one is what has to be listed.
        if (row) addPicture(pictures, row->cancelItem ? ScrollItem::kCancelIconFile : row->itemIconFile);
    }
    return pictures;
}

namespace {

// Takes a cell's dragged icon and its carried object off the scene. The object is found through
// the icon, so it goes first; it stops following the icon before it is removed, so that no follow
// link is left to an icon that goes next.
void removeDragged(ScrollItem* cell) {
    QZSprite* icon = cell ? cell->getMovingSprite() : nullptr;
    if (!icon) return;
    if (Node* object = draggedObject(cell)) {
        if (QZBase* base = QZBase::convertToQZBase(object)) base->followNode(nullptr);
        object->removeFromParent();
    }
    icon->removeFromParent();
}

}  // namespace

// Static, so the flags outlast one HandLayer. Index 5 belongs to the bracelet list, which
// initLists reads and clears; the array as a whole goes to the two-level list.
bool HandLayer::s_hints[6] = {true, true, true, true, true, true};

// Pictures that the set-up itself shows: tools, buttons, nails, the menu cells, the cells of the
// first menu and the bracelet cells. What shows up later, through a tap or a drag, is in
// getPlayPictures.
std::vector<std::string> HandLayer::getBuildPictures() {
    std::vector<std::string> pictures;
    addPictures(pictures, {kBraceletFile, kEraserFile, nailColorFile(kBrushFolder, 0), "button/hand.png",
                           "button/hand_s.png"});
    addEffects(pictures, {"hint.plist", "nailbrush.plist", "wand002.plist"});
    addPictures(pictures, NailLayer::getBuildPictures());
    addPictures(pictures, getCellIcons(kMenuPrefix, kMenuCount));
    if (const ScrollDoubleTemplate* colours = menuRow(1))
        addPictures(pictures, getCellIcons(colours->itemPrefix.c_str(), colours->itemCount));
    addPictures(pictures, getCellIcons(kBraceletPrefix, kBraceletCount));
    return pictures;
}

std::vector<std::string> HandLayer::getPlayPictures() {
    std::vector<std::string> pictures;
    // What a cell puts on the nail or the wrist, and the other menus' cells.
    addPictures(pictures, ScrollItem::getPreloadPictures(kBraceletPrefix, kBraceletCount));
    for (int menu = 1; menu <= kMenuCount; ++menu) {
        if (const ScrollDoubleTemplate* row = menuRow(menu))
            addPictures(pictures, ScrollItem::getPreloadPictures(row->itemPrefix.c_str(), row->itemCount));
    }
    // A colour cell shows its "_s" icon while dragged, and the brush takes the colour's picture.
    const engine::FileUtils* files = engine::FileUtils::getInstance();
    const ScrollDoubleTemplate* colours = menuRow(1);
    for (int k = 0; colours && k < colours->itemCount; ++k) {
        addPicture(pictures, nailColorFile(kBrushFolder, k));
        const ScrollItemTemplate* cell = ConfigDataTemplate<ScrollItemTemplate>::Tem(
            QZUtils::stringAddInt(colours->itemPrefix.c_str(), k + 1, 3));
        if (!cell || cell->cancelItem) continue;
        const std::string dragged = withSuffix(cell->itemIconFile, "_s");
        // Not each colour has to have a dragged version, so a file is listed just when it exists.
        if (files->isFileExist(dragged)) addPicture(pictures, dragged);
    }
    addEffects(pictures, {"magic.plist", "naildeco001.plist", "naildeco002.plist", "naildeco003.plist",
                          "nailchange.plist", "naildone.plist", "bracelet.plist"});
    return pictures;
}

HandLayer* HandLayer::create(QZLayer* handLayoutLayer) {
    return createAndInit<HandLayer>(handLayoutLayer);
}

HandLayer::~HandLayer() {
    // Gives back the reference that initNailLayer took with retain. dropNail and a failed set-up
    // release their nails and take them out of _nails, so no nail is released twice.
    for (NailLayer* nail : _nails) nail->release();
}

// Builds this layer in the place of the layout's hand layer. The layout layer must already have a
// parent and hold children nail1 to nail5; both are tested before anything is built. Size, anchor,
// position and rotation are copied, while the scale starts at 1. False means the hand cannot be
// used.
bool HandLayer::init(QZLayer* layoutLayer) {
    if (!QZLayer::init() || !layoutLayer || !layoutLayer->getParent()) return false;
    for (int n = 1; n <= 5; ++n) {
        if (layoutLayer->getChildByName("nail" + std::to_string(n))) continue;
        Log::print(kTag, "%s: %s %d", "HandLayer::init", "the hand layer lacks nail", n);
        return false;
    }
    const Size size = layoutLayer->getContentSize();
    setContentSize(size);
    setAnchorPoint(layoutLayer->getAnchorPoint());
    setIgnoreAnchorPointForPosition(layoutLayer->isIgnoreAnchorPointForPosition());
    setPosition(layoutLayer->getPosition());
    setRotation(layoutLayer->getRotation());
    setScale(1);

    // This layer works on a clone, since initNailLayer later takes the nail sprites out of
    // _handNode and puts NailLayers in their place. The clone is anchored in the middle and
    // centred, so it fills this layer whatever anchor the layout layer had.
    _handNode = dynamic_cast<QZLayer*>(layoutLayer->clone(false, true));
    if (!_handNode) {
        Log::print(kTag, "%s: %s", "HandLayer::init", "the hand layer cannot be cloned");
        return false;
    }
    _handNode->setAnchorPoint(Vec2(0.5f, 0.5f));
    _handNode->setIgnoreAnchorPointForPosition(false);
    _handNode->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(_handNode, kHandZ);

    _wristLayer = QZLayer::create();
    _wristLayer->setContentSize(size);
    _wristLayer->setAnchorPoint(Vec2(0.5f, 0.5f));
    _wristLayer->setIgnoreAnchorPointForPosition(false);
    _wristLayer->setPosition(Vec2(size.width / 2, size.height / 2));
    _wristLayer->setMoveAble(true);
    _wristLayer->noClickMoveEffect();
    _wristLayer->setTouchSwallowsTouches(false);
    _wristLayer->setOnTouchAble([this](Node* n, QZTouchEvent* e) { return onWristLayerTouchAble(n, e); });
    _wristLayer->setOnWillMoveTo([this](Node* n, QZTouchEvent* e) { return onWristLayerWillMoveTo(n, e); });
    _wristLayer->setOnTouchEnded([this](Node* n, QZTouchEvent* e) { onWristLayerTouchEnded(n, e); });
    // The position saved here is the wrist's home: onWristLayerTouchEnded and
    // onWristLayerWillMoveTo both bring the layer back to it after a drag.
    _wristLayer->saveCurrentProperties();
    addChild(_wristLayer, kWristZ);
    // The layer is as large as the whole hand, but bracelets are gripped in this area: x from 320
    // to 820 and y from 200 to 680.
    _wristLayer->setCustomizeTouchRect(Rect(320, 200, 500, 480), true);

    _braceletTemplate = QZSprite::create(kBraceletFile, true);
    if (_braceletTemplate) {
        _braceletTemplate->setVisible(false);
        // A user tag of -1 marks a sprite that is no worn bracelet. putWristIntoHand gives its
        // clones tag 1, and setGameStarNum and controlHandWristVisible pass over sprites with -1.
        _braceletTemplate->setUserTag(-1);
        addChild(_braceletTemplate, kBraceletTemplateZ, kBraceletTag);
    }

    // Tools and lists go into the layout's parent rather than into this layer, so that they keep
    // their size and place while the hand is scaled to 3 and turned. During init this layer has no
    // parent of its own to ask.
    initTools(layoutLayer->getParent());
    initLists(layoutLayer->getParent());
    // Later code uses both lists without a null test, and the nails' callbacks keep a pointer to
    // the two-level list, so a hand lacking either one is refused here.
    if (!_twoLevelList || !_braceletList) {
        Log::print(kTag, "%s: %s", "HandLayer::init", "the side lists cannot be built");
        return false;
    }
    if (!initNailLayer()) {
        Log::print(kTag, "%s: %s", "HandLayer::init", "a nail of the hand cannot be built");
        return false;
    }
    return true;
}

// Converts a world point into the space that the lists and tools are placed in. While there is no
// two-level list, or it has no parent, the point comes back unchanged.
Vec2 HandLayer::toLayoutParent(const Vec2& world) const {
    return _twoLevelList && _twoLevelList->getParent() ? _twoLevelList->getParent()->convertToNodeSpace(world)
                                                       : world;
}

void HandLayer::initTools(Node* parent) {
    const Size s = Director::getInstance()->getWinSize();
    // The given place is a world point, converted into the parent's space. The button is hidden
    // until ClickNormalNailEnded shows it. A picture that cannot be loaded gives null, which the
    // users of _backButton and _applyButton test for.
    auto button = [&](const char* file, const Vec2& world, const TouchCallback& click) {
        QZButton* b = QZButton::create(file);
        if (!b) return b;
        b->setPosition(parent->convertToNodeSpace(world));
        b->noClickMoveEffect();
        b->setClickAniType(1);
        b->setNormalAniType(3);
        b->setVisible(false);
        b->setOnClick(click);
        parent->addChild(b, kButtonZ);
        return b;
    };
    _backButton = button("button/hand.png", Vec2(s.width / 2 - 65, s.height - 50),
                         [this](Node* n, QZTouchEvent* e) { onClickBackButton(n, e); });
    _applyButton = button("button/hand_s.png", Vec2(s.width / 2 + 65, s.height - 50),
                          [this](Node* n, QZTouchEvent* e) { onClickUsedWholeButton(n, e); });

    _eraser = QZSprite::create(kEraserFile, true);
    if (_eraser) {
        _eraser->setPosition(parent->convertToNodeSpace(Vec2(140, 200)));
        _eraser->setMoveAble(true);
        _eraser->noClickMoveEffect();
        _eraser->setTouchSwallowsTouches(false);
        _eraser->setOnTouchAble([this](Node* n, QZTouchEvent* e) { return onEarseTouchAble(n, e); });
        _eraser->setOnWillMoveTo([this](Node* n, QZTouchEvent* e) { return onEarseWillMoveTo(n, e); });
        _eraser->setOnTouchEnded([this](Node* n, QZTouchEvent* e) { onEarseTouchEnded(n, e); });
        _eraser->setVisible(false);
        parent->addChild(_eraser, kToolZ);
        // Saved after the eraser has its place, because this is the home it moves back to after a
        // stroke and is put on when it is hidden.
        _eraser->saveCurrentProperties();
        PUtils::playParticelFromNodeCenter("hint.plist", _eraser, 100, kTagHint);
    }

    _colorTool = QZSprite::create(nailColorFile(kBrushFolder, 0).c_str(), true);
    if (_colorTool) {
        _colorTool->setPosition(parent->convertToNodeSpace(Vec2(s.width - 330, 250)));
        // The user tag holds the brush's colour index. It starts at 0 to match the picture loaded
        // above, and onClickScrollColorItem must change tag and picture together, since the touch
        // handlers read the colour from the tag alone.
        _colorTool->setUserTag(0);
        _colorTool->noClickMoveEffect();
        // The brush is present from the start but transparent and, further down, not movable. It
        // becomes usable when onClickScrollColorItem loads a colour.
        _colorTool->setOpacity(0);
        _colorTool->setRotation(17);
        _colorTool->setOnTouchAble([this](Node* n, QZTouchEvent* e) { return onColorToolTouchAble(n, e); });
        _colorTool->setOnWillMoveTo([this](Node* n, QZTouchEvent* e) { return onColorToolWillMoveTo(n, e); });
        _colorTool->setOnTouchEnded([this](Node* n, QZTouchEvent* e) { onColorToolTouchEnded(n, e); });
        parent->addChild(_colorTool, kToolZ);
        _colorTool->saveCurrentProperties();
        _colorTool->setMoveAble(false);
        if (ParticleSystem* brush =
                PUtils::playParticle("nailbrush.plist", _colorTool, Vec2(), 10, kTagBrush))
            brush->setVisible(false);
        // The wand effect sits at half the width and at y 0, the brush end of the picture, and not
        // at its middle.
        const Vec2 tip(_colorTool->getContentSize().width / 2, 0);
        if (ParticleSystem* wand = PUtils::playParticle("wand002.plist", _colorTool, tip, 100, kTagWand)) {
            wand->setVisible(false);
            wand->setPositionType(ParticleSystem::PositionType::FREE);
        }
    }
}

void HandLayer::initLists(Node* parent) {
    const Size s = Director::getInstance()->getWinSize();
    // Both lists wait 300 points beyond the right edge of the window. They come in with show and
    // leave with moveOutSideScene, one of them at a time: bracelets for the whole hand, the
    // two-level list for a zoomed nail.
    const Vec2 at = parent->convertToNodeSpace(Vec2(s.width + 300, s.height / 2 - 300));
    _twoLevelList = ScrollDoubleLayer::create(kMenuPrefix, kScrollDragNone, kMenuCount, true, s_hints);
    if (_twoLevelList) {
        ScrollDoubleLayer* list = _twoLevelList;
        list->setClickScrollItemEvent(
            [this](Node* c, QZTouchEvent* e, QZScrollLayer* l) { onClickScrollItemCallBack(c, e, l); });
        list->setClickCancelItemEvent(
            [this](Node* c, QZTouchEvent* e, QZScrollLayer* l) { onClickCancelItemCallBack(c, e, l); });
        list->setClickMenuScrollItemEvent(
            [this](Node* c, QZTouchEvent* e, QZScrollLayer* l) { onClickMenuScrollItemCallBack(c, e, l); });
        list->setScrollItemTouchAbleEvent(
            [this](Node* c, QZTouchEvent* e, QZScrollLayer* l) { return onScrollItemTouchAble(c, e, l); });
        list->setScrollItemDragOutCallBack(
            [this](Node* c, QZTouchEvent* e, QZScrollLayer* l) { onScrollItemDragOutCallBack(c, e, l); });
        list->setScrollItemMovingCollisionEvent([this](Node* c, QZTouchEvent* e, QZScrollLayer* l) {
            return onScrollItemMovingCollision(c, e, l);
        });
        list->setScrollItemTouchEndedEvent(
            [this](Node* c, QZTouchEvent* e, QZScrollLayer* l) { onScrollItemTouchEnded(c, e, l); });
        list->setScrollItemCollisonEndedEvent(
            [this](Node* c, QZTouchEvent* e, QZScrollLayer* l) { onScrollItemCollisonEnded(c, e, l); });
        list->setFailedSelectItemEvent(
            [this](Node* c, QZTouchEvent* e, QZScrollLayer* l) { onFailedSelectItemCallBack(c, e, l); });
        list->setAutoDealCancel(0, 2, -1);
        list->setStackMaxNum(100);
        list->setPosition(at);
        parent->addChild(list, kListZ);
    }
    _braceletList = ScrollLayer::create(kBraceletPrefix, kScrollDragLeft, kBraceletCount, true, s_hints[5]);
    // Cleared as soon as the first list has been built with it, so a HandLayer made later in the
    // same run passes false.
    s_hints[5] = false;
    if (_braceletList) {
        ScrollLayer* list = _braceletList;
        list->setClickScrollItemEvent(
            [this](Node* c, QZTouchEvent* e, QZScrollLayer* l) { onClickWristStyleScrollItem(c, e, l); });
        list->setScrollItemMovingCollisionEvent([this](Node* c, QZTouchEvent* e, QZScrollLayer* l) {
            return onScrollWristMovingCollision(c, e, l);
        });
        list->setScrollItemCollisonEndedEvent(
            [this](Node* c, QZTouchEvent* e, QZScrollLayer* l) { onScrollWristCollisonEndedEvent(c, e, l); });
        list->setAutoDealCancel();
        // The stack limit is what stops further bracelets: putWristIntoHand asks the stack before
        // it puts one on the wrist.
        list->setStackMaxNum(kBraceletMax);
        list->setPosition(at);
        parent->addChild(list, kListZ);
        list->initItemSelectFromIndex(0);
    }
}

// Replaces the five nail sprites of the clone by NailLayers and makes their paint targets, partly
// later when a curtain is up. Returns false when a nail cannot be built, or when the targets were
// made at once and one of them failed.
bool HandLayer::initNailLayer() {
    ScrollDoubleLayer* list = _twoLevelList;
    NailLayer::DecorList decorList;
    // The list keeps one stack of decorations per nail. Each of these callbacks selects the stack
    // first, since push, remove and clear act on the selected one and another nail may have been
    // selected last. They hold a plain pointer to the list and must not be called after it is
    // gone.
    decorList.push = [list](int stack, Node* decoration) {
        list->setStackIndex(stack);
        list->addNodeIntoStack(dynamic_cast<QZSprite*>(decoration));
    };
    decorList.remove = [list](int stack, Node* decoration) {
        list->setStackIndex(stack);
        list->deleteNodeFromInStack(dynamic_cast<QZSprite*>(decoration), true);
    };
    decorList.clear = [list](int stack) {
        list->setStackIndex(stack);
        list->setStackEmptyOnly();
    };
    decorList.isShowing = [list] { return list->getScrollIsShowed(); };
    for (int n = 1; n <= 5; ++n) {
        const std::string name = "nail" + std::to_string(n);
        Node* sprite = _handNode->getChildByName(name);
        NailLayer* nail = sprite ? NailLayer::create(sprite, true) : nullptr;
        if (!nail) continue;
        nail->setNailNo(n);
        nail->setName(name);
        nail->setDecorList(decorList);
        nail->setClickNormalNailCallBack(
            [this](Node* node, QZTouchEvent* event) { onClickNormalNail(node, event); });
        // The NailLayer takes over the name and z order of the sprite it replaces, so it is drawn
        // at the same level. The sprite is removed last, because its z order is still read here.
        _handNode->addChild(nail, sprite->getLocalZOrder());
        // _nails holds its own reference, so a nail's pointer stays valid even when it is taken
        // out of the node tree.
        nail->retain();
        _nails.push_back(nail);
        sprite->removeFromParent();
    }
    // Before any step is queued: a curtain holds a step's owner, and a hand whose set-up fails is
    // deleted at once.
    if (_nails.size() != 5) return false;
    // Each nail's canvases, targets and picture read back cost passes to wait for (the five took
    // three frames' time): while a change builds the salon they are made behind its curtain, a few
    // nails a step (three in one step took a frame and a half; one a step kept the curtain down
    // past its floor, behind the intro talk's own steps). The first nail also reads the shape's
    // picture back, so it goes alone, in the build itself: with the build's pictures decoded
    // ahead, that frame has room for it, and one step less keeps the change at its floor. Built
    // anywhere else, at once, and a nail that cannot make them fails the hand as before; behind
    // the curtain the hand is built already, so such a nail is taken off it (a nail without its
    // canvases cannot be painted).
    const size_t count = _nails.size();
    std::vector<NailLayer*> failedInBuild;
    size_t first = 0;
    // The remainder goes first so that the later groups are full. Five nails at two a step, for
    // instance, give the ranges 0 to 1, 1 to 3 and 3 to 5, where the end is not included. Without
    // a remainder the first group is a full step.
    size_t end =
        count % kNailsPerTargetStep ? count % kNailsPerTargetStep : std::min(count, kNailsPerTargetStep);
    for (; first < count; first = end, end = std::min(count, end + kNailsPerTargetStep)) {
        // The step may run later than this method, so it holds references of its own. A nail that
        // has been dropped meanwhile is then still valid for the parent test.
        std::vector<RefPtr<NailLayer>> nails(_nails.begin() + static_cast<long>(first),
                                             _nails.begin() + static_cast<long>(end));
        // The nails start with one picture: the first one's read-back serves the others.
        if (first == 0) {
            for (const RefPtr<NailLayer>& nail : nails)
                if (!nail->makeTargets(_nails.front())) failedInBuild.push_back(nail.get());
            continue;
        }
        // Set before the call, not after it: without a curtain the step runs inside the call and
        // sets the flag back to false. Still true after the loop therefore means that steps are
        // waiting.
        _targetsPending = true;
        Loading::runBehindCurtain(this, [this, nails] {
            _targetsPending = false;
            for (const RefPtr<NailLayer>& nail : nails) {
                // Between queuing and running, a nail may have lost its place in the hand; making
                // targets for it would be wasted work.
                if (nail->getParent() != _handNode) continue;  // taken off already
                if (nail->makeTargets(_nails.empty() ? nullptr : _nails.front())) continue;
                _targetsMissing = true;
                dropNail(nail.get());
            }
        });
    }
    // With steps waiting, the hand counts as built, so nails that failed in the first group are
    // just left out. They were collected instead of dropped in the loop so that this choice could
    // be made here.
    if (_targetsPending) {
        for (NailLayer* nail : failedInBuild) dropNail(nail);
        return true;
    }
    if (!_targetsMissing && failedInBuild.empty()) return true;
    for (NailLayer* nail : _nails) {
        nail->removeFromParent();
        nail->release();
    }
    // The references were released just above, so the list must be emptied or the destructor would
    // release them a second time.
    _nails.clear();
    return false;
}

// Takes a nail off the hand for good. A nail that is not in _nails is ignored, so the reference is
// released once at most. The number is logged first because the release may delete the nail, and
// the caller must not use it afterwards unless it holds a reference.
void HandLayer::dropNail(NailLayer* nail) {
    auto at = std::find(_nails.begin(), _nails.end(), nail);
    if (at == _nails.end()) return;
    Log::print(kTag, "%s: %s %d", "HandLayer::initNailLayer",
               "a nail that cannot make its targets is left out:", nail->getNailNo());
    _nails.erase(at);
    nail->removeFromParent();
    nail->release();
}

void HandLayer::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
}

// ---------------------------------------------------------------- nails and zoom

NailLayer* HandLayer::getSelectNailLayer() const {
    for (NailLayer* nail : _nails) {
        const NailState state = nail->getNailState();
        if (state == kNailStateColour || state == kNailStatePattern || state == kNailStateDecorate)
            return nail;
    }
    return nullptr;
}

NailLayer* HandLayer::getRandomHandNailLayer() const {
    // The empty test comes first because there would be no valid index to draw.
    return _nails.empty() ? nullptr : _nails[QZUtils::randomInt(static_cast<int>(_nails.size()))];
}

void HandLayer::doEventClickNormalNailCallBack(Node* node, QZTouchEvent* event) {
    if (_clickNormalNail) _clickNormalNail(node, event);
}

void HandLayer::onClickNormalNail(Node* node, QZTouchEvent* event) {
    auto* nail = dynamic_cast<NailLayer*>(node);
    // Taps count just while the whole hand is shown. The state changes a few lines below, before
    // the zoom starts, so a second tap during the zoom is ignored.
    if (!nail || _handstate != kHandStateWhole) return;
    Common::playSound("P008:016");
    _handstate = kHandStateZoomingIn;
    const Size size = getContentSize();
    const Vec2 at = nail->getPosition();
    // The anchor moves to the nail so that scaling and turning pivot on it. In a layer of 1000 by
    // 600, a nail at (300, 150) gives the anchor (0.3, 0.25).
    QZUtils::setNodeAnchorPoint(this, Vec2(at.x / size.width, at.y / size.height));
    // Saved with the new anchor and before the zoom. The way back uses these values while the same
    // anchor is still set, so saving earlier would pair a position with the wrong anchor.
    saveCurrentProperties();
    const Size s = Director::getInstance()->getWinSize();
    const Vec2 target =
        getParent()->convertToNodeSpace(Vec2(s.width / 2 - 80, Common::getAdsSize().height + 200));
    const int n = nail->getNailNo();
    // Takes out the nail's own rotation and leaves the small turn from the table. Nail 4 rotated
    // by 10 gives -2 - 10 = -12, so it ends 2 degrees from how the hand stood. A number outside 1
    // to 5 uses a turn of 0.
    const float turn = (n >= 1 && n <= 5 ? kZoomTurn[n - 1] : 0) - nail->getRotation();
    runAction(
        Sequence::create(Spawn::create(RotateBy::create(kZoomSeconds, turn), ScaleTo::create(kZoomSeconds, 3),
                                       MoveTo::create(kZoomSeconds, target)),
                         CallFunc::create([this, nail] { ClickNormalNailEnded(nail); })));
    doEventClickNormalNailCallBack(nail, event);
    _braceletList->moveOutSideScene(0, true);
    _twoLevelList->setEnabled(true, true);
    _twoLevelList->show(1, 165);
    QZLayer* wrist = _wristLayer;
    // Fading alone would leave the layer visible to the touch code, so it is hidden when the fade
    // ends. The pointer is copied into a local for the inner callback; onClickBackButton makes the
    // layer visible again before it fades in.
    wrist->runAction(
        Sequence::create(FadeOut::create(0.5f), CallFunc::create([wrist] { wrist->setVisible(false); })));
}

// Runs when the zoom has ended. The buttons appear here and not at the tap, because
// onClickBackButton takes a visible back button as the sign that there is a zoom to undo.
void HandLayer::ClickNormalNailEnded(NailLayer* nail) {
    _handstate = kHandStateColour;
    if (_backButton) _backButton->setVisible(true);
    if (_applyButton) _applyButton->setVisible(true);
    if (_eraser) {
        _eraser->setVisible(true);
        _eraser->setEnabled(true);
        PUtils::playSuspenEffect(_eraser, 0.5f);
    }
    setNailAndFingerVisibleExceptDrawingNail(nail, false);
    // Nail numbers start at 1 and stacks at 0, so nail 3 works with stack 2.
    _twoLevelList->setStackIndex(nail->getNailNo() - 1);
    _twoLevelList->setDealCancelIndex(0);
}

// Shows or hides the fingers, the hand and the nails other than the given one. A null nail means
// no exception. Names missing from the layout are skipped.
void HandLayer::setNailAndFingerVisibleExceptDrawingNail(NailLayer* nail, bool visible) {
    for (NailLayer* other : _nails) {
        if (other == nail) continue;
        other->setVisible(visible);
    }
    for (int n = 1; n <= 5; ++n)
        if (Node* finger = _handNode->getChildByName(QZUtils::stringAddInt("hand", n, 3)))
            finger->setVisible(visible);
    for (const char* name : {"hand", "handall"})
        if (Node* node = _handNode->getChildByName(name)) node->setVisible(visible);
    if (!visible) return;
    for (NailLayer* each : _nails) {
        // Marked nails are those that onClickApplyToAll has just painted. The 0.5 s matches the
        // zoom-out, so the sparkle starts when the hand is back, and clearing the mark keeps it
        // from showing again on a later return.
        if (!each->getIsDrawingEach()) continue;
        each->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([each] {
                                             each->setIsDrawingEach(false);
                                             Common::playSound("P008:014");
                                             PUtils::playParticelFromNodeCenter("naildone.plist", each, 9999,
                                                                                -1);
                                         })));
    }
}

// Does what a tap on the back button does, so it has no effect while that button is hidden.
void HandLayer::gotoWristBandMode() {
    onClickBackButton(_backButton, nullptr);
}

void HandLayer::onClickBackButton(Node*, QZTouchEvent*) {
    // The button is hidden a few lines below, so a second call during the zoom-out ends here.
    // gotoWristBandMode and onClickApplyToAll rely on this test too.
    if (!_backButton || !_backButton->isVisible()) return;
    NailLayer* nail = getSelectNailLayer();
    _backButton->setVisible(false);
    if (_applyButton) _applyButton->setVisible(false);
    setEarseSpriteHide();
    resetColorTool();
    // Starts the zoom-out. The nail was looked up before this, while its working state still told
    // it apart.
    restoreSavedPositionAndScale();
    setNailAndFingerVisibleExceptDrawingNail(nail, true);
    _twoLevelList->moveOutSideScene(0, true);
    _twoLevelList->hideLeve2LayerOnly(0.6f);
    _braceletList->show(0.7f, 65);
    _wristLayer->setVisible(true);
    _wristLayer->runAction(FadeIn::create(0.5f));
    // Speaks from the second return on. _returnedOnce becomes true 2.8 s after the 0.5 s zoom of
    // the first return, thus at about 3.3 s, while this test comes at 2 s and still finds it
    // false.
    runAction(Sequence::create(DelayTime::create(2), CallFunc::create([this] {
                                   if (_returnedOnce) Common::playSound("P008:009");
                               })));
}

void HandLayer::restoreSavedPositionAndScale() {
    // Outside the three working states there is nothing to undo, and the saved values may not
    // belong to a zoom. The range test needs colour, pattern and decorate to stay next to each
    // other in the enum.
    if (_handstate < kHandStateColour || _handstate > kHandStateDecorate) return;
    Common::playSound("P008:016");
    _handstate = kHandStateZoomingOut;
    runAction(
        Sequence::create(Spawn::create(RotateTo::create(kZoomSeconds, getSavedRotation()),
                                       ScaleTo::create(kZoomSeconds, getSavedScaleX(), getSavedScaleY()),
                                       MoveTo::create(kZoomSeconds, getSavedPosition())),
                         CallFunc::create([this] { onRestoreSavedPosEnd(); })));
}

// Finishes the zoom-out. The nails go idle and stop taking strokes, the anchor returns to the
// middle, and just then does the state allow a new tap, since onClickNormalNail computes its own
// anchor from a hand at rest.
void HandLayer::onRestoreSavedPosEnd() {
    for (NailLayer* nail : _nails) {
        nail->changeNailState(kNailStateIdle);
        nail->getNailCanvas()->setTouchDrawEnabled(false, false, false, false);
        nail->startplayCircleAni(3.5f);
    }
    QZUtils::setNodeAnchorPoint(this, Vec2(0.5f, 0.5f));
    _handstate = kHandStateWhole;
    setGameStarNum();
    if (auto* layout = getParent()) {
        QZBase* bin = QZBase::convertToQZBase(layout->getChildByName("bandrecycle"));
        // A user tag of -1 on the bin keeps it hidden here.
        if (bin && bin->getUserTag() != -1) bin->nodeInstance()->setVisible(true);
    }
    if (!_returnedOnce) {
        Common::playSound("P008:008");
        runAction(
            Sequence::create(DelayTime::create(2.8f), CallFunc::create([this] { _returnedOnce = true; })));
    }
}

void HandLayer::onSnapshotBefore() {
    if (_backButton) _backButton->setVisible(false);
    if (_applyButton) _applyButton->setVisible(false);
}

void HandLayer::onSnapshotClosed() {
    // A picture can also be taken of the whole hand. The buttons come back just in a working
    // state, because a visible back button would otherwise offer a zoom-out that has nothing to
    // undo.
    if (_handstate < kHandStateColour || _handstate > kHandStateDecorate) return;
    if (_backButton) _backButton->setVisible(true);
    if (_applyButton) _applyButton->setVisible(true);
}

// ---------------------------------------------------------------- menus and cells

void HandLayer::setEarseSpriteHide() {
    if (!_eraser) return;
    _eraser->setVisible(false);
    // Stopped before the position is set, or a running move home would go on shifting the eraser
    // after it has been placed.
    _eraser->stopAllActions();
    _eraser->setPosition(_eraser->getSavedPosition());
    _eraser->setEnabled(true);
}

// Puts the brush back at its home and fades it out. Running actions are stopped first, since a
// pulse or a move cut off halfway would leave a wrong scale or place; the fade is started after
// that so that it is not stopped as well.
void HandLayer::resetColorTool() {
    if (!_colorTool) return;
    _colorTool->stopAllActions();
    _colorTool->setPosition(_colorTool->getSavedPosition());
    _colorTool->setScale(_colorTool->getSavedScaleX(), _colorTool->getSavedScaleY());
    _colorTool->runAction(FadeOut::create(0.3f));
    _colorTool->setMoveAble(false);
    if (Node* brush = _colorTool->getChildByTag(kTagBrush)) brush->setVisible(false);
}

void HandLayer::onClickMenuScrollItemCallBack(Node* cell, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* item = asCell(cell);
    if (!item) return;
    const int menu = item->getItemIndex();
    if (menu < 0 || menu > 2) return;
    // The menu index is added to the first working state: 0 is colour, 1 pattern and 2 decorate.
    // The enum order therefore has to match the order of the menu cells, and the test above keeps
    // other indexes from becoming a state.
    _handstate = static_cast<HandLayerState>(kHandStateColour + menu);
    NailLayer* nail = getSelectNailLayer();
    if (_handstate == kHandStateColour) {
        if (nail) nail->changeNailState(kNailStateColour);
        if (_eraser) {
            _eraser->setVisible(true);
            PUtils::playSuspenEffect(_eraser, 0.5f);
        }
        return;
    }
    if (nail) nail->changeNailState(_handstate == kHandStatePattern ? kNailStatePattern : kNailStateDecorate);
    // Eraser and brush belong to the colour menu alone, so they are put away for the other two.
    setEarseSpriteHide();
    resetColorTool();
}

// Hands the brush the colour with index k and makes it ready to drag. pulse is true for a tapped
// cell and false when a dragged cell has come back as the brush.
void HandLayer::onClickScrollColorItem(int k, bool pulse) {
    if (!_colorTool) return;
    _colorTool->loadSpriteTexture(nailColorFile(kBrushFolder, k).c_str(), false, true);
    _colorTool->setUserTag(static_cast<float>(k));
    // Ends a fade-out that resetColorTool may have running; it would otherwise take the brush back
    // to transparent after the opacity is set.
    _colorTool->stopAllActions();
    _colorTool->setOpacity(255);
    _colorTool->setMoveAble(true);
    _colorTool->setEnabled(true);
    if (Node* brush = _colorTool->getChildByTag(kTagBrush)) brush->setVisible(true);
    if (pulse) PUtils::playNodeScaleAni(_colorTool, 1, 1.5f);
    PUtils::playSuspenEffect(_colorTool, pulse ? 1.5f : 0);
}

void HandLayer::playFirstDecorSpriteSound() {
    if (_firstDecorationPlayed) return;
    _firstDecorationPlayed = true;
    Common::playSound("P008:007");
}

// A tap means something different in each working state: it loads the brush with a colour, or puts
// a pattern or a decoration on the selected nail at once. Taking a colour paints nothing yet, so
// the stars are not counted again there.
void HandLayer::onClickScrollItemCallBack(Node* cell, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* item = asCell(cell);
    NailLayer* nail = getSelectNailLayer();
    if (!item) return;
    if (_handstate == kHandStateColour) {
        Common::playSound("P008:025");
        onClickScrollColorItem(item->getItemIndex(), true);
    } else if (_handstate == kHandStatePattern && nail) {
        nail->visitPatternTexture(item->getItemFilePath(), false);
        setGameStarNum();
    } else if (_handstate == kHandStateDecorate && nail) {
        playFirstDecorSpriteSound();
        nail->onClickScrollDecorItem(item->getItemFilePath());
        setGameStarNum();
    }
}

void HandLayer::onClickCancelItemCallBack(Node*, QZTouchEvent*, QZScrollLayer*) {
    NailLayer* nail = getSelectNailLayer();
    // Just the pattern menu acts on its cancel cell here, by replacing the pattern with none.
    if (_handstate == kHandStatePattern && nail) nail->visitPatternTexture(NailLayer::kNoPattern, true);
}

void HandLayer::onFailedSelectItemCallBack(Node* cell, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* item = asCell(cell);
    if (!item || _handstate != kHandStateColour) return;
    // Colour drags come here when they end, as they never report a hit. The list is locked while
    // the icon flies to the brush's place; then the brush appears there with the same colour and
    // the list is opened again.
    _twoLevelList->setEnabled(false, true);
    const int k = item->getItemIndex();
    runAction(
        Sequence::create(DelayTime::create(item->getItemMovingTimeFailed()), CallFunc::create([this, k] {
                             onClickScrollColorItem(k, false);
                             _twoLevelList->setEnabled(true, true);
                         })));
}

// A colour cell paints while it is dragged, so the stroke begins with the touch on the cell. The
// answer is true in each case; a stroke that cannot begin does not block the drag.
bool HandLayer::onScrollItemTouchAble(Node* cell, QZTouchEvent* event, QZScrollLayer*) {
    ScrollItem* item = asCell(cell);
    if (item && _handstate == kHandStateColour)
        onNailCanvasTouchBegan(item->getMovingSprite(), item->getItemIndex(), Vec2(-60, -165),
                               touchOf(event));
    return true;
}

void HandLayer::onScrollItemDragOutCallBack(Node* cell, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* item = asCell(cell);
    if (!item || _handstate != kHandStateColour) return;
    // Done before the brush's position is read below, so that the icon gets the brush's home and
    // not a place where it was moving. The dragged icon now plays the brush, with the same two
    // effects on it.
    resetColorTool();
    Node* object = draggedObject(item);
    if (object) {
        PUtils::playParticle("nailbrush.plist", object, Vec2(), 10, kTagBrush);
        const Vec2 tip(object->getContentSize().width / 2, 0);
        if (ParticleSystem* wand = PUtils::playParticle("wand002.plist", object, tip, 100, kTagWand))
            wand->setPositionType(ParticleSystem::PositionType::FREE);
    }
    item->changeItemIcon(withSuffix(item->getItemIconFile(), "_s").c_str());
    if (QZSprite* moving = item->getMovingSprite()) {
        // Makes the brush's place the point the icon returns to, so the brush can take over from
        // it in onFailedSelectItemCallBack without a jump.
        if (_colorTool) moving->setSavedPosition(_colorTool->getPosition());
    }
}

// Tells the list whether the dragged icon is over its target. For a colour the move is used to
// paint and the answer stays false, because a colour has no drop target; a pattern is tested
// against the nail sprite, and a decoration is judged by the nail itself.
bool HandLayer::onScrollItemMovingCollision(Node* cell, QZTouchEvent* event, QZScrollLayer*) {
    ScrollItem* item = asCell(cell);
    NailLayer* nail = getSelectNailLayer();
    if (!item || !nail) return false;
    switch (_handstate) {
        case kHandStateColour:
            onNailCanvasTouchMoved(item->getItemIndex(), touchOf(event));
            return false;
        case kHandStatePattern:
            return item->getMovingSprite() &&
                   PUtils::isOneCollideWithOne(item->getMovingSprite(), nail->getNailSprite(), false, Vec2(),
                                               Vec2());
        case kHandStateDecorate:
            return item->getMovingSprite() &&
                   nail->onScrollDecorMovingCollision(item->getMovingSprite(), event);
        default:
            return false;
    }
}

void HandLayer::onScrollItemTouchEnded(Node* cell, QZTouchEvent* event, QZScrollLayer*) {
    ScrollItem* item = asCell(cell);
    if (!item || _handstate != kHandStateColour) return;
    checkNailLayerColor();
    onNailCanvasTouchEnded(item->getItemIndex(), touchOf(event));
    // Takes back the "_s" icon that onScrollItemDragOutCallBack put on the cell.
    item->restoreItemIcon();
}

void HandLayer::onScrollItemCollisonEnded(Node* cell, QZTouchEvent* event, QZScrollLayer*) {
    ScrollItem* item = asCell(cell);
    NailLayer* nail = getSelectNailLayer();
    if (!item || !nail) return;
    if (_handstate == kHandStatePattern) {
        // The carried object stops following the icon before the pattern is applied, and both are
        // removed afterwards. A decoration is not removed here: its icon is handed to the nail.
        if (Node* object = draggedObject(item))
            if (QZBase* base = QZBase::convertToQZBase(object)) base->followNode(nullptr);
        nail->visitPatternTexture(item->getItemFilePath(), false);
        removeDragged(item);
        setGameStarNum();
    } else if (_handstate == kHandStateDecorate && item->getMovingSprite()) {
        playFirstDecorSpriteSound();
        nail->onScrollDecorCollisonEndedEvent(item->getMovingSprite(), event);
        setGameStarNum();
    }
}

// ---------------------------------------------------------------- painting

void HandLayer::onNailCanvasTouchBegan(Node* tool, int k, const Vec2& tipOffset, Touch* touch) {
    NailLayer* nail = getSelectNailLayer();
    if (!nail || !tool || !touch) return;
    _paintIndex = k;
    QZCanvas* canvas = isGlitter(k) ? nail->getStarCanvas() : nail->getNailCanvas();
    // The stroke should come from the tip of the tool, not from the finger. With the tool at (210,
    // 400) and the finger at (200, 380) on the canvas, a tip offset of (-40, -165) gives (-30,
    // -145). Both points are converted first, so the zoom and turn of the hand are already in the
    // difference.
    const Vec2 offset = canvas->convertToNodeSpace(PUtils::getPositionWorld(tool)) -
                        canvas->convertToNodeSpace(touch->getLocation()) + tipOffset;
    if (!isGlitter(k)) {
        canvas->setTouchDrawOffset(offset, true);
        auto* pen = dynamic_cast<QZPenHue*>(canvas->getPen());
        if (pen) pen->setPenHue(0);
        // A new pen is made just when the colour changes, and it takes over size and opacity from
        // the old one. If its picture cannot be loaded, the old pen stays in use.
        if (pen && pen->getPenIndex() != k) {
            QZPenHue* fresh = QZPenHue::create(nailColorFile(kNailColorFolder, k));
            if (fresh) {
                fresh->setPenSize(pen->getPenSize());
                fresh->setPenOpacity(pen->getPenOpacity());
                fresh->setPenHue(0);
                // Colours from index 14 up change hue as they are drawn; 14 starts at an angle of
                // 300 and 15 at 250. Indexes up to 13 keep their hue.
                fresh->setHueChangeAble(k > 13 ? 1 : 0);
                fresh->setPenIndex(k);
                fresh->setAutoAddHueEachDraw(true);
                fresh->setPlaySoundWhenMoving(true);
                if (k == 14) fresh->setStartHueAngle(300);
                if (k == 15) fresh->setStartHueAngle(250);
                canvas->setPen(fresh);
            }
        }
        // Called after offset and pen are set, so the first dab already has the right place and
        // colour.
        canvas->doTouchBegan(touch);
        return;
    }
    nail->doToolTouchAbleEventVisitStar();
    canvas->setTouchDrawOffset(offset, true);
    canvas->doTouchBegan(touch);
    nail->changStarSprite(nailColorFile(kNailColorFolder, k), k);
}

void HandLayer::onNailCanvasTouchMoved(int k, Touch* touch) {
    NailLayer* nail = getSelectNailLayer();
    if (!nail || !touch) return;
    if (!isGlitter(k)) {
        nail->getNailCanvas()->doTouchMoved(touch);
        return;
    }
    // The canvas gets the move first, and the nail then updates its glitter from it; the end of a
    // stroke keeps the same order.
    nail->getStarCanvas()->doTouchMoved(touch);
    nail->doToolMovingEventVisitStar();
}

void HandLayer::onNailCanvasTouchEnded(int k, Touch* touch) {
    NailLayer* nail = getSelectNailLayer();
    if (!nail || !touch) return;
    if (!isGlitter(k)) {
        nail->getNailCanvas()->doTouchEnded(touch);
        // visitColor follows the end of the stroke, so it sees the finished paint.
        nail->visitColor();
        return;
    }
    nail->getStarCanvas()->doTouchEnded(touch);
    nail->doToolMoveEndEventVisitStar();
}

// Marks the nail as done when either canvas has a small enough blank share. The mark is set here
// and not taken back, so rubbing paint off later does not cost the nail its place in the star
// count.
void HandLayer::checkNailLayerColor() {
    NailLayer* nail = getSelectNailLayer();
    if (!nail) return;
    Image* colour = nail->getNailCanvas()->getCanvasImageNew();
    Image* glitter = nail->getStarCanvas()->getCanvasImageNew();
    if ((colour && PUtils::getImgBlankspace(colour) <= kBlankShareMarked) ||
        (glitter && PUtils::getImgBlankspace(glitter) <= kBlankShareMarked))
        nail->setIsCompletedDraw(true);
    // The images are new ones that belong to this method, so they are released here whether or not
    // the nail was marked.
    safeRelease(colour);
    safeRelease(glitter);
}

bool HandLayer::onColorToolTouchAble(Node*, QZTouchEvent* event) {
    // The brush works in the colour state alone; false refuses the drag.
    if (!_colorTool || _handstate != kHandStateColour) return false;
    Common::playSound("Common:010");
    _colorTool->saveCurrentScale();
    onNailCanvasTouchBegan(_colorTool, static_cast<int>(_colorTool->getUserTag()), Vec2(-40, -165),
                           touchOf(event));
    if (Node* wand = _colorTool->getChildByTag(kTagWand)) wand->setVisible(true);
    return true;
}

bool HandLayer::onColorToolWillMoveTo(Node*, QZTouchEvent* event) {
    // Paints during the drag and then lets the brush move on, so it stays with the finger.
    if (_colorTool) onNailCanvasTouchMoved(static_cast<int>(_colorTool->getUserTag()), touchOf(event));
    return true;
}

void HandLayer::onColorToolTouchEnded(Node*, QZTouchEvent* event) {
    if (!_colorTool) return;
    // The stroke is closed before the coverage is measured below, so its last piece counts. The
    // brush then travels back to its home while keeping its colour.
    onNailCanvasTouchEnded(static_cast<int>(_colorTool->getUserTag()), touchOf(event));
    _colorTool->runAction(MoveTo::create(0.3f, _colorTool->getSavedPosition()));
    PUtils::playSuspenEffect(_colorTool, 0.3f);
    checkNailLayerColor();
    if (Node* wand = _colorTool->getChildByTag(kTagWand)) wand->setVisible(false);
}

bool HandLayer::onEarseTouchAble(Node*, QZTouchEvent* event) {
    NailLayer* nail = getSelectNailLayer();
    Touch* touch = touchOf(event);
    if (!nail || !touch || _handstate != kHandStateColour) return false;
    Common::playSound("P008:023");
    // The eraser works on both canvases together, since a nail can carry colour and glitter at
    // once. The offset is taken from the eraser's own position, without the tip offset that the
    // brush has.
    for (QZCanvas* canvas : {nail->getNailCanvas(), nail->getStarCanvas()}) {
        canvas->setTouchDrawOffset(canvas->convertToNodeSpace(PUtils::getPositionWorld(_eraser)) -
                                       canvas->convertToNodeSpace(touch->getLocation()),
                                   true);
        if (QZPen* pen = canvas->getPen()) {
            // Set before doTouchBegan, or the first dab would paint instead of erase.
            pen->setPenEraserMode(true);
            pen->setPenSize(2.5f);
        }
        canvas->doTouchBegan(touch);
    }
    nail->doToolTouchAbleEarseStar();
    return true;
}

bool HandLayer::onEarseWillMoveTo(Node*, QZTouchEvent* event) {
    NailLayer* nail = getSelectNailLayer();
    Touch* touch = touchOf(event);
    if (!nail || !touch) return true;
    nail->getNailCanvas()->doTouchMoved(touch);
    nail->getStarCanvas()->doTouchMoved(touch);
    nail->doToolMovingEarseStar();
    return true;
}

void HandLayer::onEarseTouchEnded(Node*, QZTouchEvent* event) {
    NailLayer* nail = getSelectNailLayer();
    Touch* touch = touchOf(event);
    if (nail && touch) {
        for (QZCanvas* canvas : {nail->getNailCanvas(), nail->getStarCanvas()}) {
            canvas->doTouchEnded(touch);
            if (QZPen* pen = canvas->getPen()) {
                // The canvases share their pens between eraser and brush, so mode and size must be
                // put back here. The nail's own pen size is used, because 2.5 is meant for erasing
                // alone.
                pen->setPenEraserMode(false);
                pen->setPenSize(nail->getPenSize());
            }
        }
        nail->doToolMoveEndEarseStar();
        nail->visitColor();
    }
    _eraser->runAction(MoveTo::create(0.3f, _eraser->getSavedPosition()));
    PUtils::playSuspenEffect(_eraser, 0.5f);
}

// ---------------------------------------------------------------- apply to all

void HandLayer::onClickUsedWholeButton(Node*, QZTouchEvent*) {
    // The question is shown on the running scene, above the hand and its lists. Nothing is changed
    // until the player agrees, which leads to onClickApplyToAll.
    Scene* running = Director::getInstance()->getRunningScene();
    TipDialog* dialog = running ? TipDialog::create(kApplyLayout) : nullptr;
    if (!dialog) {
        Log::print(kTag, "%s: %s", "onClickUsedWholeButton", "the apply-to-all dialog cannot be shown");
        return;
    }
    dialog->setOnOkCallBack([this](TipDialog*) { onClickApplyToAll(); });
    running->addChild(dialog, 1000);
    dialog->show(kYQModalDialogAnimationZoom);
}

// Copies the selected nail's colour, glitter, pattern and decorations to the other nails and then
// returns to the whole hand. It needs a selected nail, so it has an effect just while zoomed in.
void HandLayer::onClickApplyToAll() {
    NailLayer* selected = getSelectNailLayer();
    if (!selected) return;
    Common::playSound("P008:020");
    for (NailLayer* other : _nails) {
        if (other == selected) continue;
        other->setIsDrawed(true);
        // This mark makes setNailAndFingerVisibleExceptDrawingNail play the sparkle on the nail
        // during the return that follows.
        other->setIsDrawingEach(true);
        // The copy takes over the mark in both directions: a nail that was done loses it when the
        // selected one is not done.
        other->setIsCompletedDraw(selected->getIsCompletedDraw());
        selected->getNailCanvas()->cloneTo(other->getNailCanvas());
        // Each canvas is copied before the nail redraws from it; the other way round, the nail
        // would show its old paint.
        other->visitColor();
        selected->getStarCanvas()->cloneTo(other->getStarCanvas());
        selected->cloneStarRenderTo(other);
        other->visitPatternTexture(selected->getPatternFile(), true);
        other->visitPattern();
        selected->cloneDecorToNode(other);
    }
    // Zooming out also leads to setGameStarNum, so the copies are counted without a call here.
    onClickBackButton(_backButton, nullptr);
}

// ---------------------------------------------------------------- bracelets and wrist

void HandLayer::onClickWristStyleScrollItem(Node* cell, QZTouchEvent*, QZScrollLayer*) {
    putWristIntoHand(cell);
}

bool HandLayer::onScrollWristMovingCollision(Node* cell, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* item = asCell(cell);
    // The bracelet counts as a hit when its icon touches the hand as a whole, not the wrist in
    // particular, as it is placed by the template anyway.
    return item && item->getMovingSprite() &&
           PUtils::isOneCollideWithOne(item->getMovingSprite(), this, false, Vec2(), Vec2());
}

void HandLayer::onScrollWristCollisonEndedEvent(Node* cell, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* item = asCell(cell);
    if (!item) return;
    putWristIntoHand(cell);
    removeDragged(item);
}

void HandLayer::putWristIntoHand(Node* cell) {
    ScrollItem* item = asCell(cell);
    if (!item || !_braceletTemplate) return;
    auto* bracelet = dynamic_cast<QZSprite*>(_braceletTemplate->clone(false, true));
    if (!bracelet) return;
    // The stack can refuse the bracelet, for example when its limit is reached. It is asked before
    // anything is shown or played, so a refused bracelet leaves no trace on the hand.
    if (!_braceletList->addNodeIntoStack(bracelet)) return;
    Common::playSound("P008:018");
    bracelet->setVisible(true);
    bracelet->setUserTag(1);
    bracelet->setScale(_braceletTemplate->getScaleX(), _braceletTemplate->getScaleY());
    // The template is a child of this layer and the bracelet becomes one of the wrist layer, so
    // the place is converted through world space.
    bracelet->setPosition(_wristLayer->convertToNodeSpace(PUtils::getPositionWorld(_braceletTemplate)));
    bracelet->loadSpriteTexture(item->getItemFilePath().c_str(), false, true);
    // The z order grows with each bracelet, so a newer one lies over the older ones. It has to be
    // added before setGameStarNum, which counts the wrist's children.
    _wristLayer->addChild(bracelet, _braceletZOrder++);
    PUtils::playParticle("bracelet.plist", this,
                         convertToNodeSpace(PUtils::getPositionWorld(bracelet)) + Vec2(150, -50), 1000, -1);
    setGameStarNum();
    if (_chooseWrist) _chooseWrist(cell, nullptr);
}

// Takes place and scale for new bracelets from the layout's band and hides that band. This layer
// must have a parent by then, and bracelets already worn are not moved.
void HandLayer::resetBandSpritePosition() {
    Node* band = getParent() ? getParent()->getChildByName("band") : nullptr;
    if (!band || !_braceletTemplate) return;
    band->setVisible(false);
    _braceletTemplate->setScale(band->getScaleX(), band->getScaleY());
    _braceletTemplate->setPosition(convertToNodeSpace(PUtils::getPositionWorld(band)));
}

void HandLayer::controlHandWristVisible(bool visible) {
    for (Node* child : _wristLayer->getChildren()) {
        auto* sprite = dynamic_cast<QZSprite*>(child);
        if (sprite && sprite->getUserTag() != -1) sprite->setVisible(visible);
    }
}

// The wrist can be gripped just when the whole hand is shown and at least one bracelet is on it.
bool HandLayer::onWristLayerTouchAble(Node*, QZTouchEvent*) {
    int bracelets = 0;
    for (Node* child : _wristLayer->getChildren()) bracelets += dynamic_cast<QZSprite*>(child) != nullptr;
    return _handstate == kHandStateWhole && bracelets > 0;
}

// Watches for the bin while the bracelets are dragged. True lets the layer follow the finger; near
// the bin the answer is false, so the move does not overwrite the home position set just before.
bool HandLayer::onWristLayerWillMoveTo(Node*, QZTouchEvent* event) {
    Node* bin = getParent() ? getParent()->getChildByName("bandrecycle") : nullptr;
    if (!bin || !_wristLayer->isEnabled()) return true;
    if (!PUtils::isOneCollideWithOne(PUtils::getPositionWorld(_wristLayer), PUtils::getPositionWorld(bin),
                                     kBinDistance))
        return true;
    // The touch is given up before the hook is called, so the drag does not go on with bracelets
    // that the scene may be clearing away.
    if (event && event->touch) _wristLayer->cancelThisTouch(event->touch);
    if (_sceneHooks.onClickBandrecycle) _sceneHooks.onClickBandrecycle(bin, event);
    _wristLayer->setPosition(_wristLayer->getSavedPosition());
    return false;
}

void HandLayer::onWristLayerTouchEnded(Node*, QZTouchEvent*) {
    // Reached when the bracelets are let go away from the bin: they slide back onto the wrist in
    // 0.3 s.
    _wristLayer->runAction(MoveTo::create(0.3f, _wristLayer->getSavedPosition()));
}

// ---------------------------------------------------------------- shapes and stars

void HandLayer::changeNewStyleNail(int style, int nailNumber) {
    if (_nails.empty()) return;
    Common::playSound("P008:021");
    // Nails of one shape that draw alike share the picture read back for their opaque pixels.
    NailLayer* shaped = nullptr;
    for (NailLayer* nail : _nails) {
        if (nailNumber != -1 && nail->getNailNo() != nailNumber) continue;
        nail->changeNewStyleNail(style, shaped);
        // A nail serves as a source just when it really has the new shape. With all five changed,
        // the first is given null and the second is given the first, provided that one took the
        // style.
        if (nail->getNailStyleNo() == style) shaped = nail;
    }
}

// Finds the nail under a dragged shape by testing the icon's position against each nail's box; the
// cell's own position is used when it has no moving icon. The first match wins. The -1 for no nail
// must not be passed to changeNewStyleNail, where it stands for all nails.
int HandLayer::checkStyleCalculateAABBInWorld(Node* cell) {
    ScrollItem* item = asCell(cell);
    Node* icon = item && item->getMovingSprite() ? item->getMovingSprite() : cell;
    if (!icon) return -1;
    const Vec2 at = PUtils::getPositionWorld(icon);
    for (NailLayer* nail : _nails)
        if (QZUtils::calculateAABBInWorld(nail->getNailSprite()).containsPoint(at)) return nail->getNailNo();
    return -1;
}

void HandLayer::reportStars(int stars) {
    if (_sceneHooks.setStarNumWhenMakeNail) _sceneHooks.setStarNumWhenMakeNail(stars);
}

// Works out the stars from finished nails and worn bracelets and reports them to the scene. Call
// it after a change has been made, since it counts what is on the hand at that moment.
void HandLayer::setGameStarNum() {
    int decorated = 0;
    for (NailLayer* nail : _nails) decorated += nail->getIsCompletedDraw();
    int bracelets = 0;
    for (Node* child : _wristLayer->getChildren()) {
        auto* sprite = dynamic_cast<QZSprite*>(child);
        bracelets += sprite && sprite->getUserTag() != -1;
    }
    // No finished nail reports the scene's own progress, or 0 without that hook. One or two give 1
    // star and three or four give 2. With five it is 3 stars if at least two bracelets are worn,
    // and otherwise still 2.
    if (decorated == 0)
        reportStars(_sceneHooks.getProgressStarNum ? _sceneHooks.getProgressStarNum() : 0);
    else if (decorated <= 2)
        reportStars(1);
    else if (decorated <= 4)
        reportStars(2);
    else
        reportStars(bracelets > 1 ? 3 : 2);
}
