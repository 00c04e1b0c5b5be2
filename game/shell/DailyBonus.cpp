/*
 * Works out from the stored day count and date whether a gift is due, then takes that gift from
 * the dialog to the scene. showItIfNeed stores the award before it builds the dialog and puts both
 * keys back when the build fails. A tap or the timer leads to onClickDaySprite, which saves the
 * gift, moves its picture into the running scene and closes the dialog. What follows runs as
 * actions on that picture, so their callbacks use nothing of the dialog and hold the owning scene
 * by reference until its layout is enabled again.
 */
#include "game/shell/DailyBonus.h"

#include <cerrno>
#include <cstdlib>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/LayerColor.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/PBase.h"
#include "game/shell/PUtils.h"
#include "game/shell/Star.h"

using engine::Node;
using engine::Vec2;

namespace {

constexpr const char* kTag = "DailyBonus";
constexpr const char* kTimerKey = "onPlayGiftAniTimer";

engine::UserDefault* store() {
    return engine::UserDefault::getInstance();
}

// Empty text is refused too, so text that passes gives atoi or atoll at least one digit and no
// sign or space.
bool allDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The stored day count: 1 when none is stored. A damaged count is taken from the gifts handed out
// so far, so that a player neither loses the gifts still to come nor gets stars twice.
int readDays() {
    const std::string text = store()->getStringForKey(DailyBonus::kDaysKey);
    if (text.empty()) return 1;
    // At most nine digits, so the largest count, 999999999, still fits an int; a longer run of
    // digits is handled as damaged.
    if (allDigits(text) && text.size() < 10) return std::atoi(text.c_str());
    int given = 0;
    // Searches from day 7 down and stops at the first gift found: with gifts 1 to 3 handed out it
    // yields 3, so day 4 comes next. With none it stays 0, and day 1 comes next.
    for (int day = DailyBonus::kLastDay; day >= 1 && given == 0; --day)
        if (GameManager::getInstance()->getDailBonusGiftHaved(day)) given = day;
    engine::Log::print(kTag, "user default \"%s\" holds \"%s\", not a day; taken as %d from the gifts given",
                       DailyBonus::kDaysKey, text.c_str(), given);
    return given;
}

// The stored date as a number; 0 (an earlier date than any) with a log line when it is not a
// "%Y%m%d" date.
long long readLastDate(const std::string& text) {
    // Year, month and day stand in that order at fixed width, so comparing the numbers compares
    // the dates.
    if (text.size() == 8 && allDigits(text)) return std::atoll(text.c_str());
    engine::Log::print(kTag, "user default \"%s\" holds \"%s\", not a date; taken as an earlier date",
                       DailyBonus::kLastDayKey, text.c_str());
    return 0;
}

// Puts a key back as it was read: its stored text, or absent.
void restoreKey(const char* key, const std::string& text) {
    if (text.empty())
        store()->deleteValueForKey(key);
    else
        store()->setStringForKey(key, text);
}

// Passes over a null scene or one without a layout, so callers can hand in a dynamic_cast result
// unchecked.
void enableLayout(PBase* scene, bool enabled) {
    if (!scene) return;
    if (QZLayerJson* layout = scene->getLayerJson()) layout->setEnabled(enabled, true);
}

engine::Scene* runningScene() {
    return engine::Director::getInstance()->getRunningScene();
}

}  // namespace

// --- the day rule ---

int DailyBonus::dueDayOn(const std::string& today) {
    const std::string last = store()->getStringForKey(kLastDayKey);
    const int days = readDays();
    // A stored 6 still leaves day 7 to give; 7 or more ends the series whatever the date is.
    if (days > kLastDay - 1) return 0;
    // Without a stored date the 1 from readDays is only its default, so the first gift is day 1
    // and not 1 + 1 = 2.
    if (last.empty()) return 1;
    // Any later date counts; the same date, or one the clock went back to, does not.
    if (std::atoll(today.c_str()) <= readLastDate(last)) return 0;
    return days + 1;
}

// Reads the date for itself, so across midnight its answer can differ from that of a later
// checkDays.
int DailyBonus::dueDay() {
    return dueDayOn(QZUtils::getSystemYMD());
}

// Spends the day as soon as it is called: a second call on the same date finds that date stored
// and returns 0. A caller that then fails to show the gift has to restore both keys.
int DailyBonus::checkDays() {
    // One reading of the date, so that a midnight between the rule and the store cannot split them.
    const std::string today = QZUtils::getSystemYMD();
    const int days = dueDayOn(today);
    if (days < 1) return 0;
    store()->setIntegerForKey(kDaysKey, days);
    store()->setStringForKey(kLastDayKey, today);
    store()->flushSoon();
    return days;
}

