/*
 * Runs the posting game: cards are dragged into the mailbox whose skin matches their label, and
 * the star dialog opens when the last one is posted. arrange() records the places, then shuffles
 * cards over places and skins over mailboxes; _places, _cards, _mailboxes and _keys hold the
 * result for all later steps. A touch passes through onCardTouchAble, onCardWillMoveTo and
 * onCardTouchEnded, which disable, lift and then post or return the card. Between touches a timed
 * pulse and a finger hint invite the player. A card's node tag names its place, its user tag its
 * number, and the two must not be mixed up.
 */
#include "game/scenes/P010_Post.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "skeleton/Animation.h"

using engine::Node;
using engine::Vec2;

namespace {

const char* const kTag = "P010_Post";
const char* const kPulseKey = "P010_Post::pulse";
// Built during static initialisation with the game's number and its factory. Nothing else here
// refers to it; its constructor does the work.
const PLoader g_loader(GameP010Post, &P010_Post::createSceneNode, nullptr);

float animationSeconds(QZSkeletonAnimation* skeleton, const char* name) {
    const skel::Animation* animation = skeleton ? skeleton->getAnimation(name) : nullptr;
    return animation ? animation->getDuration() : 0;
}

// The number is padded with zeros to `width`: digits("post", 1, 3) gives "post001".
std::string digits(const char* prefix, int n, int width) {
    return QZUtils::stringAddInt(prefix, n, width);
}

}  // namespace

Node* P010_Post::createSceneNode(void* parameter) {
    return createWithParameter<P010_Post>(parameter);
}

// Gives the index of the mailbox that takes card `value`, since _keys runs parallel to _mailboxes.
// With card numbers 2, 0, 1 in the keys, card 0 gives 1. A value that no key holds gives 0, the
// same as a match on the first key.
int P010_Post::findPostIndex(const std::vector<PostPor>& keys, int value) {
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].cardIndex == value) return static_cast<int>(i);
    return 0;
}

// Takes over the heap int and deletes it, so a parameter may be read only once.
int P010_Post::readStars(int* parameter) {
    if (!parameter) return 0;
    const int stars = *parameter;
    delete parameter;
    return stars;
}

// `k` counts from 1, unlike the mailbox indices, which start at 0.
QZLayer* P010_Post::getCard(int k) const {
    return _layout ? _layout->getSubLayer(digits("Panel_", k, 1).c_str()) : nullptr;
}

QZSkeletonAnimation* P010_Post::getMailbox(int i) const {
    return i >= 0 && i < static_cast<int>(_mailboxes.size()) ? _mailboxes[static_cast<size_t>(i)].get()
                                                             : nullptr;
}

// Looks only among the mailbox's direct children, for the tag that arrange() sets.
Node* P010_Post::getMouth(int i) const {
    QZSkeletonAnimation* mailbox = getMailbox(i);
    return mailbox ? mailbox->getChildByTag(kTagMouth) : nullptr;
}

int P010_Post::getPostedCount() const {
    return static_cast<int>(
        std::count_if(_places.begin(), _places.end(), [](const Porperties& p) { return p.posted; }));
}

bool P010_Post::init() {
    if (!PBase::init()) return false;
    _stars = readStars(static_cast<int*>(_sceneParameter));
    // readStars has deleted the int, so the pointer must not stay behind.
    _sceneParameter = nullptr;
    initSceneJson(kLayoutFile);
    return _layout != nullptr;
}

void P010_Post::initSceneJson(const char* file) {
    PBase::initSceneJson(file);
    if (!_layout) return;
    // The cover command fills the card layers first; opened without one, the layout's own cards
    // are arranged at once.
    if (GameManager::getInstance()->isExistGameCommand()) {
        executeCommand(0, true, [this] { arrange(); });
    } else {
        arrange();
    }
    // No card has the number -1, so the first drag always counts as a new card in
    // onCardWillMoveTo.
    _draggedCard = -1;
}

void P010_Post::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    setProgressStarNum(_stars, false, false);
    // The first voice plays once after 2 s; the second repeats every 7 s.
    scheduleOnce([](float) { Common::playSound("P010:021"); }, 2, "P010_Post::welcome");
    schedule([](float) { Common::playSound("P010:023"); }, 7, "P010_Post::voice");
}

