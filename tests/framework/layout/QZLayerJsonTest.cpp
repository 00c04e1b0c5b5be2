/*
 * Checks how a JSON layout file becomes a tree of nodes with a registry of names. The layout tests
 * install a small reader for both dialects, write JSON text to a temporary directory and load it
 * through QZLayerJson::create, which picks the reader from the content. The reader turns objects
 * into nodes depth first and registers them, and the tests then query, replace, remove or rebuild
 * what was registered. The dialect makers are shared static state, so the fixture saves them
 * before a test and puts them back afterwards. The skeleton test needs no layout file: it calls a
 * maker directly and asks the resulting layer for nodes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>

#include "../FrameworkTest.h"
#include "../skeleton/QZSkeletonTestFixture.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/lists/QZHScrollLayer.h"
#include "framework/lists/QZVScrollLayer.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/nodes/QZSpriteImageView.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "skeleton/Json.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

// A minimal reader standing in for a dialect: node objects {"name", "type", "horizontal",
// "children"} under "widgetTree" (first dialect) or "Content" (second); a root without either is
// refused. It registers like the real readers: after the node is made, before its children.
class TestLayout : public QZLayerJson {
  public:
    explicit TestLayout(int dialect) : dialect(dialect) {}
    // Makers take no arguments because the registry stores them as plain function pointers, so the
    // dialect has to be fixed by which maker is called.
    static QZLayerJson* makeDialect1() { return new TestLayout(kDialect1); }
    static QZLayerJson* makeDialect2() { return new TestLayout(kDialect2); }

    // Runs the base set-up first and adds children last, so that a second read on the same object
    // ends up with only the new tree's nodes. A false result makes create return null.
    bool initFromJson(skel::Json* tree, const char* file) override {
        if (!init() || !QZLayerJson::initFromJson(tree, file)) return false;
        // Looks only for the member of its own dialect: a second-dialect reader given
        // {"widgetTree": {}} finds no root and refuses the tree.
        const skel::Json* root = tree->getItem(dialect == kDialect1 ? "widgetTree" : "Content");
        if (!root) return false;
        // The root object itself yields no node; its children are attached straight to this layer.
        readChildren(this, root);
        return true;
    }

    // Animation plays no part in these tests, so the playback overrides start nothing and hand
    // back no timeline, and the duration is 0.
    QZActionTimeline* playAllAnimation(bool, bool, Node*, const AnimationStartCallback&) override {
        return nullptr;
    }
    QZActionTimeline* playAnimation(const char*, bool, bool, Node*, const AnimationStartCallback&) override {
        return nullptr;
    }
    void stopAllAnimation() override {}
    float getAnimationDuration(const char*) override { return 0; }

    // Fixed at construction and public, so tests can see which maker built the object.
    int dialect;

  private:
    // Walks one level of the tree and recurses, adding nodes to their parent and to the registry
    // of this layer, whatever their depth. Names therefore share one flat list.
    void readChildren(Node* parent, const skel::Json* object) {
        const skel::Json* children = object->getItem("children");
        // An object without "children" gives a null start and the loop does nothing, which is what
        // ends the recursion at leaves.
        for (const skel::Json* child = children ? children->child : nullptr; child; child = child->next) {
            const char* name = skel::Json::getString(child, "name", "");
            // A missing "type" reads as 0, a kind for which the factory makes no node.
            Node* node = createJsonNodeByType(name, skel::Json::getInt(child, "type", 0), nullptr, nullptr,
                                              Json_getBool(child, "horizontal", false));
            // Called before the null check, so the hook is also told about objects that produced
            // no node.
            readJsonNodeCompleted(name, node);
            // Skips the whole subtree: with no node there is no parent for the children, which is
            // why "lost" under "skipped" never reaches the registry.
            if (!node) continue;
            parent->addChild(node);
            // Registering before the recursion puts a parent ahead of its children: in kLayout the
            // sprite "a" gets index 0, its child "b" index 1 and then "c" index 2.
            addSubNode(name, node);
            readChildren(node, child);
        }
    }
};

// Sprite "a", button "b" (under "a"), layer "c", a second sprite also named "a", an unknown kind
// (skipped, its child too), a vertical and a horizontal list, a label and an unnamed layer.
const char* const kLayout =
    R"({"Content": {"children": [
        {"name": "a", "type": 2, "children": [{"name": "b", "type": 3}]},
        {"name": "c", "type": 1},
        {"name": "a", "type": 1},
        {"name": "skipped", "type": 0, "children": [{"name": "lost", "type": 2}]},
        {"name": "list", "type": 8},
        {"name": "hlist", "type": 7, "horizontal": true},
        {"name": "label", "type": 4},
        {"name": "", "type": 1}
    ]}})";

// Swaps in TestLayout for both dialects during each test and offers helpers that go from JSON text
// to a loaded layout.
class QZLayerJsonTest : public FrameworkTest {
  protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // The installed makers must be saved before they are overwritten, or TearDown would have
        // nothing to restore.
        _readers[0] = QZLayerJson::getDialectMaker(QZLayerJson::kDialect1);
        _readers[1] = QZLayerJson::getDialectMaker(QZLayerJson::kDialect2);
        QZLayerJson::setDialectMaker(QZLayerJson::kDialect1, &TestLayout::makeDialect1);
        QZLayerJson::setDialectMaker(QZLayerJson::kDialect2, &TestLayout::makeDialect2);
        _dir = testing_support::makeTempDir("qz-layout");
    }
    void TearDown() override {
        // Also undoes a test that cleared a maker itself, as the one for refused files does.
        QZLayerJson::setDialectMaker(QZLayerJson::kDialect1, _readers[0]);
        QZLayerJson::setDialectMaker(QZLayerJson::kDialect2, _readers[1]);
        FrameworkTest::TearDown();
    }

    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // when the path is returned. Binary mode keeps damaged input byte for byte.
    std::string writeFile(const std::string& name, const std::string& text) {
        const std::string path = _dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The cast holds only because SetUp made both dialects build TestLayout. A failed load stays
    // null through it, so callers assert the result first. Each call overwrites the same
    // layout.json.
    TestLayout* load(const std::string& text) {
        const std::string path = writeFile("layout.json", text);
        return static_cast<TestLayout*>(QZLayerJson::create(path.c_str()));
    }

    std::string _dir;
    // The makers found at SetUp, index 0 for the first dialect and 1 for the second.
    QZLayerJson::DialectMaker _readers[2] = {nullptr, nullptr};
};

// Only a direct member of a root object counts, and its name must match in full: "WIDGETTREE" is
// accepted and wins over a "Content" beside it, while "widgetTreeX", a nested member or one inside
// a root array is not.
TEST_F(QZLayerJsonTest, DialectComesFromTheRootMemberInAnyLetterCase) {
    struct Case {
        const char* text;
        bool dialect1;
    } cases[] = {
        {R"({"widgetTree": {}})", true},
        {R"({"WIDGETTREE": {}, "Content": {}})", true},
        {R"({"Content": {"widgetTree": {}}})", false},
        {R"({"widgetTreeX": {}})", false},
        {R"([{"widgetTree": {}}])", false},
    };
    for (const Case& c : cases) {
        skel::JsonPtr tree(skel::Json::parse(c.text));
        ASSERT_TRUE(tree) << c.text;
        EXPECT_EQ(QZLayerJson::isJson1x(tree.get()), c.dialect1) << c.text;
    }
    EXPECT_FALSE(QZLayerJson::isJson1x(nullptr));

    // create builds the dialect the content names, whatever the file is called.
    const std::string one = writeFile("v2name.json", R"({"WidgetTree": {}})");
    const std::string two = writeFile("v1name.json", R"({"Content": {}})");
    auto* first = static_cast<TestLayout*>(QZLayerJson::create(one.c_str()));
    auto* second = static_cast<TestLayout*>(QZLayerJson::create(two.c_str()));
    // Both pointers must be checked before use, since create reports failure by returning null.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->dialect, QZLayerJson::kDialect1);
    EXPECT_EQ(second->dialect, QZLayerJson::kDialect2);
    EXPECT_EQ(first->getJsonFileName(), one);

    // The stand-in pack's layouts, found by name through the asset root like the game's own.
    auto* packed1 = static_cast<TestLayout*>(QZLayerJson::create("fixtures/dialog/layout1.json"));
    auto* packed2 = static_cast<TestLayout*>(QZLayerJson::create("fixtures/layout2.json"));
    ASSERT_TRUE(packed1 && packed2);
    EXPECT_EQ(packed1->dialect, QZLayerJson::kDialect1);
    EXPECT_EQ(packed2->dialect, QZLayerJson::kDialect2);
    // The stored name is the one passed to create, not the path it was found under.
    EXPECT_EQ(packed1->getJsonFileName(), "fixtures/dialog/layout1.json");
}

// The default applies only when the key is absent. A key that is present but not a JSON boolean
// reads as false: "one": 1 gives false even with a default of true, as do the string "true" and
// null. Keys match in any letter case.
TEST_F(QZLayerJsonTest, BoolAndItemHelpers) {
    skel::JsonPtr tree(skel::Json::parse(R"({"t": true, "f": false, "one": 1, "s": "true", "n": null})"));
    ASSERT_TRUE(tree);
    struct Case {
        const char* key;
        bool defaultValue;
        bool expected;
    } cases[] = {
        {"t", false, true}, {"T", false, true}, {"f", true, false},     {"one", true, false},
        {"s", true, false}, {"n", true, false}, {"absent", true, true}, {"absent", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QZLayerJson::Json_getBool(tree.get(), c.key, c.defaultValue), c.expected) << c.key;
    }

    skel::JsonPtr array(skel::Json::parse("[10, 20, 30]"));
    ASSERT_TRUE(array);
    // A negative index is treated as the first item, whereas an index past the end, 3 in an array
    // of three, gives null.
    EXPECT_EQ(QZLayerJson::Json_getItemAt(array.get(), -5)->valueInt, 10);
    EXPECT_EQ(QZLayerJson::Json_getItemAt(array.get(), 0)->valueInt, 10);
    EXPECT_EQ(QZLayerJson::Json_getItemAt(array.get(), 2)->valueInt, 30);
    EXPECT_EQ(QZLayerJson::Json_getItemAt(array.get(), 3), nullptr);
    EXPECT_EQ(QZLayerJson::Json_getItemAt(nullptr, 0), nullptr);
}

// Covers each stage at which create can fail: the file is absent or empty, the text does not
// parse, the reader rejects the root, or no reader is installed. The result is null in all of
// them, so the log line is what tells them apart.
TEST_F(QZLayerJsonTest, MissingDamagedOrRefusedFilesGiveNullAndALogLine) {
    struct Case {
        const char* file;  // written unless text is null
        const char* text;
        const char* logged;
    } cases[] = {
        {"missing.json", nullptr, "missing.json"},
        {"empty.json", "", "empty.json"},
        {"cut.json", R"({"Content": {"children": [)", "not valid JSON"},
        {"garbage.json", "\x01\xff{{", "not valid JSON"},
        {"refused.json", R"({"Other": {}})", "could not be built"},
    };
    for (const Case& c : cases) {
        // Cleared per case, so that a line left by an earlier file cannot satisfy the check.
        Log::clear();
        const std::string path = c.text ? writeFile(c.file, c.text) : _dir + "/" + c.file;
        EXPECT_EQ(QZLayerJson::create(path.c_str()), nullptr) << c.file;
        EXPECT_TRUE(Log::contains(c.logged, "QZLayerJson")) << c.file;
    }
    // Starts as true so that the check below shows the call really writes false when the file name
    // is null.
    bool flag = true;
    EXPECT_EQ(QZLayerJson::readJsonFromFile(nullptr, &flag), nullptr);
    EXPECT_FALSE(flag);

    // No reader of the file's dialect installed.
    QZLayerJson::setDialectMaker(QZLayerJson::kDialect1, nullptr);
    Log::clear();
    const std::string path = writeFile("v1.json", R"({"widgetTree": {}})");
    EXPECT_EQ(QZLayerJson::create(path.c_str()), nullptr);
    EXPECT_TRUE(Log::contains("no reader for layout dialect 1", "QZLayerJson"));
}

// The registry is a list in reading order that allows duplicate and empty names. Lookup by name
// returns the first match, while a later duplicate can still be reached by index.
TEST_F(QZLayerJsonTest, RegistryKeepsReadingOrderAndFirstNameWins) {
    TestLayout* layout = load(kLayout);
    ASSERT_TRUE(layout);
    const char* expected[] = {"a", "b", "c", "a", "list", "hlist", "label", ""};
    ASSERT_EQ(layout->getSubNodeCount(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(layout->getSubKeyByIndex(i), expected[i]) << i;

    Node* a = layout->getSubNode("a");
    EXPECT_EQ(a, layout->getSubNodeByIndex(0));
    EXPECT_NE(dynamic_cast<QZSprite*>(a), nullptr);  // the first "a" is the sprite, not the layer
    EXPECT_EQ(layout->getSubNode("b")->getParent(), a);
    // Unlike JSON member names, registry keys are case sensitive: "A" does not find "a".
    EXPECT_EQ(layout->getSubNodeIndexByKey("A"), -1);
    EXPECT_EQ(layout->getSubNodeIndexByKey("lost"), -1);
    // The empty name is an ordinary key, found at the slot of the unnamed layer.
    EXPECT_EQ(layout->getSubNodeIndexByKey(""), 7);
    EXPECT_EQ(layout->getSubNodeByIndex(-1), nullptr);
    EXPECT_EQ(layout->getSubNodeByIndex(8), nullptr);
    Log::clear();
    // A bad index gives an empty string rather than null, so an unnamed entry and a missing one
    // look alike; the log line marks the missing one.
    EXPECT_STREQ(layout->getSubKeyByIndex(-1), "");
    EXPECT_STREQ(layout->getSubKeyByIndex(8), "");
    EXPECT_TRUE(Log::contains("no registry entry at index 8", "QZLayerJson"));
    // Going from node to key is not reversible for duplicates: the node at index 3 gives "a", but
    // looking up "a" gives the node at index 0.
    EXPECT_STREQ(layout->getSubKeyByNode(layout->getSubNodeByIndex(3)), "a");
    // The layout is not an entry in its own registry, and an unregistered node gives null, not an
    // empty string.
    EXPECT_EQ(layout->getSubKeyByNode(layout), nullptr);
    EXPECT_EQ(layout->getSubBase("label"), nullptr);  // the engine label has no mix-in
    EXPECT_EQ(layout->getSubBase("c"), QZBase::convertToQZBase(layout->getSubNode("c")));
}

// Typed lookups accept derived types, so one name can answer several of them: the button "b" is
// also found as an image view and a sprite, and "list" as both a scroll layer and a layer.
TEST_F(QZLayerJsonTest, TypedLookupsMatchDerivedTypesAndLogWrongOnes) {
    TestLayout* layout = load(kLayout);
    ASSERT_TRUE(layout);
    // Which lookups find each name: sprite, image view, layer, button, label, skeleton, scroll.
    struct Case {
        const char* name;
        bool sprite, imageView, layer, button, label, skeleton, scroll;
    } cases[] = {
        {"a", true, false, false, false, false, false, false},
        {"b", true, true, false, true, false, false, false},
        {"c", false, false, true, false, false, false, false},
        {"list", false, false, true, false, false, false, true},
        {"label", false, false, false, false, true, false, false},
        {"absent", false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout->getSubSprite(c.name) != nullptr, c.sprite);
        EXPECT_EQ(layout->getSubImageView(c.name) != nullptr, c.imageView);
        EXPECT_EQ(layout->getSubLayer(c.name) != nullptr, c.layer);
        EXPECT_EQ(layout->getSubButton(c.name) != nullptr, c.button);
        EXPECT_EQ(layout->getSubLabel(c.name) != nullptr, c.label);
        EXPECT_EQ(layout->getSubSkeleton(c.name) != nullptr, c.skeleton);
        EXPECT_EQ(layout->getSubScrollLayer(c.name) != nullptr, c.scroll);
        EXPECT_EQ(layout->getSubParticle(c.name), nullptr);
        EXPECT_EQ(layout->getSubTMXTiledMap(c.name), nullptr);
        EXPECT_EQ(layout->getSubLayerJson(c.name), nullptr);
    }
    // A node of the wrong type and a name that is not registered both give null, but only the
    // wrong type is logged.
    Log::clear();
    EXPECT_EQ(layout->getSubButton("a"), nullptr);
    EXPECT_TRUE(Log::contains("\"a\" is not a button", "QZLayerJson"));
    Log::clear();
    EXPECT_EQ(layout->getSubSkeleton("absent"), nullptr);
    EXPECT_FALSE(Log::contains("absent"));
}

// Calls the factory directly on an empty layout. An exact kind is checked with a pair of casts,
// because a button would also pass as an image view and an image view as a sprite.
TEST_F(QZLayerJsonTest, FactoryMakesEachKind) {
    TestLayout* layout = load(R"({"Content": {}})");
    ASSERT_TRUE(layout);
    auto make = [&](int type, bool horizontal = false, const char* file = nullptr) {
        return layout->createJsonNodeByType("n", type, file, nullptr, horizontal);
    };
    EXPECT_EQ(QZBase::nodeQZInstanceType(make(kJsonNodeLayer)), QZBase::kInstanceLayer);
    Node* sprite = make(kJsonNodeSprite);
    EXPECT_TRUE(dynamic_cast<QZSprite*>(sprite) && !dynamic_cast<QZSpriteImageView*>(sprite));
    EXPECT_NE(dynamic_cast<QZButton*>(make(kJsonNodeButton)), nullptr);
    EXPECT_NE(dynamic_cast<Label*>(make(kJsonNodeLabel)), nullptr);
    EXPECT_NE(dynamic_cast<Label*>(make(kJsonNodeLabelBMFont)), nullptr);
    // These three kinds share the same two list classes, and the horizontal flag alone decides
    // between them.
    for (int type : {kJsonNodeScrollView, kJsonNodeListView, kJsonNodePageView}) {
        EXPECT_NE(dynamic_cast<QZHScrollLayer*>(make(type, true)), nullptr) << type;
        EXPECT_NE(dynamic_cast<QZVScrollLayer*>(make(type, false)), nullptr) << type;
    }
    Node* image = make(kJsonNodeImageView);
    EXPECT_TRUE(dynamic_cast<QZSpriteImageView*>(image) && !dynamic_cast<QZButton*>(image));
    // A nested layout without a file is still built, as an empty second-dialect reader with
    // nothing registered.
    auto* nested = dynamic_cast<TestLayout*>(make(kJsonNodeLayout));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->dialect, QZLayerJson::kDialect2);
    EXPECT_EQ(nested->getSubNodeCount(), 0);

    // Kinds it does not make, and files that do not load.
    for (int type : {int(kJsonNodeNone), 14, -1, int(kJsonNodeSkeleton), int(kJsonNodeParticle),
                     int(kJsonNodeTMXTiledMap)}) {
        EXPECT_EQ(make(type), nullptr) << type;
    }
    const std::string missing = _dir + "/missing";
    Log::clear();
    for (int type : {int(kJsonNodeSkeleton), int(kJsonNodeParticle), int(kJsonNodeTMXTiledMap)}) {
        // The same three kinds with a file name that does not exist: still null, but this time
        // something must be logged.
        EXPECT_EQ(make(type, false, missing.c_str()), nullptr) << type;
    }
    EXPECT_FALSE(Log::lines().empty());
}

// Follows one registry entry through replacement and removal, then checks how the click set-up
// applies its effect, priority and swallow arguments.
TEST_F(QZLayerJsonTest, ReplaceRemoveAndClickSetup) {
    TestLayout* layout = load(kLayout);
    ASSERT_TRUE(layout);
    scene()->addChild(layout);
    Node* old = layout->getSubNode("c");
    // Differs from the registry key "c", which shows that lookups use the key from the file and
    // that the node's own name is carried over separately.
    old->setName("engineName");
    old->setPosition(Vec2(10, 20));
    old->setScale(2);
    old->setRotation(30);
    old->setOpacity(100);
    old->setColor(Color3B(1, 2, 3));
    old->setLocalZOrder(5);
    old->setTag(9);

    const int count = layout->getSubNodeCount();
    // Replacing a node with itself, or under an unknown name, must leave the registry as it was;
    // the second call must not add an entry for "absent".
    layout->replaceSubNode("c", old, true);
    layout->replaceSubNode("absent", QZSprite::create(), true);
    EXPECT_EQ(layout->getSubNode("c"), old);
    EXPECT_EQ(layout->getSubNodeCount(), count);

    QZSprite* fresh = QZSprite::create();
    layout->replaceSubNode("c", fresh, true);
    EXPECT_EQ(layout->getSubNode("c"), fresh);
    // The new node takes over the old slot, so indexes held by callers keep their meaning.
    EXPECT_EQ(layout->getSubNodeIndexByKey("c"), 2);
    EXPECT_EQ(fresh->getParent(), layout);
    EXPECT_EQ(fresh->getName(), "engineName");
    EXPECT_EQ(fresh->getLocalZOrder(), 5);
    EXPECT_EQ(fresh->getTag(), 9);
    EXPECT_EQ(fresh->getPosition(), Vec2(10, 20));
    EXPECT_FLOAT_EQ(fresh->getScale(), 2);
    EXPECT_FLOAT_EQ(fresh->getRotation(), 30);
    EXPECT_EQ(fresh->getOpacity(), 100);
    EXPECT_EQ(fresh->getColor(), Color3B(1, 2, 3));

    // Without keepLook only the place in the tree carries over.
    QZSprite* plain = QZSprite::create();
    layout->replaceSubNode("c", plain, false);
    EXPECT_EQ(plain->getPosition(), Vec2(0, 0));
    // The tag counts as part of the place in the tree: 9 passed from the old node to fresh and now
    // to plain, while the position falls back to the origin.
    EXPECT_EQ(plain->getTag(), 9);
    EXPECT_EQ(fresh->getParent(), nullptr);

    // Removing drops the first entry of the name and the node.
    Node* firstA = layout->getSubNode("a");
    layout->removeSubNode("a", true);
    EXPECT_EQ(layout->getSubNodeCount(), count - 1);
    // With the sprite's entry gone, the layer also named "a" becomes the first match. The count
    // drops from 8 to 7, and firstA is only compared after the removal, never read.
    EXPECT_NE(layout->getSubNode("a"), firstA);
    EXPECT_NE(layout->getSubNode("a"), nullptr);
    layout->removeSubNode("absent", true);
    EXPECT_EQ(layout->getSubNodeCount(), count - 1);

    // Press effect: 0 none, 1 default, anything else keeps what the node has. (On a layout that is
    // not running: a running node's listener keeps its scene-graph order.)
    layout = load(kLayout);
    ASSERT_TRUE(layout);
    // Bundles the four effect settings so that one comparison covers them all.
    auto effectOf = [](QZBase* base) {
        return std::make_tuple(base->getEffectOpacityEnabled(), base->getEffectOpacity(),
                               base->getEffectColorEnabled(), base->getEffectColor());
    };
    // Reference nodes whose settings stand for "no effect" and "default effect", so no concrete
    // values are repeated here.
    QZBase* none = QZBase::convertToQZBase(QZSprite::create())->noClickMoveEffect();
    QZBase* byDefault = QZBase::convertToQZBase(QZSprite::create())->defaultClickMoveEffect();
    int clicks = 0;
    auto onClick = [&clicks](Node*, QZTouchEvent*) { ++clicks; };
    QZBase* base = layout->setSubNodeOnClick("hlist", onClick, 0, 3, false);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(effectOf(base), effectOf(none));
    // Effect 2 leaves the earlier "none" in place, while the priority still changes from 3 to 4
    // and swallowing is switched on.
    layout->setSubNodeOnClick("hlist", onClick, 2, 4, true);
    EXPECT_EQ(effectOf(base), effectOf(none));
    EXPECT_TRUE(base->isClickAble());
    EXPECT_TRUE(base->isTouchSwallowsTouches());
    EXPECT_EQ(base->getTouchPriority(), 4);
    layout->setSubNodeOnClick("hlist", onClick, 1, 4, true);
    EXPECT_EQ(effectOf(base), effectOf(byDefault));
    // The label is registered but has no QZBase part to take a click handler, so the result is
    // null, the same as for an unknown name.
    EXPECT_EQ(layout->setSubNodeOnClick("label", onClick, 1, 0, true), nullptr);
    EXPECT_EQ(layout->setSubNodeOnClick("absent", onClick, 1, 0, true), nullptr);
}

// Loads eight entries, then reads a one-node file into the same object. Anything left from the
// first read would show up in the child count or the registry count.
TEST_F(QZLayerJsonTest, ReadingAgainStartsFromAnEmptyLayer) {
    TestLayout* layout = load(kLayout);
    ASSERT_TRUE(layout);
    ASSERT_FALSE(layout->getChildren().empty());
    const std::string other =
        writeFile("other.json", R"({"Content": {"children": [{"name": "only", "type": 1}]}})");
    bool flag = false;
    skel::Json* tree = QZLayerJson::readJsonFromFile(other.c_str(), &flag);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(layout->initFromJson(tree, other.c_str()));
    // The flag filled in by readJsonFromFile has to go back with the tree. The checks after this
    // point show that the layer does not depend on the tree once it has been read.
    QZLayerJson::disposeJson(tree, flag);
    EXPECT_EQ(layout->getChildren().size(), 1u);
    ASSERT_EQ(layout->getSubNodeCount(), 1);
    EXPECT_STREQ(layout->getSubKeyByIndex(0), "only");
    EXPECT_EQ(layout->getJsonFileName(), other);
}

// Skeleton nodes: read through the cache the first time; once the cache holds the skeleton file,
// a node on that shared data. Both remember the two file names.
class QZLayerJsonSkeletonTest : public skeleton_test::SkeletonTest {};

// The cache is looked up by the skeleton file name, so a second node made from the same file must
// point to the very same data object as the cache.
TEST_F(QZLayerJsonSkeletonTest, SkeletonNodesShareCachedDataAndKeepTheirFileNames) {
    QZLayerJson* layout = TestLayout::makeDialect2();
    // The maker returns a bare object that create never touched, so init and autorelease have to
    // be called here.
    ASSERT_TRUE(layout->init());
    layout->autorelease();
    const std::string json = girl + ".json", atlas = girl + ".atlas";
    auto make = [&] {
        return dynamic_cast<QZSkeletonAnimation*>(
            layout->createJsonNodeByType("s", kJsonNodeSkeleton, json.c_str(), atlas.c_str(), false));
    };
    QZSkeletonAnimation* first = make();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getSkeletonDataFile(), json);
    EXPECT_EQ(first->getAtlasFile(), atlas);
    QZSkeletonData* cached = QZSkeletonDataCache::getInstance()->getSkeletonData(json.c_str());
    ASSERT_NE(cached, nullptr);
    QZSkeletonAnimation* second = make();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getCachedData(), cached);
    // A node built from cached data reads no files, so the two names must be set on it separately;
    // these checks guard that path.
    EXPECT_EQ(second->getSkeletonDataFile(), json);
    EXPECT_EQ(second->getAtlasFile(), atlas);
}

}  // namespace
