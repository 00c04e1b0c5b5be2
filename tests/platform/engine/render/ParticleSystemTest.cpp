// Particle systems from plists: emission, duration, position types, auto-remove, embedded
// pictures and bad files.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "GLTestEnvironment.h"
#include "RenderNodeFixture.h"
#include "SampleFiles.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/FileUtilsDelegate.h"

using namespace engine;

namespace {

// Counts the whole-file reads of each path.
class CountingReads : public FileUtilsDelegate {
  public:
    // Takes a share of the map, not a copy, so that the test can go on reading the counts after
    // the delegate has been handed to FileUtils or dropped by it.
    explicit CountingReads(std::shared_ptr<std::map<std::string, int>> reads) : _reads(std::move(reads)) {}
    // The count goes up before the read is tried, so a read that fails is counted too. A path not
    // seen before starts at zero in the map, so its first read leaves 1.
    bool readFile(const std::string& fullPath, std::vector<unsigned char>& out) override {
        ++(*_reads)[fullPath];
        return FileUtils::readFileFromDisk(fullPath, out);
    }

  private:
    // Held together with the test body, which keeps the other share that countReads() returned.
    std::shared_ptr<std::map<std::string, int>> _reads;
};

// Adds an emitter writer, a read counter and a draw helper to the render node fixture. The tests
// write a plist first and create the system from its path, so the loading code runs on real files.
class ParticleSystemTest : public render_test::RenderNodeTest {
  protected:
    // A gravity emitter plist with `duration`, next to a white dot picture; `extraKeys` go at the
    // end of its dictionary.
    std::string writeEmitter(const std::string& name, float duration, int emitterType = 0,
                             const std::string& texture = "dot.png", const std::string& extraKeys = "") {
        // The dot is written at every call, even when `texture` names another picture. A test that
        // needs a missing picture therefore has to pass a name nobody writes.
        std::string png = writePng("dot.png", 4, 4, [](int, int) { return Color4B::white(); });
        // The plist goes into the directory of the dot, so that the bare file name in
        // textureFileName is found beside it. From "/tmp/x/dot.png" the part up to and including
        // the last slash is kept, giving "/tmp/x/" + name.
        std::string path = png.substr(0, png.find_last_of('/') + 1) + name;
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the path is returned and the file is read.
        std::ofstream(path)
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
               "<key>maxParticles</key><integer>50</integer>"
               "<key>duration</key><real>"
            << duration
            << "</real>"
               "<key>emitterType</key><integer>"
            << emitterType
            << "</integer>"
               "<key>particleLifespan</key><real>0.5</real>"
               "<key>angle</key><real>90</real><key>speed</key><real>100</real>"
               "<key>gravityx</key><real>0</real><key>gravityy</key><real>-50</real>"
               "<key>maxRadius</key><real>40</real><key>minRadius</key><real>0</real>"
               "<key>rotatePerSecond</key><real>90</real>"
               "<key>startParticleSize</key><real>8</real><key>finishParticleSize</key><real>2</real>"
               "<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0</real>"
               "<key>startColorBlue</key><real>0</real><key>startColorAlpha</key><real>1</real>"
               "<key>finishColorRed</key><real>1</real><key>finishColorAlpha</key><real>0</real>"
               "<key>blendFuncSource</key><integer>770</integer>"
               "<key>blendFuncDestination</key><integer>1</integer>"
               "<key>sourcePositionx</key><real>0</real><key>sourcePositiony</key><real>0</real>"
               "<key>textureFileName</key><string>"
            << texture << "</string>" << extraKeys << "</dict></plist>";
        return path;
    }
    void TearDown() override {
        // Done here and not in the tests, so that the counting delegate goes away even when an
        // ASSERT left the test early. It comes before the base teardown.
        FileUtils::setDelegate(nullptr);
        RenderNodeTest::TearDown();
    }
    // From here on every whole-file read is counted by path.
    std::shared_ptr<std::map<std::string, int>> countReads() {
        // Each call starts a new map and puts a new delegate in place of the former one, so counts
        // from an earlier call do not mix with the new ones.
        auto reads = std::make_shared<std::map<std::string, int>>();
        FileUtils::setDelegate(std::make_unique<CountingReads>(reads));
        return reads;
    }
    // Runs the system in the scene for ten frames (it must have emitted), draws it, takes it out.
    void emitAndDraw(ParticleSystem* ps) {
        // The scene has to hold the system while frames run; once it is taken out at the end, the
        // caller should not use the pointer again.
        ps->setPosition(300, 300);
        scene()->addChild(ps);
        // Ten frames are about 0.17 s. At the plist's rate of 50 / 0.5 = 100 particles a second
        // some 16 are out by then, and none has reached its life of 0.5 s.
        stepFrames(10);
        EXPECT_GT(ps->getParticleCount(), 0u);
        frame();
        ps->removeFromParent();
    }
};

TEST_F(ParticleSystemTest, EmitsForItsDurationThenAutoRemoves) {
    ParticleSystem* ps = ParticleSystem::create(writeEmitter("burst.plist", 0.2f));
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getTotalParticles(), 50);
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 100);  // 50 particles / 0.5 s life
    // Premultiplied picture: SRC_ALPHA becomes ONE, the destination factor stays.
    EXPECT_EQ(ps->getBlendFunc(), (BlendFunc{blend::ONE, blend::ONE}));
    ps->setAutoRemoveOnFinish(true);
    ps->setPosition(600, 300);
    scene()->addChild(ps);
    // At 100 particles a second about ten are out after 0.1 s; asking for more than five leaves
    // room for how the first frames are rounded.
    stepFrames(6);  // 0.1 s
    EXPECT_GT(ps->getParticleCount(), 5u);
    EXPECT_TRUE(ps->isActive());
    frame();
    // The clock now stands past 0.3 s, beyond the duration of 0.2 s, so emission has ended
    // although the last particles still live.
    stepTime(0.2f);
    EXPECT_FALSE(ps->isActive());
    // 0.6 s is longer than the life of 0.5 s, so the last particle emitted is dead afterwards.
    // From here `ps` may be gone with its removal, which is why the scene is asked and not the
    // system.
    stepTime(0.6f);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);  // removed itself once empty
}

