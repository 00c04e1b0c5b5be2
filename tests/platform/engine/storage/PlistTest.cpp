/*
 * Checks reading and writing of property lists, both through the file utilities and by direct
 * calls to the parser and writer. A handwritten document covers the element kinds, a nested map is
 * written and read back, and a table of broken documents shows what failure looks like. A failed
 * read gives an empty container, so the log is the only place where the cause shows, and the tests
 * examine both. Each test starts with new folders and an empty log.
 */
#include <gtest/gtest.h>

#include "StorageTestFiles.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/Plist.h"
#include "support/TestPaths.h"

using namespace engine;
using storage_test::writeFile;

namespace {

class PlistTest : public ::testing::Test {
  protected:
    void SetUp() override {
        _root = testing_support::makeTempDir("qz-plist");
        _writable = testing_support::makeTempDir("qz-plist-out");
        FileUtils::getInstance()->resetForTests(_root, _writable);
        Log::clear();
        Log::setEchoToStderr(false);
    }
    void TearDown() override { Log::setEchoToStderr(true); }

    std::string _root;
    std::string _writable;
};

// The numbers stand between spaces and line breaks on purpose, as hand-edited files have them; the
// reader must strip these before converting.
const char* const kHandWritten = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>points</key>
    <array>
        <string>{0,0}|{-10,5}|{10,5}</string>
        <string>{100, 50}|{90,40}|{110,60}</string>
    </array>
    <key>curves</key>
    <string>0,1</string>
    <key>duration</key>
    <real> -1 </real>
    <key>maxParticles</key>
    <integer>
        250
    </integer>
    <key>big</key>
    <integer>4294967296</integer>
    <key>loop</key>
    <true/>
    <key>off</key>
    <false/>
    <key>when</key>
    <date>2024-01-02T03:04:05Z</date>
    <key>blob</key>
    <data>SGVsbG8=</data>
    <key>text</key>
    <string>a &amp; b &lt;c&gt;</string>
    <key>empty</key>
    <string></string>
    <key>frames</key>
    <dict>
        <key>one.png</key>
        <dict><key>frame</key><string>{{0,0},{32,32}}</string></dict>
    </dict>
</dict>
</plist>
)";

}  // namespace

