// The star-to-star line with injected touches on the virtual clock: its geometry, the touch
// rules (snap, animate, shrink back), completion at 0.9 of the way or by a tap on the end star,
// the picture drawn with the stars cut out, and the hand-over to the next line.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "WidgetPaintFixture.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "framework/nodes/QZSprite.h"
#include "game/widgets/LineLayer.h"

using namespace engine;

namespace {

class LineLayerTest : public WidgetPaintFixture {
  protected:
    void SetUp() override {
        WidgetPaintFixture::SetUp();
        // The scene's layout: stars above the lines, as the connect-the-stars scene stacks them.
        _layout = Layer::create();
        _layout->setPosition(Vec2(20, 10));
        scene()->addChild(_layout);
    }
    QZSprite* addStar(const Vec2& at) {
        QZSprite* star = QZSprite::create();
        star->setContentSize(Size(40, 40));
        star->setPosition(at);
        _layout->addChild(star, 200);
        return star;
    }
    LineLayer* addLine(QZSprite* from, QZSprite* to) {
        LineLayer* line = LineLayer::create(from, to);
        EXPECT_NE(line, nullptr);
        if (line) _layout->addChild(line, 100);
        return line;
    }
    // World point of a layout point.
    Vec2 w(float x, float y) const { return _layout->convertToWorldSpace(Vec2(x, y)); }
    // A drawable vertical line from (400, 300) to (400, 570): distance 270, full scale 1.35 (the
    // line picture is 200 high), one second per unit of scale; layer y = layout y - 250.
    LineLayer* verticalLine() {
        _star1 = addStar(Vec2(400, 300));
        _star2 = addStar(Vec2(400, 570));
        LineLayer* line = addLine(_star1, _star2);
        if (line) line->setIsDrawedAble(true);
        return line;
    }
    // The flying stars carry the tags 0 ... 5, the arrival sparkle -1.
    int particlesIn(Node* parent, bool flying = true) const {
        int n = 0;
        for (Node* child : parent->getChildren())
            if (dynamic_cast<ParticleSystem*>(child) && (child->getTag() >= 0) == flying) ++n;
        return n;
    }

