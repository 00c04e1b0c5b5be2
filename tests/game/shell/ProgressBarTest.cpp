// The progress stars over the stand-in pack's "game/json/littlestars.json": placement, the
// rising-only count, the star sprites shown, and the top star's sounds and particles.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "framework/shaders/QZSpriteShader.h"
#include "framework/utils/QZUtils.h"
#include "framework/utils/QZUtilsTimer.h"
#include "game/shell/Common.h"
#include "game/shell/ProgressBar.h"
#include "support/EngineFixture.h"

using engine::Vec2;

namespace {

// Drives one bar, added to the scene in SetUp, through setProgressStarNum and resetProgressStar.
// The result is read in three ways: the visibility of the star sprites as a string, the keys known
// to Common::sound, and the particle systems among the stars' siblings. Sound records and
// particles pile up within a test, so the order of calls matters and a quiet change is proved by
// counts that stay the same.
class ProgressBarTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        QZUtilsTimer::getInstance();
        EngineTest::SetUp();
        // Both sound stores start empty, so a key that played finds was recorded by the running
        // test and not by an earlier one.
        QZUtils::resetSoundForTests();
        Common::sound.reset();
        bar = ProgressBar::create("game/json/littlestars.json");
        ASSERT_NE(bar, nullptr);
        scene()->addChild(bar);
    }
    void TearDown() override {
        Common::sound.reset();
        QZUtils::resetSoundForTests();
        // The bar goes before the shader, frame, texture and program caches are destroyed, so that
        // its sprites release what they hold while the caches still exist.
        scene()->removeAllChildrenWithCleanup(true);
        QZSpriteShader::releaseAllShaders();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        engine::GLProgramCache::destroyInstance();
        EngineTest::TearDown();
    }

    // Which of star1 .. star3 show, as "110".
    std::string shown() const {
        std::string out;
        for (const char* name : {"star1", "star2", "star3"})
            out += bar->getSubNode(name)->isVisible() ? '1' : '0';
        return out;
    }
    // A record stays until the next reset, so this tells whether the key was played at some time
    // in the test, not whether the last call played it.
    bool played(const char* key) const { return Common::sound.findConParam(key) != nullptr; }
    int particles() const {
        int count = 0;
        // The particles are added beside the stars, not beneath them, so any star's parent gives
        // the full list.
        for (engine::Node* child : bar->getSubNode("star1")->getParent()->getChildren())
            if (dynamic_cast<engine::ParticleSystem*>(child)) ++count;
        return count;
    }

    // Owned by the scene once added; the pointer is good until TearDown removes the children.
    ProgressBar* bar = nullptr;
};

TEST_F(ProgressBarTest, StartsEmptyAtTheWindowCentre) {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    EXPECT_EQ(bar->getPosition(), Vec2(win.width / 2, win.height / 2));
    EXPECT_EQ(bar->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FALSE(bar->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(bar->getContentSize(), engine::Size(180, 60));
    EXPECT_EQ(bar->getStarNum(), 0);
    EXPECT_EQ(shown(), "000");
    EXPECT_EQ(ProgressBar::create("game/json/absent.json"), nullptr);
}

TEST_F(ProgressBarTest, TheCountOnlyRisesAndAnnouncesItsTopStar) {
    // The count jumps from 0 to 2, so both stars show but only the second gets a particle system
    // and its sound.
    bar->setProgressStarNum(2, true, true);
    EXPECT_EQ(bar->getStarNum(), 2);
    EXPECT_EQ(shown(), "110");
    EXPECT_TRUE(played("Common:012"));
    EXPECT_TRUE(played("Common:029"));
    EXPECT_FALSE(played("Common:028"));  // a jump announces the top star only
    ASSERT_EQ(particles(), 1);
    engine::Node* star2 = bar->getSubNode("star2");
    for (engine::Node* child : star2->getParent()->getChildren()) {
        if (!dynamic_cast<engine::ParticleSystem*>(child)) continue;
        EXPECT_EQ(child->getPosition(), star2->getPosition());
        EXPECT_EQ(child->getLocalZOrder(), ProgressBar::kParticleZOrder);
    }

    // The rows run in order on the same bar, which already stands at 2. A lower count, an equal
    // one, 4 (more than the three stars) and -1 change nothing; 3 raises it, and a second 3 leaves
    // it there.
    struct Case {
        int n;
        int count;
        const char* stars;
    } cases[] = {{1, 2, "110"}, {2, 2, "110"}, {4, 2, "110"}, {-1, 2, "110"}, {3, 3, "111"}, {3, 3, "111"}};
    for (const Case& c : cases) {
        bar->setProgressStarNum(c.n, false, false);
        EXPECT_EQ(bar->getStarNum(), c.count) << c.n;
        EXPECT_EQ(shown(), c.stars) << c.n;
    }
    // With both flags false the third star appeared without its sound or a second particle system.
    EXPECT_FALSE(played("Common:030"));
    EXPECT_EQ(particles(), 1);

    // A star hidden by hand comes back because the reset sets the sprites from the count, still 3,
    // and does not set the count to zero.
    bar->getSubNode("star1")->setVisible(false);
    bar->resetProgressStar();
    EXPECT_EQ(shown(), "111");
}

}  // namespace
