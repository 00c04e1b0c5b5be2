/*
 * Brackets each widget painting test with resets of shared sound, particle and shader state, and
 * answers questions about sounds and child nodes. SetUp calls the base first and TearDown calls it
 * last, so the resets run while the base fixture is up. The sound questions all end in
 * soundingCount, which walks the audio engine's live ids.
 */
#include "WidgetPaintFixture.h"

#include <gtest/gtest.h>

#include "audio/AudioEngine.h"
#include "engine/core/Node.h"
#include "engine/render/ParticleSystem.h"
#include "framework/shaders/QZSpriteShader.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/PUtils.h"
#include "game/shell/SoundTable.h"
#include "game/widgets/SpriteWithHue.h"

void WidgetPaintFixture::SetUp() {
    PaintTestFixture::SetUp();
    QZUtils::resetSoundForTests();
    Common::sound.reset();
    PUtils::s_prePlayParticleIndex = -1;
}

void WidgetPaintFixture::TearDown() {
    Common::sound.reset();
    QZUtils::resetSoundForTests();
    SpriteWithHue::releaseAllShaders();
    QZSpriteShader::releaseAllShaders();
    PaintTestFixture::TearDown();
}

int WidgetPaintFixture::soundingCount(const std::string& file) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    int count = 0;
    for (int id : audio->getAudioIds())
        if (audio->getFile(id) == file && QZUtils::isEffectPlayingOrPaused(id)) ++count;
    return count;
}

bool WidgetPaintFixture::sounding(const std::string& file) {
    return soundingCount(file) > 0;
}

bool WidgetPaintFixture::soundingKey(const std::string& key) {
    const SoundTemplate* row = YQAudioTable<SoundTemplate>::find(key);
    if (!row) return false;
    size_t start = 0;
    // Splits the row's colon-separated list: "a.mp3:b.mp3" gives end 5, then start 6 and no
    // further colon. The length npos - start is then larger than the rest, which substr cuts to
    // the end.
    while (start <= row->files.size()) {
        const size_t end = row->files.find(':', start);
        if (sounding(row->files.substr(start, end - start))) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

void WidgetPaintFixture::expectPieces(engine::Node* parent, std::initializer_list<Piece> pieces) {
    for (const Piece& p : pieces) {
        // ASSERT_NE leaves only this helper; the calling test goes on.
        ASSERT_NE(p.node, nullptr) << p.what;
        EXPECT_EQ(p.node->getParent(), parent) << p.what;
        EXPECT_EQ(p.node->getLocalZOrder(), p.z) << p.what;
        EXPECT_EQ(p.node->isVisible(), p.visible) << p.what;
    }
}

int WidgetPaintFixture::particleCount(engine::Node* node) {
    int n = 0;
    for (engine::Node* child : node->getChildren())
        if (dynamic_cast<engine::ParticleSystem*>(child)) ++n;
    return n;
}
