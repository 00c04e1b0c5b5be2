/*
 * Checks a variant type that holds nothing, a scalar, a string, a list or a map. The tests cover
 * conversion between kinds, printing numbers so that they read back unchanged, and container
 * access with copy, move and equality.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/base/Value.h"

using namespace engine;

namespace {

// One input with the result expected from each of four conversions, which must work whatever the
// stored type is.
struct ConversionCase {
    const char* label;
    Value value;
    int asInt;
    float asFloat;
    bool asBool;
    const char* asString;
};

}  // namespace

// The conversions do not go through each other: -0.5 truncates to 0 as an int yet is true as a
// bool, and "true" is a true bool but 0 as a number. Out-of-range numbers clamp to INT_MAX instead
// of wrapping, and text is read up to its first non-numeric character, so "12px" gives 12.
TEST(Value, ScalarConversions) {
    const ConversionCase cases[] = {
        {"none", Value(), 0, 0.0f, false, ""},
        {"int", Value(42), 42, 42.0f, true, "42"},
        {"negative int", Value(-7), -7, -7.0f, true, "-7"},
        {"zero int", Value(0), 0, 0.0f, false, "0"},
        {"float truncates", Value(2.75f), 2, 2.75f, true, "2.75"},
        {"negative float truncates to zero", Value(-0.5f), 0, -0.5f, true, "-0.5"},
        {"float 0.1 prints short", Value(0.1f), 0, 0.1f, true, "0.1"},
        {"whole double", Value(3.0), 3, 3.0f, true, "3"},
        {"huge double clamps", Value(1e20), INT_MAX, 1e20f, true, "1e+20"},
        {"bool true", Value(true), 1, 1.0f, true, "true"},
        {"bool false", Value(false), 0, 0.0f, false, "false"},
        {"numeric string", Value("12"), 12, 12.0f, true, "12"},
        {"decimal string", Value("3.5"), 3, 3.5f, true, "3.5"},
        {"exponent string", Value("1e3"), 1000, 1000.0f, true, "1e3"},
        {"leading number", Value("12px"), 12, 12.0f, true, "12px"},
        {"string true", Value("true"), 0, 0.0f, true, "true"},
        {"string TRUE", Value("TRUE"), 0, 0.0f, true, "TRUE"},
        {"string 1", Value("1"), 1, 1.0f, true, "1"},
        {"string 0", Value("0"), 0, 0.0f, false, "0"},
        {"string false", Value("false"), 0, 0.0f, false, "false"},
        {"string yes is not a bool", Value("yes"), 0, 0.0f, false, "yes"},
        {"empty string", Value(""), 0, 0.0f, false, ""},
        {"null C string", Value(static_cast<const char*>(nullptr)), 0, 0.0f, false, ""},
        {"int overflow clamps", Value("99999999999"), INT_MAX, 99999999999.0f, true, "99999999999"},
        {"vector", Value(ValueVector{Value(1)}), 0, 0.0f, false, ""},
        {"map", Value(ValueMap{{"a", Value(1)}}), 0, 0.0f, false, ""},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_FLOAT_EQ(c.value.asFloat(), c.asFloat);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(Value, NumbersPrintAsTextThatReadsBackExactly) {
    // Values without an exact short decimal form, plus very small and very large ones that need an
    // exponent.
    const double doubles[] = {0.1, 1.0 / 3.0, -123456.789, 1e-7, 6.02214076e23};
    for (double d : doubles) {
        // Exact equality on purpose: too few printed digits would come back as a neighbouring
        // number.
        EXPECT_EQ(Value(Value(d).asString()).asDouble(), d) << Value(d).asString();
    }
    // 16777217 is 2^24 + 1, which a float cannot hold, so the literal is already 16777216 and that
    // is the value that must survive.
    const float floats[] = {0.1f, 1.0f / 3.0f, 16777217.0f, -2.5e-3f};
    for (float f : floats) {
        EXPECT_EQ(Value(Value(f).asString()).asFloat(), f) << Value(f).asString();
    }
}

TEST(Value, TypesAndContainers) {
    EXPECT_EQ(Value().getType(), Value::Type::NONE);
    EXPECT_EQ(Value(1).getType(), Value::Type::INTEGER);
    EXPECT_EQ(Value(1.0f).getType(), Value::Type::FLOAT);
    EXPECT_EQ(Value(1.0).getType(), Value::Type::DOUBLE);
    EXPECT_EQ(Value(true).getType(), Value::Type::BOOLEAN);
    EXPECT_EQ(Value("a").getType(), Value::Type::STRING);
    EXPECT_EQ(Value(ValueVector()).getType(), Value::Type::VECTOR);
    EXPECT_EQ(Value(ValueMap()).getType(), Value::Type::MAP);

    // Reading a container from a scalar gives an empty one and leaves the value alone.
    const Value scalar(5);
    // The value is const, so these calls use the read-only accessors, which cannot turn it into a
    // container.
    EXPECT_TRUE(scalar.asValueMap().empty());
    EXPECT_TRUE(scalar.asValueVector().empty());
    EXPECT_EQ(scalar.getType(), Value::Type::INTEGER);

    // Nested building through the mutable accessors.
    Value root;
    // The mutable accessors turn an empty value into the container asked for: root becomes a map,
    // and the new entry under "points" becomes a list.
    root.asValueMap()["points"].asValueVector().push_back(Value("{1,2}"));
    root.asValueMap()["count"] = Value(1);
    ASSERT_EQ(root.getType(), Value::Type::MAP);
    EXPECT_EQ(root.asValueMap().at("points").asValueVector().at(0).asString(), "{1,2}");

    // Copies are deep: changing the copy leaves the original as it was.
    Value copy = root;
    copy.asValueMap()["points"].asValueVector().clear();
    EXPECT_EQ(root.asValueMap().at("points").asValueVector().size(), 1u);
    EXPECT_NE(copy, root);

    // Assigning a value its own element must not read freed memory.
    Value self = root;
    // The element is copied into a temporary first, so replacing the map cannot destroy the
    // source.
    self = Value(self.asValueMap().at("points"));
    EXPECT_EQ(self.asValueVector().size(), 1u);
    Value nested(ValueVector{Value(ValueVector{Value(7)})});
    // Here the source is a reference into the target's own list, so the assignment has to secure
    // the element before it frees that list. {{7}} becomes {7}.
    nested = nested.asValueVector()[0];
    EXPECT_EQ(nested.asValueVector().at(0).asInt(), 7);

    // Equality compares type and content.
    EXPECT_EQ(Value(1), Value(1));
    // Both are 1, but an integer and a double differ in type, so they are unequal.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_EQ(Value(ValueMap{{"k", Value(true)}}), Value(ValueMap{{"k", Value(true)}}));

    // A moved-from value is empty and usable.
    Value moved(std::string("text"));
    Value target(std::move(moved));
    EXPECT_EQ(target.asString(), "text");
    EXPECT_TRUE(moved.isNull());  // NOLINT: checking the moved-from state on purpose
}
