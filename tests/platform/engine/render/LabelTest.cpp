// Labels rendered for real: TTF and system fonts through FreeType, bitmap fonts from .fnt files.

#include <gtest/gtest.h>

#include <fstream>

#include "GLTestEnvironment.h"
#include "RenderNodeFixture.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Label.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

// An absolute path, so the machine running these tests must have the font there: createWithTTF
// gives null for a file it cannot find, and several tests use the label without a check.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Adds pixel counting to the base fixture, which supplies the scene, the drawn frame and the
// screen read-back. Glyph shapes depend on font metrics and smoothing, so the scalable-font tests
// compare counts with loose bounds, while the bitmap font test can name exact pixels.
class LabelTest : public render_test::RenderNodeTest {
  protected:
    // Counts screen pixels inside the box whose colour is near `c`.
    int countNear(const Rect& box, const Color4B& c, int tolerance = 8) {
        int n = 0;
        // The start is truncated to a whole pixel and the end is compared as a float, so a
        // fractional upper edge still includes the pixel it cuts: from 100 to 120.5 the loop
        // visits 100 to 120. An empty box gives 0.
        for (int y = static_cast<int>(box.getMinY()); y < box.getMaxY(); ++y)
            for (int x = static_cast<int>(box.getMinX()); x < box.getMaxX(); ++x)
                if (render_test::near(screen(x, y), c, tolerance)) ++n;
        return n;
    }
};

TEST_F(LabelTest, TtfLabelDrawsGlyphPixelsInItsTextColour) {
    Label* label = Label::createWithTTF("HH", kFont, 40);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getFontType(), Label::FontType::TTF);
    label->setTextColor(Color4B(255, 0, 0, 255));
    // With the anchor at the lower left corner, the position is also the origin of the box counted
    // below. Another anchor would shift the glyphs out of that box.
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(100, 100);
    scene()->addChild(label);
    // Read before any frame is drawn, so the label has to know its layout without being rendered
    // first.
    const Size size = label->getContentSize();
    EXPECT_GT(size.width, 40);
    EXPECT_GT(size.height, 30);
    frame();
    Rect box(100, 100, size.width, size.height);
    EXPECT_GT(countNear(box, Color4B(255, 0, 0, 255)), 100);   // solid stems of the H
    // Tolerance 0 accepts pure black alone, which keeps the dark red smoothed edges of the stems
    // out of the background count.
    EXPECT_GT(countNear(box, Color4B(0, 0, 0, 255), 0), 200);  // background between them
    // Screen y grows upwards, so this is a 20-pixel strip starting 2 pixels above the label's top.
    // Red here would mean glyphs drawn higher than the content size claims.
    EXPECT_EQ(countNear(Rect(100, 100 + size.height + 2, size.width, 20), Color4B(255, 0, 0, 255)), 0);
}

TEST_F(LabelTest, OutlineAndShadowAddTheirColours) {
    Label* label = Label::createWithTTF("O", kFont, 48);
    label->setTextColor(Color4B(255, 255, 255, 255));
    // Taken before the outline is enabled, as the reference for the width check further down.
    const Size plain = label->getContentSize();
    EXPECT_EQ(label->getOutlineSize(), 0);
    EXPECT_FALSE(label->isShadowEnabled());
    label->enableOutline(Color4B(0, 0, 255, 255), 3);
    // The negative height moves the shadow down and the positive width moves it right, which
    // leaves green showing beside the blue outline instead of hidden behind it.
    label->enableShadow(Color4B(0, 255, 0, 255), Size(4, -4));
    EXPECT_EQ(label->getOutlineSize(), 3);
    EXPECT_EQ(label->getOutlineColor(), Color4B(0, 0, 255, 255));
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(label->getShadowColor(), Color4B(0, 255, 0, 255));
    EXPECT_EQ(label->getShadowOffset(), Size(4, -4));
    EXPECT_EQ(label->getShadowBlurRadius(), 0);
    EXPECT_GT(label->getContentSize().width, plain.width);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(300, 300);
    scene()->addChild(label);
    frame();
    Rect box(300, 300, label->getContentSize().width, label->getContentSize().height);
    EXPECT_GT(countNear(box, Color4B(255, 255, 255, 255)), 20);
    EXPECT_GT(countNear(box, Color4B(0, 0, 255, 255)), 20);
    // The count for the unblurred shadow is the baseline for the blurred one, so it must be taken
    // before enableShadow is called again.
    const int sharpGreen = countNear(box, Color4B(0, 255, 0, 255));
    EXPECT_GT(sharpGreen, 5);

    // A blurred shadow keeps little solid green and gains soft edges.
    label->enableShadow(Color4B(0, 255, 0, 255), Size(4, -4), 4);
    frame();
    EXPECT_LT(countNear(box, Color4B(0, 255, 0, 255)), sharpGreen / 2);
    // The wide tolerance catches the range of dark greens in a soft edge. Black differs by 60 in
    // green and solid green by 195, so neither is counted at a tolerance of 40.
    EXPECT_GT(countNear(box, Color4B(0, 60, 0, 255), 40), 20);
}

