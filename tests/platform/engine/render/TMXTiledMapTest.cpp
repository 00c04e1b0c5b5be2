// Orthogonal TMX maps: tile layers in CSV and compressed base64, flips, objects and bad files.

#include <gtest/gtest.h>

#include <fstream>

#include "GLTestEnvironment.h"
#include "RenderNodeFixture.h"
#include "SampleFiles.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/TMXLayer.h"
#include "engine/render/TMXTiledMap.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

class TMXTiledMapTest : public render_test::RenderNodeTest {
  protected:
    std::string dir;
    void SetUp() override {
        RenderNodeTest::SetUp();
        // Tileset: 2 tiles of 4 x 4, red (gid 1) and green (gid 2).
        std::string png = writePng("tiles.png", 8, 4, [](int x, int) {
            return x < 4 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
        });
        dir = png.substr(0, png.find_last_of('/') + 1);
    }
    std::string writeMap(const std::string& name, const std::string& layers,
                         const std::string& tileset = "tilewidth=\"4\" tileheight=\"4\"") {
        std::ofstream(dir + name)
            << "<?xml version=\"1.0\"?>"
               "<map orientation=\"orthogonal\" width=\"3\" height=\"2\" tilewidth=\"4\" tileheight=\"4\">"
               "<properties><property name=\"level\" value=\"7\"/></properties>"
               "<tileset firstgid=\"1\" name=\"t\" "
            << tileset << "><image source=\"tiles.png\" width=\"8\" height=\"4\"/></tileset>" << layers
            << "</map>";
        return dir + name;
    }
};

TEST_F(TMXTiledMapTest, LayersObjectsAndProperties) {
    std::vector<unsigned char> raw;
    for (uint32_t gid : {2u, 0u, 0u, 0u, 0u, 1u}) {
        for (int b = 0; b < 4; ++b) raw.push_back(static_cast<unsigned char>(gid >> (8 * b)));
    }
    const std::vector<unsigned char> packed = render_test::deflate(raw, false);
    std::string path = writeMap(
        "m.tmx",
        "<layer name=\"ground\" width=\"3\" height=\"2\"><data encoding=\"csv\">1,1,1,\n1,1,2</data></layer>"
        "<layer name=\"top\" width=\"3\" height=\"2\"><data encoding=\"base64\" compression=\"zlib\">" +
            render_test::base64(packed) +
            "</data></layer>"
            "<objectgroup name=\"spots\"><object name=\"door\" x=\"4\" y=\"0\" width=\"4\" height=\"4\">"
            "<properties><property name=\"to\" value=\"hall\"/></properties></object></objectgroup>");
    TMXTiledMap* map = TMXTiledMap::create(path);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), Size(3, 2));
    EXPECT_EQ(map->getContentSize(), Size(12, 8));
    EXPECT_EQ(map->getProperty("level"), "7");
    TMXLayer* ground = map->getLayer("ground");
    TMXLayer* top = map->getLayer("top");
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(ground->getTileGIDAt(Vec2(2, 1)), 2u);
    EXPECT_EQ(top->getTileGIDAt(Vec2(0, 0)), 2u);
    EXPECT_EQ(top->getTileGIDAt(Vec2(1, 0)), 0u);
    const TMXObjectGroup* spots = map->getObjectGroup("spots");
    ASSERT_NE(spots, nullptr);
    ASSERT_EQ(spots->objects.size(), 1u);
    EXPECT_EQ(spots->objects[0].at("name"), "door");
    EXPECT_EQ(spots->objects[0].at("to"), "hall");

    map->getTilesets()[0].texture->setAliasTexParameters();
    map->setScale(5);
    map->setPosition(100, 100);
    scene()->addChild(map);
    frame();
    // Tile (0, 0) is the top-left: green from the top layer; tile (1, 1) bottom middle red.
    EXPECT_EQ(screen(100 + 10, 100 + 30), Color4B(0, 255, 0, 255));
    EXPECT_EQ(screen(100 + 30, 100 + 10), Color4B(255, 0, 0, 255));
    EXPECT_EQ(screen(100 + 50, 100 + 10), Color4B(255, 0, 0, 255));  // the top layer covers the ground
}

TEST_F(TMXTiledMapTest, BadMapsGiveNullAndALogLine) {
    Log::setEchoToStderr(false);
    std::ofstream(dir + "broken.tmx") << "<map orientation=\"orthogonal\"";
    std::ofstream(dir + "iso.tmx")
        << "<map orientation=\"isometric\" width=\"1\" height=\"1\" tilewidth=\"4\" tileheight=\"4\"/>";
    const std::string shortData = writeMap(
        "short.tmx", "<layer name=\"l\" width=\"3\" height=\"2\"><data encoding=\"csv\">1,1</data></layer>");
    const std::string badZip = writeMap("zip.tmx",
                                        "<layer name=\"l\" width=\"3\" height=\"2\"><data "
                                        "encoding=\"base64\" compression=\"zlib\">AAAA</data></layer>");
    const std::string layer =
        "<layer name=\"l\" width=\"3\" height=\"2\"><data encoding=\"csv\">1,1,1,1,1,1</data></layer>";
    // Tile geometry that once overflowed the column count or divided by zero.
    const std::string tiny = writeMap("tiny.tmx", layer, "tilewidth=\"0.0000001\" tileheight=\"4\"");
    const std::string negative =
        writeMap("negative.tmx", layer, "tilewidth=\"4\" tileheight=\"4\" spacing=\"-4\"");
    const std::string nan = writeMap("nan.tmx", layer, "tilewidth=\"nan\" tileheight=\"4\"");
    for (const std::string& f :
         {dir + "absent.tmx", dir + "broken.tmx", dir + "iso.tmx", shortData, badZip, tiny, negative, nan}) {
        SCOPED_TRACE(f);
        Log::clear();
        EXPECT_EQ(TMXTiledMap::create(f), nullptr);
        EXPECT_FALSE(Log::lines().empty());
    }
    Log::setEchoToStderr(true);
}

TEST_F(TMXTiledMapTest, LayerOpacityOutsideZeroToOneIsClamped) {
    const std::pair<const char*, uint8_t> cases[] = {
        {"3", 255}, {"1e30", 255}, {"-0.5", 0}, {"0.5", 128}, {"nan", 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const std::string file =
            writeMap("opacity.tmx", std::string("<layer name=\"l\" width=\"3\" height=\"2\" opacity=\"") +
                                        c.first + "\"><data encoding=\"csv\">1,1,1,1,1,1</data></layer>");
        TMXTiledMap* map = TMXTiledMap::create(file);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->getLayer("l")->getOpacity(), c.second);
    }
}

}  // namespace
