/*
 * Checks how XML rows become a keyed table, how unusable files are reported, and how attribute
 * texts are converted to numbers and flags. Parsing adds to a table, so one table can take several
 * files, and a row already present wins over a later one with the same key. Failures show only as
 * an empty table and a log entry, which is why the log is cleared before each bad file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "game/tables/XmlTable.h"
#include "support/TestPaths.h"

namespace {

std::string dataFile(const std::string& name) {
    return testing_support::sourceDir() + "/tests/game/tables/data/xml/" + name;
}

// Returns the keys in the table's own iteration order, which the test below expects to be
// ascending.
std::vector<std::string> keysOf(const XmlTable& table) {
    std::vector<std::string> keys;
    for (const auto& row : table.queryAttributes()) keys.push_back(row.first);
    return keys;
}

TEST(XmlTable, RowsAreKeyedByTheirFirstAttributeAndTheFirstRowOfAKeyStays) {
    XmlTable table;
    table.parse(dataFile("rows.xml"));
    // "c" is keyed by its text, rows without attributes are skipped, the second root is ignored.
    EXPECT_EQ(keysOf(table),
              (std::vector<std::string>{"a", "b", "d", "keyed by text", "no key either", "no key here"}));
    EXPECT_EQ(table.queryAttribute("a")->convertToString("Text"), "x");
    // The attribute Key holds "c" here but is not the row's first attribute, so "c" finds nothing
    // below.
    EXPECT_EQ(table.queryAttribute("keyed by text")->convertToString("Key"), "c");
    // Blanks inside and around the value survive, while the XML entities arrive decoded.
    EXPECT_EQ(table.queryAttribute("b")->convertToString("Text"), "  two  blanks & an <entity>  ");

    EXPECT_EQ(table.queryAttribute("c"), nullptr);
    EXPECT_EQ(table.queryAttribute("second-root"), nullptr);
    // Comes after the two failed lookups, so it also shows that asking for an unknown key adds no
    // row.
    EXPECT_EQ(table.queryAttributes().size(), 6u);

    // A second file adds its new rows and keeps the rows already there.
    table.parse(dataFile("more.xml"));
    EXPECT_EQ(table.queryAttribute("a")->convertToString("Text"), "x");
    EXPECT_EQ(table.queryAttribute("e")->convertToString("Text"), "new");
}

TEST(XmlTable, BadFilesAddNothingAndSayWhy) {
    // Keeps the expected errors off the console. The setting outlives the test, so it is switched
    // back at the end; the checks between are non-fatal and cannot skip that.
    engine::Log::setEchoToStderr(false);
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"damaged.xml", "not well-formed"},
        {"noroot.xml", "no root element XML_TABLE"},
        {"empty.xml", "unreadable or empty"},
        {"absent.xml", "not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Without this, a message left by the previous file could satisfy the checks below.
        engine::Log::clear();
        XmlTable table;
        table.parse(dataFile(c.file));
        EXPECT_TRUE(table.queryAttributes().empty());
        EXPECT_TRUE(engine::Log::contains(c.file, "XmlTable"));
        EXPECT_TRUE(engine::Log::contains(c.reason, "XmlTable"));
    }
    engine::Log::setEchoToStderr(true);
}

// A number is read as far as the text allows and is 0 when none leads it. A flag is true for the
// exact text "true" or a number other than 0, so "42abc" counts as true and "True" as false.
TEST(XmlTableAttributes, ConversionsReadTheLeadingValueAndNeverAddAttributes) {
    XmlTableAttributes row;
    const char* values[][2] = {{"true", "true"},   {"one", "1"},       {"seven", "7"},
                               {"True", "True"},   {"false", "false"}, {"zero", "0"},
                               {"empty", ""},      {"yes", "yes"},     {"mixed", "42abc"},
                               {"minus", "-3.75"}, {"float", "1.5e1"}, {"huge", "99999999999"},
                               {"blank", "  12"}};
    for (auto& v : values) row.addAttribute(v[0], v[1]);
    const size_t size = row.attributes().size();

    struct Case {
        const char* name;
        const char* text;
        int number;
        float real;
        bool flag;
    };
    // The integer reading of "1.5e1" stops at the point and gives 1, while the float reading takes
    // the exponent and gives 15. The value of "huge" is held at the largest 32-bit integer, and
    // "absent" was never added, so it shows the defaults.
    const Case cases[] = {
        {"true", "true", 0, 0.0f, true},
        {"one", "1", 1, 1.0f, true},
        {"seven", "7", 7, 7.0f, true},
        {"True", "True", 0, 0.0f, false},
        {"false", "false", 0, 0.0f, false},
        {"zero", "0", 0, 0.0f, false},
        {"empty", "", 0, 0.0f, false},
        {"yes", "yes", 0, 0.0f, false},
        {"mixed", "42abc", 42, 42.0f, true},
        {"minus", "-3.75", -3, -3.75f, true},
        {"float", "1.5e1", 1, 15.0f, true},
        {"absent", "", 0, 0.0f, false},
        {"huge", "99999999999", 2147483647, 99999999999.0f, true},
        {"blank", "  12", 12, 12.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(row.convertToString(c.name), c.text);
        EXPECT_EQ(row.convertToInt(c.name), c.number);
        EXPECT_FLOAT_EQ(row.convertToFloat(c.name), c.real);
        EXPECT_EQ(row.convertToBool(c.name), c.flag);
    }
    // The loop also asked for "absent", so an unchanged size proves that reading a missing name
    // does not create it.
    EXPECT_EQ(row.attributes().size(), size);
}

}  // namespace
