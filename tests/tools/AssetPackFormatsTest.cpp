// The first content of the stand-in pack, read back with the engine's own readers where there is
// one: pictures and their alpha shapes, skeleton, atlas and page, both layout dialects and their
// traps, the property lists, the bitmap font, the tile map, the sounds and the message table.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <tinyxml2.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "PackReader.h"
#include "audio/Mp3Reader.h"
#include "engine/render/Image.h"
#include "engine/render/PngPremultiplyOff.h"
#include "engine/storage/Plist.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    engine::RefPtr<engine::Image> image;
};

// Reads a picture by its pack-relative name and gives back a null pointer when decoding fails, so
// each caller can assert on the result before it touches a pixel.
engine::RefPtr<engine::Image> load(const std::string& relative) {
    // A named local, so the guard stays alive until the function returns and covers the decode
    // below. A bare temporary would be gone at the end of its own statement, before any file is
    // read.
    engine::PngPremultiplyOff keepStored;
    auto image = engine::RefPtr<engine::Image>(new engine::Image());
    // The RefPtr holds a reference of its own, so the one that came with new is given up here.
    // That leaves the RefPtr as the sole owner; without this line the image would never be freed.
    image->release();
    const bool ok = image->initWithImageFile(PackReader::path(relative));
    return ok ? image : engine::RefPtr<engine::Image>();
}

