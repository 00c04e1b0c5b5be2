/*
 * Holds the game's one sound controller and the list of shared groups; the preload and the key
 * list walk that same list, so a group added there reaches both.
 */
#include "game/shell/Common.h"

YQAudioControllerSound Common::sound;

namespace {
const char* const kCommonEffectGroups[] = {"Common", "Home"};
}

void Common::loadCommonEffect() {
    for (const char* group : kCommonEffectGroups) sound.preload(group);
}

std::vector<std::string> Common::getCommonEffectKeys() {
    std::vector<std::string> keys;
    for (const char* group : kCommonEffectGroups) {
        const std::vector<std::string> groupKeys = YQAudioTable<SoundTemplate>::groupKeys(group);
        // Keys are appended as they come; one present in both groups would be listed twice.
        keys.insert(keys.end(), groupKeys.begin(), groupKeys.end());
    }
    return keys;
}

void Common::playSound(const std::string& key) {
    if (!key.empty() && hasSoundKey(key)) sound.play(key);
}
