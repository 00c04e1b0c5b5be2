#include "game/shell/Common.h"

YQAudioControllerSound Common::sound;

void Common::loadCommonEffect() {
    sound.preload("Common");
    sound.preload("Home");
}