TEST_F(ParticleSystemTest, EndlessSystemsKeepEmittingAndRadiusModeOrbits) {
    // A duration of -1 stands for an endless system, and emitter type 1 selects the radius mode,
    // which uses the radius and rotation keys of the plist.
    ParticleSystem* ps = ParticleSystem::create(writeEmitter("ring.plist", -1, 1));
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    ps->setPosition(300, 300);
    scene()->addChild(ps);
    // Three seconds are six particle lives, so the first particles are long dead and those counted
    // are later ones. Rate times life, 100 x 0.5, settles near 50; more than 20 is asked for.
    stepTime(3);
    EXPECT_TRUE(ps->isActive());
    EXPECT_GT(ps->getParticleCount(), 20u);
    frame();
}

// Emits particles at rest in one place and then moves the node. Free particles must still be seen
// at the old place, grouped ones at the new place.
TEST_F(ParticleSystemTest, FreeParticlesStayWhereTheyWereEmitted) {
    for (auto type : {ParticleSystem::PositionType::FREE, ParticleSystem::PositionType::GROUPED}) {
        ParticleSystem* ps = ParticleSystem::create(writeEmitter("free.plist", -1));
        ps->setPositionType(type);
        // With no speed and no gravity only the node's own move can shift a particle on the
        // screen. The long life and the equal start and end values keep it from dying, fading or
        // shrinking in between.
        ps->setSpeed(0);
        ps->setGravity(Vec2());
        ps->setLife(10);
        // One frame at 1000 a second emits about 16 particles, below the plist's limit of 50, so a
        // single step is enough to have something to look at.
        ps->setEmissionRate(1000);
        ps->setStartColor(Color4F(1, 1, 1, 1));
        ps->setEndColor(Color4F(1, 1, 1, 1));
        ps->setStartSize(6);
        ps->setEndSize(6);
        ps->setPosition(100, 600);
        scene()->addChild(ps);
        stepFrames(1);
        // Emission has to end before the node moves. Otherwise the next frame would emit at the
        // new place as well, and free particles would show at both.
        ps->stopSystem();
        ps->setPosition(700, 600);
        frame();
        bool free = type == ParticleSystem::PositionType::FREE;
        // Each line compares two truths: white must be seen at the old place exactly when the type
        // is FREE, and at the new place exactly when it is not.
        EXPECT_EQ(render_test::near(screen(100, 600), Color4B::white(), 2), free);
        EXPECT_EQ(render_test::near(screen(700, 600), Color4B::white(), 2), !free);
        // Taken out before the next type is tried, so that its dots are not on the screen when the
        // other type is checked.
        ps->removeFromParent();
    }
}

