#pragma once
// Small game-wide services as statics: the short names of the game numbers, the screen shape, the
// advertisements and the store channel's sign-in button. Main thread only.
// Each area keeps to a block of its own below.

#include <map>
#include <string>

#include "game/shell/GameNumber.h"

class Common {
public:
    Common() = delete;

    // --- game names (Common.cpp) ---
    // The scene's short name ("P004Sclect" for 5); a number without one is "P" and the number,
    // zero-padded to three digits ("P020", "P000"; all digits above 999).
    static std::string getGameName(GameNumber number);
    // The number whose name is exactly `name`; otherwise the decimal number after the first
    // character ("P020" gives 20, "Pxyz" gives 0). A null or empty name is logged and gives 0.
    static GameNumber getGameNumber(const char* name);
    // Filled on the first lookup and kept for the run.
    static std::map<GameNumber, std::string> s_gameNamesMap;
};
