/*
 * Lets the player dress five pops from a two-level side list, by tap or by drag. A tap on a
 * category cell sets _menuKind, and the later list hooks switch on it. A drag takes two calls: the
 * collision hook stores the number of the target in the cell's user data, and the ended hook reads
 * it back. Balls and stands end in the same function whether tapped or dropped. Decorations take
 * separate ways, but both leave the sprite a child of a pop, tagged with that pop's number and
 * entered in the list's stack. The layout has to load before the setup, which uses it unchecked.
 */
#include "game/scenes/P012_show.h"

#include <algorithm>
#include <set>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/ParticleSystem.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/shell/PreloadedPictures.h"
#include "game/tables/ConfigDataTemplate.h"
#include "game/tables/ScrollDoubleTemplate.h"
#include "game/tables/ScrollItemTemplate.h"
#include "game/widgets/DecorSprite.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {

const char* const kTag = "P012_show";
const int kTagRotate = 1135;
const float kRotateSeconds = 0.15f;
const float kRotateDegrees = 10;

const PLoader s_loader(GameP012Show, P012_show::createSceneNode, nullptr);

// The effects the play emits from code after the entry: the balls' and the decorations' (each
// three in turn) and the stand's; and what the scene base plays for them, the Next button's flash
// and hint and the third star's burst.
const char* const kPlayEffects[] = {"particles/naildeco001.plist", "particles/naildeco002.plist",
                                    "particles/naildeco003.plist", "particles/deco001.plist",
                                    "particles/deco002.plist",     "particles/deco003.plist",
                                    "particles/magic.plist",       "particles/fangshe.plist",
                                    "particles/hint.plist",        "particles/starRank001.plist"};

// Whether `world` lies in `area`'s own rectangle.
bool insideArea(Node* area, const Vec2& world) {
    // The point is brought into the area's own space first, so a turned or scaled area is still
    // tested against a plain rectangle from 0, 0 to its unscaled size.
    const engine::Size size = area->getContentSize();
    return engine::Rect(0, 0, size.width, size.height).containsPoint(area->convertToNodeSpace(world));
}

// Gives null for a null node or one that is no ScrollItem; the list hooks then do nothing.
ScrollItem* cellOf(Node* node) {
    return dynamic_cast<ScrollItem*>(node);
}

// The object dragged out of a cell (it follows the cell's moving icon), or null.
Node* draggedOf(ScrollItem* cell) {
    // The link to the dragged object is the icon's user object, so it lasts only until endDrag
    // clears it.
    QZSprite* icon = cell ? cell->getMovingSprite() : nullptr;
    return icon ? dynamic_cast<Node*>(icon->getUserObject()) : nullptr;
}

// The dragged object stops following; with `remove` it leaves the scene too. The spent icon goes.
void endDrag(ScrollItem* cell, bool remove) {
    // The order matters: the dragged object is reached through the icon, so it is released before
    // the icon loses its user object and leaves the scene. Without a moving icon there is nothing
    // to end.
    QZSprite* icon = cell ? cell->getMovingSprite() : nullptr;
    if (!icon) return;
    if (Node* dragged = draggedOf(cell)) {
        if (QZBase* base = QZBase::convertToQZBase(dragged)) base->followNode(nullptr);
        if (remove) dragged->removeFromParent();
    }
    icon->setUserObject(nullptr);
    icon->removeFromParent();
}

// The user data holds a small integer cast to a pointer, not an address. This undoes the cast made
// in onScrollLayerMovingCollision and must never be dereferenced.
int slotOf(ScrollItem* cell) {
    return static_cast<int>(reinterpret_cast<intptr_t>(cell->getItemUserData()));
}

}  // namespace

Node* P012_show::createSceneNode(void* parameter) {
    return createWithParameter<P012_show>(parameter);
}

// Layout node names and table keys are both built here, so pops, balls, areas and list rows share
// one number format.
std::string P012_show::numbered(const char* prefix, int i) {
    return QZUtils::stringAddInt(prefix, i, 3);
}

// Null before the layout is loaded or when it has no such node; the callers test the result.
Node* P012_show::getPop(int i) const {
    return _layout ? _layout->getSubNode(numbered("", i).c_str()) : nullptr;
}

QZSprite* P012_show::getBall(int i) const {
    return _layout ? _layout->getSubSprite(numbered("b", i).c_str()) : nullptr;
}