// The picture a plist embeds (no file of its name exists), as base64 of a gzip'd file.
std::string embedded(const std::vector<unsigned char>& file) {
    // The bytes are compressed first and then turned into text, since a plist string cannot hold
    // raw bytes. The result is meant for the `extraKeys` of writeEmitter, with a texture name that
    // has no file.
    return "<key>textureImageData</key><string>" + render_test::base64(render_test::deflate(file, true)) +
           "</string>";
}

TEST_F(ParticleSystemTest, EmbeddedPicturesAreDecodedWhenNoFileOfTheirNameExists) {
    // Only the bytes of this file are used. It stays on disk as picture.png, a name that no plist
    // here refers to, so it cannot be taken for the embedded picture.
    std::ifstream in(writePng("picture.png", 5, 3, [](int, int) { return Color4B(0, 0, 255, 255); }),
                     std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as the
    // declaration of a function.
    const std::vector<unsigned char> png((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    // What particle editors write: a TIFF with unassociated alpha, LZW-compressed.
    const std::vector<unsigned char> tiff = render_test::encodeTiff(
        {5, 3, 4, COMPRESSION_LZW, false, 0, 0, [](int x, int) { return Color4B(255, 255, 255, x * 60); }});
    const std::pair<const char*, std::vector<unsigned char>> cases[] = {{"embedded.tiff", tiff},
                                                                        {"embedded.png", png}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        ParticleSystem* ps =
            ParticleSystem::create(writeEmitter("embedded.plist", -1, 0, c.first, embedded(c.second)));
        ASSERT_NE(ps, nullptr);
        Texture2D* texture = ps->getTexture();
        ASSERT_NE(texture, nullptr);
        // 5 x 3 tells the embedded picture from dot.png, which is 4 x 4 and lies in the same
        // directory.
        EXPECT_EQ(texture->getContentSize(), Size(5, 3));
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        // A picture without a file still gets a key in the cache. The '#' matters in this search,
        // as the word alone is also in the name of the plist.
        EXPECT_NE(TextureCache::getInstance()->getKeyForTexture(texture).find("#embedded"),
                  std::string::npos);
        emitAndDraw(ps);
    }
}

TEST_F(ParticleSystemTest, BadFilesGiveNullAndALogLine) {
    // The failures below are expected, so their log lines are kept off stderr; Log::lines() is
    // still filled and is checked for each file.
    Log::setEchoToStderr(false);
    // A well-formed emitter whose picture is missing and which embeds none, so that the picture is
    // the only reason to refuse it.
    std::string noTexture = writeEmitter("notex.plist", 1, 0, "missing.png");
    std::string dir = noTexture.substr(0, noTexture.find_last_of('/') + 1);
    // Ends after a key, with neither a value nor the closing tags, so the parser meets the end of
    // the file inside the dictionary.
    std::ofstream(dir + "broken.plist") << "<plist><dict><key>maxParticles</key>";
    std::ofstream(dir + "zero.plist")
        << "<plist><dict><key>maxParticles</key><integer>0</integer></dict></plist>";
    // Counts beyond int were once converted before their range check.
    std::ofstream(dir + "huge.plist")
        << "<plist><dict><key>maxParticles</key><real>1e20</real></dict></plist>";
    // The same on the negative side and as text: -3e9 lies below the smallest 32-bit int,
    // -2147483648, and comes from a string element, not from a number.
    std::ofstream(dir + "huge-text.plist")
        << "<plist><dict><key>maxParticles</key><string>-3e9</string></dict></plist>";
    // Embedded pictures that are no gzip stream, or a damaged TIFF once inflated.
    const std::string notGzip = writeEmitter("not-gzip.plist", 1, 0, "missing.tiff",
                                             "<key>textureImageData</key><string>TU0AKg==</string>");
    std::vector<unsigned char> tiff = render_test::encodeTiff(
        {4, 4, 4, COMPRESSION_LZW, false, 0, 0, [](int, int) { return Color4B::white(); }});
    // Half of the file is cut off before it is compressed. The gzip stream around it is therefore
    // whole and inflates well, and the damage is met only when the TIFF is decoded.
    tiff.resize(tiff.size() / 2);
    const std::string badTiff = writeEmitter("bad-tiff.plist", 1, 0, "missing.tiff", embedded(tiff));
    for (const std::string& f : {dir + "absent.plist", dir + "broken.plist", dir + "zero.plist", noTexture,
                                 dir + "huge.plist", dir + "huge-text.plist", notGzip, badTiff}) {
        SCOPED_TRACE(f);
        // Cleared for each file, so that a line found afterwards was logged for this file and not
        // for the one before.
        Log::clear();
        EXPECT_EQ(ParticleSystem::create(f), nullptr);
        EXPECT_FALSE(Log::lines().empty());
    }
    Log::setEchoToStderr(true);
}

TEST_F(ParticleSystemTest, ThePictureToDecodeAheadIsTheOneTheEmitterLoads) {
    Log::setEchoToStderr(false);
    const std::string beside = writeEmitter("beside.plist", 1);
    const std::string dir = beside.substr(0, beside.find_last_of('/') + 1);
    // The answer is a full path: the directory of the plist plus the name in textureFileName.
    EXPECT_EQ(ParticleSystem::getTextureFileOf(beside), dir + "dot.png");
    ParticleSystem* ps = ParticleSystem::create(beside);
    ASSERT_NE(ps, nullptr);
    // The cache key of the loaded texture must be the same string as the path given above. A
    // picture decoded ahead under any other key would not be found, and the emitter would load it
    // again.
    EXPECT_EQ(TextureCache::getInstance()->getKeyForTexture(ps->getTexture()), dir + "dot.png");
    // Nothing to decode ahead: a picture that is only embedded, one that is missing, no plist.
    std::ofstream(dir + "broken.plist") << "<plist><dict><key>textureFileName</key>";
    // dot.png lies beside the three files that writeEmitter or this test wrote here, so an empty
    // answer also shows that no other picture is offered in place of the one named.
    for (const std::string& f :
         {writeEmitter("only-embedded.plist", 1, 0, "missing.tiff",
                       "<key>textureImageData</key><string>TU0AKg==</string>"),
          writeEmitter("missing.plist", 1, 0, "missing.png"), dir + "absent.plist", dir + "broken.plist"})
        EXPECT_EQ(ParticleSystem::getTextureFileOf(f), "") << f;
    Log::setEchoToStderr(true);
}

// What an emission made of its file, and where its particles stand after the same frames.
struct Emitted {
    int total;
    float rate, life, duration;
    BlendFunc blend;
    // Compared by address and not owned: two emissions are equal only if they use the very same
    // texture, not merely one that looks alike.
    Texture2D* texture;
    size_t count;
    std::vector<unsigned char> pixels;  // a row through the emitter
    // The floats are compared exactly, without a tolerance, since the same file, seed and frames
    // have to repeat the same values.
    bool operator==(const Emitted& o) const {
        return total == o.total && rate == o.rate && life == o.life && duration == o.duration &&
               blend == o.blend && texture == o.texture && count == o.count && pixels == o.pixels;
    }
};

TEST_F(ParticleSystemTest, ASecondEmissionReadsNoFileAndGivesTheSameParticles) {
    std::ifstream in(writePng("picture.png", 4, 4, [](int, int) { return Color4B(0, 255, 0, 255); }),
                     std::ios::binary);
    const std::vector<unsigned char> png((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    // Both plists are written before any counting starts. No file called inside.png is written, so
    // the second case has to use its embedded data.
    const std::pair<const char*, std::string> cases[] = {
        {"a picture beside the plist", writeEmitter("beside.plist", -1)},
        {"an embedded picture", writeEmitter("inside.plist", -1, 0, "inside.png", embedded(png))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // A new map for each case, so that the reads of the first case do not show in the second.
        auto reads = countReads();
        auto emit = [&] {
            ParticleSystem* ps = ParticleSystem::create(c.second);
            EXPECT_NE(ps, nullptr);
            // An ASSERT cannot be used here, because it returns without a value and this lambda
            // has to return one. An empty result is given back instead, after the failure has been
            // recorded.
            if (!ps) return Emitted{};
            // Set before the first frame, so that each emission draws the same random numbers from
            // its first particle on.
            ps->setRandomSeed(7);
            ps->setPosition(300, 300);
            scene()->addChild(ps);
            stepFrames(10);
            frame();
            Emitted e{
                ps->getTotalParticles(), ps->getEmissionRate(), ps->getLife(),          ps->getDuration(),
                ps->getBlendFunc(),      ps->getTexture(),      ps->getParticleCount(), {}};
            // Forty points, x from 260 to 338 in steps of two, on the height of the emitter; with
            // four bytes each the row is 160 bytes long.
            for (int x = 260; x < 340; x += 2) {
                const Color4B p = screen(x, 300);
                e.pixels.insert(e.pixels.end(), {p.r, p.g, p.b, p.a});
            }
            // The next emission is drawn at the same place, so this one must be gone or its dots
            // would be in the other's row.
            ps->removeFromParent();
            return e;
        };
        const Emitted first = emit();
        // A copy of the counts as they stand now. The map behind `reads` goes on changing and
        // could not be compared with itself.
        const std::map<std::string, int> afterFirst = *reads;
        EXPECT_EQ(afterFirst.at(c.second), 1);
        const Emitted second = emit();
        EXPECT_TRUE(first == second);
        // Two emissions that both failed or both stayed empty would compare equal as well; this
        // rules that out.
        EXPECT_GT(second.count, 0u);
        // The whole map is compared, not just the entry of the plist, so reading the picture again
        // would show too.
        EXPECT_EQ(*reads, afterFirst) << "the second emission read a file";
        // The picture to decode ahead comes from the same kept dictionary.
        ParticleSystem::getTextureFileOf(c.second);
        EXPECT_EQ(*reads, afterFirst);

        // Once forgotten, the file is read again and gives the same emitter.
        ParticleSystem::purgeCachedFiles();
        // The purge forgets the files but must not change the result: equality covers the
        // texture's address, so the emitter has to come back with the same texture.
        EXPECT_TRUE(emit() == first);
        EXPECT_EQ(reads->at(c.second), 2);
    }
}

TEST_F(ParticleSystemTest, ADamagedPlistLogsAtEveryAttempt) {
    Log::setEchoToStderr(false);
    const std::string good = writeEmitter("good.plist", 1);
    const std::string broken = good.substr(0, good.find_last_of('/') + 1) + "broken.plist";
    std::ofstream(broken) << "<plist><dict><key>maxParticles</key>";
    auto reads = countReads();
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Cleared before each attempt, so the second one has to log its own line and cannot pass
        // on that of the first.
        Log::clear();
        EXPECT_EQ(ParticleSystem::create(broken), nullptr);
        EXPECT_FALSE(Log::lines().empty());
    }
    EXPECT_EQ(reads->at(broken), 2) << "nothing is kept of a file that does not parse";
    Log::setEchoToStderr(true);
}

TEST_F(ParticleSystemTest, NumbersThatAreNoNumbersReadAsTheirDefaults) {
    const std::string path = writeEmitter("nan.plist", -1);
    std::ifstream in(path);
    // The text of a valid emitter serves as a template, so each variant below differs from a
    // working file only in the values replaced.
    const std::string emitter((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The emitter with the value element after each of `keys` replaced by `value`.
    auto with = [&emitter](std::initializer_list<const char*> keys, const std::string& value) {
        std::string text = emitter;
        for (const char* key : keys) {
            // 11 is the length of "<key>" plus "</key>", 5 + 6, so `at` stands just behind the
            // closing tag of the key: for maxParticles 12 + 11 = 23 characters after the match.
            // The result of the search is not checked, so each key passed in must be in the
            // template.
            const size_t at = text.find(std::string("<key>") + key + "</key>") + std::strlen(key) + 11;
            // Looks for the next "</" and then for the '>' that ends that tag. For maxParticles
            // the piece cut out is the whole of <integer>50</integer>, so the new element may have
            // another type.
            const size_t end = text.find('>', text.find("</", at)) + 1;
            text.replace(at, end - at, value);
        }
        return text;
    };
    Log::setEchoToStderr(false);
    // Opening the file again empties it, and the temporary stream is closed at the end of the
    // line, so the create below reads the new text in full.
    std::ofstream(path) << with({"maxParticles"}, "<real>nan</real>");
    EXPECT_EQ(ParticleSystem::create(path), nullptr) << "a particle count that is no number is no count";
    Log::setEchoToStderr(true);

    // NaN colours and sizes once reached the colour-byte conversion of every drawn particle.
    std::ofstream(path) << with({"startColorRed", "startColorAlpha", "finishColorAlpha", "startParticleSize"},
                                "<real>nan</real>");
    ParticleSystem::purgeCachedFiles();  // the file changed under its name
    ParticleSystem* ps = ParticleSystem::create(path);
    ASSERT_NE(ps, nullptr);
    // A system that was created is not proof enough; its particles have to be emitted and drawn
    // for the colours and sizes to be used.
    emitAndDraw(ps);
}

}  // namespace
