// The generator as a program: the same manifests give the same bytes, manifest faults stop it
// with a message naming the fault, "for" entries expand, files named by layouts are planned at
// the size the layout gives unless a manifest says otherwise, skeleton entries join and
// repeated layout nodes expand.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/render/Image.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// What one run of the generator leaves for the checks. The status is the raw return value of
// std::system, which may be an encoded wait status and not the plain exit code, so the tests
// compare it only with 0.
struct GeneratorRun {
    int status = -1;
    std::string errors;
};

// Binary mode keeps every byte as written, which the comparison of two runs depends on. A file
// that cannot be opened gives an empty string and no error of its own.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the program through the shell and waits for it. The captured error text goes beside the
// output folder, not into it: for an output of "x/one" it is "x/one.stderr". So tree() over the
// output folder never picks it up.
GeneratorRun generate(const std::string& out, const std::string& manifests) {
    const std::string errors = out + ".stderr";
    // The single quotes keep a path with spaces together as one argument. Standard output is
    // dropped, and only the error stream is kept, since that is where the tests look for messages.
    const std::string command = std::string("'") + QZ_ASSETGEN_EXE + "' --out '" + out + "' --font '" +
                                QZ_ASSETGEN_FONT + "' '" + manifests + "' >/dev/null 2>'" + errors + "'";
    GeneratorRun run;
    run.status = std::system(command.c_str());
    // std::system returns once the command has ended, so the error file is complete when it is
    // read here.
    run.errors = readAll(errors);
    return run;
}

// The folder is joined without a separator, so `dir` has to end in one for the file to land inside
// it. A second call with the same folder replaces the earlier manifest.
std::string manifestFile(const std::string& dir, const std::string& json) {
    const std::string file = dir + "manifest.json";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // generator is started on the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << json;
    return file;
}

// Maps each file's path relative to the root to its bytes. Relative keys make two output folders
// comparable, and the map's sorting removes the unspecified order of directory iteration. Folders
// themselves are not recorded. The iterator throws if the root does not exist, so check the run's
// status first.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = readAll(e.path());
    return files;
}

// Gives width and height, or 0 by 0 when the picture is missing or cannot be decoded, so a bad
// file shows up as a plain size mismatch in the calling test. The image is given back with
// release() on both paths.
std::pair<int, int> pngSize(const std::string& file) {
    auto* image = new engine::Image();
    std::pair<int, int> size{0, 0};
    if (image->initWithImageFile(file)) size = {image->getWidth(), image->getHeight()};
    image->release();
    return size;
}

TEST(AssetGenerator, SameManifestsGiveTheSameBytes) {
    const std::string dir = testing_support::makeTempDir("assetgen");
    ASSERT_EQ(generate(dir + "one", QZ_ASSETGEN_MANIFESTS).status, 0);
    ASSERT_EQ(generate(dir + "two", QZ_ASSETGEN_MANIFESTS).status, 0);
    const auto one = tree(dir + "one"), two = tree(dir + "two");
    // Two empty folders would also be equal, so this lower bound makes sure the comparison below
    // has something to compare.
    EXPECT_GT(one.size(), 40u);
    // With equal counts, finding each name of the first tree in the second proves that both hold
    // the same names; no loop in the other direction is needed.
    ASSERT_EQ(one.size(), two.size());
    for (const auto& [name, bytes] : one) {
        auto other = two.find(name);
        // This has to be an ASSERT, because the next line dereferences the iterator.
        ASSERT_NE(other, two.end()) << name;
        // Comparing inside EXPECT_TRUE keeps the files' binary contents out of the failure output,
        // which EXPECT_EQ would print.
        EXPECT_TRUE(bytes == other->second) << name << " differs between runs";
    }
}