// Starts from the cell pictures of the three menus and adds the stand shadows and effect textures.
// The table rows count from 1 while MenuKind counts from 0, so the stands' row is kMenuStand + 1 =
// 3.
std::vector<std::string> P012_show::getLaterPictures() {
    std::vector<std::string> pictures = ScrollDoubleLayer::itemPictures(kListPrefix, kMenuCount);
    std::vector<std::string> more;
    // The stand's shadow shows the "_s" picture beside each stand's.
    const ScrollDoubleTemplate* stands =
        ConfigDataTemplate<ScrollDoubleTemplate>::Tem(numbered(kListPrefix, kMenuStand + 1));
    // A missing stands row ends the loop before its first pass, so the effect pictures are still
    // collected.
    for (int i = 1; stands && i <= stands->itemCount; ++i) {
        const ScrollItemTemplate* row =
            ConfigDataTemplate<ScrollItemTemplate>::Tem(numbered(stands->itemPrefix.c_str(), i));
        // Rows that are absent or name no picture have no shadow to load and are skipped.
        if (row && !row->itemFilePath.empty())
            more.push_back(QZUtils::addFileSuffix(row->itemFilePath.c_str(), "_", "s"));
    }
    // Reading a plist here also keeps its parse for the first emission.
    for (const char* effect : kPlayEffects) more.push_back(engine::ParticleSystem::getTextureFileOf(effect));
    PreloadedPictures::addUnlisted(pictures, more);
    return pictures;
}

bool P012_show::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    if (!_layout) return false;
    // Needs the loaded layout: initEvent dereferences _layout without a test, which is why a
    // missing layout ends init above.
    initEvent();
    setProgressStarNum(2, false, false);
    // The queued stick choices are replayed last, when the layout is loaded and initEvent has
    // saved the pops' resting properties.
    PBase::executeCommand(0, true, nullptr);
    return true;
}

void P012_show::initEvent() {
    _list = ScrollDoubleLayer::create(kListPrefix, kScrollDragNone, kMenuCount, true, _hints);
    if (_list) {
        _list->setScrollItemMovingCollisionEvent([this](Node* n, QZTouchEvent* e, QZScrollLayer* l) {
            return onScrollLayerMovingCollision(n, e, l);
        });
        _list->setAutoDealCancel(0, 1, -1);
        _list->setStackMaxNum(kStackMax);
        _list->setClickMenuScrollItemEvent(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onClickLeftScrollItemCallBack(n, e, l); });
        _list->setClickScrollItemEvent(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onClickScrollItemCallBack(n, e, l); });
        _list->setScrollItemCollisonEndedEvent(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { onScrollItemCollisonEnded(n, e, l); });
        _list->setPosition(getSidePanelPosition(_layout));
        addChild(_list, 100);
    } else {
        // The scene still opens without a list. _list stays null, and the later uses in this class
        // test it.
        engine::Log::print(kTag, "no list \"%s\"; nothing can be chosen", kListPrefix);
    }

    for (int i = 1; i <= kPopCount; ++i) {
        // Saved before anything can swing the pops, because playBothPopsRotateAction turns them
        // back to this saved rotation.
        if (QZBase* pop = QZBase::convertToQZBase(getPop(i))) pop->saveCurrentProperties();
        if (QZSprite* ball = getBall(i)) {
            // -1 marks a ball that has not been dressed yet; the count of kinds for the third star
            // leaves it out. dressBall overwrites it with the cell's index.
            ball->setUserTag(-1);
            PUtils::playParticle("particles/magic004.plist", _layout,
                                 _layout->convertToNodeSpace(PUtils::getPositionWorld(ball)), 50, -1);
        }
    }
    if (QZBase* panel = _layout->getSubBase("showpanel")) {
        panel->noClickMoveEffect();
        panel->setOnClick([this](Node*, QZTouchEvent*) { playBothPopsRotateAction(); });
    }
}

void P012_show::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    if (_list) _list->show(1.0f, 165);
    const engine::Size window = getWindowSize();
    PUtils::playParticle("particles/yellowstar.plist", this, Vec2(window.width / 2, window.height / 2), 1000,
                         -1);
    showNextButton(true, kNextDelay);
}

void P012_show::onClickNextButton(Node* node, QZTouchEvent* event) {
    PBase::onClickNextButton(node, event);
    showStarDialogAtOnce(kDiySaveCakePop, _layout->getSubNode("showpanel"));
}

// Chooses what the other list hooks will do until the next category tap. Index 0 gives balls, 1
// decorations, and whatever else the stand. If the node is no cell, the former kind stays.
void P012_show::onClickLeftScrollItemCallBack(Node* node, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* cell = cellOf(node);
    if (!cell) return;
    const int index = cell->getItemIndex();
    _menuKind = index == 0 ? kMenuBalls : index == 1 ? kMenuDecorations : kMenuStand;
}