TEST_F(LabelTest, GlyphsOfOneFontAreReusedOnlyAtTheirSizeAndOutline) {
    // Glyphs rendered once are kept; a label of another size or outline must not get them.
    const Size small = Label::createWithTTF("Ab", kFont, 20)->getContentSize();
    const Size large = Label::createWithTTF("Ab", kFont, 40)->getContentSize();
    Label* outlined = Label::createWithTTF("Ab", kFont, 20);
    outlined->enableOutline(Color4B(0, 0, 0, 255), 3);
    // Twice the font size should give about twice the width; 1.8 leaves room for rounding of the
    // glyph advances.
    EXPECT_GT(large.width, 1.8f * small.width);
    EXPECT_GT(outlined->getContentSize().width, small.width);
    // Asked again after the large and outlined labels were made. If glyphs were looked up by font
    // and character alone, one of these two sizes would come back wrong.
    EXPECT_EQ(Label::createWithTTF("Ab", kFont, 20)->getContentSize(), small);
    EXPECT_EQ(Label::createWithTTF("Ab", kFont, 40)->getContentSize(), large);
}

TEST_F(LabelTest, WrapsAtTheMaximumLineWidthAndAligns) {
    Label* label = Label::createWithTTF("one two three four", kFont, 20);
    EXPECT_EQ(label->getStringNumLines(), 1);
    const float oneLine = label->getContentSize().height;
    label->setMaxLineWidth(60);
    // A lower bound rather than an exact count, because where the lines break depends on the
    // font's metrics.
    EXPECT_GE(label->getStringNumLines(), 3);
    EXPECT_LE(label->getContentSize().width, 60);
    EXPECT_GT(label->getContentSize().height, 2.5f * oneLine);
    // Each piece is far narrower than the 60-point limit still in force, so the second line can
    // come only from the newline.
    label->setString("a\nb");
    EXPECT_EQ(label->getStringNumLines(), 2);
    // Fixed dimensions replace the measured text size: the content size is now the box itself,
    // however little text it holds.
    label->setDimensions(200, 100);
    EXPECT_EQ(label->getContentSize(), Size(200, 100));

    // Right alignment puts the ink at the right end of the box.
    label->setString("I");
    label->setAlignment(TextHAlignment::RIGHT, TextVAlignment::TOP);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(500, 100);
    scene()->addChild(label);
    frame();
    // The label's box spans x 500 to 700 and y 100 to 200. The left 150 columns must hold no ink,
    // and the next check finds it in the upper half of the last 50, which covers both RIGHT and
    // TOP. No text colour is set here, so the check relies on the default being white.
    EXPECT_EQ(countNear(Rect(500, 100, 150, 100), Color4B::white(), 60), 0);
    EXPECT_GT(countNear(Rect(650, 150, 50, 50), Color4B::white(), 60), 10);
}

TEST_F(LabelTest, SystemFontsFallBackToDejaVu) {
    // An unknown family must not fail the way a missing TTF path does: the label still has to be
    // created, with measurable text and a texture, before any frame is drawn.
    Label* label = Label::createWithSystemFont("Hi", "No Such Font Family", 24);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getFontType(), Label::FontType::System);
    EXPECT_GT(label->getContentSize().width, 10);
    EXPECT_NE(label->getTexture(), nullptr);
    label->setSystemFontSize(48);
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 48);
}