void P010_Post::arrange() {
    // A second run would append every place, card and key again and shuffle a game in progress.
    if (_arranged || !_layout) return;
    _arranged = true;
    for (int k = 1; k <= kCardCount; ++k) {
        const int n = k - 1;
        if (QZLayer* card = getCard(k)) {
            _cards.emplace_back(card);
            card->setRotation(card->getRotationSkewX());
            // The place keeps the pose the layout gave this card. After the shuffle another card
            // may take it over, while position, angle and z order stay with the place.
            Porperties place;
            place.card = card;
            place.x = card->getPositionX();
            place.y = card->getPositionY();
            place.rotation = card->getRotation();
            place.zOrder = kZPlace + n;
            place.index = n;
            _places.push_back(place);

            card->setScale(kCardScale);
            card->setPosition(card->getPosition());
            // Saved after the scale is set, because resetPorperties later goes back to the saved
            // scale.
            card->saveCurrentProperties();
            if (Node* basic = card->getChildByName("basic"))
                card->setCustomizeTouchRect(basic->getBoundingBox(), true);
            card->noClickMoveEffect();
            card->setOnTouchAble([this](Node* c, QZTouchEvent* e) { return onCardTouchAble(c, e); });
            card->setOnWillMoveTo([this](Node* c, QZTouchEvent* e) { return onCardWillMoveTo(c, e); });
            card->setOnTouchEnded([this](Node* c, QZTouchEvent* e) { onCardTouchEnded(c, e); });
            card->setOnClick([](Node*, QZTouchEvent*) {});
            // The user tag is the card's number: its label and the one mailbox that takes it.
            card->setUserTag(static_cast<float>(n));
            if (auto* shoot = dynamic_cast<engine::Sprite*>(card->getChildByName("shoot")))
                shoot->setFlippedY(true);
            const std::string labelFile = kLabelDir + digits("", k, 3) + ".png";
            if (QZSprite* label = QZSprite::create(labelFile.c_str(), true)) {
                label->setAnchorPoint(Vec2(0.5f, 0));
                label->setPosition(Vec2(card->getContentSize().width / 2, card->getContentSize().height));
                label->setScale(3);
                card->addChild(label, 10000);
            }
        } else {
            engine::Log::print(kTag, "no card \"Panel_%d\" in %s", k, kLayoutFile);
        }
        QZSkeletonAnimation* mailbox = _layout->getSubSkeleton(digits("post", k, 3).c_str());
        if (mailbox) {
            mailbox->noClickMoveEffect();
            mailbox->setOnClick([this](Node* m, QZTouchEvent* e) { onMailboxClick(m, e); });
        } else {
            engine::Log::print(kTag, "no mailbox \"%s\" in %s", digits("post", k, 3).c_str(), kLayoutFile);
        }
        // Added even when null, so that mailbox i and key i keep belonging together.
        _mailboxes.emplace_back(mailbox);
        // Skin and card number are stored as one pair and shuffled as one: k = 1 gives "skin01"
        // with card 0, wherever that pair ends up.
        _keys.push_back(PostPor{digits("skin0", k, 1), n});
        // Width 2 makes this "Panel_01", a different node from the card "Panel_1".
        if (Node* mouth = _layout->getSubNode(digits("Panel_", k, 2).c_str())) mouth->setTag(kTagMouth);
    }

    // Two separate shuffles: the first decides which card lies at which place, the second which
    // mailbox wears which skin.
    shuffle(_cards);
    shuffle(_keys);
    for (size_t i = 0; i < _places.size() && i < _cards.size(); ++i) {
        Porperties& place = _places[i];
        QZLayer* card = _cards[i].get();
        card->setPosition(Vec2(place.x, place.y));
        card->setRotation(place.rotation);
        if (card->getParent()) card->getParent()->reorderChild(card, place.zOrder);
        // The place pointed at its layout card until now; from here on it points at the card that
        // lies there.
        place.card = card;
        // The node tag names the place; the user tag stays the card's number.
        card->setTag(static_cast<int>(i));
        // The saved position is the card's home, used when a tap ends and as the start of the
        // finger hint, so it has to be taken again after the shuffle.
        card->saveCurrentPosition();
    }
    for (size_t i = 0; i < _mailboxes.size() && i < _keys.size(); ++i) {
        QZSkeletonAnimation* mailbox = _mailboxes[i].get();
        if (!mailbox) continue;
        mailbox->setSkin(_keys[i].skin);
        mailbox->setSlotsToSetupPose();
        if (skel::TrackEntry* idle = mailbox->playAnimation("aniIdle", true, 0)) {
            // Out of step: each mailbox starts its idle at a random tenth of a second.
            const int tenths = static_cast<int>(animationSeconds(mailbox, "aniIdle") * 10);
            // An idle of 2.35 s gives 23 tenths; a draw of 7 then starts it at 0.7 s.
            mailbox->seekAnimation(idle, static_cast<float>(QZUtils::randomInt(tenths)) / 10.0f);
        }
    }
    doCardAction();
    updateTips();
}

