#pragma once
// One intro exchange of a game room: the heroine's and a guest's voiced line, who speaks first,
// the speech labels, animations and how long each turn lasts. Readers copy the record.

#include <string>

#include "game/tables/ConfigDataTemplate.h"

// Keyed by room and turn number: "P002:1" ... "P012:3".
struct AnimeTemplate {
    std::string key;
    bool princessFirst = false;    // true: the heroine speaks first, the guest answers
    std::string princessSoundKey;  // sound-table key of her voice line
    std::string princessText;
    std::string princessAnimation;  // animation of the heroine's skeleton played as she speaks
    std::string princessLabel;      // speech label of the overlay layout: "talk" or "talk_02"
    float princessSeconds = 0;      // how long her turn lasts, seconds
    int guestModel = 0;             // the guest is character-model row "model" + guestModel
    std::string guestSoundKey;
    std::string guestText;
    std::string guestAnimation;
    std::string guestLabel;
    float guestSeconds = 0;
    int healthModelIndex = 0;  // a further model number, or -1 / 0 for none; kept by the overlay

    // Builds the 33 rows on first use and again after a change of the language name: Chinese
    // lines for "Chinese", English lines for every other name.
    static void InitData();
};