    Layer* _layout = nullptr;
    QZSprite* _star1 = nullptr;
    QZSprite* _star2 = nullptr;
};

TEST_F(LineLayerTest, TheLayerRunsFromTheFirstStarToTheSecond) {
    struct Case {
        const char* what;
        Vec2 p1, p2;
        float rotation;
    };
    const Case cases[] = {
        {"upwards", Vec2(400, 300), Vec2(400, 570), 0},
        {"to the right", Vec2(300, 300), Vec2(570, 300), 90},
        {"down and left", Vec2(600, 500), Vec2(400, 300), 225},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineLayer* line = addLine(addStar(c.p1), addStar(c.p2));
        ASSERT_NE(line, nullptr);
        const float d = c.p1.distance(c.p2);
        EXPECT_NEAR(std::fmod(line->getRotation() + 360, 360), c.rotation, 1e-3f);
        EXPECT_EQ(line->getContentSize(), Size(200, d + 100));
        EXPECT_TRUE(line->getPosition().fuzzyEquals((c.p1 + c.p2) * 0.5f, 1e-3f));
        EXPECT_NEAR(line->getStartPoint().y, 50, 1e-2f);
        EXPECT_NEAR(line->getEndPoint().y, d + 50, 1e-2f);
        // The layer's up axis lands on the stars on screen.
        EXPECT_TRUE(line->convertToWorldSpace(line->getStartPoint()).fuzzyEquals(w(c.p1.x, c.p1.y), 0.05f));
        EXPECT_TRUE(line->convertToWorldSpace(line->getEndPoint()).fuzzyEquals(w(c.p2.x, c.p2.y), 0.05f));
        EXPECT_NEAR(line->getFullScale(), d / 200, 1e-5f);
        EXPECT_NEAR(line->getTimeFactor(), d / 270, 1e-5f);
        EXPECT_EQ(line->getLineSprite()->getScaleY(), 0);
    }
    EXPECT_EQ(LineLayer::create(nullptr, addStar(Vec2(1, 1))), nullptr);
}

TEST_F(LineLayerTest, TheLineFollowsTheFingerAndShrinksBackWhenLifted) {
    _star1 = addStar(Vec2(400, 300));
    _star2 = addStar(Vec2(400, 570));
    LineLayer* line = addLine(_star1, _star2);
    ASSERT_NE(line, nullptr);
    QZSprite* sprite = line->getLineSprite();
    const Vec2 at = line->getPosition();

    // Not drawable: the touch is refused and nothing moves.
    touchBegin(1, w(400, 320));
    touchMove(1, w(400, 350));
    touchEnd(1, w(400, 350));
    stepFrames(30);
    EXPECT_EQ(sprite->getScaleY(), 0);
    EXPECT_TRUE(painted(line->getRender()).empty()) << "an undrawable line shows nothing";

    line->setIsDrawedAble(true);
    touchBegin(1, w(400, 300));  // layer y 50: scale 0.25 over 0.25 s
    stepTime(0.3f);
    EXPECT_NEAR(sprite->getScaleY(), 0.25f, 1e-4f);
    touchMove(1, w(400, 340));  // up 40: snaps to 0.45
    EXPECT_NEAR(sprite->getScaleY(), 0.45f, 1e-4f);
    EXPECT_EQ(line->getPosition(), at) << "the layer never moves";
    touchMove(1, w(400, 420));  // up 80 in one move: animated to 0.85
    EXPECT_NEAR(sprite->getScaleY(), 0.45f, 1e-4f);
    stepTime(0.45f);
    EXPECT_NEAR(sprite->getScaleY(), 0.85f, 1e-4f);
    touchMove(1, w(400, 380));  // down: snaps
    EXPECT_NEAR(sprite->getScaleY(), 0.65f, 1e-4f);
    stepFrames(1);
    EXPECT_TRUE(line->getTipSprite()->isVisible());
    EXPECT_NEAR(line->getTipSprite()->getPosition().y, 50 + 0.65f * 200, 1e-3f);
    EXPECT_FALSE(painted(line->getRender()).empty());

    touchEnd(1, w(400, 380));
    stepTime(0.7f);
    EXPECT_EQ(sprite->getScaleY(), 0) << "lifted before the end: back to nothing";
    EXPECT_FALSE(line->getIsCompleted());
    stepFrames(1);
    EXPECT_FALSE(line->getTipSprite()->isVisible());

    // A stretch of more than 0.5 in one small move is animated as well.
    touchBegin(1, w(400, 500));  // scale 1.25 wanted, the line still near 0
    stepFrames(1);
    touchMove(1, w(400, 510));
    EXPECT_LT(sprite->getScaleY(), 0.5f);
    touchEnd(1, w(400, 510));
}

TEST_F(LineLayerTest, ReachingNineTenthsFinishesTheLineOnce) {
    LineLayer* line = verticalLine();
    ASSERT_NE(line, nullptr);
    int completed = 0;
    line->setLineCompletedCallBack([&](Node* node, QZTouchEvent* event) {
        EXPECT_EQ(node, line);
        EXPECT_EQ(event, nullptr);
        ++completed;
    });
    touchBegin(1, w(400, 300));
    stepTime(0.3f);
    for (float y = 340; y <= 500; y += 40) touchMove(1, w(400, y));  // scale 1.25: tip at layer y 300
    stepFrames(1);
    EXPECT_TRUE(line->getIsCompleted()) << "the tip passed 0.9 of the end point (288)";
    EXPECT_NE(line->getLineSprite()->getActionByTag(LineLayer::kTagLineScale), nullptr);
    stepTime(0.15f);
    EXPECT_NEAR(line->getLineSprite()->getScaleY(), 1.35f, 1e-4f);
    EXPECT_EQ(completed, 1);
    touchEnd(1, w(400, 500));
    stepTime(1);
    EXPECT_NEAR(line->getLineSprite()->getScaleY(), 1.35f, 1e-4f) << "lifting after the end changes nothing";
    EXPECT_EQ(completed, 1);

    // The finished line keeps drawing itself at full length, stars cut out.
    RenderTexture* rt = line->getRender();
    EXPECT_GT(pixel(rt, 100, 185).a, 0) << "half way";
    EXPECT_EQ(pixel(rt, 100, 50).a, 0) << "under the first star";
    EXPECT_EQ(pixel(rt, 100, 320).a, 0) << "under the second star";
    EXPECT_EQ(pixel(rt, 40, 185).a, 0) << "beside the line";

    // An overshoot is clamped to the full length.
    line->getLineSprite()->setScaleY(3);
    stepFrames(1);
    EXPECT_NEAR(line->getLineSprite()->getScaleY(), 1.35f, 1e-4f);
}

TEST_F(LineLayerTest, ThePictureIsDrawnAgainOnlyWhenTheLineChanged) {
    LineLayer* line = verticalLine();
    ASSERT_NE(line, nullptr);
    RenderTexture* rt = line->getRender();
    line->getLineSprite()->setScaleY(1);
    stepFrames(1);
    ASSERT_GT(pixel(rt, 100, 185).a, 0);

    // Marked over: a frame where nothing changed leaves the mark; the line's next step draws anew.
    rt->setImmediateMode(true);
    rt->beginWithClear(0, 0, 1, 1);
    rt->end();
    rt->setImmediateMode(false);
    stepFrames(3);
    EXPECT_EQ(pixel(rt, 40, 185).b, 255) << "a line standing still is not drawn again";
    line->getLineSprite()->setScaleY(0.5f);
    stepFrames(1);
    EXPECT_EQ(pixel(rt, 40, 185).a, 0) << "the stretched line is";
    EXPECT_GT(pixel(rt, 100, 185).a, 0);

    // A star moving under the picture moves its cut-out: drawn again as well.
    rt->setImmediateMode(true);
    rt->beginWithClear(0, 0, 1, 1);
    rt->end();
    rt->setImmediateMode(false);
    _star1->setPosition(Vec2(400, 310));
    stepFrames(1);
    EXPECT_EQ(pixel(rt, 40, 185).a, 0);
}

TEST_F(LineLayerTest, TappingTheEndStarFinishesTheLine) {
    LineLayer* line = verticalLine();
    ASSERT_NE(line, nullptr);
    int completed = 0;
    line->setLineCompletedCallBack([&](Node*, QZTouchEvent*) { ++completed; });
    touchBegin(1, w(400, 570));
    touchEnd(1, w(400, 570));
    EXPECT_TRUE(line->getIsCompleted());
    EXPECT_FALSE(_star2->isEnabled());
    EXPECT_TRUE(soundingKey("P009:012"));
    stepTime(1.3f);
    EXPECT_EQ(completed, 0) << "|1.35 - 0| s at one second per unit";
    stepTime(0.1f);
    EXPECT_EQ(completed, 1);
    EXPECT_NEAR(line->getLineSprite()->getScaleY(), 1.35f, 1e-4f);
    touchBegin(1, w(400, 570));
    touchEnd(1, w(400, 570));
    stepTime(2);
    EXPECT_EQ(completed, 1) << "a disabled star takes no second tap";
}

TEST_F(LineLayerTest, AFinishedLineHandsTheTurnToTheNext) {
    LineLayer* first = verticalLine();
    QZSprite* star3 = addStar(Vec2(600, 570));
    star3->setVisible(false);
    LineLayer* second = addLine(_star2, star3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->setNextLine(second);

    touchBegin(1, w(400, 570));
    touchEnd(1, w(400, 570));
    stepTime(1.36f);  // finished: six stars fly from (-150, 350)
    EXPECT_EQ(particlesIn(_layout), 6);
    EXPECT_FALSE(second->getIsDrawedAble());
    stepTime(0.72f);  // the last one arrives (5 x 0.07 + 0.35 s)
    EXPECT_TRUE(soundingKey("P009:021"));
    EXPECT_TRUE(first->getLightStars().empty());
    stepTime(0.36f);
    EXPECT_TRUE(second->getIsDrawedAble());
    EXPECT_TRUE(star3->isVisible());
    ASSERT_EQ(first->getLightStars().size(), 2u) << "a full star over a ring";
    EXPECT_EQ(first->getLightStars().at(0)->getParent(), _layout);
    EXPECT_EQ(first->getLightStars().at(0)->getLocalZOrder(), 202);
    EXPECT_EQ(first->getLightStars().at(1)->getLocalZOrder(), 201);
    stepTime(1);
    EXPECT_EQ(first->getLightStars().at(0)->getScale(), 1);
    EXPECT_TRUE(first->getLightStars().at(0)->isEnabled());
    EXPECT_EQ(_star2->getOpacity(), 0) << "the reached star fades under its light";
    stepTime(1);
    EXPECT_EQ(particlesIn(_layout), 0) << "every flying star removes itself";

    first->setCompletedStarFadeOut();
    stepTime(2.1f);
    for (QZSprite* lit : first->getLightStars()) {
        EXPECT_FALSE(lit->isVisible());
        EXPECT_FALSE(lit->isEnabled());
    }
}

TEST_F(LineLayerTest, WithoutAnOpenNextLineNothingIsLit) {
    // No next line: no flying stars, the callback still comes.
    LineLayer* alone = verticalLine();
    ASSERT_NE(alone, nullptr);
    int completed = 0;
    alone->setLineCompletedCallBack([&](Node*, QZTouchEvent*) { ++completed; });
    touchBegin(1, w(400, 570));
    touchEnd(1, w(400, 570));
    stepTime(1.4f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(particlesIn(_layout), 0);

    // The last line closes on the first, which is finished already: the stars arrive with their
    // sound and sparkle, but nothing is lit and nothing opens.
    QZSprite* back = addStar(Vec2(400, 800));
    LineLayer* last = addLine(back, addStar(Vec2(700, 800)));
    ASSERT_NE(last, nullptr);
    last->setIsDrawedAble(true);
    last->setNextLine(alone);
    last->setIsCompleted(true);
    last->onLineMoveEndPoint();
    stepTime(0.72f);
    EXPECT_TRUE(soundingKey("P009:021"));
    EXPECT_EQ(particlesIn(_layout, false), 1) << "the arrival sparkle";
    stepTime(0.4f);
    EXPECT_TRUE(last->getLightStars().empty());
}

TEST_F(LineLayerTest, AStarOutlivingItsLineTakesTapsSafely) {
    LineLayer* line = verticalLine();
    ASSERT_NE(line, nullptr);
    line->removeFromParent();
    drainPool();
    touchBegin(1, w(400, 570));
    touchEnd(1, w(400, 570));
    EXPECT_FALSE(soundingKey("P009:012"));
}

}  // namespace