void P012_show::onClickScrollItemCallBack(Node* node, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* cell = cellOf(node);
    if (!cell) return;
    switch (_menuKind) {
        case kMenuBalls:
            // Taps go round the balls: from the initial 0 the slot becomes 1, then 2 up to 5, and
            // 5 % 5 + 1 leads back to 1. Dropping a ball by drag does not move this counter.
            _lastBallSlot = _lastBallSlot % kPopCount + 1;
            dressBall(_lastBallSlot, cell->getItemFilePath(), cell->getItemIndex());
            break;
        case kMenuDecorations:
            placeDecoration(cell->getItemFilePath());
            break;
        case kMenuStand:
            changeStand(cell->getItemFilePath());
            break;
    }
}

// Tells the list whether the drag is over a target and leaves the target's number in the cell for
// onScrollItemCollisonEnded. A miss does not clear an earlier number; only the false result marks
// it as a miss.
bool P012_show::onScrollLayerMovingCollision(Node* node, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* cell = cellOf(node);
    QZSprite* icon = cell ? cell->getMovingSprite() : nullptr;
    if (!icon) return false;
    const Vec2 iconWorld = PUtils::getPositionWorld(icon);
    switch (_menuKind) {
        case kMenuBalls:
            for (int i = 1; i <= kPopCount; ++i) {
                // The balls are tried in number order, so where two overlap under the icon the
                // lower number gets the picture.
                if (getBall(i) && PUtils::isOneCollideWithOne(iconWorld, getBall(i), false, 5, 5)) {
                    cell->setItemUserData(reinterpret_cast<void*>(static_cast<intptr_t>(i)));
                    return true;
                }
            }
            return false;
        case kMenuDecorations: {
            // Decorations are tested by the dragged object's own position, not the icon's, because
            // that object itself stays on the pop. 0 stands for no object or no area.
            Node* dragged = draggedOf(cell);
            const int k = dragged ? checkDecorSpritePoint(PUtils::getPositionWorld(dragged)) : 0;
            if (k) cell->setItemUserData(reinterpret_cast<void*>(static_cast<intptr_t>(k)));
            return k != 0;
        }
        // There is one stand, so no number is stored; the drop handler needs none.
        case kMenuStand: {
            Node* under = _layout->getSubNode("under");
            return under && PUtils::isOneCollideWithOne(iconWorld, under, false, 5, 5);
        }
    }
    return false;
}

void P012_show::onScrollItemCollisonEnded(Node* node, QZTouchEvent*, QZScrollLayer*) {
    ScrollItem* cell = cellOf(node);
    if (!cell) return;
    switch (_menuKind) {
        case kMenuBalls: {
            // A dropped ball leaves no object behind: the dragged one is removed, and the layout's
            // ball takes over the cell's picture.
            const int slot = slotOf(cell);
            endDrag(cell, true);
            dressBall(slot, cell->getItemFilePath(), cell->getItemIndex());
            break;
        }
        case kMenuDecorations: {
            const int k = slotOf(cell);
            // Fetched before endDrag, which clears the icon's user object; afterwards draggedOf
            // would give null. The false argument keeps the sprite in the scene, since it becomes
            // the decoration.
            auto* sprite = dynamic_cast<QZSprite*>(draggedOf(cell));
            endDrag(cell, false);
            if (!sprite || k < 1 || k > kPopCount) break;
            // From now on the sprite answers touches like a tapped decoration: it is raised above
            // the rest while carried, and onDecorSpriteTouchEnded lowers it again.
            sprite->setOnTouchAble([](Node* n, QZTouchEvent*) {
                n->setGlobalZOrder(kZCarriedDecoration);
                return true;
            });
            sprite->setOnTouchEnded([this](Node* n, QZTouchEvent* e) { onDecorSpriteTouchEnded(n, e); });
            // Must precede the effect below, which plays in the sprite's parent at the sprite's
            // position and so needs the pop as parent.
            putDecorationInto(sprite, k);
            Common::playSound("P012:027");
            if (_list) _list->addNodeIntoStack(sprite);
            playParticleWhenChangeDecor(sprite);
            PUtils::playNodeWaveEffect(getPop(k), 1);
            break;
        }
        case kMenuStand:
            endDrag(cell, true);
            changeStand(cell->getItemFilePath());
            break;
    }
}