bool DailyBonus::preloadIfDue() {
    // Asks dueDay because checkDays would store the award here and leave showItIfNeed with nothing
    // due.
    const int day = dueDay();
    if (day < 1) return false;
    QZLayerJsonPreload* preload = QZLayerJsonPreload::getInstance();
    preload->asyncPreload(kLayoutFile, nullptr, nullptr);
    // Days 3 and 5 have no picture and open no present, so the wrapped present is not loaded for
    // them either.
    if (const char* picture = getGiftPicture(day))
        preload->asyncPreloadImages({kPresentFile, picture}, nullptr, nullptr);
    return true;
}

int DailyBonus::getDays() {
    return readDays();
}

const char* DailyBonus::getGiftPicture(int day) {
    switch (day) {
        case 1:
            return "game/03_minigame/common/dailybonus/crown.png";
        case 2:
            return "game/03_minigame/common/dailybonus/necklace.png";
        case 4:
            return "game/03_minigame/common/dailybonus/gloves.png";
        case 6:
            return "game/03_minigame/common/dailybonus/cappa.png";
        case 7:
            return "game/03_minigame/common/dailybonus/dress.png";
        default:
            return nullptr;
    }
}

// Also picks the route of a claim: above 0 the stars fly, at 0 the present opens. A day with both
// stars and a picture would never show the picture.
int DailyBonus::getGiftStars(int day) {
    return day == 3 ? 10 : day == 5 ? 15 : 0;
}

std::string DailyBonus::getTileName(int day) {
    return QZUtils::stringAddInt("day", day, 3);
}

// --- showing ---

bool DailyBonus::showItIfNeed(Node* scene, int zOrder) {
    if (!scene) {
        engine::Log::print(kTag, "showItIfNeed: no scene to show the daily bonus in");
        return false;
    }
    // Both keys are read before checkDays overwrites them, since a failed build needs the old
    // texts.
    const std::string daysBefore = store()->getStringForKey(kDaysKey);
    const std::string lastBefore = store()->getStringForKey(kLastDayKey);
    const int day = checkDays();
    if (day < 1) return false;

    Common::playSound("Common:014");
    DailyBonus* dialog = create(day);
    if (!dialog) {
        // The day would be spent without a gift: keep it for the next visit.
        restoreKey(kDaysKey, daysBefore);
        restoreKey(kLastDayKey, lastBefore);
        store()->flushSoon();
        engine::Log::print(kTag, "showItIfNeed: day %d kept for later, the dialog could not be built", day);
        return false;
    }
    scene->addChild(dialog, zOrder);
    // Every close runs this once (button, back key, code); a claimed gift enables the layout at
    // the end of its own animation instead.
    dialog->setOnDialogClose([](YQModalDialog* closed) {
        auto* bonus = static_cast<DailyBonus*>(closed);
        if (!bonus->isClaimed()) enableLayout(bonus->getScene(), true);
    });
    dialog->show(kYQModalDialogAnimationZoom);
    // Comes after the last early return: without a dialog, nothing would enable the layout again.
    enableLayout(dynamic_cast<PBase*>(scene), false);
    return true;
}

DailyBonus* DailyBonus::create(int day) {
    return engine::createAndInit<DailyBonus>(day);
}

// The tiles are styled last, because setNodeColorAndUsedAble needs both the day and the loaded
// layout.
bool DailyBonus::init(int day) {
    _claimed = false;
    _day = day;
    if (!TipDialog::init(kLayoutFile)) return false;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    setPosition(Vec2(win.width / 2, win.height / 2));
    setContentSize(win);
    setCustomizeTouchRect(engine::Rect(0, 0, win.width, win.height), true);
    setTouchSwallowsTouches(true);
    // A tap beside the tiles does not close the dialog.
    setOnClickOutside([](Node*, QZTouchEvent*) {});
    setNodeColorAndUsedAble();
    return true;
}

