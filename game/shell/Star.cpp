/*
 * Counters keep no total of their own: the number is read from the store at set-up, on entering a
 * scene and at each change notification. Adding stars therefore needs no counter to exist, and
 * several counters stay in step.
 */
#include "game/shell/Star.h"

#include <climits>
#include <string>

#include "engine/base/Log.h"
#include "engine/input/NotificationCenter.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/storage/UserDefault.h"
#include "game/shell/GameManager.h"
#include "game/shell/PUtils.h"

Star* Star::create() {
    Star* star = createFromJsonFile<Star>(kLayoutFile);
    if (!star) return nullptr;
    // The result is not checked: a counter whose number font failed is still returned, and
    // refreshNumber then does nothing.
    star->setUp();
    return star;
}

bool Star::setUp() {
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    engine::Node* place = getSubNode("num");
    if (place) place->setVisible(false);
    _number = engine::Label::createWithBMFont(kFontFile, std::to_string(getTotalStar()),
                                              engine::TextHAlignment::CENTER);
    if (!_number) {
        engine::Log::print("Star", "no number label from %s", kFontFile);
        return false;
    }
    _number->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // The number joins the placeholder's parent so that the copied position is read in the same
    // coordinates. Without a placeholder it sits at the middle of the bottom edge.
    engine::Node* parent = place && place->getParent() ? place->getParent() : this;
    _number->setPosition(place ? place->getPosition() : engine::Vec2(getContentSize().width / 2, 0));
    parent->addChild(_number, kNumberZOrder);
    return true;
}

int Star::getTotalStar() {
    return GameManager::readCount(kTotalKey);
}

void Star::addStar(int n) {
    // The sum is made in a wider type so it cannot overflow before clamping: 5 stars plus -8 gives
    // -3, stored as 0.
    const long long total = static_cast<long long>(getTotalStar()) + n;
    const int stored = total < 0 ? 0 : total > INT_MAX ? INT_MAX : static_cast<int>(total);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(kTotalKey, stored);
    store->flushSoon();
    // Posted after the store is written, since observers read the total back from there.
    engine::NotificationCenter::getInstance()->postNotification(kChangedNotification);
}

engine::Node* Star::getStarSprite() const {
    return getSubNode("star");
}

void Star::playParticle() {
    engine::Node* star = getStarSprite();
    if (!star || !star->getParent()) return;
    PUtils::playParticle(kParticleFile, star->getParent(), star->getPosition(), kParticleZOrder, -1);
}

void Star::refreshNumber() {
    if (_number) _number->setString(std::to_string(getTotalStar()));
}

void Star::onEnter() {
    QZLayerJson2x::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref*) { refreshNumber(); }, kChangedNotification);
    // Changes posted while the counter was outside a scene were not observed, so it catches up
    // here.
    refreshNumber();
}

void Star::onExit() {
    engine::NotificationCenter::getInstance()->removeObserver(this, kChangedNotification);
    QZLayerJson2x::onExit();
}
