// Common: the screen shape, advertisements, the store channel's sign-in button and the settings
// table lookups they use.

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "game/shell/Common.h"
#include "game/tables/CommonTemplate.h"
#include "game/tables/ConfigDataTemplate.h"

namespace {

const float kWideScreenRatio = 1.8277777f;
// One code for showing and for measuring, so that getAdsSize() asks about the banner showAds() put
// up.
const char kBannerCode = '5';

}  // namespace

bool Common::isWideScreenDevice() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // Taking the longer side first makes the answer the same in portrait and landscape. A 1920 x
    // 1080 window gives 1.778 and is not wide; 2400 x 1080 gives 2.222 and is.
    const float longer = window.width > window.height ? window.width : window.height;
    const float shorter = window.width > window.height ? window.height : window.width;
    // A window without a size counts as not wide, and the division below never sees zero.
    if (shorter <= 0) return false;
    return longer / shorter > kWideScreenRatio;
}

void Common::showAds() {
    // The temporary string lives until the call returns; a missing setting passes an empty ad
    // unit.
    QZUtils::showAds(getSetting("Google:GOOGLE_ADS_ID").c_str(), kBannerCode, -2, -2, 0, 0,
                     QZAlignmentViewport, engine::Vec2(0, 0));
}

engine::Size Common::getAdsSize() {
    return QZUtils::getAdsSize(kBannerCode);
}

void Common::showChartBoost(QZChartboostLocation location, bool flag, bool flag2) {
    QZUtils::showChartboost(1, flag, flag2, location);
}

void Common::showChartBoostOnPlayButton(bool flag) {
    QZUtils::showChartboostOnPlayButton(flag, true, true, 1);
}

void Common::showVantorSignInButton() {
    QZUtils::callaction_void(115, "");
}

void Common::hideVantorSignInButton() {
    QZUtils::callaction_void(116, "");
}

std::string Common::getSetting(const char* key) {
    // A null key is looked up, and logged, as "".
    const CommonTemplate* row = ConfigDataTemplate<CommonTemplate>::Tem(key ? key : "");
    if (!row) {
        engine::Log::print("Common", "getSetting: no setting \"%s\" in the settings table", key ? key : "");
        return std::string();
    }
    return row->value;
}