TEST(AssetPackPictures, SizesAndAlphaShapes) {
    struct Case {
        const char* file;
        int width, height;
        std::vector<std::tuple<int, int, int>> alphaAt;  // x, y, alpha
    };
    // Pixel positions count from zero, so in the 120 by 80 mask the point 119,79 is the last
    // corner. It and 0,0 must be fully transparent while 60,40, the middle, is opaque. A case with
    // an empty list has only its size checked.
    const Case cases[] = {
        {"base/none.png", 2, 2, {{0, 0, 255}, {1, 1, 255}}},
        {"btn.png", 80, 40, {}},
        {"btn_s.png", 100, 50, {}},
        {"img100x50.png", 100, 50, {}},
        {"fixtures/half4x4.png", 4, 4, {{0, 0, 128}, {3, 3, 128}}},
        {"fixtures/mask.png", 120, 80, {{0, 0, 0}, {119, 79, 0}, {60, 40, 255}}},
        {"fixtures/hole.png", 100, 100, {{50, 50, 0}, {2, 2, 255}, {97, 50, 255}}},
        {"fixtures/polygon.png", 100, 100, {{50, 90, 255}, {5, 5, 0}, {95, 5, 0}}},
        {"fixtures/bg.png", 1363, 768, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto image = load(c.file);
        // Ends the whole test at the first picture that does not load, because the checks below
        // would go through a null pointer. Cases further down the table are then not reached.
        ASSERT_TRUE(image);
        EXPECT_EQ(image->getWidth(), c.width);
        EXPECT_EQ(image->getHeight(), c.height);
        for (const auto& [x, y, alpha] : c.alphaAt)
            EXPECT_EQ(image->getPixel(x, y).a, alpha) << x << "," << y;
    }
}

TEST(AssetPackPictures, ShowTheirNameOnTheirOwnColourAndVariantsFollow) {
    auto frame = load("fixtures/frame.png");
    ASSERT_TRUE(frame);
    // The top left pixel stands for the background, so the drawn name must not cover that corner,
    // here or in the variants below.
    const engine::Color4B background = frame->getPixel(0, 0);
    int ink = 0;
    for (int y = 0; y < frame->getHeight(); ++y)
        for (int x = 0; x < frame->getWidth(); ++x) {
            const engine::Color4B p = frame->getPixel(x, y);
            // Only red, green and blue are compared; a pixel that differs in alpha alone does not
            // count as ink.
            if (p.r != background.r || p.g != background.g || p.b != background.b) ++ink;
        }
    EXPECT_GT(ink, 50) << "the name is drawn";
    // The set starts with the base picture's colour and each of the five suffixes adds one, so six
    // entries mean that all differ. If two pictures shared a colour the insert would change
    // nothing and the size would stop at five.
    std::set<std::tuple<int, int, int>> colours{{background.r, background.g, background.b}};
    for (const char* suffix : {"_s", "_l", "_opened", "_selected", "_a"}) {
        SCOPED_TRACE(suffix);
        auto variant = load(std::string("fixtures/frame") + suffix + ".png");
        ASSERT_TRUE(variant);
        EXPECT_EQ(variant->getWidth(), 90);
        EXPECT_EQ(variant->getHeight(), 90);
        const engine::Color4B c = variant->getPixel(0, 0);
        colours.insert({c.r, c.g, c.b});
    }
    EXPECT_EQ(colours.size(), 6u) << "each picture has its own colour";
}

// Every atlas in the pack: empty first line, unrotated regions inside a page picture that exists
// and has the page size, LF line ends.
TEST(AssetPackSkeletons, EveryAtlasReadsWithItsPage) {
    size_t atlases = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(PackReader::packDir())) {
        if (e.path().extension() != ".atlas") continue;
        ++atlases;
        // Made relative to the pack folder because PackReader puts that folder in front again.
        const std::string relative = std::filesystem::relative(e.path(), PackReader::packDir()).string();
        SCOPED_TRACE(relative);
        const std::string text = PackReader::text(relative);
        // An assertion rather than an expectation, since text[0], back() and substr(1) below need
        // a text that is not empty.
        ASSERT_GT(text.size(), 2u);
        EXPECT_EQ(text[0], '\n');
        EXPECT_EQ(text.back(), '\n');
        EXPECT_EQ(text.find('\r'), std::string::npos);
        // Skips the empty first line. Otherwise the first getline would give an empty page name
        // and the size line would be read out of step.
        std::istringstream lines(text.substr(1));
        std::string page, line;
        std::getline(lines, page);
        int pw = 0, ph = 0;
        std::getline(lines, line);
        ASSERT_EQ(std::sscanf(line.c_str(), "size: %d,%d", &pw, &ph), 2);
        // Keeps everything up to and including the last slash, so "fixtures/skeleton/girl.atlas"
        // gives "fixtures/skeleton/". With no slash, npos + 1 wraps to 0 and the folder is empty,
        // which is right for an atlas at the top of the pack.
        const std::string folder = relative.substr(0, relative.rfind('/') + 1);
        auto picture = load(folder + page);
        ASSERT_TRUE(picture) << folder + page;
        EXPECT_EQ(picture->getWidth(), pw);
        EXPECT_EQ(picture->getHeight(), ph);
        // These live outside the loop because a region's position and size stand on separate
        // lines: x and y must still hold the region's values when its size line arrives.
        int x = 0, y = 0, w = 0, h = 0;
        while (std::getline(lines, line)) {
            if (line == "  rotate: true") ADD_FAILURE() << "rotated region";
            if (std::sscanf(line.c_str(), "  xy: %d, %d", &x, &y) == 2) continue;
            // A region passes when it ends at the page edge or before it: xy 10, 20 with size 90,
            // 90 just fits a page of 100 by 110. The page's own size line was consumed above, so
            // it cannot be taken for a region here.
            if (std::sscanf(line.c_str(), "  size: %d, %d", &w, &h) == 2) {
                EXPECT_LE(x + w, pw);
                EXPECT_LE(y + h, ph);
            }
        }
    }
    // Keeps the test from passing on an empty pack, where the loop would check nothing.
    EXPECT_GT(atlases, 1u);
}

