/*
 * Row lookup and key test ask the table the same question, so hasSoundKey is true exactly when
 * find returns a row. The scene music comes from a fixed switch that does not consult the table.
 */
#include "game/shell/SoundTable.h"

const SoundTemplate* YQAudioTable<SoundTemplate>::find(const std::string& key) {
    return ConfigDataTemplate<SoundTemplate>::Tem(key);
}

std::vector<std::string> YQAudioTable<SoundTemplate>::groupKeys(const std::string& group) {
    std::vector<std::string> keys;
    // The shared list is refilled by the next Lis(), so the keys are copied out at once.
    for (const SoundTemplate* row : *ConfigDataTemplate<SoundTemplate>::Lis(group)) keys.push_back(row->key);
    return keys;
}

bool hasSoundKey(const std::string& key) {
    return ConfigDataTemplate<SoundTemplate>::Tem(key) != nullptr;
}

const char* getGameBgMusicKey(int gameNumber) {
    // Scenes sharing a track share a return: 5 gives "BGM:002", while 0, 23 or a negative number
    // reaches the default.
    switch (gameNumber) {
        case 1:
        case 8:
        case 11:
        case 12:
            return "BGM:001";
        case 2:
        case 5:
        case 6:
        case 7:
        case 13:
        case 14:
            return "BGM:002";
        case 3:
        case 4:
        case 9:
        case 10:
        case 21:
        case 22:
            return "BGM:003";
        case 24:
            return "BGM:Homepage";
        default:
            return "BGM:004";
    }
}