TEST_F(LabelTest, BitmapFontComposesGlyphsFromItsPage) {
    // Page: an 8 x 8 white block for "A" at (0, 0); "B" is a 4 x 8 block at (8, 0).
    writePng("font.png", 16, 8, [](int x, int) { return x < 12 ? Color4B::white() : Color4B(0, 0, 0, 0); });
    // This picture is written just to learn the directory from the returned path. The .fnt file
    // must sit beside font.png, since its page line names the picture without a directory.
    std::string fnt = writePng("dummy.png", 1, 1, [](int, int) { return Color4B::white(); });
    fnt = fnt.substr(0, fnt.find_last_of('/') + 1) + "font.fnt";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the label reads it.
    std::ofstream(fnt) << "info face=\"test\" size=8\n"
                          "common lineHeight=10 base=8 scaleW=16 scaleH=8 pages=1\n"
                          "page id=0 file=\"font.png\"\n"
                          "chars count=2\n"
                          "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=1 xadvance=9 page=0\n"
                          "char id=66 x=8 y=0 width=4 height=8 xoffset=0 yoffset=1 xadvance=5 page=0\n";
    Label* label = Label::createWithBMFont(fnt, "AB");
    ASSERT_NE(label, nullptr);
    // The width is the sum of the advances, 9 + 5 = 14, and the height is the lineHeight of 10,
    // not the glyph height of 8.
    EXPECT_EQ(label->getContentSize(), Size(14, 10));
    label->setTextColor(Color4B(0, 255, 0, 255));
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(50, 400);
    scene()->addChild(label);
    frame();
    // "A" fills x 50 to 57. Its advance of 9 leaves column 58 empty, and "B" fills 59 to 62, so
    // offset 11 falls inside it. Vertically, a yoffset of 1 from the top of a 10-point line puts
    // the 8-point glyphs at y 401 to 408. The white page pixels take on the green text colour.
    EXPECT_EQ(screen(50 + 4, 400 + 4), Color4B(0, 255, 0, 255));   // inside "A"
    EXPECT_EQ(screen(50 + 8, 400 + 4), Color4B(0, 0, 0, 255));     // the gap
    EXPECT_EQ(screen(50 + 11, 400 + 4), Color4B(0, 255, 0, 255));  // inside "B"
    EXPECT_EQ(screen(50 + 4, 400 + 9), Color4B(0, 0, 0, 255));     // yoffset leaves the top row empty
}

TEST_F(LabelTest, MissingOrDamagedFontsGiveNullAndALogLine) {
    // The failures below are expected, so their messages are kept off stderr. The checks use
    // EXPECT, which carries on after a failure, so the echo is switched back on at the end either
    // way.
    Log::setEchoToStderr(false);
    std::string dir = writePng("any.png", 2, 2, [](int, int) { return Color4B::white(); });
    dir = dir.substr(0, dir.find_last_of('/') + 1);
    const std::string bad = dir + "bad.ttf", fnt = dir + "bad.fnt";
    // This file exists but does not parse, which takes loading past the point where a missing file
    // stops. The file names differ so that each Log::contains check matches the message of its own
    // call.
    std::ofstream(bad) << "not a font";
    std::ofstream(fnt) << "this is not a font description\n";
    EXPECT_EQ(Label::createWithTTF("x", "/no/such/font.ttf", 20), nullptr);
    EXPECT_TRUE(Log::contains("font.ttf"));
    EXPECT_EQ(Label::createWithTTF("x", bad, 20), nullptr);
    EXPECT_TRUE(Log::contains("bad.ttf"));
    EXPECT_EQ(Label::createWithBMFont(fnt, "x"), nullptr);
    EXPECT_TRUE(Log::contains("bad.fnt"));
    EXPECT_EQ(Label::createWithBMFont("/no/such.fnt", "x"), nullptr);
    Log::setEchoToStderr(true);
}

}  // namespace