// Used by both tap and drop. A slot outside 1 ... 5 or a missing ball changes nothing.
void P012_show::dressBall(int slot, const std::string& file, int index) {
    QZSprite* ball = slot >= 1 && slot <= kPopCount ? getBall(slot) : nullptr;
    if (!ball) return;
    // Set before the effect call, because that call counts the kinds and has to see this ball's
    // new one.
    ball->setUserTag(static_cast<float>(index));
    ball->loadSpriteTexture(file.c_str(), false, true);
    playBallParticleWhenChangeBall(ball);
    PUtils::playNodeWaveEffect(getPop(slot), 1);
}

void P012_show::playBallParticleWhenChangeBall(QZSprite* ball) {
    // The flag lets this voice sound for the first dressed ball of the scene object and not again.
    if (_firstBall) {
        _firstBall = false;
        Common::playSound("P012:009");
    }
    Common::playSound("P012:020");
    PUtils::playParticleForThreeFile("naildeco001.plist", "naildeco002.plist", "naildeco003.plist",
                                     ball->getParent(), ball->getPosition(), 10, -1);
    // A set keeps each cell index once. Tags 0, 1, 2, 3, 3 give four kinds and no star; changing
    // the last ball to 4 gives five.
    std::set<int> kinds;
    for (int i = 1; i <= kPopCount; ++i) {
        QZSprite* b = getBall(i);
        if (b && static_cast<int>(b->getUserTag()) != -1) kinds.insert(static_cast<int>(b->getUserTag()));
    }
    // Five kinds on five balls means that all are dressed and no two are alike. Nothing here takes
    // the star back when a later change makes two balls alike.
    if (static_cast<int>(kinds.size()) == kPopCount) setProgressStarNum(3, true, true);
}

// Picks a pop at random, then looks for a point in its area before creating the sprite, so a
// refused tap leaves nothing to undo.
DecorSprite* P012_show::placeDecoration(const std::string& file) {
    const int k = QZUtils::randomInt(kPopCount) + 1;
    Node* pop = getPop(k);
    Node* area = _layout->getSubNode(numbered("l", k).c_str());
    if (!pop || !area) return nullptr;
    const engine::Size size = area->getContentSize();
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    bool found = false;
    Vec2 point;
    // Points are drawn in the pop's coordinates, from the area's position over its unscaled size:
    // an area at x 30 with width 120 yields x from 30 to 149. That range need not match the area
    // as it lies, so each draw is tested and repeated on a miss. A zero width or height skips the
    // loop and refuses the tap.
    for (int draw = 0; draw < kMaxPlaceDraws && width > 0 && height > 0; ++draw) {
        point = Vec2(static_cast<float>(QZUtils::randomInt(width)) + area->getPositionX(),
                     static_cast<float>(QZUtils::randomInt(height)) + area->getPositionY());
        if (insideArea(area, pop->convertToWorldSpace(point))) {
            found = true;
            break;
        }
    }
    if (!found) {
        engine::Log::print(kTag, "no place for a decoration in \"%s\"; the tap is refused",
                           numbered("l", k).c_str());
        return nullptr;
    }
    DecorSprite* sprite = DecorSprite::create(file);
    if (!sprite) return nullptr;
    sprite->setMoveAble(true);
    sprite->noClickMoveEffect();
    sprite->setScale(1.0f);
    sprite->setOnTouchAble([](Node* n, QZTouchEvent*) {
        n->setGlobalZOrder(kZCarriedDecoration);
        return true;
    });
    sprite->setOnTouchEnded([this](Node* n, QZTouchEvent* e) { onDecorSpriteTouchEnded(n, e); });
    Common::playSound("P012:027");
    // The tag records the pop that holds the sprite; onDecorSpriteTouchEnded compares it with the
    // pop under the next drop.
    sprite->setUserTag(static_cast<float>(k));
    sprite->setPosition(point);
    pop->addChild(sprite, kZDecoration);
    // Saved while the sprite has its resting global z, before a touch can raise it, so that
    // restoreSavedGlobalZOrder has the right value to return to.
    sprite->saveCurrentProperties();
    if (_list) _list->addNodeIntoStack(sprite);
    playParticleWhenChangeDecor(sprite);
    PUtils::playNodeWaveEffect(pop, 1);
    return sprite;
}

// Moves a sprite into a pop without a visible jump: its world point is read before the change of
// parent and converted into the new parent's space afterwards. Without the first read the old
// position would be taken in the wrong space.
void P012_show::putDecorationInto(QZSprite* sprite, int k) {
    Node* pop = getPop(k);
    if (!pop) return;
    const Vec2 world = PUtils::getPositionWorld(sprite);
    if (sprite->getParent() != pop) PUtils::addQZChildToAnotherParent(sprite, pop, kZDecoration);
    sprite->setLocalZOrder(kZDecoration);
    sprite->setPosition(pop->convertToNodeSpace(world));
    sprite->setMoveAble(true);
    sprite->noClickMoveEffect();
    sprite->setUserTag(static_cast<float>(k));
    sprite->saveCurrentProperties();
}