void DailyBonus::setNodeColorAndUsedAble() {
    if (_day < 1 || _day > kLastDay || !_layout) return;
    for (int day = 1; day <= kLastDay; ++day) {
        const std::string name = getTileName(day);
        Node* tile = _layout->getSubNode(name.c_str());
        Node* gift = _layout->getSubNode((name + "_gift").c_str());
        if (!tile) engine::Log::print(kTag, "%s: the layout has no tile \"%s\"", kLayoutFile, name.c_str());
        if (day == _day) {
            // Multiplies the scale the layout gave, so a repeated call would grow the tile again:
            // 1.0 to 1.5, then to 2.25.
            if (tile) tile->setScale(tile->getScale() * kTodayScale);
            if (gift) gift->setScale(gift->getScale() * kTodayScale);
            if (QZBase* base = QZBase::convertToQZBase(tile))
                base->setOnClick([this](Node* node, QZTouchEvent* event) { onClickDaySprite(node, event); });
        } else {
            // The other tiles get the grey look and no click handler here; onClickDaySprite is
            // wired to today's tile alone.
            if (QZBase* base = QZBase::convertToQZBase(tile)) base->setGrayEnabled(true, true);
            if (QZBase* base = QZBase::convertToQZBase(gift)) base->setGrayEnabled(true, true);
        }
    }
}

void DailyBonus::onEnterTransitionDidFinish() {
    TipDialog::onEnterTransitionDidFinish();
    scheduleOnce([this](float elapsed) { onPlayGiftAniTimer(elapsed); }, kAutoClaimSeconds, kTimerKey);
}

void DailyBonus::onPlayGiftAniTimer(float /*elapsed*/) {
    // A tap does not cancel the timer, so it may still fire after a claim and must then do
    // nothing.
    if (_claimed || !_layout) return;
    onClickDaySprite(_layout->getSubNode(getTileName(_day).c_str()), nullptr);
}

PBase* DailyBonus::getScene() const {
    return dynamic_cast<PBase*>(getParent());
}

// --- the claim ---

void DailyBonus::onClickDaySprite(Node* tile, QZTouchEvent* /*event*/) {
    if (_claimed || _day < 1 || _day > kLastDay) return;
    QZBase* tileBase = QZBase::convertToQZBase(tile);
    // A null tile goes on: when the layout lacks today's tile, the timer still hands out the gift.
    if (tileBase && !tileBase->isEnabled()) return;
    // Keeps the dialog alive to the end of this function, even if closing it drops the last other
    // reference.
    engine::RefPtr<DailyBonus> keep(this);
    // Set before the close below, whose handler would otherwise enable the scene's layout while
    // the gift is still moving. It also stops a second claim.
    _claimed = true;
    if (tileBase) tileBase->setEnabled(false, true);
    PBase* scene = getScene();

    // The gift picture leaves the dialog, which is gone before the gift's animation ends.
    const std::string giftName = getTileName(_day) + "_gift";
    Node* gift = _layout ? _layout->getSubNode(giftName.c_str()) : nullptr;
    engine::Scene* running = runningScene();
    // Holds the picture between its removal from the dialog and addChild, when no parent owns it.
    engine::RefPtr<Node> held(gift);
    if (gift && running) {
        // The world position is taken while the picture still has its parent, then converted for
        // the new one, so that it does not jump on screen.
        const Vec2 world = PUtils::getPositionWorld(gift, nullptr);
        gift->removeFromParentAndCleanup(false);
        _layout->setSubNode(giftName.c_str(), nullptr);
        gift->setPosition(running->convertToNodeSpace(world));
        running->addChild(gift, kZGift);
        if (QZBase* base = QZBase::convertToQZBase(gift)) {
            // The day travels on the picture itself, for replaceTavimoPic to read later; a float
            // holds 1 to 7 exactly.
            base->setUserTag(static_cast<float>(_day));
            base->setEnabled(false);
        }
    } else {
        engine::Log::print(kTag, "%s: no gift picture \"%s\"; the gift is given without its animation",
                           kLayoutFile, giftName.c_str());
        // Null tells both routes below to skip the animation and enable the layout at once.
        gift = nullptr;
    }

    // Saved before any animation starts, so the record of the gift does not depend on the
    // animation reaching its end.
    GameManager::getInstance()->saveDailBonusGift(_day);
    if (getGiftStars(_day) > 0)
        flyStarsToCounter(gift, scene);
    else
        openPresent(gift, scene);

    onClickClose(_layout ? _layout->getSubNode("no") : nullptr, nullptr);
}

