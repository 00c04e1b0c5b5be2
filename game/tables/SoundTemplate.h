#pragma once
// How one sound of the game is played. Every sound is played by its key in
// ConfigDataTemplate<SoundTemplate>, never by file name; groups are listed with Lis("P007").

#include <string>

#include "game/tables/ConfigDataTemplate.h"

// Keys are a group, ':' and a three-digit number or a name ("P003:017", "Common:button").
struct SoundTemplate {
    std::string key;
    std::string files;     // "sound/....mp3" paths joined by ':'; empty: the key plays nothing
    std::string playMode;  // "Order", "NoRepetitionRandom", anything else random; compared exactly
    float duration = 0;    // seconds; > 0 stops the sound then and keeps it busy until then
    float delay = 0;       // seconds before the sound starts
    bool loop = false;
    std::string blockers;  // keys joined by ','; a play request is refused while one of them is busy
    float volume = 0;      // the sound's own volume, 0 ... 1

    // Builds the 299 rows on first use and again after a change of the language name; "Chinese"
    // has longer durations for the three "P001" voice medleys.
    static void InitData();
};
