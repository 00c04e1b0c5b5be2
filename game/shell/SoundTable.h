#pragma once
// The sound table as the game's sound controller reads it, the key test every caller runs before
// playing a key or reading its row, and the background music of each scene. Main thread only.

#include <string>
#include <vector>

#include "components/YQAudioControllerT.h"
#include "game/tables/SoundTemplate.h"

template <>
struct YQAudioTable<SoundTemplate> {
    // The row of exactly `key`, or null; builds the table when due and never adds rows.
    static const SoundTemplate* find(const std::string& key);
    // The keys of the rows of `group` ("P001" or "P001:"), in key order.
    static std::vector<std::string> groupKeys(const std::string& group);
};

using YQAudioControllerSound = YQAudioControllerT<SoundTemplate>;

// True when `key` is a row of the sound table. Asking never adds a row, so a key that failed once
// keeps failing.
bool hasSoundKey(const std::string& key);

// The music key of a scene by its game number ("BGM:001" ... "BGM:004", "BGM:Homepage" for the hub);
// numbers without a key of their own play "BGM:004".
const char* getGameBgMusicKey(int gameNumber);