TEST(AssetPackSkeletons, FixtureSkeletonHasBonesSlotsSkinsAnimationsEventsAndABox) {
    rapidjson::Document doc;
    PackReader::json("fixtures/skeleton/girl.json", doc);
    ASSERT_FALSE(doc.HasParseError());
    // The root must be the first bone, and it carries neither a parent nor a position or rotation
    // of its own.
    const auto& root = doc["bones"][0];
    EXPECT_STREQ(root["name"].GetString(), "root");
    EXPECT_FALSE(root.HasMember("x") || root.HasMember("y") || root.HasMember("rotation") ||
                 root.HasMember("parent"));
    EXPECT_EQ(doc["bones"].Size(), 3u);

    // Collected into a vector so that the order counts too; the hat check below relies on it by
    // using index 2.
    std::vector<std::string> slots;
    for (const auto& s : doc["slots"].GetArray()) slots.push_back(s["name"].GetString());
    EXPECT_EQ(slots, (std::vector<std::string>{"body", "head", "hat", "box"}));
    EXPECT_FALSE(doc["slots"][2].HasMember("attachment")) << "the hat starts empty";

    const auto& skins = doc["skins"];
    for (const char* skin : {"default", "skin001", "skin002"}) EXPECT_TRUE(skins.HasMember(skin)) << skin;
    // The path is skin, slot, attachment. The attachment keeps the key "hat" in the skin, and its
    // name member points to the region that is drawn, "skin001_hat".
    EXPECT_STREQ(skins["skin001"]["hat"]["hat"]["name"].GetString(), "skin001_hat");
    const auto& box = skins["default"]["box"]["box"];
    EXPECT_STREQ(box["type"].GetString(), "boundingbox");
    // Eight numbers are four corners, each an x and a y.
    EXPECT_EQ(box["vertices"].Size(), 8u);

    ASSERT_TRUE(doc["events"].HasMember("hit"));
    EXPECT_STREQ(doc["events"]["hit"]["string"].GetString(), "a");
    const auto& animations = doc["animations"];
    EXPECT_EQ(animations.MemberCount(), 3u);
    // The event's own string is "a". The first key leaves the string out and the second gives "b",
    // so the fixture covers both a key without a string and one that differs from the event.
    const auto& keys = animations["aniIdle"]["events"];
    ASSERT_EQ(keys.Size(), 2u);
    EXPECT_FALSE(keys[0].HasMember("string"));
    EXPECT_STREQ(keys[1]["string"].GetString(), "b");
    // Every animation ends: its last key is its duration.
    for (const auto& anim : animations.GetObject()) {
        // Takes the largest key time over all slot timelines of the animation. Only slots are
        // looked at, so an animation needs at least one slot key later than time 0 to pass.
        double last = 0;
        for (const auto& slot : anim.value["slots"].GetObject())
            for (const auto& timeline : slot.value.GetObject())
                for (const auto& key : timeline.value.GetArray())
                    last = std::max(last, key["time"].GetDouble());
        EXPECT_GT(last, 0) << anim.name.GetString();
    }

    // Every region attachment's region is in the atlas.
    const std::string atlas = PackReader::text("fixtures/skeleton/girl.atlas");
    for (const auto& skin : skins.GetObject())
        for (const auto& slot : skin.value.GetObject())
            for (const auto& att : slot.value.GetObject()) {
                // Attachments that state a type, such as the bounding box, are skipped; those
                // without one are taken as regions.
                if (att.value.HasMember("type")) continue;
                // The name member wins over the key: the hat of skin001 is looked up as
                // "skin001_hat". Without a name, the key itself is the region name.
                const std::string region =
                    att.value.HasMember("name") ? att.value["name"].GetString() : att.name.GetString();
                // The line breaks on both sides make this a match of a whole line. Without them,
                // "hat" would be found inside "skin001_hat" even if the atlas had no region of
                // that name.
                EXPECT_NE(atlas.find("\n" + region + "\n"), std::string::npos) << region;
            }
}

// Visits a node before its children, depth first. The name of the child list is a parameter
// because the two layout dialects spell it differently, "Children" and "children"; a node without
// that member is a leaf.
void walk(const rapidjson::Value& node, const std::function<void(const rapidjson::Value&)>& visit,
          const char* children) {
    visit(node);
    if (node.HasMember(children))
        for (const auto& child : node[children].GetArray()) walk(child, visit, children);
}

// Gathers the paths of whichever file members a node has, and skips a member that has no Path. An
// empty Path is still returned, and PackReader::exists then refuses it because it resolves to the
// pack folder, which is not a regular file.
std::vector<std::string> filesOf(const rapidjson::Value& node) {
    std::vector<std::string> files;
    for (const char* key : {"FileData", "NormalFileData", "PressedFileData", "DisabledFileData", "JsonFile",
                            "LabelBMFontFile_CNB", "FontResource"})
        if (node.HasMember(key) && node[key].HasMember("Path"))
            files.push_back(node[key]["Path"].GetString());
    return files;
}

