/*
 * Runs Json::parse on literal and generated texts and checks the trees it returns, which are
 * walked through child and next or searched with getItem and getItemAt. Successful parses go into
 * a JsonPtr that owns the tree for its scope, while refused texts must give null and, where an
 * error string is passed, a message in it. The last test parses one shared text on two threads,
 * each building its own trees.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "skeleton/Json.h"

using skel::Json;
using skel::JsonPtr;

TEST(JsonTest, TreeKeepsTypesKeysOrderAndValues) {
    JsonPtr root(Json::parse(R"({"b":true,"a":false,"n":null,"i":-3.7,"f":2.9,"s":"text",
                                 "arr":[1,"x",[],{}],"o":{"k":1}})"));
    ASSERT_TRUE(root);
    ASSERT_EQ(root->type, Json::Type::Object);
    EXPECT_EQ(root->size, 8);
    struct Case {
        const char* key;
        Json::Type type;
        int i;
        float f;
        const char* s;
    };
    // Numbers are expected for non-number nodes too: true reads as 1, the others as 0. The int is
    // cut towards zero, so -3.7 gives -3, where rounding down would give -4.
    const Case cases[] = {
        {"b", Json::Type::True, 1, 1, nullptr},      {"a", Json::Type::False, 0, 0, nullptr},
        {"n", Json::Type::Null, 0, 0, nullptr},      {"i", Json::Type::Number, -3, -3.7f, nullptr},
        {"f", Json::Type::Number, 2, 2.9f, nullptr}, {"s", Json::Type::String, 0, 0, "text"},
        {"arr", Json::Type::Array, 0, 0, nullptr},   {"o", Json::Type::Object, 0, 0, nullptr},
    };
    const Json* child = root->child;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Stops the test if the tree has fewer members than the table, before child is
        // dereferenced; the null check after the loop catches extra ones.
        ASSERT_NE(child, nullptr);
        EXPECT_STREQ(child->key, c.key);  // file order, not sorted
        EXPECT_EQ(child->type, c.type);
        EXPECT_EQ(child->valueInt, c.i);
        EXPECT_FLOAT_EQ(child->valueFloat, c.f);
        if (c.s)
            EXPECT_STREQ(child->valueString, c.s);
        else
            EXPECT_EQ(child->valueString, nullptr);
        child = child->next;
    }
    EXPECT_EQ(child, nullptr);
    const Json* arr = root->getItem("arr");
    EXPECT_EQ(arr->size, 4);
    EXPECT_EQ(arr->getItemAt(0)->key, nullptr);
    EXPECT_STREQ(arr->getItemAt(1)->valueString, "x");
    EXPECT_EQ(arr->getItemAt(3)->type, Json::Type::Object);
    EXPECT_EQ(arr->getItemAt(4), nullptr);
    EXPECT_EQ(arr->getItemAt(-1), nullptr);
    EXPECT_EQ(arr->getItem("x"), nullptr);  // arrays have no members
}

TEST(JsonTest, LookupIgnoresCaseAndTakesTheFirstMatch) {
    JsonPtr root(Json::parse(R"({"Name":"first","name":"second","num":"7","big":1e12,"neg":-1e12})"));
    ASSERT_TRUE(root);
    EXPECT_STREQ(root->getItem("NAME")->valueString, "first");
    EXPECT_STREQ(Json::getString(root.get(), "nAmE", "def"), "first");
    EXPECT_EQ(root->getItem("nam"), nullptr);  // a prefix is another key
    EXPECT_EQ(root->getItem("names"), nullptr);
    // Defaults only for absent members; a present member of another type gives its own field.
    EXPECT_STREQ(Json::getString(root.get(), "missing", "def"), "def");
    EXPECT_EQ(Json::getString(root.get(), "big", "def"), nullptr);
    EXPECT_EQ(Json::getInt(root.get(), "missing", 42), 42);
    EXPECT_EQ(Json::getInt(root.get(), "num", 42), 0);  // a string is not a number
    EXPECT_FLOAT_EQ(Json::getFloat(root.get(), "missing", 1.5f), 1.5f);
    // Out-of-range numbers clamp instead of overflowing the integer.
    EXPECT_EQ(Json::getInt(root.get(), "big", 0), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest int has no
    // plain literal.
    EXPECT_EQ(Json::getInt(root.get(), "neg", 0), -2147483647 - 1);
    // A null object counts as one without the member, so the default comes back.
    EXPECT_EQ(Json::getInt(nullptr, "x", 5), 5);
}

TEST(JsonTest, DamagedTextGivesNullAndAMessage) {
    // In order: unclosed object, missing colon, trailing comma, empty text, blanks only, text
    // after the root value, and a cut-off literal.
    const char* bad[] = {"{\"a\":1", "{\"a\" 1}", "[1,2,]", "", "   ", "{} trailing", "{\"a\":tru}"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_EQ(Json::parse(text, &error), nullptr);
        EXPECT_NE(error.find("offset"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(Json::parse(nullptr, &error), nullptr);
    EXPECT_FALSE(error.empty());
    Json::dispose(nullptr);  // harmless

    // A text of nothing but brackets once overflowed the stack of the recursive reader.
    const std::string deep(1000000, '[');
    EXPECT_EQ(Json::parse(deep.c_str(), &error), nullptr);
    // The string still holds the message from the null text, so only the specific wording shows
    // that this call set it.
    EXPECT_NE(error.find("nesting deeper than 512 levels"), std::string::npos) << error;
    const std::string nested = std::string(512, '[') + std::string(512, ']');
    JsonPtr fine(Json::parse(nested.c_str()));
    EXPECT_NE(fine, nullptr) << "512 levels are still read";
}

TEST(JsonTest, TwoThreadsParseAtOnce) {
    std::string text = "{\"items\":[";
    for (int i = 0; i < 2000; ++i)
        text += (i ? "," : "") + std::string("{\"id\":") + std::to_string(i) + ",\"name\":\"n" +
                std::to_string(i) + "\"}";
    text += "]}";
    std::atomic<int> failures{0};
    // Both threads only read the shared text; the failure count is the one thing both write, hence
    // atomic.
    auto work = [&]() {
        for (int round = 0; round < 20; ++round) {
            JsonPtr root(Json::parse(text.c_str()));
            long sum = 0;
            // A failed parse skips the loop and leaves the sum at 0, which counts as a failure.
            for (const Json* item = root ? root->getItem("items")->child : nullptr; item; item = item->next) {
                sum += Json::getInt(item, "ID", -1);
            }
            // Ids 0 to 1999 add up to 1999000; a lost or misread item changes the sum.
            if (sum != 1999L * 2000 / 2) ++failures;
        }
    };
    std::thread a(work), b(work);
    // Both joins must come before the count is read and before the locals captured by reference go
    // away.
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
}
