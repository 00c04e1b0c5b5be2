#pragma once
// Small game-wide services as statics: the short names of the game numbers, the screen shape, the
// advertisements and the store channel's sign-in button. Main thread only.
// Each area keeps to a block of its own below.

#include <map>
#include <string>
#include <vector>

#include "engine/math/Size.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/GameNumber.h"
#include "game/shell/SoundTable.h"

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

    // --- screen, advertisements and sign-in (CommonDevice.cpp) ---
    // True when the engine window's longer side over its shorter side exceeds 1.8277777.
    static bool isWideScreenDevice();
    // The banner at the bridge's default place, with the ad unit of the settings table.
    static void showAds();
    // The banner's size in design points (zero when the Java side gives none).
    static engine::Size getAdsSize();
    // An interstitial at `location` on every call (or as the flags force it).
    static void showChartBoost(QZChartboostLocation location, bool flag, bool flag2);
    // The play-button interstitial (debounced by the framework).
    static void showChartBoostOnPlayButton(bool flag);
    // Show and hide the store channel's game-service sign-in button.
    static void showVantorSignInButton();
    static void hideVantorSignInButton();
    // The value of a per-platform setting ("Google:THIS_APP_ID"); a missing row is logged and
    // gives "".
    static std::string getSetting(const char* key);

    // --- sound (CommonSound.cpp) ---
    // The one sound controller of the game: built while the library loads, alive until exit.
    static YQAudioControllerSound sound;
    // Plays the sound table's row `key` through `sound`; an empty key or one the table lacks is no
    // sound (nothing is played or logged).
    static void playSound(const std::string& key);
    // Preloads the sound groups every scene uses: "Common", then "Home".
    static void loadCommonEffect();
    // The keys loadCommonEffect preloads, in its order.
    static std::vector<std::string> getCommonEffectKeys();
};