// Only the given point counts, not the extent of the picture, so a decoration may hang over the
// edge. Where areas overlap the lowest number wins.
int P012_show::checkDecorSpritePoint(const Vec2& world) const {
    for (int i = 1; i <= kPopCount; ++i) {
        Node* area = _layout->getSubNode(numbered("l", i).c_str());
        if (area && insideArea(area, world)) return i;
    }
    return 0;
}

void P012_show::onDecorSpriteTouchEnded(Node* node, QZTouchEvent*) {
    auto* sprite = dynamic_cast<QZSprite*>(node);
    if (!sprite) return;
    // Comes before putDecorationInto, which saves the properties anew and would otherwise record
    // the carried z as the resting one.
    sprite->restoreSavedGlobalZOrder();
    const int k = checkDecorSpritePoint(PUtils::getPositionWorld(sprite));
    if (k == 0) {
        // Dropped outside the five areas, the sprite goes through the list's stack, where tapped
        // and dragged decorations are both entered. The return keeps the code below from touching
        // it again.
        if (_list) _list->deleteNodeFromInStack(sprite, true);
        return;
    }
    Common::playSound("P012:027");
    // Compared before putDecorationInto writes the new tag. A move within the same pop makes no
    // wave.
    if (k != static_cast<int>(sprite->getUserTag())) PUtils::playNodeWaveEffect(getPop(k), 1);
    putDecorationInto(sprite, k);
    playParticleWhenChangeDecor(sprite);
}

void P012_show::playParticleWhenChangeDecor(QZSprite* sprite) {
    if (_firstDecoration) {
        _firstDecoration = false;
        Common::playSound("P012:010");
    }
    PUtils::playParticleForThreeFile("deco001.plist", "deco002.plist", "deco003.plist", sprite->getParent(),
                                     sprite->getPosition(), 99999, -1);
}

// Changes stand and shadow together; if either node is missing, neither changes.
void P012_show::changeStand(const std::string& file) {
    QZSprite* under = _layout->getSubSprite("under");
    QZSprite* shadow = _layout->getSubSprite("under_s");
    if (!under || !shadow) return;
    under->loadSpriteTexture(file.c_str(), false, true);
    shadow->loadSpriteTexture(file.c_str(), false, true);
    // This call takes no file name, so the shadow is first given the plain stand picture for the
    // suffix to build on.
    shadow->loadSpriteTextureAddSuffix("_", "s", false);
    if (_firstStand) {
        _firstStand = false;
        Common::playSound("P012:011");
    }
    Common::playSound("P012:012");
    PUtils::playParticle("particles/magic.plist", under->getParent(), under->getPosition(), 1000, -1);
    playBothPopsRotateAction();
}

void P012_show::playBothPopsRotateAction() {
    // The limit of 2000 ms holds back the sound alone; the swing below starts afresh on each call.
    if (QZUtils::canClick("playrotate", 2000)) Common::playSound("P012:025");
    for (int i = 1; i <= kPopCount; ++i) {
        Node* pop = getPop(i);
        QZBase* base = QZBase::convertToQZBase(pop);
        // A pop in the middle of its wave is passed over, since stopAllActions would cut the wave
        // off.
        if (!pop || !base || pop->getActionByTag(PUtils::kTagWave)) continue;
        pop->stopAllActions();
        // A swing may have been stopped at an angle, so the pop first turns back to its saved
        // rotation; otherwise repeated taps would add up to a lean. The delay grows with the
        // number: pop 1 begins to swing after 0.2 + 0.2 = 0.4 s, pop 5 after 0.2 + 1.0 = 1.2 s.
        // The turns pass through +10, 0, -10 and 0 degrees and so end where they began.
        engine::Action* rotate = Sequence::create(engine::RotateTo::create(0.2f, base->getSavedRotation()),
                                                  DelayTime::create(0.2f * static_cast<float>(i)),
                                                  engine::RotateBy::create(kRotateSeconds, kRotateDegrees),
                                                  engine::RotateBy::create(kRotateSeconds, -kRotateDegrees),
                                                  engine::RotateBy::create(kRotateSeconds, -kRotateDegrees),
                                                  engine::RotateBy::create(kRotateSeconds, kRotateDegrees));
        rotate->setTag(kTagRotate);
        pop->runAction(rotate);
    }
}