// Each manifest carries one fault. A non-zero status alone would also come from a program that
// never started, so the error text must contain the expected words as well.
TEST(AssetGenerator, ManifestFaultsStopTheRunWithTheReason) {
    // `what` only labels failures. `message` is a fragment searched for anywhere in the error
    // text, so the wording around it can change freely.
    struct Case {
        const char* what;
        const char* manifest;
        const char* message;
    };
    // Some cases sit right at a limit. In "bone before its parent" the bone b does exist, but is
    // listed after a. In "curve outside the points" there is a single point, index 0, and the
    // curve names index 1. In "deform past the mesh" 4 vertices hold 8 numbers, indexes 0 to 7,
    // while two values from offset 7 reach index 8.
    const Case cases[] = {
        {"damaged JSON", R"({"assets": [)", "at offset"},
        {"no asset list", R"({"files": []})", "no \"assets\" array"},
        {"unknown kind", R"({"assets": [{"sculpture": "a.obj"}]})", "names no known kind"},
        {"path outside the pack", R"({"assets": [{"picture": "../escape.png"}]})",
         "not a path inside the pack"},
        {"two kinds for one path", R"({"assets": [{"picture": "a.png"}, {"mp3": "a.png"}]})",
         "is planned as a picture"},
        {"one file planned with two values",
         R"({"assets": [{"particle": "p.plist", "duration": 0.3}, {"particle": "p.plist", "duration": 0.5}]})",
         "gives \"duration\" another value"},
        {"particle without duration", R"({"assets": [{"particle": "p.plist"}]})", "needs a \"duration\""},
        {"unplanned nested layout",
         R"({"assets": [{"layout2": "a.json", "root": {"children": [{"kind": "project", "name": "n", "file": "b.json"}]}}]})",
         "is not planned as a dialect-2 layout"},
        {"layout nesting itself",
         R"({"assets": [{"layout2": "a.json", "root": {"children": [{"kind": "project", "name": "n", "file": "a.json"}]}}]})",
         "cannot nest itself"},
        {"timeline without a tag",
         R"({"assets": [{"layout2": "a.json", "timelines": [{"actionTag": 0, "property": "Position", "frames": []}]}]})",
         "non-zero action tag"},
        {"unknown node kind",
         R"({"assets": [{"layout2": "a.json", "root": {"children": [{"kind": "widget"}]}}]})",
         "unknown kind \"widget\""},
        {"skin of a missing slot",
         R"({"assets": [{"skeleton": "s.json", "slots": ["a"], "skins": {"x": ["b"]}}]})", "unknown slot b"},
        {"bone before its parent",
         R"({"assets": [{"skeleton": "s.json", "bones": [{"name": "a", "parent": "b"}, "b"]}]})",
         "names the parent b"},
        {"IK on a missing bone",
         R"({"assets": [{"skeleton": "s.json", "bones": ["a"], "ik": [{"name": "k", "bones": ["b"], "target": "a"}]}]})",
         "ik constraint k names the unknown bone b"},
        {"path constraint on a bone instead of a slot",
         R"({"assets": [{"skeleton": "s.json", "bones": ["a"], "paths": [{"name": "p", "bones": ["a"], "target": "a"}]}]})",
         "needs a name and a known target"},
        {"deform of a region slot",
         R"({"assets": [{"skeleton": "s.json", "slots": ["a"], "animations": [{"name": "x", "deform": [{"slot": "a", "time": 0}]}]}]})",
         "shows no vertex attachment"},
        {"deform past the mesh",
         R"({"assets": [{"skeleton": "s.json", "slots": [{"name": "a", "type": "mesh"}], "animations": [{"name": "x", "deform": [{"slot": "a", "time": 0, "offset": 7, "vertices": [1, 1]}]}]}]})",
         "reaches past its 4 vertices"},
        {"linked skin on a region slot",
         R"({"assets": [{"skeleton": "s.json", "slots": ["a"], "skins": {"x": {"a": {"linked": true}}}}]})",
         "shows no mesh"},
        {"curve outside the points",
         R"({"assets": [{"bezier": "b.plist", "points": [[0,0,0,0,0,0]], "curves": [[0, 1]]}]})",
         "outside the points"},
        {"malformed for", R"({"assets": [{"for": {"n": 3}, "picture": "a{n}.png"}]})", "malformed \"for\""},
    };
    for (const Case& c : cases) {
        // Puts the case's label into any failure of this round. The checks below are EXPECTs, so
        // one failing case does not keep the later ones from running.
        SCOPED_TRACE(c.what);
        const std::string dir = testing_support::makeTempDir("assetgen");
        const GeneratorRun run = generate(dir + "out", manifestFile(dir, c.manifest));
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    }
}