void DailyBonus::flyStarsToCounter(Node* gift, PBase* scene) {
    const int stars = getGiftStars(_day);
    const engine::RefPtr<PBase> owner(scene);
    // Runs at once without a picture, or when the flight ends. It captures the star count by value
    // because the dialog may be gone by then.
    auto arrive = [owner, stars] {
        Common::playSound("Common:008");
        Star::addStar(stars);
        if (owner && owner->getStar()) owner->getStar()->playParticle();
    };
    if (!gift) {
        arrive();
        enableLayout(scene, true);
        return;
    }
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    Vec2 target(win.width / 2, win.height / 2);
    // Without a star counter the picture flies to the middle of the window instead.
    if (scene && scene->getStar() && scene->getStar()->getStarSprite())
        target = PUtils::getPositionWorld(scene->getStar()->getStarSprite(), gift->getParent());
    // The stars count after 0.5 s and the layout is enabled after another 0.3 s. RemoveSelf stands
    // last because removing the gift ends the sequence running on it.
    gift->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.5f, target), engine::CallFunc::create(arrive), engine::FadeOut::create(0.3f),
        engine::CallFunc::create([owner] { enableLayout(owner.get(), true); }), engine::Hide::create(),
        engine::RemoveSelf::create()));
}

void DailyBonus::openPresent(Node* gift, PBase* scene) {
    engine::Scene* running = runningScene();
    // The close handler leaves a claimed dialog's layout disabled, so this early way out has to
    // enable it.
    if (!gift || !running) {
        enableLayout(scene, true);
        return;
    }
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const Vec2 centre(win.width / 2, win.height / 2);

    const engine::RefPtr<engine::LayerColor> shade(
        engine::LayerColor::create(engine::Color4B(0, 0, 0, 80), PBase::kPlayWidth, PBase::kPlayHeight));
    shade->setIgnoreAnchorPointForPosition(false);
    shade->setAnchorPoint(Vec2(0.5f, 0.5f));
    shade->setPosition(centre);
    running->addChild(shade.get(), kZGiftShade);

    const engine::RefPtr<QZSprite> present(QZSprite::create(kPresentFile, true));
    if (present) {
        present->setPosition(centre);
        // Starts invisible; the FadeIn in the gift's sequence brings it up.
        present->setOpacity(0);
        present->setEnabled(false);
        running->addChild(present.get(), kZPresent);
    } else {
        engine::Log::print(kTag, "no wrapped present %s", kPresentFile);
    }

    const engine::RefPtr<PBase> owner(scene);
    // The gift is the clock for the whole scene: the present starts to fade in at 0.2 s, the
    // pictures swap at 1.2 s, present and shade start to fade out at 3.2 s, and the layout is
    // enabled at 3.7 s.
    gift->runAction(engine::Sequence::create({
        engine::DelayTime::create(0.2f),
        engine::CallFunc::create([present] {
            if (present) present->runAction(engine::FadeIn::create(0.3f));
        }),
        engine::ScaleTo::create(0.5f, 2.5f),
        engine::MoveTo::create(0.5f, Vec2(win.width / 2, win.height / 2 + 150)),
        // The action runs on the gift, which lives while it runs.
        engine::CallFunc::create([gift, present] { replaceTavimoPic(gift, present.get()); }),
        engine::DelayTime::create(2.0f),
        engine::CallFunc::create([present, shade] {
            if (present && present->getParent()) {
                PUtils::playParticle("princess.plist", present->getParent(), present->getPosition(),
                                     kZPresentParticle, -1);
                present->runAction(engine::Sequence::create(
                    engine::FadeOut::create(0.5f), engine::Hide::create(), engine::RemoveSelf::create()));
            }
            // Outside the check above, so the shade goes away even when no present could be made.
            shade->runAction(
                engine::Sequence::create(engine::FadeOut::create(0.5f), engine::RemoveSelf::create()));
        }),
        engine::DelayTime::create(0.5f),
        engine::CallFunc::create([owner] { enableLayout(owner.get(), true); }),
        engine::RemoveSelf::create(),
    }));
}

void DailyBonus::replaceTavimoPic(Node* gift, QZSprite* present) {
    if (!gift || !present) return;
    // Only hidden, not removed: the sequence that called this still runs on the gift and later
    // enables the layout.
    gift->setVisible(false);
    const QZBase* base = QZBase::convertToQZBase(gift);
    // Without a tag the day is 0, which has no picture, so the present keeps its wrapped look and
    // only the particles play.
    const int day = base ? static_cast<int>(base->getUserTag()) : 0;
    if (const char* picture = getGiftPicture(day)) {
        Common::playSound("Common:039");
        present->loadSpriteTexture(picture, false, true);
    }
    Node* parent = present->getParent();
    if (!parent) return;
    // In the scene the present lies at 900, so the particles at 800 play behind it and those at
    // 1200 in front.
    PUtils::playParticle("dailyback.plist", parent, present->getPosition(), 800, -1);
    PUtils::playParticle("bottle.plist", parent, present->getPosition(), 1200, -1);
}
