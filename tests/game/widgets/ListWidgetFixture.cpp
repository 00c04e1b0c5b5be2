/*
 * Puts the particle choice and the sprite shaders back around each list test, and measures what
 * sounds and where a node stands.
 */
#include "ListWidgetFixture.h"

#include <vector>

#include "audio/AudioEngine.h"
#include "engine/core/Node.h"
#include "framework/shaders/QZSpriteShader.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/PUtils.h"
#include "game/shell/SoundTable.h"

void ListWidgetFixture::SetUp() {
    WidgetsTest::SetUp();
    PUtils::s_prePlayParticleIndex = -1;
}

void ListWidgetFixture::TearDown() {
    // Shaders go first, while what the base fixture set up still stands.
    QZSpriteShader::releaseAllShaders();
    WidgetsTest::TearDown();
}

int ListWidgetFixture::soundingCount(const std::string& key) {
    const SoundTemplate* row = YQAudioTable<SoundTemplate>::find(key);
    if (!row) return 0;
    std::vector<std::string> files;
    // A row holds its files as one text split at colons; a playing or paused sound of one of them
    // counts, so "a:b" matches either file.
    YQAudioController::split(row->files, ":", files);
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    int count = 0;
    for (int id : audio->getAudioIds()) {
        for (const std::string& file : files)
            if (audio->getFile(id) == file && QZUtils::isEffectPlayingOrPaused(id)) ++count;
    }
    return count;
}

engine::Vec2 ListWidgetFixture::worldOf(const engine::Node* node) {
    const engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}
