// QZUtils helpers: files, numbered names, suffixes, strings, parsers, angles, nodes, deferred
// calls and the click debounce.
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../FrameworkTest.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

using engine::Node;
using engine::Vec2;

namespace {

// Adds nothing of its own: the writable folder and the stepping of frames, game time and wall time
// come from FrameworkTest.
class QZUtilsHelpersTest : public FrameworkTest {};

constexpr float kPi = 3.14159265f;

// A path that doesn't exist makes stat fail, and the mode isn't looked at then, so a missing
// folder gives false and not an error.
bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

TEST_F(QZUtilsHelpersTest, WritableFolderCreatesEveryLevel) {
    // The result ends in one slash whether or not the argument had one. Callers can add a file
    // name to it directly.
    EXPECT_EQ(QZUtils::getWritableFolderPath("a/b"), writablePath() + "a/b/");
    EXPECT_TRUE(isDirectory(writablePath() + "a"));
    EXPECT_TRUE(isDirectory(writablePath() + "a/b"));
    EXPECT_EQ(QZUtils::getWritableFolderPath("a/b/"), writablePath() + "a/b/");
    // Empty and null names add no level and give the writable folder itself, without a second
    // slash.
    EXPECT_EQ(QZUtils::getWritableFolderPath(""), writablePath());
    EXPECT_EQ(QZUtils::getCachesFolderPath(nullptr), writablePath());
}

TEST_F(QZUtilsHelpersTest, CopyDeleteAndExists) {
    const std::string from = writablePath() + "from.bin";
    const std::string to = writablePath() + "to.bin";
    {
        std::ofstream out(from, std::ios::binary);
        // The length is given because the text holds a zero byte; without it the string would end
        // after "a". A copy made by C string calls would lose the rest and fail below.
        out << std::string("a\0b", 3);
    }
    QZUtils::copyFile(from.c_str(), to.c_str());
    std::ifstream in(to, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    const std::string copied((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(copied, std::string("a\0b", 3));
    EXPECT_TRUE(QZUtils::fileExists(to.c_str()));
    // deleteFile returns 0 when the file was removed and another value when it wasn't, as the
    // second call on the same path shows.
    EXPECT_EQ(QZUtils::deleteFile(to.c_str()), 0);
    EXPECT_FALSE(QZUtils::fileExists(to.c_str()));
    EXPECT_NE(QZUtils::deleteFile(to.c_str()), 0);
    EXPECT_FALSE(QZUtils::fileExists(""));
    EXPECT_FALSE(QZUtils::fileExists(nullptr));
    QZUtils::copyFile((writablePath() + "missing").c_str(), to.c_str());  // logged, nothing written
    // The earlier copy was deleted above, so a file here could come just from this failed copy.
    EXPECT_FALSE(QZUtils::fileExists(to.c_str()));
}

TEST_F(QZUtilsHelpersTest, PathPieces) {
    // One row holds a path and what the three methods must give for it. Folder and name are cut at
    // the last slash, so put together they give the path again.
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        int number;
    };
    const std::vector<Case> cases = {
        {"dir/12.png", "dir/", "12.png", 12},
        {"12.png", "", "12.png", -1},
        {"a/b/7x.jpg", "a/b/", "7x.jpg", 7},
        {"a/b/name.png", "a/b/", "name.png", 0},
        {"a/noext", "a/", "noext", -1},
        {"", "", "", -1},
        {"a.b/c", "a.b/", "c", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(QZUtils::getFilePath(c.path), c.folder);
        EXPECT_EQ(QZUtils::getFileName(c.path), c.name);
        // The number is read from the digits after the last slash: "7x.jpg" gives 7 and "name.png"
        // gives 0. A path without a slash, or without a dot anywhere, gives -1; in "a.b/c" the dot
        // in the folder part is enough, and the result is 0.
        EXPECT_EQ(QZUtils::getFileNameNo(c.path), c.number);
    }
    EXPECT_EQ(QZUtils::getFileName(nullptr), "");
}

TEST_F(QZUtilsHelpersTest, NumberedFileNames) {
    // The last number is the least count of digits, so 7 with 3 becomes 007. The extension is .png
    // unless another is passed.
    EXPECT_EQ(QZUtils::createFileName("frame_", 7, 3), "frame_007.png");
    EXPECT_EQ(QZUtils::createFileName("frame_", 7, 1, ".jpg"), "frame_7.jpg");
    // Both numbers are filled up to the same width, so 1 and 12 with width 2 become 01 and 12.
    EXPECT_EQ(QZUtils::createFileNameSuffix("p", 1, 12, 2), "p01-12.png");
    // Three names starting from 9 with two digits: f09, f10 and f11. The caller owns the list and
    // must hand it back to deleteFileList with the same count, since the array doesn't carry its
    // length.
    char** list = QZUtils::createFileList("f", 3, 9, 2);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0], "f09.png");
    EXPECT_STREQ(list[2], "f11.png");
    QZUtils::deleteFileList(list, 3);
    const std::string longPrefix(150, 'x');
    char** cut = QZUtils::createFileList(longPrefix.c_str(), 1, 1, 1);
    // The prefix alone is longer than an entry, so the number and the extension are lost as well
    // and 99 characters of the prefix remain.
    EXPECT_EQ(std::string(cut[0]), std::string(99, 'x'));  // truncated, not overflowing
    QZUtils::deleteFileList(cut, 1);
    // A count of zero gives null and not an empty list, so there is nothing to delete.
    EXPECT_EQ(QZUtils::createFileList("f", 0, 1, 1), nullptr);
}

TEST_F(QZUtilsHelpersTest, FileSuffixes) {
    struct Case {
        const char* path;
        const char* suffix;
        const char* extra;
        const char* added;
        const char* removed;
    };
    // Adding first cuts an existing suffix and all after it up to the dot, then puts in suffix and
    // extra. "name_2.png" with "_" and "3" loses "_2" and becomes "name_3.png", so repeated calls
    // don't pile up. A name without a dot is left as it is.
    const std::vector<Case> cases = {
        {"name.png", "_", "2", "name_2.png", "name.png"},
        {"name_2.png", "_", "3", "name_3.png", "name.png"},
        {"dir/btn_down.png", "_down", "", "dir/btn_down.png", "dir/btn.png"},
        {"a_b/c.png", "_b", "x", "a_b/c_bx.png", "a_b/c.png"},  // a suffix in the folder part is not cut
        {"noext", "_", "1", "noext", "noext"},
        {"", "_", "1", "", ""},
        {"name.png", "", "1", "name1.png", "name.png"},  // an empty suffix removes nothing
        {"name.png", nullptr, nullptr, "name.png", "name.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(QZUtils::addFileSuffix(c.path, c.suffix, c.extra), c.added);
        EXPECT_EQ(QZUtils::removeFileSuffix(c.path, c.suffix), c.removed);
    }
    // The overload for a number writes it as plain decimal text, without leading zeros.
    EXPECT_EQ(QZUtils::addFileSuffix("name.png", "_", 12), "name_12.png");
}

TEST_F(QZUtilsHelpersTest, Split) {
    struct Case {
        const char* text;
        const char* separators;
        std::vector<std::string> parts;
    };
    // Each character of separators splits by itself, and a run of them counts as one. A separator
    // at the start leaves one empty part and one at the end leaves none, so ",a,,b," gives "", "a"
    // and "b". Without separators the whole text is one part.
    const std::vector<Case> cases = {
        {",a,,b,", ",", {"", "a", "b"}},
        {"a b;c", " ;", {"a", "b", "c"}},
        {"", ",", {""}},
        {"abc", ",", {"abc"}},
        {",,,", ",", {""}},
        {"a,b", "", {"a,b"}},
        {"a,b", nullptr, {"a,b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The vector starts with an entry to show that split adds to what is there and doesn't
        // clear it.
        std::vector<std::string> parts{"kept"};
        QZUtils::split(c.text, c.separators, parts);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.parts.begin(), c.parts.end());
        EXPECT_EQ(parts, expected);
    }
    std::vector<std::string> parts;
    // The cast gives the null a C string type for the overload choice. Null text acts like empty
    // text and yields one empty part, not none.
    QZUtils::split(static_cast<const char*>(nullptr), ",", parts);
    EXPECT_EQ(parts, std::vector<std::string>{""});
}

TEST_F(QZUtilsHelpersTest, ReplaceAndCompare) {
    std::string text = "a/b/c";
    // This overload changes the text in place, at the first match alone, and returns whether it
    // found one. An empty pattern counts as not found.
    EXPECT_TRUE(QZUtils::replace(text, "/", "-"));
    EXPECT_EQ(text, "a-b/c");
    EXPECT_FALSE(QZUtils::replace(text, "x", "y"));
    EXPECT_FALSE(QZUtils::replace(text, "", "y"));
    // The overload for C strings returns a new string and leaves its input alone. A null
    // replacement counts as empty, so the first X is just removed.
    EXPECT_EQ(QZUtils::replace("aXbX", "X", nullptr), "abX");
    EXPECT_EQ(QZUtils::replaceAll("a/b/c", "/", ""), "abc");
    EXPECT_EQ(QZUtils::replaceAll("a.b", ".", ".."), "a..b");  // the replacement holds the pattern
    // The search goes on behind the inserted text. Each "ba" holds the pattern itself, so starting
    // again from the front would never end.
    EXPECT_EQ(QZUtils::replaceAll("aaa", "a", "ba"), "bababa");
    EXPECT_EQ(QZUtils::replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(QZUtils::replaceAll(nullptr, "a", "b"), "");

    EXPECT_TRUE(QZUtils::startWith("button_1", "button"));
    EXPECT_TRUE(QZUtils::startWith("x", ""));
    // A text shorter than the prefix must give false without reading past its end; endWith has the
    // same case below.
    EXPECT_FALSE(QZUtils::startWith("bu", "button"));
    EXPECT_TRUE(QZUtils::endWith(std::string("a.png"), ".png"));
    EXPECT_FALSE(QZUtils::endWith("png", ".png"));
    EXPECT_TRUE(QZUtils::endWith(nullptr, ""));
    EXPECT_TRUE(QZUtils::equals(std::string("ab"), "ab"));
    EXPECT_FALSE(QZUtils::equals("ab", "abc"));
    // Null and empty count as equal here, and endWith treats null as an empty text too.
    EXPECT_TRUE(QZUtils::equals(nullptr, ""));
}

TEST_F(QZUtilsHelpersTest, Parsers) {
    struct PosCase {
        const char* text;
        float x, y;
    };
    // The first and the last character are dropped as braces and the rest is split at the comma.
    // "{10.5,-3}" gives 10.5 and -3, while "12,34" becomes "2,3".
    const std::vector<PosCase> positions = {
        {"{10.5,-3}", 10.5f, -3},
        {"{0,0}", 0, 0},
        {"no comma", 1, 2},  // left unchanged
        {"12,34", 2, 3},     // without braces the first and last digits are lost
        {",", 0, 0},
        {"", 1, 2},
    };
    for (const PosCase& c : positions) {
        SCOPED_TRACE(c.text);
        // The start values 1 and 2 appear in the rows where nothing may be written, so an
        // untouched result can be told from a parsed zero.
        float x = 1, y = 2;
        QZUtils::parsePositionCString(c.text, x, y);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
    }
    float x = 1, y = 2;
    QZUtils::parsePositionCString(nullptr, x, y);
    EXPECT_EQ(x, 1);

    struct ColourCase {
        const char* text;
        engine::Color3B colour;
    };
    // Three numbers are needed, and with fewer the colour is black. A value over 255 keeps its low
    // byte, so 300 becomes 300 - 256 = 44, and text that isn't a number counts as 0.
    const std::vector<ColourCase> colours = {
        {"255|128|0", {255, 128, 0}}, {"300|0|0", {44, 0, 0}}, {"1|2", {0, 0, 0}}, {"", {0, 0, 0}},
        {"a|b|c", {0, 0, 0}},
    };
    for (const ColourCase& c : colours) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QZUtils::parseColorString(c.text), c.colour);
    }

    struct IntCase {
        const char* text;
        std::vector<int> numbers;
    };
    // An empty piece before a comma adds 0 and ends the reading, so "1,,2" gives 1 and 0 and the 2
    // isn't reached. A comma at the very end adds nothing.
    const std::vector<IntCase> lists = {
        {"0,1,2", {0, 1, 2}}, {"12", {12}}, {"", {}}, {"1,,2", {1, 0}}, {"7,", {7}}, {",5", {0}},
    };
    for (const IntCase& c : lists) {
        SCOPED_TRACE(c.text);
        std::vector<int> numbers;
        QZUtils::parseIntString(c.text, numbers);
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST_F(QZUtilsHelpersTest, Angles) {
    struct Case {
        Vec2 a;
        float expected;
    };
    // The angle is that of a seen from the second point, counted from the positive x axis towards
    // positive y and kept from 0 up to a full turn. (-1, -1) gives 5/4 pi and not a negative
    // angle. Two equal points have no direction, and pi is the value fixed for them.
    const std::vector<Case> cases = {
        {{1, 0}, 0},    {{1, 1}, kPi / 4},       {{0, 1}, kPi / 2},      {{-1, 1}, 3 * kPi / 4},
        {{-1, 0}, kPi}, {{-1, -1}, 5 * kPi / 4}, {{0, -1}, 3 * kPi / 2}, {{1, -1}, 7 * kPi / 4},
        {{0, 0}, kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a.x) + "," + std::to_string(c.a.y));
        EXPECT_NEAR(QZUtils::twoPointRadianNormal(c.a, Vec2()), c.expected, 1e-5);
        // One radian is 57.29578 degrees. The rounding error grows by the same factor, so the
        // tolerance is wider than for radians.
        EXPECT_NEAR(QZUtils::twoPointDegreeNormal(c.a, Vec2()), c.expected * 57.29578f, 1e-3);
    }
    // Unlike the normal form, this one isn't spread over the full turn: a point straight below
    // gives pi / 2, where the table above has 3/2 pi.
    EXPECT_NEAR(QZUtils::twoPointRadian(Vec2(0, -5), Vec2()), kPi / 2, 1e-6);
    EXPECT_EQ(QZUtils::twoPointRadian(Vec2(3, 0), Vec2()), 0);

    struct Sub {
        float a, b, expected;
    };
    // The result is the shorter way round and doesn't depend on the order. For 10 and 350 the
    // plain difference is 340, so 360 - 340 = 20 is returned; 180 is the largest value.
    for (const Sub& s :
         std::vector<Sub>{{10, 350, 20}, {350, 10, 20}, {90, 90, 0}, {0, 180, 180}, {30, 80, 50}}) {
        EXPECT_FLOAT_EQ(QZUtils::subDegree(s.a, s.b), s.expected);
    }
    EXPECT_FLOAT_EQ(QZUtils::radianToDegree(1), 57.29578f);
    EXPECT_FLOAT_EQ(QZUtils::degreeToRadian(180), 180 * 0.017453292f);

    engine::Rect r(10, 10, 20, 40);
    // The rectangle grows around its centre. That is (20, 30) here, so the doubled size of 40 x 80
    // starts at (0, -10).
    QZUtils::zoomRect(r, 2);
    EXPECT_EQ(r, engine::Rect(0, -10, 40, 80));
}

TEST_F(QZUtilsHelpersTest, NodeSearchBoxesAndAnchors) {
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* deep = Node::create();
    a->setName("panel_a");
    b->setName("button_b");
    deep->setName("button_deep");
    deep->setTag(5);
    b->setTag(6);
    root->addChild(a);
    root->addChild(b);
    // The search tree: deep lies under a, the first child of the root, and b is the second child.
    // A search that went down into each child at once would meet deep before b.
    a->addChild(deep);
    EXPECT_EQ(QZUtils::findChildByTag(root, 5), deep);
    EXPECT_EQ(QZUtils::findChildByTag(root, 6), b);
    EXPECT_EQ(QZUtils::findChildByTag(root, 99), nullptr);
    EXPECT_EQ(QZUtils::findChildByNameStartWith(root, "button"), b);  // direct children first
    EXPECT_EQ(QZUtils::findChildByNameStartWith(a, "button"), deep);
    EXPECT_EQ(QZUtils::findChildByNameStartWith(nullptr, "x"), nullptr);

    Node* parent = Node::create();
    parent->setPosition(100, 0);
    parent->setScale(2);
    Node* box = Node::create();
    box->setContentSize(engine::Size(10, 20));
    box->setPosition(5, 5);
    parent->addChild(box);
    // The parent's scale acts on position and size: x is 100 + 5 * 2 = 110, y is 5 * 2 = 10, and
    // 10 x 20 becomes 20 x 40.
    EXPECT_EQ(QZUtils::calculateAABBInWorld(box), engine::Rect(110, 10, 20, 40));
    Node* other = Node::create();
    other->setContentSize(engine::Size(10, 10));
    // The smallest box around both: box reaches from 110 to 130 and from 10 to 50, other from 0 to
    // 10 on both axes, so the union is 130 x 50 from the origin. The null node adds nothing to it.
    EXPECT_EQ(QZUtils::combineAABBInWorld(box, other, static_cast<Node*>(nullptr)),
              engine::Rect(0, 0, 130, 50));
    EXPECT_EQ(QZUtils::combineAABBInWorld(engine::Rect(0, 0, 1, 1), box), engine::Rect(0, 0, 130, 50));
    EXPECT_EQ(QZUtils::combineAABBInWorld(static_cast<Node*>(nullptr)), engine::Rect());

    box->setAnchorPoint(Vec2());
    const Vec2 before = box->convertToWorldSpace(Vec2());
    // The position takes up the change of the anchor, so the node stays where it was on screen.
    // Half of 10 x 20 is (5, 10), which moves (5, 5) to (10, 15).
    QZUtils::setNodeAnchorPoint(box, Vec2(0.5f, 0.5f));
    EXPECT_EQ(box->getPosition(), Vec2(10, 15));
    EXPECT_TRUE(box->convertToWorldSpace(Vec2()).fuzzyEquals(before, 1e-4f));
    box->setRotation(90);
    const Vec2 rotated = box->convertToWorldSpace(Vec2());
    // With the node turned by 90 degrees the shift of the position has to be turned too; adding
    // the plain width and height would make the node jump. The tolerance is wider for the rounding
    // of sine and cosine.
    QZUtils::setNodeAnchorPoint2(box, Vec2(1, 1));
    EXPECT_TRUE(box->convertToWorldSpace(Vec2()).fuzzyEquals(rotated, 1e-3f));
}

TEST_F(QZUtilsHelpersTest, PointLists) {
    std::vector<Vec2*> points{new Vec2(1, 2), new Vec2(3, 4)};
    // The clone has its own vector and its own points, as the differing pointers show, so the
    // original can be cleared while the copy stays in use. The caller must hand the clone to
    // releaseCcpArray.
    std::vector<Vec2*>* copy = QZUtils::cloneCcpArray(points);
    ASSERT_EQ(copy->size(), 2u);
    EXPECT_NE((*copy)[0], points[0]);
    EXPECT_EQ(*(*copy)[1], Vec2(3, 4));
    // For a vector that belongs to the caller: it is emptied but not deleted, which matters here
    // because it lives on the stack.
    QZUtils::clearCcpArray(points);
    EXPECT_TRUE(points.empty());
    QZUtils::releaseCcpArray(copy);
    QZUtils::releaseCcpArray(nullptr);
}

TEST_F(QZUtilsHelpersTest, DeferredCallsRunOnceWithNumberedKeys) {
    // The counter is static and goes on across tests, so keys and counts are compared with its
    // value at the start and not with fixed numbers.
    const unsigned int before = QZUtilsTimer::getCounter();
    std::vector<std::string> order;
    const std::string k1 = QZUtilsTimer::delayExecute(0.1f, [&](float) { order.push_back("first"); });
    QZUtils::delayExecute(0.1f, [&](float) { order.push_back("second"); });
    // The counter is raised before the key is built, so the first key ends in before + 1, with no
    // leading zeros.
    EXPECT_EQ(k1, QZUtils::stringAddInt("_utilsTimer", static_cast<int>(before + 1), 1));
    // The scheduler finds a call by its key together with its target, and the target is the single
    // QZUtilsTimer instance.
    EXPECT_TRUE(
        engine::Director::getInstance()->getScheduler()->isScheduled(k1, QZUtilsTimer::getInstance()));
    stepTime(0.05f);
    EXPECT_TRUE(order.empty());
    stepTime(0.1f);
    // By now 0.15 s have passed, so both calls are due in one step, and they must run in the order
    // in which they were asked for.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    // Three more delays go by. A call that stayed scheduled would run again and add to the list.
    stepTime(0.3f);
    EXPECT_EQ(order.size(), 2u);
    EXPECT_FALSE(
        engine::Director::getInstance()->getScheduler()->isScheduled(k1, QZUtilsTimer::getInstance()));
    // The call through QZUtils raised the same counter, so the two ways can't hand out the same
    // key.
    EXPECT_EQ(QZUtilsTimer::getCounter(), before + 2);
    EXPECT_EQ(QZUtilsTimer::delayExecute(0, nullptr), "");  // nothing to run
}

TEST_F(QZUtilsHelpersTest, ClickDebounce) {
    EXPECT_TRUE(QZUtils::canClick("playClick", 3000));
    // Wall time moves here, not game time, so the debounce doesn't depend on frames being drawn.
    advanceWall(2000);
    EXPECT_FALSE(QZUtils::canClick("playClick", 3000));
    EXPECT_TRUE(QZUtils::canClick("camera", 2000));  // names are independent
    advanceWall(1000);
    EXPECT_FALSE(QZUtils::canClick("playClick", 3000));  // exactly 3000 ms since the accepted one
    advanceWall(1);
    // 3001 ms have passed since the accepted click. The refused clicks at 2000 and 3000 must not
    // have restarted the wait, or this one would be refused too.
    EXPECT_TRUE(QZUtils::canClick("playClick", 3000));
    // The accepted click starts a new wait at once, so a second one at the same moment is refused.
    EXPECT_FALSE(QZUtils::canClick("playClick", 3000));
    EXPECT_TRUE(QZUtils::canClick(nullptr, 10));
}

TEST_F(QZUtilsHelpersTest, ShowSceneReplacesTheRunningScene) {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* next = engine::Scene::create();
    // A duration of 0 means no transition. The director changes scenes at a frame, so one has to
    // run before the check.
    QZUtils::showScene(next, 0);
    stepFrames(1);
    EXPECT_EQ(director->getRunningScene(), next);
    engine::Scene* faded = engine::Scene::create();
    QZUtils::showScene(faded, 0.2f);
    stepFrames(1);
    EXPECT_NE(director->getRunningScene(), faded);  // the fade transition runs first
    // The step of 0.3 s is longer than the fade of 0.2 s, so the transition ends and hands over to
    // the new scene.
    stepTime(0.3f);
    EXPECT_EQ(director->getRunningScene(), faded);
    QZUtils::showScene(nullptr, 0);  // logged, nothing changes
    stepFrames(1);
    EXPECT_EQ(director->getRunningScene(), faded);
}
