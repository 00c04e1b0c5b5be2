#include "WidgetPaintFixture.h"

#include "audio/AudioEngine.h"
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
    while (start <= row->files.size()) {
        const size_t end = row->files.find(':', start);
        if (sounding(row->files.substr(start, end - start))) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}
