#include "game/shell/Common.h"

YQAudioControllerSound Common::sound;

void Common::loadCommonEffect() {
    sound.preload("Common");
    sound.preload("Home");
}

void Common::playSound(const std::string& key) {
    if (!key.empty() && hasSoundKey(key)) sound.play(key);
}