// --- the pulse and the hint ---

void P010_Post::doCardAction() {
    // Queues the next pulse before this one plays, so pulses repeat every 15 s until a touch stops
    // or delays them.
    restartCardAction(15);
    for (size_t i = 0; i < _places.size(); ++i) {
        QZLayer* card = _places[i].card;
        if (!card) continue;
        // The cards bounce one after another like a wave: the card at place 3 waits 0.4 s,
        // bounces, and can be touched again at 0.9 s. It is disabled meanwhile so that a drag
        // cannot meet the bounce.
        card->runAction(engine::Sequence::create(
            {engine::CallFunc::create([card] { card->setEnabled(false); }),
             engine::DelayTime::create(static_cast<float>(i + 1) * 0.1f),
             engine::CallFunc::create([card] { PUtils::playItemBounceEffect(card, 0.15f); }),
             engine::DelayTime::create(0.5f), engine::CallFunc::create([card] { card->setEnabled(true); })}));
    }
}

// The shared key keeps at most one pulse waiting: each call drops the pending one and counts anew.
void P010_Post::restartCardAction(float delay) {
    unschedule(kPulseKey);
    scheduleOnce([this](float) { doCardAction(); }, delay, kPulseKey);
}

void P010_Post::stopCardAction() {
    unschedule(kPulseKey);
}

void P010_Post::updateTips() {
    stopMoveFingerTips();
    // Goes from the last place down, so the hint shows the unposted card with the highest z order
    // and stops there.
    for (int i = static_cast<int>(_places.size()) - 1; i >= 0; --i) {
        const Porperties& place = _places[static_cast<size_t>(i)];
        if (place.posted || !place.card) continue;
        QZLayer* card = place.card;
        // The saved position, not the present one, since the card may still be on its way home
        // when this runs.
        const Vec2 from =
            card->getParent() ? card->getParent()->convertToWorldSpace(card->getSavedPosition()) : Vec2();
        Node* mouth = getMouth(findPostIndex(_keys, static_cast<int>(card->getUserTag())));
        if (mouth) delayStartMoveFingerTipsForever(from, PUtils::getPositionWorld(mouth), 0.5f, 5);
        return;
    }
}

void P010_Post::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    stopMoveFingerTips();
}

void P010_Post::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    updateTips();
}

// Puts scale, angle and z order back but not the position, which the callers handle. The saved
// enabled flag, which is turned off on posting, leaves posted cards out.
void P010_Post::resetPorperties() {
    for (const Porperties& place : _places) {
        QZLayer* card = place.card;
        if (!card || !card->getSavedEnabled()) continue;
        card->stopAllActions();
        card->setScale(card->getSavedScale());
        card->setRotation(place.rotation);
        if (card->getParent()) card->getParent()->reorderChild(card, place.zOrder);
    }
}

void P010_Post::setCardsEnabled(bool enabled) {
    for (const auto& card : _cards)
        if (card) card->setEnabled(enabled, true);
}

// --- the mailboxes and the cards ---

void P010_Post::onMailboxClick(Node* node, QZTouchEvent*) {
    auto* mailbox = dynamic_cast<QZSkeletonAnimation*>(node);
    if (!mailbox) return;
    restartCardAction(10);
    Common::playSound("P010:008");
    mailbox->playAnimation("aniClick", false, 0);
    // Queued behind the click animation, so the mailbox falls back into its idle loop by itself.
    mailbox->addAnimation("aniIdle", true, 0);
}

bool P010_Post::onCardTouchAble(Node* node, QZTouchEvent*) {
    QZBase* card = QZBase::convertToQZBase(node);
    if (!card) return false;
    stopCardAction();
    // No click fires and no second touch starts while the card is carried.
    card->setEnabled(false, true);
    // Marks a touch whose card is not lifted yet; onCardWillMoveTo clears the mark at the lift.
    card->setUserString(kFirstTouch);
    stopMoveFingerTips();
    return true;
}