TEST(AssetPackLayouts, SecondDialectHasEveryKindAndAvoidsTheReadersTraps) {
    rapidjson::Document doc;
    PackReader::json("fixtures/layout2.json", doc);
    ASSERT_FALSE(doc.HasParseError());
    // This member is the root of the first dialect, so the second must not have it.
    ASSERT_FALSE(doc.HasMember("widgetTree"));
    const auto& content = doc["Content"]["Content"];
    std::set<std::string> ctypes, lacking;
    std::set<int> actionTags;
    std::vector<std::string> clickable;
    walk(
        content["ObjectData"],
        [&](const rapidjson::Value& node) {
            // Name and ctype are read without a HasMember check, so every node in the tree has to
            // carry both as strings.
            const std::string name = node["Name"].GetString();
            ctypes.insert(node["ctype"].GetString());
            if (node.HasMember("ActionTag")) actionTags.insert(node["ActionTag"].GetInt());
            if (node.HasMember("CallBackName")) clickable.push_back(name);
            // A rotated node must give its angle again as skew on both axes; the X skew is
            // compared with the angle itself.
            if (node.HasMember("Rotation")) {
                EXPECT_TRUE(node.HasMember("RotationSkewX") && node.HasMember("RotationSkewY")) << name;
                EXPECT_EQ(node["RotationSkewX"].GetDouble(), node["Rotation"].GetDouble()) << name;
            }
            EXPECT_TRUE(node["VisibleForFrame"].IsBool()) << name;
            // An alignment may be present, but not with either of these two values.
            for (const char* key : {"HorizontalAlignmentType", "VerticalAlignmentType"})
                if (node.HasMember(key)) {
                    EXPECT_STRNE(node[key].GetString(), "HT_Left");
                    EXPECT_STRNE(node[key].GetString(), "VT_Top");
                }
            for (const std::string& file : filesOf(node))
                if (!PackReader::exists(file)) lacking.insert(name + ": " + file);
            // The skeleton's JSON file is already covered by filesOf. What remains is its atlas,
            // expected beside it under the same stem: "a/girl.json" asks for "a/girl.atlas".
            if (node.HasMember("JsonFile")) {
                const std::string json = node["JsonFile"]["Path"].GetString();
                if (!PackReader::exists(json.substr(0, json.find(".json")) + ".atlas"))
                    lacking.insert(name + ": atlas");
            }
        },
        "Children");
    // Compares whole sets, so a kind missing from the fixture fails and so does one that is not
    // listed here. A new kind of node in the layout has to be added to this list as well.
    EXPECT_EQ(ctypes,
              (std::set<std::string>{
                  "GameLayerObjectData", "SpriteObjectData", "ImageViewObjectData", "PanelObjectData",
                  "LayerObjectData", "SingleNodeObjectData", "YQSpineObjectData", "ButtonObjectData",
                  "TextObjectData", "TextBMFontObjectData", "ScrollViewObjectData", "ListViewObjectData",
                  "PageViewObjectData", "ParticleObjectData", "ProjectNodeObjectData", "GameMapObjectData"}));
    EXPECT_EQ(clickable, std::vector<std::string>{"btn_ok"});
    // The message is only evaluated when the expectation fails, and then the set has a first
    // element, so begin() is not dereferenced on an empty set.
    EXPECT_TRUE(lacking.empty()) << *lacking.begin();

    const auto& animation = content["Animation"];
    EXPECT_EQ(animation["Duration"].GetInt(), 60);
    std::set<std::string> properties;
    for (const auto& track : animation["Timelines"].GetArray()) {
        const std::string property = track["Property"].GetString();
        properties.insert(property);
        // The tags were collected by the walk above, which therefore has to run first. A track
        // whose tag is on no node would animate nothing.
        EXPECT_TRUE(actionTags.count(track["ActionTag"].GetInt())) << "track binds a node: " << property;
        for (const auto& frame : track["Frames"].GetArray()) {
            EXPECT_TRUE(frame["Tween"].IsBool());
            if (property == "Scale") {
                EXPECT_TRUE(frame.HasMember("X") && frame.HasMember("Y"));
            }
            if (property == "FileData") {
                EXPECT_TRUE(PackReader::exists(frame["TextureFile"]["Path"].GetString()));
            }
            if (property == "ActionValue") {
                // The member is looked up exactly as spelt here; with other letters it would be a
                // different member.
                EXPECT_STREQ(frame["CurrentAniamtionName"].GetString(), "inner");
            }
            if (frame.HasMember("EasingData")) {
                EXPECT_FALSE(frame["EasingData"].HasMember("Points")) << "points belong to the frame";
            }
        }
    }
    // Counts distinct properties, so two tracks for the same property on different nodes add only
    // one.
    EXPECT_EQ(properties.size(), 11u);
    // Asserted because the next line reads index 1.
    ASSERT_EQ(content["AnimationList"].Size(), 2u);
    EXPECT_STREQ(content["AnimationList"][1]["Name"].GetString(), "idle");

    // The nested layout has a root of a kind that does not occur in the tree above.
    rapidjson::Document nested;
    PackReader::json("fixtures/nested.json", nested);
    ASSERT_FALSE(nested.HasParseError());
    EXPECT_STREQ(nested["Content"]["Content"]["ObjectData"]["ctype"].GetString(), "GameNodeObjectData");
}

