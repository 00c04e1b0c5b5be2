/*
 * Parses points, sizes and rectangles from brace notation and checks both the result and the log.
 * Good text gives its numbers and logs nothing; malformed text gives zeros and one of three
 * messages that name the expected shape.
 */
#include <gtest/gtest.h>

#include "engine/base/GeometryStrings.h"
#include "engine/base/Log.h"

using namespace engine;

TEST(GeometryStrings, PointsAndSizes) {
    struct Case {
        const char* text;
        // When false, x and y must be 0: a half-read text such as "{1,2" may not leave its first
        // number behind.
        bool ok;
        float x, y;
    };
    const Case cases[] = {
        {"{1,2}", true, 1, 2},
        {"{ -3.5 , 4e1 }", true, -3.5f, 40},
        {"  {0.25,-0}  ", true, 0.25f, 0},
        {"", false, 0, 0},
        {"1,2", false, 0, 0},
        {"{1}", false, 0, 0},
        {"{1,2", false, 0, 0},
        {"{1,2}x", false, 0, 0},
        {"{a,b}", false, 0, 0},
        {"{1,,2}", false, 0, 0},
        {"{1,2,3}", false, 0, 0},
        {"{nan,1}", false, 0, 0},
        {"{{1,2},{3,4}}", false, 0, 0},
    };
    Log::setEchoToStderr(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Emptied per case, so that a message from an earlier bad text cannot count for this one.
        Log::clear();
        Vec2 p = pointFromString(c.text);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(Log::contains("malformed point"), !c.ok);
        // The same text goes through the size parser, which must accept and reject the same forms
        // under its own message.
        Size s = sizeFromString(c.text);
        EXPECT_EQ(s.width, c.x);
        EXPECT_EQ(s.height, c.y);
        EXPECT_EQ(Log::contains("malformed size"), !c.ok);
    }
    Log::setEchoToStderr(true);
}

TEST(GeometryStrings, Rects) {
    struct Case {
        const char* text;
        bool ok;
        // A default Rect for rejected text, so a partly parsed origin would show up as a mismatch.
        Rect rect;
    };
    const Case cases[] = {
        {"{{1,2},{3,4}}", true, Rect(1, 2, 3, 4)},
        {"{ { 0 , 0 } , { 64.5 , 32 } }", true, Rect(0, 0, 64.5f, 32)},
        {"{{-1,-2},{0,0}}", true, Rect(-1, -2, 0, 0)},
        {"{1,2,3,4}", false, Rect()},
        {"{{1,2},{3,4}", false, Rect()},
        {"{{1,2}{3,4}}", false, Rect()},
        {"{{1,2},{3}}", false, Rect()},
        {"{{1,2},{3,4}} trailing", false, Rect()},
        {"", false, Rect()},
    };
    Log::setEchoToStderr(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Log::clear();
        Rect r = rectFromString(c.text);
        EXPECT_EQ(r.origin.x, c.rect.origin.x);
        EXPECT_EQ(r.origin.y, c.rect.origin.y);
        EXPECT_EQ(r.size.width, c.rect.size.width);
        EXPECT_EQ(r.size.height, c.rect.size.height);
        EXPECT_EQ(Log::contains("malformed rect"), !c.ok);
    }
    Log::setEchoToStderr(true);
}
