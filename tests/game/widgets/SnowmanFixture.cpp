/*
 * Builds the snowman game's scene without the full app and plays it through simulated touches and
 * stepped time. SetUp links the scene base, the snowman and the tools in the order they need each
 * other, and the helpers then act on those shared nodes. Each gesture is followed by a wait long
 * enough for its animation, because the next helper reads positions from the nodes as they stand.
 * A full run slides the shovel in, pours five times, rubs the snowman, and can go on to the
 * rubbish and the decoration.
 */
#include "SnowmanFixture.h"

#include <gtest/gtest.h>

#include "components/YQToolbar.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/TextureCache.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/PBase.h"
#include "game/widgets/DecoSnowman.h"
#include "game/widgets/MulGestureSprite.h"
#include "game/widgets/Snowman.h"
#include "game/widgets/Tools.h"
#include "skeleton/Atlas.h"
#include "skeleton/RegionAttachment.h"

using engine::Rect;
using engine::Vec2;

namespace {

class SnowmanScene : public PBase {
  public:
    GameNumber getGameNumber() override { return GameP003; }
    bool init() override {
        if (!PBase::init()) return false;
        initSceneJson("game/json/p003.json");
        return true;
    }
};

}  // namespace

// A failed ASSERT leaves SetUp early and the test body is skipped, but TearDown still runs, so it
// must cope with a half-built scene.
void SnowmanFixture::SetUp() {
    ListPanelFixture::SetUp();
    QZUtils::resetBridgeForTests();
    QZUtils::resetServicesForTests();
    YQToolbar::resetSharedStateForTests();
    QZUtils::start();  // the scene base's advertisement requests end the app without it
    base = PBase::createWithParameter<SnowmanScene>(nullptr);
    ASSERT_NE(base, nullptr);
    scene()->addChild(base);
    p003 = base->getLayerJson();
    ASSERT_NE(p003, nullptr);
    DecoSnowman::setHintsForTests(false);  // the panel's hints would hold its lists still
    snowman = Snowman::create(p003, base);
    ASSERT_NE(snowman, nullptr);
    base->addChild(snowman);
    tools = Tools::create(p003, snowman);
    ASSERT_NE(tools, nullptr);
    base->addChild(tools);
    // The tools need the snowman to be created, so the link back can be set only now.
    snowman->setTools(tools);
    stepFrames(1);
}

void SnowmanFixture::TearDown() {
    // The nodes go first and the pool is drained next, so that objects released late are gone
    // before the services they may use are reset.
    if (engine::Scene* running = engine::Director::getInstance()->getRunningScene())
        running->removeAllChildrenWithCleanup(true);
    drainPool();
    QZUtils::resetBridgeForTests();
    QZUtils::resetServicesForTests();
    ListPanelFixture::TearDown();
}

// Returns null for a missing skeleton or slot, an empty slot, or an attachment that is not a
// region. The type is tested before the cast because other attachment kinds have a different
// layout.
engine::Texture2D* SnowmanFixture::slotTextureOf(const QZSkeletonAnimation* skeleton, const char* slot) {
    const skel::Slot* found = skeleton ? skeleton->findSlot(slot) : nullptr;
    const skel::Attachment* shown = found ? found->getAttachment() : nullptr;
    if (!shown || shown->getType() != skel::Attachment::Type::Region) return nullptr;
    const skel::AtlasRegion* region = static_cast<const skel::RegionAttachment*>(shown)->rendererObject;
    return region ? static_cast<engine::Texture2D*>(region->page->rendererObject) : nullptr;
}

// The cache hands out one texture per file, so the result can be compared by pointer with the
// texture a slot shows.
engine::Texture2D* SnowmanFixture::textureOf(const char* file) {
    return engine::TextureCache::getInstance()->addImage(file);
}

Rect SnowmanFixture::worldBox(const engine::Node* node) {
    return QZUtils::calculateAABBInWorld(node);
}

void SnowmanFixture::slideShovelIn() {
    tools->setShovelVisible(true, 0);
    stepTime(1.6f);
}

// Moves the finger by a tenth of the way per frame and leaves it down, so the caller must continue
// or end the touch with the same id.
bool SnowmanFixture::dragShovel(const Vec2& by, int id) {
    QZSkeletonAnimation* shovel = tools->getShovel();
    const Vec2 from = worldBox(shovel).origin + Vec2(60, 100);
    touchBegin(id, from);
    for (int i = 1; i <= 10; ++i) {
        touchMove(id, from + by * (static_cast<float>(i) / 10));
        stepFrames(1);
    }
    return tools->isLoaded();
}

void SnowmanFixture::pourOnce() {
    QZSkeletonAnimation* shovel = tools->getShovel();
    const Rect drift = worldBox(p003->getSubNode("drift"));
    const Vec2 centre = worldBox(shovel).origin + Vec2(60, 100);
    const Vec2 toDrift = Vec2(drift.getMidX(), drift.getMidY()) - centre;
    ASSERT_TRUE(dragShovel(toDrift));
    stepTime(0.6f);  // the dig's animation
    // From the drift onto the pile, with the same finger.
    const Rect pile = worldBox(p003->getSubNode("snowman005"));
    const Rect blade = worldBox(p003->getSubNode("shovelLayer"));
    // The offset is measured from the blade, not the finger. With the blade at (400, 500) and the
    // pile at (700, 300) the finger moves by (300, -200), keeping its grip. The blade's box must
    // be read after the drag to the drift.
    const Vec2 toPile = Vec2(pile.getMidX(), pile.getMidY()) - Vec2(blade.getMidX(), blade.getMidY());
    const Vec2 at = centre + toDrift;
    for (int i = 1; i <= 10; ++i) {
        touchMove(1, at + toPile * (static_cast<float>(i) / 10));
        stepFrames(1);
    }
    touchEnd(1, at + toPile);
    stepTime(1.3f);  // to the pour point, the pour, back home
}

void SnowmanFixture::buildPile() {
    slideShovelIn();
    for (int i = 0; i < 5; ++i) pourOnce();
    stepTime(1.6f);  // the shovel slides out
}

void SnowmanFixture::rub(bool left, int id) {
    const Vec2 at = left ? Vec2(300, 300) : Vec2(700, 300);
    touchBegin(id, at);
    touchMove(id, at + Vec2(0, 20));
    touchEnd(id, at + Vec2(0, 20));
}

void SnowmanFixture::finishSnowman() {
    // Even turns rub the left side and odd ones the right, three each.
    for (int i = 0; i < 6; ++i) {
        rub(i % 2 == 0);
        stepTime(0.5f);
    }
    stepTime(1.5f);
}

void SnowmanFixture::throwRubbish(int piece, bool ontoBox) {
    QZSprite* rubbish = snowman->getRubbish().at(static_cast<size_t>(piece));
    const Rect from = worldBox(rubbish);
    const Vec2 start(from.getMidX(), from.getMidY());
    const Rect box = worldBox(tools->getBox());
    // A drop off the box ends 100 units above the piece's own centre.
    const Vec2 to = ontoBox ? Vec2(box.getMidX(), box.getMidY()) : start + Vec2(0, 100);
    touchBegin(1, start);
    for (int i = 1; i <= 10; ++i) {
        touchMove(1, start + (to - start) * (static_cast<float>(i) / 10));
        stepFrames(1);
    }
    touchEnd(1, to);
    stepTime(0.8f);
}

void SnowmanFixture::walkToDecoration() {
    snowman->switchToDeco();
    stepTime(7.0f);
}