TEST(AssetPackLayouts, FirstDialectRepeatsClassnamesAndWritesWholeFrames) {
    rapidjson::Document doc;
    PackReader::json("fixtures/dialog/layout1.json", doc);
    ASSERT_FALSE(doc.HasParseError());
    const auto& tree = doc["widgetTree"];
    EXPECT_EQ(tree["options"]["anchorPointX"].GetDouble(), 0);
    std::set<std::string> classnames;
    walk(
        tree,
        [&](const rapidjson::Value& node) {
            const std::string cls = node["classname"].GetString();
            classnames.insert(cls);
            // In this dialect the class stands both on the node and in its options, and the two
            // must agree.
            EXPECT_EQ(cls, node["options"]["classname"].GetString());
            EXPECT_TRUE(node["options"]["visible"].IsBool());
            if (cls == "YQSpineView") {
                // customProperty is a string that itself holds JSON, so it is parsed a second time
                // into its own document. A failed assertion here leaves only the lambda: the walk
                // goes on with the remaining nodes.
                ASSERT_TRUE(node["options"]["customProperty"].IsString());
                rapidjson::Document property;
                property.Parse(node["options"]["customProperty"].GetString());
                ASSERT_FALSE(property.HasParseError());
                EXPECT_TRUE(PackReader::exists(property["JsonFile"].GetString()));
                EXPECT_TRUE(PackReader::exists(property["AtlasFile"].GetString()));
                EXPECT_TRUE(property["AniLoop"].IsBool());
            }
        },
        "children");
    EXPECT_EQ(classnames, (std::set<std::string>{"Panel", "ImageView", "Button", "Label", "YQSpineView",
                                                 "LabelBMFont", "ScrollView", "ListView", "PageView"}));
    ASSERT_EQ(doc["textures"].Size(), doc["texturesPng"].Size());
    // Sheet names are relative to the layout's own folder, unlike the skeleton paths above, which
    // start at the pack folder.
    for (const auto& sheet : doc["textures"].GetArray())
        EXPECT_TRUE(PackReader::exists(std::string("fixtures/dialog/") + sheet.GetString()));
    // All eight members must be written in every frame, even those that do not change.
    for (const auto& action : doc["animation"]["actionlist"].GetArray())
        for (const auto& entry : action["actionnodelist"].GetArray())
            for (const auto& frame : entry["actionframelist"].GetArray())
                for (const char* key : {"frameid", "positionx", "positiony", "rotation", "scalex", "scaley",
                                        "opacity", "tweenType"})
                    EXPECT_TRUE(frame.HasMember(key)) << key;
    // A frame that gives no position keeps the node where it stands.
    const auto& bgFrame = doc["animation"]["actionlist"][0]["actionnodelist"][0]["actionframelist"][0];
    // 681.5 is half of 1363, the width checked for fixtures/bg.png, and a double holds it exactly,
    // so a plain comparison is enough.
    EXPECT_EQ(bgFrame["positionx"].GetDouble(), 681.5);
}

// A read-only walk over a parsed plist; absent members and elements read as the empty value.
struct PlistNode {
    // Not owned: it points into the root of a PlistFile or at the shared Null value, so a node
    // must not be used after its PlistFile is gone.
    const engine::Value* value;
    // A missing key yields a node on Null instead of failing, which lets lookups be chained and
    // leaves it to the final comparison to report the mismatch.
    PlistNode operator[](const std::string& key) const {
        const engine::ValueMap& map = value->asValueMap();
        auto it = map.find(key);
        return {it == map.end() ? &engine::Value::Null : &it->second};
    }
    PlistNode at(size_t index) const {
        const engine::ValueVector& items = value->asValueVector();
        return {index < items.size() ? &items[index] : &engine::Value::Null};
    }
    // Entries for a dictionary; any other value is measured as an array.
    size_t size() const {
        return value->getType() == engine::Value::Type::MAP ? value->asValueMap().size()
                                                            : value->asValueVector().size();
    }
    std::string asString() const { return value->asString(); }
    double asDouble() const { return value->asDouble(); }
    int asInt() const { return value->asInt(); }
    bool asBool() const { return value->asBool(); }
};