// The counterpart of the fault cases: here the run must succeed although members have the wrong
// type, such as a string for a size or a number for a list of children. One value, the alpha of
// 999, is a number like any other alpha but far too large.
TEST(AssetGenerator, MembersOfTheWrongTypeFallBackToTheirDefaults) {
    const std::string dir = testing_support::makeTempDir("assetgen");
    const std::string manifest = R"({"assets": [
      {"picture": "p.png", "size": "big", "colour": ["red"], "shape": "hole", "hole": {"x": 1}, "alpha": 999},
      {"physics": "b.plist", "bodies": {"a": {"fixtures": [{"polygons": [7, [[1, "x"]]]}]}}},
      {"layout2": "l.json", "root": {"children": 3, "extra": [1]}, "timelines": {"a": 1}},
      {"skeleton": "s.json", "slots": [{"name": "a", "size": [1]}], "skins": ["x"], "boxes": {"b": 1}}
    ]})";
    const std::string out = dir + "out";
    const GeneratorRun run = generate(out, manifestFile(dir, manifest));
    ASSERT_EQ(run.status, 0) << run.errors;
    // The "size" is the word "big", so the picture falls back to 64 by 64.
    EXPECT_EQ(pngSize(out + "/p.png"), std::make_pair(64, 64));
    // No entry names s.atlas: it is written along with the skeleton s.json.
    for (const char* file : {"b.plist", "l.json", "s.json", "s.atlas"})
        EXPECT_TRUE(fs::exists(out + "/" + file)) << file;
}