bool P010_Post::onCardWillMoveTo(Node* node, QZTouchEvent* event) {
    QZBase* card = QZBase::convertToQZBase(node);
    if (!card || !event) return true;
    const int tag = static_cast<int>(card->getUserTag());
    // A card other than the last one dragged asks for one reset of the whole table, done when it
    // is lifted.
    if (tag != _draggedCard) {
        _draggedCard = tag;
        _resetAsked = true;
    }
    // The lift waits for a clear pull to the left or upwards and happens once per touch, because
    // the mark is cleared inside.
    if ((event->isDragOutLeft(20, 50, 10) || event->isDragOutUp(30, 50, 10)) &&
        card->getUserString() == kFirstTouch) {
        Common::playSound("P010:026");
        card->setUserString("");
        if (!_places.empty() && node->getParent())
            node->getParent()->reorderChild(node, _places.front().zOrder + 10);
        if (_resetAsked) {
            _resetAsked = false;
            resetPorperties();
        }
        // Set after the reset, which would turn the card back to the angle of its place.
        node->setRotation(0);
        node->setScale(card->getSavedScale());
    }
    return true;
}

void P010_Post::onCardTouchEnded(Node* node, QZTouchEvent*) {
    auto* card = dynamic_cast<QZLayer*>(node);
    if (!card) return;
    restartCardAction(10);
    card->setUserString("");
    // A tap does not count as a try: the card goes straight home and no mailbox is looked at.
    if (card->isClick()) {
        card->setPosition(card->getSavedPosition());
        card->setEnabled(true, true);
        resetPorperties();
        updateTips();
        return;
    }
    // _draggedCard was set by onCardWillMoveTo during this drag. Only the matching mailbox is
    // tested: if card 3 belongs to mailbox 1, dropping it on mailbox 0 counts as a miss.
    const int mailboxIndex = findPostIndex(_keys, _draggedCard);
    QZSkeletonAnimation* mailbox = getMailbox(mailboxIndex);
    Node* mouth = getMouth(mailboxIndex);
    // No card can be picked up while this one vanishes or travels back; both branches enable them
    // again when done.
    setCardsEnabled(false);
    Node* basic = card->getChildByName("basic");
    const int placeIndex = card->getTag();
    const bool known = placeIndex >= 0 && placeIndex < static_cast<int>(_places.size());
    // Any overlap of the two world rectangles is enough, so the card need not be centred on the
    // mouth.
    if (known && basic && mouth && PUtils::getRectWorld(basic).intersectsRect(PUtils::getRectWorld(mouth))) {
        Common::playSound("P010:010");
        Common::playSound("P010:028");
        if (mailbox) {
            const engine::Rect box = mailbox->getSpContentRectInNode();
            PUtils::playParticle("particles/magic.plist", mailbox,
                                 Vec2(box.getMidX() / 2, box.getMaxY() - 100), 100, -1);
            mailbox->playAnimation("aniClick", false, 0);
        }
        // Later resets leave the posted card alone.
        card->setSavedEnabled(false, false);
        const float vanish = PUtils::ereasePhotLikeIphone(card);
        // Timed by the scene with the length of the vanishing effect, so it does not depend on the
        // card that disappears.
        runAction(engine::Sequence::create(engine::DelayTime::create(vanish),
                                           engine::CallFunc::create([this] { setCardsEnabled(true); })));
        // Set before the count below and before updateTips, so the last card ends the game and the
        // hint skips a posted one.
        _places[static_cast<size_t>(placeIndex)].posted = true;
        if (getPostedCount() == static_cast<int>(_places.size())) showStarDialog(kDiySaveNone, nullptr, 1);
    } else {
        Common::playSound("P010:014");
        const Vec2 home = known ? Vec2(_places[static_cast<size_t>(placeIndex)].x,
                                       _places[static_cast<size_t>(placeIndex)].y)
                                : card->getSavedPosition();
        // Moves to the recorded place; a card whose tag names no place goes to its saved position
        // instead.
        card->runAction(engine::MoveTo::create(kBackSeconds, home));
        // On the scene: the reset stops the cards' own actions.
        runAction(engine::Sequence::create(engine::DelayTime::create(kBackSeconds),
                                           engine::CallFunc::create([this, card] {
                                               setCardsEnabled(true);
                                               resetPorperties();
                                               Common::playSound("P010:016");
                                               Common::playSound("P010:027");
                                               PUtils::playItemBounceEffect(card, 0.15f);
                                           })));
    }
    updateTips();
}

void P010_Post::onClickNextButton(Node* /*node*/, QZTouchEvent* /*event*/) {
    Common::playSound("Common:button");
}