struct PlistFile {
    engine::Value root;
    // The temporary node ends with this expression, but the returned one points into root and not
    // into the temporary, so it stays valid as long as this object does.
    PlistNode operator[](const std::string& key) const { return PlistNode{&root}[key]; }
};

// Null when the file is missing or is no dictionary plist.
std::unique_ptr<PlistFile> plist(const std::string& relative) {
    engine::ValueMap dict = engine::Plist::readValueMapFromFile(PackReader::path(relative));
    // The reader's empty map is the only sign of failure used here, so a well-formed plist with an
    // empty dictionary also gives null.
    if (dict.empty()) return nullptr;
    return std::make_unique<PlistFile>(PlistFile{engine::Value(std::move(dict))});
}

TEST(AssetPackPlists, ParticlesBezierPathsSheetsAndBodies) {
    for (const auto& [file, duration] :
         {std::pair<const char*, double>{"fixtures/particles/finite.plist", 0.5},
          {"fixtures/particles/endless.plist", -1}}) {
        SCOPED_TRACE(file);
        auto p = plist(file);
        ASSERT_TRUE(p);
        EXPECT_EQ((*p)["duration"].asDouble(), duration);
        EXPECT_GT((*p)["maxParticles"].asInt(), 0);
        EXPECT_TRUE(PackReader::exists("fixtures/particles/" + (*p)["textureFileName"].asString()));
    }

    auto path = plist("fixtures/path.plist");
    ASSERT_TRUE(path);
    ASSERT_EQ((*path)["points"].size(), 4u);
    EXPECT_EQ((*path)["points"].at(1).asString(), "{100,50}|{80,50}|{120,50}");
    // The two curves use the numbers 0 to 3, as many as there are points, and 2 both ends the
    // first curve and begins the second.
    EXPECT_EQ((*path)["curves"].at(0).asString(), "0,1,2");
    EXPECT_EQ((*path)["curves"].at(1).asString(), "2,3");

    auto sheet = plist("fixtures/sheet.plist");
    ASSERT_TRUE(sheet);
    // Binding the returned node to a const reference keeps it alive to the end of the test.
    const auto& meta = (*sheet)["metadata"];
    EXPECT_EQ(meta["format"].asInt(), 2);
    int pw = 0, ph = 0;
    ASSERT_EQ(std::sscanf(meta["size"].asString().c_str(), "{%d,%d}", &pw, &ph), 2);
    auto page = load("fixtures/" + meta["textureFileName"].asString());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->getWidth(), pw);
    EXPECT_EQ((*sheet)["frames"].size(), 3u);
    int x, y, w, h;
    // The four numbers have no starting value, so the test must stop here unless all of them were
    // read.
    ASSERT_EQ(std::sscanf((*sheet)["frames"]["f1_s.png"]["frame"].asString().c_str(), "{{%d,%d},{%d,%d}}", &x,
                          &y, &w, &h),
              4);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 30);
    EXPECT_LE(x + w, pw);
    EXPECT_FALSE((*sheet)["frames"]["f1.png"]["rotated"].asBool());

    auto bodies = plist("fixtures/bodies.plist");
    ASSERT_TRUE(bodies);
    EXPECT_EQ((*bodies)["metadata"]["ptm_ratio"].asDouble(), 32);
    const auto& ball = (*bodies)["bodies"]["ball"]["fixtures"].at(0);
    EXPECT_EQ(ball["fixture_type"].asString(), "CIRCLE");
    EXPECT_EQ(ball["circle"]["radius"].asDouble(), 16);
    EXPECT_TRUE(ball["isSensor"].asBool());
    EXPECT_EQ(ball["userdataCbValue"].asInt(), 3);
    EXPECT_EQ((*bodies)["bodies"]["box"]["fixtures"].at(0)["polygons"].at(0).size(), 4u);
}