// One manifest covers three things whose results are checked in turn: a loop over two variables,
// files that only a layout names, and two entries for the same skeleton.
TEST(AssetGenerator, ExpandsLoopsPlansNamedFilesAndJoinsSkeletons) {
    const std::string dir = testing_support::makeTempDir("assetgen");
    // The loop gives 3 numbers times 2 looks, six pictures from icons/008.png to icons/010_s.png,
    // as both ends of "n" count and "digits" pads with zeros. The files implied.png and fx/p.plist
    // have no entry of their own and are known only through the layout.
    const std::string manifest = R"({"assets": [
      {"for": {"n": [8, 10], "digits": 3, "look": ["", "_s"]}, "picture": "icons/{n}{look}.png", "size": [20, 10]},
      {"picture": "given.png", "size": [50, 50]},
      {"layout2": "l.json", "root": {"children": [
         {"kind": "sprite", "name": "a", "file": "implied.png", "size": [30, 20]},
         {"kind": "sprite", "name": "b", "file": "given.png", "size": [30, 20]},
         {"kind": "skeleton", "name": "k", "file": "sk/k.json", "skin": "blue", "animation": "aniWave"},
         {"kind": "particle", "name": "p", "file": "fx/p.plist"}]}},
      {"skeleton": "sk/k.json", "slots": ["hand"], "animations": ["aniIdle"]},
      {"skeleton": "sk/k.json", "slots": ["hand", "hat"], "skins": {"red": ["hat"]}, "animations": [{"name": "aniIdle", "duration": 3}]}
    ]})";
    const std::string out = dir + "out";
    const GeneratorRun run = generate(out, manifestFile(dir, manifest));
    ASSERT_EQ(run.status, 0) << run.errors;
    for (const char* file : {"icons/008.png", "icons/009_s.png", "icons/010_s.png", "fx/p.plist", "fx/p.png",
                             "sk/k.atlas", "sk/k.png"})
        EXPECT_TRUE(fs::exists(out + "/" + file)) << file;
    // The range ends with 10 itself, so there must be no picture for 11.
    EXPECT_FALSE(fs::exists(out + "/icons/011.png"));
    EXPECT_EQ(pngSize(out + "/icons/009.png"), std::make_pair(20, 10));
    // No entry plans this picture, so it takes the 30 by 20 of the layout node that names it.
    EXPECT_EQ(pngSize(out + "/implied.png"), std::make_pair(30, 20));
    EXPECT_EQ(pngSize(out + "/given.png"), std::make_pair(50, 50))
        << "the manifest's size wins over the layout's";

    rapidjson::Document skeleton;
    // Parse copies the strings into the document, so the temporary text may go away afterwards. An
    // unreadable file arrives as empty text, which counts as a parse error and stops the test at
    // the next line.
    skeleton.Parse(readAll(out + "/sk/k.json").c_str());
    ASSERT_FALSE(skeleton.HasParseError());
    EXPECT_EQ(skeleton["slots"].Size(), 2u) << "slots named twice appear once";
    // The skins come from different places: "red" from the second skeleton entry, "blue" only from
    // the layout node that uses it, and "default" without being named in the manifest.
    for (const char* skin : {"default", "red", "blue"})
        EXPECT_TRUE(skeleton["skins"].HasMember(skin)) << skin;
    // Only the layout node asks for aniWave; neither skeleton entry lists it.
    ASSERT_TRUE(skeleton["animations"].HasMember("aniWave"));
    // The time of the last colour key shows which entry was used for the length: the 3 comes from
    // the second entry, as the first gives only the name aniIdle.
    const auto& idle = skeleton["animations"]["aniIdle"]["slots"]["hand"]["color"];
    EXPECT_EQ(idle[idle.Size() - 1]["time"].GetDouble(), 3) << "the detailed entry wins over the bare name";
}

}  // namespace

// Checks that a "repeat" is expanded into separate nodes in both layout dialects, with the offsets
// and numbers worked out per copy.
TEST(AssetGenerator, RepeatedLayoutNodesGetNumberedNamesStepsAndActionTags) {
    const std::string dir = testing_support::makeTempDir("assetgen");
    const std::string manifest = R"({"assets": [
      {"layout2": "two.json", "root": {"children": [
         {"kind": "sprite", "name": "cell", "file": "c.png", "pos": [10, 5], "actionTag": 40,
          "repeat": {"count": 3, "step": [20, 1]}}]}},
      {"layout1": "one.json", "root": {"children": [
         {"kind": "imageView", "name": "cell", "file": "c.png", "pos": [10, 5], "repeat": {"count": 2, "step": [0, 7]}}]}}
    ]})";
    const std::string out = dir + "out";
    const GeneratorRun run = generate(out, manifestFile(dir, manifest));
    ASSERT_EQ(run.status, 0) << run.errors;

    rapidjson::Document two;
    two.Parse(readAll(out + "/two.json").c_str());
    const auto& children = two["Content"]["Content"]["ObjectData"]["Children"];
    // Stops the test before the loop would index past the end of a shorter list.
    ASSERT_EQ(children.Size(), 3u);
    // Copies are named from 1 but stepped from 0, so the first stays at the manifest's position.
    // For i = 2 that gives cell_3 at X 10 + 40 = 50 and Y 5 + 2 = 7, with action tag 42.
    for (rapidjson::SizeType i = 0; i < 3; ++i) {
        EXPECT_EQ(std::string(children[i]["Name"].GetString()), "cell_" + std::to_string(i + 1));
        EXPECT_EQ(children[i]["Position"]["X"].GetDouble(), 10 + 20.0 * i);
        EXPECT_EQ(children[i]["Position"]["Y"].GetDouble(), 5 + 1.0 * i);
        EXPECT_EQ(children[i]["ActionTag"].GetInt(), 40 + static_cast<int>(i));
        // The "repeat" member is used up by the expansion and must not reach the layout file.
        EXPECT_FALSE(children[i].HasMember("repeat"));
    }
    rapidjson::Document one;
    one.Parse(readAll(out + "/one.json").c_str());
    // The first dialect nests its nodes differently: name and position lie flat in each node's
    // "options".
    const auto& rows = one["widgetTree"]["children"];
    ASSERT_EQ(rows.Size(), 2u);
    EXPECT_EQ(std::string(rows[1]["options"]["name"].GetString()), "cell_2");
    // The second copy is one step up from the first: 5 + 7 = 12.
    EXPECT_EQ(rows[1]["options"]["y"].GetDouble(), 12);
}

