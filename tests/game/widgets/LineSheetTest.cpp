// Star lines drawn on a shared sheet against the same lines drawing into pictures of their own:
// the pictures and what the lines show on screen come out the same, frame by frame, while the
// whole figure fades (each picture holds pieces that overlap and cut-outs that erase, so a fading
// picture is not its whole picture faded).

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "WidgetPaintFixture.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "framework/nodes/QZSprite.h"
#include "game/widgets/LineLayer.h"
#include "game/widgets/LineSheet.h"
#include "game/widgets/PaintComposer.h"

using namespace engine;

namespace {

// A figure of three lines in three directions (up, down to the right, back to the left).
struct Figure {
    Layer* layout = nullptr;
    std::vector<LineLayer*> lines;
};

class LineSheetTest : public WidgetPaintFixture {
  protected:
    Figure makeFigure() {
        Figure figure;
        figure.layout = Layer::create();
        figure.layout->setPosition(Vec2(10, 20));
        scene()->addChild(figure.layout);
        std::vector<QZSprite*> stars;
        for (const Vec2& at : {Vec2(150, 120), Vec2(170, 520), Vec2(560, 330)}) {
            QZSprite* star = QZSprite::create();
            star->setContentSize(Size(40, 40));
            star->setPosition(at);
            figure.layout->addChild(star, 200);
            stars.push_back(star);
        }
        for (size_t i = 0; i < stars.size(); ++i) {
            LineLayer* line = LineLayer::create(stars[i], stars[(i + 1) % stars.size()]);
            EXPECT_NE(line, nullptr);
            if (!line) continue;
            figure.layout->addChild(line, 100);
            line->setIsDrawedAble(true);
            figure.lines.push_back(line);
        }
        return figure;
    }
    static LineSheet* share(Figure& figure) {
        std::vector<Size> sizes;
        for (LineLayer* line : figure.lines)
            sizes.emplace_back(static_cast<float>(line->getRender()->getPixelsWide()),
                               static_cast<float>(line->getRender()->getPixelsHigh()));
        LineSheet* sheet = LineSheet::create(sizes);
        EXPECT_NE(sheet, nullptr);
        if (!sheet) return nullptr;
        sheet->setVisible(false);
        figure.layout->addChild(sheet);
        for (size_t i = 0; i < figure.lines.size(); ++i) EXPECT_TRUE(figure.lines[i]->setSheet(sheet, i));
        return sheet;
    }
    // Whether two images hold the same bytes; the first differing pixel otherwise.
    static ::testing::AssertionResult sameImage(Image* a, Image* b) {
        if (!a || !b) return ::testing::AssertionFailure() << "no picture read back";
        if (a->getWidth() != b->getWidth() || a->getHeight() != b->getHeight())
            return ::testing::AssertionFailure() << "sizes differ";
        for (int y = 0; y < a->getHeight(); ++y)
            for (int x = 0; x < a->getWidth(); ++x) {
                const Color4B p = a->getPixel(x, y), q = b->getPixel(x, y);
                if (std::memcmp(&p, &q, sizeof p) != 0)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << "): " << int(p.r) << "," << int(p.g) << ","
                           << int(p.b) << "," << int(p.a) << " against " << int(q.r) << "," << int(q.g) << ","
                           << int(q.b) << "," << int(q.a);
            }
        return ::testing::AssertionSuccess();
    }
    // What the figure's layout shows, drawn alone into a picture of the test's screen.
    Image* shown(Figure& figure, RenderTexture* screen) {
        PaintComposer::drawInto(screen, true, {figure.layout});
        figure.layout->setVisible(true);
        return screen->newImage(false);
    }
};

TEST_F(LineSheetTest, FadingLinesOnASheetDrawTheSamePicturesAndScreenAsLinesOfTheirOwn) {
    Figure own = makeFigure();
    Figure shared = makeFigure();
    ASSERT_EQ(own.lines.size(), 3u);
    ASSERT_EQ(shared.lines.size(), 3u);
    LineSheet* sheet = share(shared);
    ASSERT_NE(sheet, nullptr);

    // Every line stretched near its end star: the tip passes 0.9 of the way and the line finishes.
    for (Figure* figure : {&own, &shared})
        for (LineLayer* line : figure->lines) line->getLineSprite()->setScaleY(0.97f * line->getFullScale());
    stepTime(0.5f);
    for (Figure* figure : {&own, &shared})
        for (LineLayer* line : figure->lines) {
            ASSERT_TRUE(line->getIsCompleted());
            line->runActionFadeOut(1.5f, 0.5f);
        }

    RefPtr<RenderTexture> screenOwn(target(800, 700));
    RefPtr<RenderTexture> screenShared(target(800, 700));
    int compared = 0;
    for (int frame = 0; frame < 130; frame += 1) {
        stepFrames(1);
        if (frame % 8 != 0) continue;
        const int opacity = own.lines.front()->getOpacity();
        for (size_t i = 0; i < own.lines.size(); ++i) {
            Image* a = own.lines[i]->newPictureImage();
            Image* b = shared.lines[i]->newPictureImage();
            EXPECT_TRUE(sameImage(a, b)) << "line " << i << " at frame " << frame << ", opacity " << opacity;
            if (a) a->release();
            if (b) b->release();
        }
        Image* a = shown(own, screenOwn.get());
        Image* b = shown(shared, screenShared.get());
        EXPECT_TRUE(sameImage(a, b)) << "the screen at frame " << frame << ", opacity " << opacity;
        if (a) a->release();
        if (b) b->release();
        ++compared;
    }
    EXPECT_GT(compared, 10);
    EXPECT_EQ(own.lines.front()->getOpacity(), 0) << "the fade has ended";
}

TEST_F(LineSheetTest, ARegionOfAnotherSizeIsRefusedAndTheLineKeepsItsOwnPicture) {
    Figure figure = makeFigure();
    ASSERT_FALSE(figure.lines.empty());
    LineLayer* line = figure.lines.front();
    LineSheet* sheet = LineSheet::create({Size(50, 50)});
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(line->setSheet(sheet, 0));
    EXPECT_FALSE(line->setSheet(sheet, 3)) << "no such region";
    EXPECT_EQ(line->getSheet(), nullptr);
    line->getLineSprite()->setScaleY(1);
    stepFrames(1);
    EXPECT_FALSE(painted(line->getRender()).empty());

    EXPECT_EQ(LineSheet::create({}), nullptr);
    EXPECT_EQ(LineSheet::create({Size(200, 0)}), nullptr);
}

}  // namespace