TEST(AssetPackFonts, TrueTypeCopyAndBitmapFontWithItsPage) {
    const std::string ttf = PackReader::text("fonts/DejaVuSans.ttf");
    ASSERT_GT(ttf.size(), 1000u);
    // The length is given because the literal starts with a zero byte; without it the expected
    // string would be empty.
    EXPECT_EQ(ttf.substr(0, 4), std::string("\0\1\0\0", 4));

    const std::string fnt = PackReader::text("fonts/numbers.fnt");
    int scaleW = 0, scaleH = 0, count = 0;
    ASSERT_NE(fnt.find("page id=0 file=\"numbers.png\""), std::string::npos);
    const size_t common = fnt.find("common ");
    ASSERT_NE(common, std::string::npos);
    // Both values come from one scan, so scaleH has to follow scaleW directly in the file.
    std::sscanf(fnt.c_str() + fnt.find("scaleW="), "scaleW=%d scaleH=%d", &scaleW, &scaleH);
    std::sscanf(fnt.c_str() + fnt.find("chars count="), "chars count=%d", &count);
    EXPECT_EQ(count, 14);
    auto page = load("fonts/numbers.png");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->getWidth(), scaleW);
    EXPECT_EQ(page->getHeight(), scaleH);
    std::istringstream lines(fnt);
    std::string line;
    int chars = 0;
    while (std::getline(lines, line)) {
        int id, x, y, w, h;
        // Picks out the glyph lines: any other line yields fewer than five numbers. "chars
        // count=14" already fails at the "s", where the format expects "id". The members must
        // stand in this order.
        if (std::sscanf(line.c_str(), "char id=%d x=%d y=%d width=%d height=%d", &id, &x, &y, &w, &h) != 5)
            continue;
        ++chars;
        EXPECT_LE(x + w, scaleW);
        EXPECT_LE(y + h, scaleH);
        // Other glyphs may have no area, but a digit has to show something.
        if (id == '8') {
            EXPECT_GT(w * h, 0);
        }
    }
    // The count in the header must agree with the glyph lines actually found.
    EXPECT_EQ(chars, count);
}

TEST(AssetPackMaps, OrthogonalMapWithItsTileSet) {
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile(PackReader::path("fixtures/map.tmx").c_str()), tinyxml2::XML_SUCCESS);
    const auto* map = doc.FirstChildElement("map");
    ASSERT_TRUE(map);
    EXPECT_STREQ(map->Attribute("orientation"), "orthogonal");
    EXPECT_EQ(map->IntAttribute("width"), 4);
    EXPECT_EQ(map->IntAttribute("height"), 3);
    const auto* image = map->FirstChildElement("tileset")->FirstChildElement("image");
    auto tiles = load(std::string("fixtures/") + image->Attribute("source"));
    ASSERT_TRUE(tiles);
    EXPECT_EQ(tiles->getWidth(), image->IntAttribute("width"));
    const std::string data = map->FirstChildElement("layer")->FirstChildElement("data")->GetText();
    int gids = 0;
    std::istringstream csv(data);
    // Counts cells without reading them, so line breaks between rows do no harm. A map of 4 by 3
    // has 12 cells.
    for (std::string cell; std::getline(csv, cell, ',');) ++gids;
    EXPECT_EQ(gids, 12);
}

TEST(AssetPackSounds, Mp3LastsWhatTheManifestSays) {
    for (const auto& [file, seconds] :
         {std::pair<const char*, double>{"fixtures/sound/half.mp3", 0.5}, {"fixtures/sound/two.mp3", 2.0}}) {
        double read = 0;
        std::string error;
        ASSERT_TRUE(engine::Mp3Reader::readDuration(PackReader::path(file), &read, &error))
            << file << ": " << error;
        // MP3 sound comes in whole frames, 1152 samples in MPEG-1 or about 26 ms at 44100 Hz, so a
        // file seldom lasts exactly the wanted time. With this margin, half.mp3 may read as 0.47
        // to 0.53 seconds.
        EXPECT_NEAR(read, seconds, 0.03) << file;
    }
}

TEST(AssetPackMessages, RowTableKeepsKeyFirstAndEscapes) {
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile(PackReader::path("fixtures/configXml/MessageTemplate.xml").c_str()),
              tinyxml2::XML_SUCCESS);
    const auto* root = doc.FirstChildElement("XML_TABLE");
    ASSERT_TRUE(root);
    const auto* row = root->FirstChildElement();
    ASSERT_TRUE(row);
    // tinyxml2 keeps attributes in the order of the file, so this checks that Key is written first
    // and not merely present.
    EXPECT_STREQ(row->FirstAttribute()->Name(), "Key");
    EXPECT_STREQ(row->Attribute("Text"), "Come back tomorrow!|||See you tomorrow!");
    // The comparison is with the decoded text. In the file the ampersand and the less-than sign
    // must be written as entities, or the document would not be well-formed.
    EXPECT_STREQ(row->NextSiblingElement()->Attribute("Text"), "Three days & counting <3");
}

}  // namespace