// The second dialect carries a z-order only as the place in the file (its reader gives 10, 20, ...
// in file order): a manifest's "zOrder" sorts the children, ties in manifest order. The first
// dialect writes it as its "ZOrder" member and keeps the order.
TEST(AssetGenerator, ZOrdersBecomeTheSecondDialectsFileOrder) {
    const std::string dir = testing_support::makeTempDir("assetgen");
    // Both layouts are built from this same text, so any difference in their order comes from the
    // dialect alone.
    const std::string children = R"([
         {"kind": "sprite", "name": "top", "file": "c.png", "zOrder": 5},
         {"kind": "sprite", "name": "plain", "file": "c.png"},
         {"kind": "sprite", "name": "alsoTop", "file": "c.png", "zOrder": 5},
         {"kind": "sprite", "name": "under", "file": "c.png", "zOrder": -1},
         {"kind": "sprite", "name": "middle", "file": "c.png", "zOrder": 2,
          "repeat": {"count": 2, "step": [1, 0]}}])";
    const std::string manifest = R"({"assets": [{"layout2": "two.json", "root": {"children": )" + children +
                                 R"(}}, {"layout1": "one.json", "root": {"children": )" + children + "}}]}";
    const std::string out = dir + "out";
    const GeneratorRun run = generate(out, manifestFile(dir, manifest));
    ASSERT_EQ(run.status, 0) << run.errors;

    rapidjson::Document two;
    two.Parse(readAll(out + "/two.json").c_str());
    const auto& nodes = two["Content"]["Content"]["ObjectData"]["Children"];
    // Sorted by z-order: -1, then 0 for "plain", which gives none, then 2 for both copies of
    // "middle", then 5 twice. "top" stays ahead of "alsoTop" because it comes first in the
    // manifest.
    const char* expected[] = {"under", "plain", "middle_1", "middle_2", "top", "alsoTop"};
    // Five manifest entries, one of them repeated twice, make six nodes.
    ASSERT_EQ(nodes.Size(), 6u);
    for (rapidjson::SizeType i = 0; i < 6; ++i)
        EXPECT_EQ(std::string(nodes[i]["Name"].GetString()), expected[i]) << i;

    rapidjson::Document one;
    one.Parse(readAll(out + "/one.json").c_str());
    const auto& rows = one["widgetTree"]["children"];
    ASSERT_EQ(rows.Size(), 6u);
    // The manifest's order with the z-orders written out: "plain" gets an explicit 0, and both
    // copies of "middle" carry the 2 of their entry.
    const std::pair<const char*, int> kept[] = {{"top", 5},    {"plain", 0},    {"alsoTop", 5},
                                                {"under", -1}, {"middle_1", 2}, {"middle_2", 2}};
    for (rapidjson::SizeType i = 0; i < 6; ++i) {
        EXPECT_EQ(std::string(rows[i]["options"]["name"].GetString()), kept[i].first) << i;
        EXPECT_EQ(rows[i]["options"]["ZOrder"].GetInt(), kept[i].second) << i;
    }
}
