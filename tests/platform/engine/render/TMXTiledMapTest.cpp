// Orthogonal TMX maps: tile layers in CSV and compressed base64, flips, objects, drawing without
// seams at any scale, and bad files.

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

// Tiles across and down, their side in pixels, and the tileset's picture.
struct Shape {
    int width = 3, height = 2, tile = 4;
    std::string picture = "tiles.png";
};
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
                         const std::string& tileset = "tilewidth=\"4\" tileheight=\"4\"",
                         const Shape& shape = Shape()) {
        std::ofstream(dir + name) << "<?xml version=\"1.0\"?><map orientation=\"orthogonal\" width=\""
                                  << shape.width << "\" height=\"" << shape.height << "\" tilewidth=\""
                                  << shape.tile << "\" tileheight=\"" << shape.tile
                                  << "\"><properties><property name=\"level\" value=\"7\"/></properties>"
                                     "<tileset firstgid=\"1\" name=\"t\" "
                                  << tileset << "><image source=\"" << shape.picture << "\"/></tileset>"
                                  << layers << "</map>";
        return dir + name;
    }
    // A layer of gids 1 and 2 in a checkerboard, gid 1 at the top left.
    static std::string checkerboard(int width, int height) {
        std::string csv;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                csv += std::string(csv.empty() ? "" : ",") + ((x + y) % 2 ? "2" : "1");
        return "<layer name=\"board\" width=\"" + std::to_string(width) + "\" height=\"" +
               std::to_string(height) + "\"><data encoding=\"csv\">" + csv + "</data></layer>";
    }
    // Draws `map` at `scale` from `origin` and checks every pixel it covers: exactly red or green
    // (a seam lets the neighbouring tile's colour or the background in), the checkerboard's colour
    // at each tile's middle when tiles are two pixels or more on screen.
    void expectSeamless(TMXTiledMap* map, float scale, const Vec2& origin) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        map->setScale(scale);
        map->setPosition(origin);
        frame();
        const Size size = map->getContentSize();
        const float tile = map->getTileSize().width * scale;
        const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255);
        int mixed = 0;
        for (int y = static_cast<int>(origin.y); y <= origin.y + size.height * scale; ++y)
            for (int x = static_cast<int>(origin.x); x <= origin.x + size.width * scale; ++x) {
                // Pixels whose centre lies inside the map (not on its edge) belong to some tile.
                const float cx = x + 0.5f - origin.x, cy = y + 0.5f - origin.y;
                if (cx <= 0.01f || cy <= 0.01f || cx >= size.width * scale - 0.01f ||
                    cy >= size.height * scale - 0.01f)
                    continue;
                const Color4B c = screen(x, y);
                if (c != red && c != green && mixed++ == 0)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " is " << int(c.r) << ", " << int(c.g)
                                  << ", " << int(c.b) << ", " << int(c.a);
            }
        EXPECT_EQ(mixed, 0);
        if (tile < 2) return;
        const int rows = static_cast<int>(map->getMapSize().height);
        for (int ty = 0; ty < rows; ++ty)
            for (int tx = 0; tx < static_cast<int>(map->getMapSize().width); ++tx) {
                const int x = static_cast<int>(origin.x + (tx + 0.5f) * tile);
                const int y = static_cast<int>(origin.y + (rows - ty - 0.5f) * tile);
                EXPECT_EQ(screen(x, y), (tx + ty) % 2 ? green : red) << "tile " << tx << ", " << ty;
            }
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

TEST_F(TMXTiledMapTest, ScaledMapsOfTwoColoursShowNoSeam) {
    // Red and green lie side by side in the picture: linear filtering near a tile's edge once
    // mixed the other one in.
    TMXTiledMap* map = TMXTiledMap::create(writeMap(
        "board.tmx", checkerboard(12, 8), "tilewidth=\"4\" tileheight=\"4\"", {12, 8, 4, "tiles.png"}));
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->getTilesets()[0].padded);
    scene()->addChild(map);
    for (float scale : {0.37f, 0.5f, 0.81f, 1.0f, 1.5f, 2.7f, 6.3f})
        expectSeamless(map, scale, Vec2(100.37f, 50.61f));
}

TEST_F(TMXTiledMapTest, AtOneToOneTheMapShowsThePicturePixelForPixel) {
    // Every pixel of the two tiles differs from its neighbours.
    auto texel = [](int x, int y) {
        return Color4B(static_cast<uint8_t>(30 + x * 28), static_cast<uint8_t>(40 + y * 50), 90, 255);
    };
    writePng("pattern.png", 8, 4, texel);
    // Tile 1, tile 2, tile 1 flipped left to right; below: an id the picture has no tile for.
    const uint32_t flipped = 1u | TMXLayer::FLIPPED_HORIZONTALLY;
    Log::setEchoToStderr(false);
    TMXTiledMap* map = TMXTiledMap::create(
        writeMap("pattern.tmx",
                 "<layer name=\"l\" width=\"3\" height=\"2\"><data encoding=\"csv\">1,2," +
                     std::to_string(flipped) + ",0,9,0</data></layer>",
                 "tilewidth=\"4\" tileheight=\"4\"", {3, 2, 4, "pattern.png"}));
    ASSERT_NE(map, nullptr);
    map->setPosition(200, 100);
    scene()->addChild(map);
    Log::clear();
    frame();
    Log::setEchoToStderr(true);
    EXPECT_TRUE(Log::contains("1 tiles name ids beyond their tileset's picture"));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << "tile pixel " << x << ", " << y);
            const int sy = 100 + 4 + (3 - y);  // the top row (tiles y down) from the screen's y up
            EXPECT_EQ(screen(200 + x, sy), texel(x, y));
            EXPECT_EQ(screen(204 + x, sy), texel(4 + x, y));
            EXPECT_EQ(screen(208 + x, sy), texel(3 - x, y));
            EXPECT_EQ(screen(204 + x, 100 + (3 - y)), Color4B(0, 0, 0, 255)) << "the unknown id stays empty";
        }
}

TEST_F(TMXTiledMapTest, TilesetsTooLargeToPadAreDrawnInsetAndStillShowNoSeam) {
    // 6000 one-pixel tiles: padded to three pixels each they would need an atlas wider than any
    // texture.
    writePng("strip.png", 6000, 1,
             [](int x, int) { return x % 2 ? Color4B(0, 255, 0, 255) : Color4B(255, 0, 0, 255); });
    Log::setEchoToStderr(false);
    Log::clear();
    TMXTiledMap* map = TMXTiledMap::create(writeMap(
        "strip.tmx", checkerboard(16, 8), "tilewidth=\"1\" tileheight=\"1\"", {16, 8, 1, "strip.png"}));
    Log::setEchoToStderr(true);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(Log::contains("its tiles are drawn inset"));
    EXPECT_FALSE(map->getTilesets()[0].padded);
    scene()->addChild(map);
    for (float scale : {0.7f, 3.3f, 7.9f}) expectSeamless(map, scale, Vec2(300.25f, 200.75f));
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