TEST_F(PlistTest, ReadsEveryElementKind) {
    writeFile(_root + "paths/left.plist", kHandWritten);
    // Not const because the lookups below use operator[], which adds a null value for an absent
    // key. A key the reader lost therefore shows up as a failed type or value check.
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile("paths/left.plist");
    ASSERT_FALSE(dict.empty());
    const ValueVector& points = dict["points"].asValueVector();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].asString(), "{100, 50}|{90,40}|{110,60}");
    EXPECT_EQ(dict["curves"].asString(), "0,1");
    // The element decides the type, not the text: -1 inside real is a double although it has no
    // fraction.
    EXPECT_EQ(dict["duration"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(dict["duration"].asFloat(), -1.0f);
    EXPECT_EQ(dict["maxParticles"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(dict["maxParticles"].asInt(), 250);
    // This is 2 to the power 32, one more than 32 unsigned bits can hold, so asInt could not
    // return it and the test asks for a double.
    EXPECT_EQ(dict["big"].asDouble(), 4294967296.0) << "integers beyond int keep their value";
    EXPECT_TRUE(dict["loop"].asBool());
    EXPECT_EQ(dict["off"].getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(dict["off"].asBool());
    EXPECT_EQ(dict["when"].asString(), "2024-01-02T03:04:05Z");
    // Data elements are not decoded; like the date above, their text is kept as a string.
    EXPECT_EQ(dict["blob"].asString(), "SGVsbG8=");
    EXPECT_EQ(dict["text"].asString(), "a & b <c>");
    // An empty element has to stay a string, distinct from the null value of an absent key.
    EXPECT_EQ(dict["empty"].getType(), Value::Type::STRING);
    EXPECT_EQ(dict["frames"].asValueMap().at("one.png").asValueMap().at("frame").asString(),
              "{{0,0},{32,32}}");
    EXPECT_FALSE(Log::contains("plist"));
}

TEST_F(PlistTest, WriteThenReadGivesTheSameMap) {
    ValueMap dict;
    dict["int"] = Value(-12);
    // 0.1 has no exact binary form, so the writer must print enough digits for the same double to
    // come back.
    dict["real"] = Value(0.1);
    dict["yes"] = Value(true);
    dict["no"] = Value(false);
    dict["text"] = Value("<tag> & \"quotes\"");
    dict["empty"] = Value("");
    // Includes an empty array and a map inside the array, so containers must survive at every
    // level, even without contents.
    dict["list"] =
        Value(ValueVector{Value(1), Value("two"), Value(ValueVector{}), Value(ValueMap{{"k", Value(3)}})});
    dict["nested"] = Value(ValueMap{{"deeper", Value(ValueMap{{"x", Value(2.5)}})}});

    const std::string path = _writable + "out.plist";
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(dict, path));
    EXPECT_EQ(Plist::readValueMapFromFile(path), dict);
    // Equal maps give equal files, whatever order the map holds its keys in.
    ValueMap copy(dict.begin(), dict.end());
    EXPECT_EQ(Plist::toXml(copy), Plist::toXml(dict));

    // Floats become reals (doubles) and NONE values are left out.
    ValueMap lossy{{"f", Value(0.5f)}, {"none", Value()}};
    ASSERT_TRUE(Plist::writeValueMapToFile(lossy, path));
    ValueMap back = Plist::readValueMapFromFile(path);
    // Two entries went in and only f came out. 0.5 is exact as float and as double, which is why
    // the next line can compare for equality; 0.1f would not equal 0.1.
    EXPECT_EQ(back.size(), 1u);
    EXPECT_EQ(back["f"], Value(0.5));

    ValueVector top = FileUtils::getInstance()->getValueVectorFromFile(path);
    EXPECT_TRUE(top.empty()) << "a dictionary at the top is no array";
    EXPECT_TRUE(Log::contains("holds no array"));
}

TEST_F(PlistTest, DamagedOrMissingFilesGiveEmptyResultsAndALogLine) {
    struct Case {
        const char* label;
        const char* text;  // null: no file at all
        const char* logged;
    };
    // One fault discards the whole document, not just the entry it touches: with two keys in a
    // row, b has a proper value, yet the result is empty. The last row is well formed and is
    // refused only because its top value is an array.
    const Case cases[] = {
        {"missing file", nullptr, "file not found"},
        {"not xml", "this is not a plist", "is damaged"},
        {"cut short", "<plist><dict><key>a</key><string>b</string>", "is damaged"},
        {"empty plist", "<plist version=\"1.0\"></plist>", "no top-level value"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>", "no value for the key a"},
        {"two keys in a row", "<plist><dict><key>a</key><key>b</key><true/></dict></plist>",
         "no value for the key a"},
        {"value without key", "<plist><dict><string>b</string></dict></plist>", "without its <key>"},
        {"unknown element", "<plist><dict><key>a</key><float>1</float></dict></plist>",
         "unknown element <float>"},
        {"bad integer", "<plist><dict><key>a</key><integer>12x</integer></dict></plist>", "not an integer"},
        {"bad real", "<plist><dict><key>a</key><real>abc</real></dict></plist>", "not a number"},
        {"array at top", "<plist><array><string>a</string></array></plist>", "holds no dictionary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // All rows share this name, so the file of the row before is removed first; a row without
        // text must find nothing there.
        const std::string name = std::string("case.plist");
        ::unlink((_root + name).c_str());
        if (c.text) writeFile(_root + name, c.text);
        // Cleared for each row, since several rows expect the same message and an earlier one
        // would satisfy the check.
        Log::clear();
        EXPECT_TRUE(Plist::readValueMapFromFile(name).empty());
        EXPECT_TRUE(Log::contains(c.logged)) << c.logged;
    }

    // Nesting far deeper than any real file is refused instead of recursing without bound.
    std::string deep = "<plist>";
    // The tags are balanced, so depth is the only thing the parser can object to.
    for (int i = 0; i < 1000; ++i) deep += "<array>";
    for (int i = 0; i < 1000; ++i) deep += "</array>";
    deep += "</plist>";
    // Starts as a number so that the null check below proves a failed parse resets the output.
    Value out(1);
    Log::clear();
    // The second argument is only a label here, as no such file is written; it has to appear in
    // the log line.
    EXPECT_FALSE(Plist::parse(deep, "deep.plist", out));
    EXPECT_TRUE(out.isNull());
    EXPECT_TRUE(Log::contains("deep.plist"));
}
