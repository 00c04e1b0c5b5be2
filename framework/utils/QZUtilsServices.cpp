// Platform service requests: each wrapper builds the text of one bridge action. What lives here is
// the design-to-pixel conversion, the ads switch, the interstitial counter, the button debounces
// and the caches of device and store answers.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/storage/UserDefault.h"
#include "framework/utils/QZStringsInternal.h"
#include "framework/utils/QZUtils.h"

using qz::endsWith;
using qz::orEmpty;
using qz::startsWith;

namespace {

// Most methods flatten their arguments into one text, with commas or bars between the fields, and
// hand it with a fixed action number to callaction_void, callaction_retstr or
// callaction_void_callback. Answers come back as text and are compared or parsed here. What has to
// survive between calls sits in one ServiceState reached through services(). Banner, button and
// video positions pass through view() and toRuntime on their way out, and banner sizes come back
// through the inverse. showAds and updateMoreGameData need a started bridge, and the counted
// interstitial calls meet in one overload that owns the counter.
constexpr const char* kTag = "QZUtils";
// Path prefix by which getFolderFiles decides whether it reads a folder itself or asks the bridge
// for the listing.
constexpr const char* kDataArea = "/data/data/";

// -1 unset, else 0 / 1: a device test that is evaluated once per run.
struct OnceFlag {
    int value = -1;
};

// Holds the mutable state of these services in one place, so that the test reset can restore it
// with a single assignment. An empty deviceType, storeName or channel means that no answer has
// arrived yet.
struct ServiceState {
    bool adsDisabled = false;
    // The y of the last showAds call in design units, -1 before the first one.
    int lastBannerY = -1;
    // Counts the interstitial requests since the counter was last set back; startup, resume and
    // the play button share it.
    int interstitialCounter = 0;
    std::string deviceType, storeName, channel;
    OnceFlag iPhone5, lowPerformance, iosLowPerformance;
    std::string mossbrookLink;
};

// The static is built on first use, so a call made while other globals are still being constructed
// finds it ready. Callers get a reference and change the shared object itself.
ServiceState& services() {
    static ServiceState s;
    return s;
}

// The form in which booleans travel inside an action text.
const char* flag(bool on) {
    return on ? "1" : "0";
}

// Fields joined by one separator; null fields are empty.
std::string join(std::initializer_list<const char*> fields, char separator) {
    std::string out;
    // A separate flag rather than a test for empty output: an empty first field must still be
    // followed by its separator. {"", "x"} gives "|x", and {"a", nullptr, "b"} gives "a||b", so
    // later fields keep their positions.
    bool first = true;
    for (const char* f : fields) {
        if (!first) out += separator;
        out += orEmpty(f);
        first = false;
    }
    return out;
}

std::string number(int n) {
    return std::to_string(n);
}

// %f writes six decimals whatever the value, so 1.5 becomes "1.500000". The largest float has 39
// digits before the point; with sign, point and decimals that is 47 characters, which fits the
// buffer.
std::string sixDecimals(float f) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%f", static_cast<double>(f));
    return buf;
}

// "title|message", or the message alone without a title.
std::string titled(const char* title, const char* message) {
    // Only a null title drops the bar. An empty title keeps it: titled("", "x") gives "|x".
    return title ? join({title, message}, '|') : std::string(orEmpty(message));
}

// The defaults make the conversion an identity, which is what callers get while there is no GL
// view.
struct ViewMetrics {
    float scaleX = 1, scaleY = 1;
    float originX = 0, originY = 0;
};

// Read anew for each conversion, so a changed scale or viewport counts from the next call on.
ViewMetrics view() {
    ViewMetrics m;
    const engine::GLView* glView = engine::Director::getInstance()->getOpenGLView();
    if (glView) {
        m.scaleX = glView->getScaleX();
        m.scaleY = glView->getScaleY();
        m.originX = glView->getViewPortRect().origin.x;
        m.originY = glView->getViewPortRect().origin.y;
    }
    return m;
}

// The alignment decides how often the viewport origin is counted: not at all for None, twice for
// Double, once otherwise. With v 100, scale 2 and origin 30 the results are 200, 260 and 230. The
// final cast cuts the fraction toward zero.
int toRuntime(int v, float scale, float origin, QZAlignment alignment) {
    float r = static_cast<float>(v) * scale + origin;
    if (alignment == QZAlignmentDouble) r += origin;
    if (alignment == QZAlignmentNone) r -= origin;
    return static_cast<int>(r);
}

// The banner and the more-games data need the bridge started; calling them earlier is a
// programming error that ends the app.
bool requireStarted(const char* what) {
    // A false result means the director has already been told to end, so the caller has to return
    // without sending its action.
    if (QZUtils::isStarted()) return true;
    engine::Log::print(kTag, "%s: %s", what, "please call ::start");
    engine::Director::getInstance()->end();
    return false;
}

// The actions differ in their word for yes, "Y" for some and "1" for others, so the caller names
// it. Any other answer, an empty one included, counts as no.
bool isYes(const std::string& answer, const char* yes) {
    return answer == yes;
}

// Only a non-empty answer ends the asking: after an empty one the next call sends the action
// again. The returned reference points into the shared state, not to a temporary.
const std::string& askUntilAnswered(std::string& cache, int action) {
    if (cache.empty()) cache = QZUtils::callaction_retstr(action, "");
    return cache;
}

// The test runs on the first call and its result then stands until the state is reset. The bridge
// must therefore be able to name the device type before the first call, because a later answer no
// longer changes the flag. The tests are lambdas without captures, as they have to convert to a
// plain function pointer.
bool once(OnceFlag& f, bool (*test)(const std::string&)) {
    if (f.value < 0) f.value = test(QZUtils::getDeviceType()) ? 1 : 0;
    return f.value == 1;
}

}  // namespace

// ---------------------------------------------------------------- coordinates

int QZUtils::design2RuntimeX(int x, QZAlignment alignment) {
    const ViewMetrics m = view();
    return toRuntime(x, m.scaleX, m.originX, alignment);
}

int QZUtils::design2RuntimeY(int y, QZAlignment alignment) {
    const ViewMetrics m = view();
    return toRuntime(y, m.scaleY, m.originY, alignment);
}

// Sizes take the scale alone, never the viewport origin, which belongs to positions. The result is
// cut, not rounded: 10 at scale 1.25 is 12.5 and gives 12.
int QZUtils::design2RuntimeW(int w) {
    return static_cast<int>(static_cast<float>(w) * view().scaleX);
}

int QZUtils::design2RuntimeH(int h) {
    return static_cast<int>(static_cast<float>(h) * view().scaleY);
}

// Inverse of design2RuntimeW, but it stays a float, so no fraction is lost on the way back: 75
// pixels at scale 2 are 37.5 units.
float QZUtils::runtime2DesignW(int w) {
    return static_cast<float>(w) / view().scaleX;
}

float QZUtils::runtime2DesignH(int h) {
    return static_cast<float>(h) / view().scaleY;
}

// ---------------------------------------------------------------- advertisements

void QZUtils::setAdsDisabled(bool disabled) {
    services().adsDisabled = disabled;
}

// The switch is a plain flag. Setting it sends no action, so a banner that is already up stays
// until hideAds is called.
bool QZUtils::isAdsDisabled() {
    return services().adsDisabled;
}

void QZUtils::showAds(const char* adId, char position, int x, int y, int w, int h, QZAlignment alignment,
                      const engine::Vec2& offset) {
    if (!requireStarted("showAds")) return;
    // Stored before the ads switch is tested and before y is converted, so getAdsLastPosY returns
    // the caller's design value even when no banner is requested.
    services().lastBannerY = y;
    if (services().adsDisabled) return;
    // Negative positions and sizes of zero or less skip the conversion and reach the bridge
    // unchanged; scaling and shifting would turn them into other numbers.
    if (x >= 0) x = design2RuntimeX(x, alignment);
    if (y >= 0) y = design2RuntimeY(y, alignment);
    if (w > 0) w = design2RuntimeW(w);
    if (h > 0) h = design2RuntimeH(h);
    // The offset is a distance, so it uses the size conversion and leaves the viewport origin out.
    // Its fraction is cut before scaling as well as after.
    const int dx = design2RuntimeW(static_cast<int>(offset.x));
    const int dy = design2RuntimeH(static_cast<int>(offset.y));
    char text[255];
    std::snprintf(text, sizeof(text), "%c,%d,%d,%d,%d,%s,%d,%d", position, x, y, w, h, orEmpty(adId), dx, dy);
    callaction_void(12, text);
}

// Not tied to the ads switch, so a banner shown before ads were disabled can still be taken down.
void QZUtils::hideAds() {
    callaction_void(13, "");
}

bool QZUtils::isAdsVisible() {
    return isYes(callaction_retstr(36, ""), "Y");
}

bool QZUtils::isAdsReallyVisible() {
    return isYes(callaction_retstr(57, ""), "Y");
}

int QZUtils::getAdsLastPosY() {
    return services().lastBannerY;
}

// Asks for the size in pixels as "{w,h}" and returns design units. "{320,50}" at scale 2 becomes
// 160 by 25. A damaged or missing answer gives a zero size.
engine::Size QZUtils::getAdsSize(char kind) {
    // The action takes a C string, so the single letter gets its own terminator.
    const char text[2] = {kind, '\0'};
    const std::string answer = callaction_retstr(102, text);
    const size_t open = answer.find('{');
    // Both braces are optional: without an opening one parsing starts at the first character,
    // without a closing one it runs to the end. "320,50" therefore reads like "{320,50}". The
    // closing brace is searched from begin on, which keeps close - begin from going below zero.
    const size_t begin = open == std::string::npos ? 0 : open + 1;
    const size_t close = answer.find('}', begin);
    const std::string inner =
        answer.substr(begin, close == std::string::npos ? std::string::npos : close - begin);
    const size_t comma = inner.find(',');
    if (comma == std::string::npos) {
        // An empty answer gives the zero size silently; only text in an unexpected form is worth a
        // log line.
        if (!answer.empty())
            engine::Log::print(kTag, "getAdsSize: answer \"%s\" is not {w,h}", answer.c_str());
        return engine::Size(0, 0);
    }
    // Pixels of a banner: a number beyond int (or no number) is a damaged answer, not a size.
    const double w = std::strtod(inner.substr(0, comma).c_str(), nullptr);
    const double h = std::strtod(inner.substr(comma + 1).c_str(), nullptr);
    constexpr double kLimit = std::numeric_limits<int>::max();
    // Written as a negated "within range" test because strtod can return NaN, for which each
    // comparison is false; a plain "greater than" test would let it through. The check has to
    // precede the casts below, since converting a double outside int's range is undefined.
    if (!(std::fabs(w) <= kLimit && std::fabs(h) <= kLimit)) {
        engine::Log::print(kTag, "getAdsSize: answer \"%s\" is out of range", answer.c_str());
        return engine::Size(0, 0);
    }
    return engine::Size(runtime2DesignW(static_cast<int>(w)), runtime2DesignH(static_cast<int>(h)));
}

void QZUtils::prepareAdsFullScreen(const char* text) {
    if (!services().adsDisabled) callaction_void(41, text);
}

void QZUtils::showAdsFullScreen() {
    if (!services().adsDisabled) callaction_void(42, "");
}

// The location is ignored: one readiness answer serves all of them. With ads disabled the bridge
// is not asked.
bool QZUtils::isInterstitialReady(QZChartboostLocation) {
    if (services().adsDisabled) return false;
    return isYes(callaction_retstr(118, ""), "1");
}

void QZUtils::showChartboost(QZChartboostLocation location) {
    if (services().adsDisabled) return;
    callaction_void(31, number(static_cast<int>(location)).c_str());
}

// With everyN 3 the first two calls only count, and the third shows and sets the counter back to
// 0. A forced show resets it as well, so the next regular one is a full round away. The counter is
// at least 1 when compared, so an everyN of zero or less shows nothing unless forced.
void QZUtils::showChartboost(int everyN, bool force, bool force2, QZChartboostLocation location) {
    int& counter = services().interstitialCounter;
    ++counter;
    if (counter == everyN || force || force2) {
        // With ads disabled this call sends nothing, yet the counter still starts over.
        showChartboost(location);
        counter = 0;
    }
}

// The first run after installation and a skipped start do not advance the shared counter either.
void QZUtils::showChartboostOnAppStartup(bool skip, bool force, bool force2, int everyN) {
    if (isFirstRunAfterInstall() || skip) return;
    showChartboost(everyN, force, force2, QZChartboostLocationStartup);
}

void QZUtils::showChartboostOnAppResume(bool force, bool force2, int everyN) {
    showChartboost(everyN, force, force2, QZChartboostLocationResume);
}

void QZUtils::showChartboostOnPlayButton(bool, bool force, bool force2, int everyN) {
    // A refused press ends here: it neither counts toward an interstitial nor uses up the
    // first-play mark.
    if (!canClick("playClick", 3000)) return;
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // A missing key reads as true, so the first accepted press shows no interstitial and leaves
    // the counter alone. It only clears the mark, and later presses take this branch.
    if (!store->getBoolForKey("isFirstPlay", true)) {
        showChartboost(everyN, force, force2, QZChartboostLocationStartup);
        return;
    }
    store->setBoolForKey("isFirstPlay", false);
    // Written by the store's worker: this runs in the frame of the play press, and a write ends
    // with fsync.
    store->flushSoon();
}

void QZUtils::setChartboostParentControlEnabled() {
    callaction_void(97, "");
}

// The argument is ignored, here and in playGetFreeRewardVideo; the action text is empty.
bool QZUtils::isGetFreeRewardVideoReady(const char*) {
    return isYes(callaction_retstr(52, ""), "1");
}

void QZUtils::playGetFreeRewardVideo(const char*) {
    if (canClick("_playGetFree_", 2000)) callaction_void(51, "");
}

bool QZUtils::isOfferwallReady() {
    return isYes(callaction_retstr(93, ""), "1");
}

void QZUtils::showOfferwall() {
    callaction_void(92, "");
}

void QZUtils::checkOfferwallRewardOnStartup() {
    callaction_void(96, "");
}

// ---------------------------------------------------------------- more games and rating

void QZUtils::showMoreGameButton(int x, int y, int w, int h, const char* text1, const char* text2,
                                 QZAlignment alignment, char letter) {
    // Negative positions go through unconverted, as in showAds, but width and height are scaled
    // without a test.
    if (x >= 0) x = design2RuntimeX(x, alignment);
    if (y >= 0) y = design2RuntimeY(y, alignment);
    w = design2RuntimeW(w);
    h = design2RuntimeH(h);
    char head[30];
    std::snprintf(head, sizeof(head), "%d,%d,%d,%d,%c", x, y, w, h, letter);
    // The two captions are appended outside the fixed buffer, so their length is not bound by it.
    const std::string text = std::string(head) + "," + orEmpty(text1) + "," + orEmpty(text2);
    callaction_void(19, text.c_str());
}

void QZUtils::hideMoreGameButton() {
    callaction_void(20, "");
}

void QZUtils::setMoreGameFolder(const char* folder) {
    callaction_void(24, folder);
}

void QZUtils::showMoreGameDialog(const char* text1, const char* text2) {
    callaction_void(25, join({text1, text2}, ',').c_str());
}

void QZUtils::setMoreGameDialogClickCallbackEnabled(bool enabled) {
    callaction_void(83, flag(enabled));
}

void QZUtils::setRateClickCallbackEnabled(bool enabled) {
    callaction_void(86, flag(enabled));
}

void QZUtils::setMoreGameEventCallbackEnabled() {
    callaction_void(89, "");
}

void QZUtils::updateMoreGameData(const char* text, bool on, const char* appId) {
    // A missing or placeholder id only raises a message box; the update below is still attempted.
    if (!appId || !*appId || std::strcmp(appId, "debug_appid") == 0) showMessage("ERROR", "please set APPID");
    if (!requireStarted("updateMoreGameData")) return;
    callaction_void(21, join({text, flag(on), appId}, ',').c_str());
}

// Reads the answer the other way round from isYes: only "0" means disabled, so an empty answer
// counts as enabled.
bool QZUtils::isMoreGameEnabled() {
    return callaction_retstr(79, "") != "0";
}

// The four rating calls end here and send the same text; now selects action 23 instead of 22. Of
// them only promptForRating uses 23.
void QZUtils::callRating(bool now, const char* title, const char* message, const char* link, bool on) {
    callaction_void(now ? 23 : 22, join({title, message, link, flag(on)}, ',').c_str());
}

void QZUtils::checkRatingOnStartup(const char* title, const char* message, const char* link, bool on) {
    callRating(false, title, message, link, on);
}

// Same request as checkRatingOnStartup with the last field fixed to "0".
void QZUtils::firstTimeRating(const char* title, const char* message, const char* link) {
    callRating(false, title, message, link, false);
}

void QZUtils::promptForRating(const char* title, const char* message, const char* link, bool on) {
    callRating(true, title, message, link, on);
    // The request returns no result, so this event counts prompts, not ratings given.
    umengEvent0("initiativeRate");
}

// ---------------------------------------------------------------- message boxes

void QZUtils::showMessage(const char* message) {
    callaction_void_callback(7, -1, orEmpty(message), nullptr);
}

void QZUtils::showMessage(const char* title, const char* message) {
    // A plain message has no choice to report back, hence the tag -1 and the null callback.
    callaction_void_callback(7, -1, titled(title, message).c_str(), nullptr);
}

void QZUtils::showMessageYesNo(const char* message, int tag, const ActionCallback& callback) {
    callaction_void_callback(3, tag, orEmpty(message), callback);
}

void QZUtils::showMessageYesNo(const char* title, const char* message, int tag,
                               const ActionCallback& callback) {
    callaction_void_callback(3, tag, titled(title, message).c_str(), callback);
}

void QZUtils::showMessage3Button(const char* message, int tag, const ActionCallback& callback) {
    callaction_void_callback(27, tag, orEmpty(message), callback);
}

void QZUtils::showMessage3Button(const char* title, const char* message, const char* button1,
                                 const char* button2, const char* button3, int tag,
                                 const ActionCallback& callback) {
    // Unlike in titled, a null title leaves an empty first field here, so the message stays in
    // second place.
    std::string text = join({title, message, button1}, '|');
    // A null button is left out together with its bar. Title "T", message "M" and buttons "A",
    // null and "C" give "T|M|A|C", so the third button moves up one position.
    if (button2) text += std::string("|") + button2;
    if (button3) text += std::string("|") + button3;
    callaction_void_callback(27, tag, text.c_str(), callback);
}

// ---------------------------------------------------------------- links, mail, sharing

void QZUtils::openURL(const char* link) {
    callaction_void(1, link);
}

// A link passed in wins; null falls back to the one stored by setMossbrookLink. With neither, the
// call is logged and nothing is opened. An empty but non-null link is sent as it is.
void QZUtils::openMossbrook(const char* link) {
    if (link) {
        callaction_void(1, link);
        return;
    }
    const std::string& fixed = services().mossbrookLink;
    if (fixed.empty()) {
        engine::Log::print(kTag, "openMossbrook: no product link set");
        return;
    }
    callaction_void(1, fixed.c_str());
}

// Null clears the stored link.
void QZUtils::setMossbrookLink(const char* link) {
    services().mossbrookLink = orEmpty(link);
}

void QZUtils::sendEMail(const char* a, const char* b, const char* c, const char* d) {
    callaction_void(2, join({a, b, c, d}, '|').c_str());
}

void QZUtils::facebookUploadPhoto(const char* path, const char* text, const char* appId) {
    // The app id comes last in the parameters but first in the text.
    callaction_void(8, join({appId, path, text}, '|').c_str());
}

void QZUtils::sharePhoto(const char* path, const char* text, const char* appId) {
    facebookUploadPhoto(path, text, appId);
}

// The two numbers are not used. The null app id becomes an empty first field, so the text starts
// with a bar.
void QZUtils::richSharePhoto(const char* path, const char* text, float, float) {
    sharePhoto(path, text, nullptr);
}

// ---------------------------------------------------------------- camera and album

void QZUtils::showARCamera(int tag, const char* title, bool f1, bool f2, bool f3, bool f4,
                           const ActionCallback& callback, bool f5, const char* extra) {
    // Seven fields, in which f5 directly follows f4 although the callback stands between them in
    // the parameter list.
    const std::string text = join({title, flag(f1), flag(f2), flag(f3), flag(f4), flag(f5), extra}, '|');
    callaction_void_callback(30, tag, text.c_str(), callback);
}

// Album and camera selection reuse the camera action and differ only in the last field. With on
// set, the text here is "|0|0|0|0|0|OPEN_ALBUM,1"; the inner comma keeps the mark and its flag
// within one bar field.
void QZUtils::selectPhotoFromDeviceAlbum(int tag, const ActionCallback& callback, bool on) {
    const std::string extra = std::string("OPEN_ALBUM,") + flag(on);
    showARCamera(tag, "", false, false, false, false, callback, false, extra.c_str());
}

void QZUtils::selectPhotoFromDeviceCamera(int tag, const ActionCallback& callback, bool on) {
    const std::string extra = std::string("OPEN_CAMERA,") + flag(on);
    showARCamera(tag, "", false, false, false, false, callback, false, extra.c_str());
}

// ---------------------------------------------------------------- device, system, store, network

const std::string& QZUtils::getDeviceType() {
    return askUntilAnswered(services().deviceType, 33);
}

bool QZUtils::isIPhone5() {
    return once(services().iPhone5, [](const std::string& t) { return t == "iPhone5"; });
}

// Tests the prefix, so "iPhone5" counts as well. No OnceFlag is needed, as the type itself is
// cached.
bool QZUtils::isSmallScreen() {
    return startsWith(getDeviceType(), "iPhone");
}

bool QZUtils::isLowPerformanceDevice() {
    // "iPhone" has to match exactly, so "iPhone5" is not slow, while each type that begins with
    // "Android" is.
    return once(services().lowPerformance,
                [](const std::string& t) { return t == "iPhone" || startsWith(t, "Android"); });
}

bool QZUtils::isIosLowPerformanceDevice() {
    return once(services().iosLowPerformance,
                [](const std::string& t) { return t == "iPad1" || t == "iPhone"; });
}

// Widens the list of isIosLowPerformanceDevice by "iPad2"; the next method adds "iPadMini1". Both
// compare the cached type on each call, so they follow it if an empty answer is later replaced by
// a real one.
bool QZUtils::isIosLowPerformanceDeviceIPad2() {
    const std::string& t = getDeviceType();
    return t == "iPhone" || t == "iPad1" || t == "iPad2";
}

bool QZUtils::isIosLowPerformanceDeviceIPad2Mini1() {
    const std::string& t = getDeviceType();
    return t == "iPhone" || t == "iPad1" || t == "iPad2" || t == "iPadMini1";
}

// A constant, like the orientation, retina, display scale and language answers below; the bridge
// is not asked.
int QZUtils::getDeviceOSVersion() {
    return 0;
}

std::string QZUtils::getDeviceOSFullname() {
    return callaction_retstr(106, "");
}

std::string QZUtils::getDeviceOrientation() {
    return "0";
}

std::string QZUtils::getStatusBarOrientation() {
    return "0";
}

bool QZUtils::isIosRetina() {
    return true;
}

int QZUtils::getIOSDisplayScaleTimes() {
    return 1;
}

std::string QZUtils::getSystemLanguage() {
    return "CN";
}

std::string QZUtils::getTarnwickStyleDeviceType() {
    return callaction_retstr(107, "");
}

// atoi turns an empty or non-numeric answer into 0.
int QZUtils::getSystemUptime() {
    return std::atoi(callaction_retstr(80, "").c_str());
}

// Only the first character counts, so anything may follow the "1".
bool QZUtils::backPressed() {
    return startsWith(callaction_retstr(32, ""), "1");
}

// Returns a copy of the cached name, unlike getDeviceType, which hands out a reference to the
// cache.
std::string QZUtils::getPlatformStoreName() {
    return askUntilAnswered(services().storeName, 78);
}

std::string QZUtils::getTavimoChannel() {
    return askUntilAnswered(services().channel, 126);
}

bool QZUtils::isNetworkAvailable() {
    return isYes(callaction_retstr(64, ""), "Y");
}

bool QZUtils::isWifiNetworkAvailable() {
    return isYes(callaction_retstr(104, ""), "Y");
}

// ---------------------------------------------------------------- folders

std::string QZUtils::getTemporaryFolderPath() {
    std::string folder = callaction_retstr(40, "");
    // Without this exit an empty answer would reach back(), which is undefined on an empty string.
    // Callers have to check for the empty result; any other ends with exactly the slash it had or
    // the one added here.
    if (folder.empty()) {
        engine::Log::print(kTag, "getTemporaryFolderPath: the Java side gave no folder");
        return folder;
    }
    if (folder.back() != '/') folder += '/';
    return folder;
}

// Appends full paths and never clears the vector. Subfolders are not entered, the order is
// whatever readdir delivers, and a folder that cannot be opened adds nothing.
void QZUtils::listFolderFiles(const char* folder, std::vector<std::string>& files, const char* suffix) {
    const std::string base = orEmpty(folder);
    const std::string wanted = orEmpty(suffix);
    DIR* dir = opendir(base.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Drops "." and ".." along with hidden files.
        if (name.empty() || name[0] == '.') continue;
        const std::string full = base + "/" + name;
        struct stat info;
        // stat follows symbolic links, so a link to a folder is skipped like a folder, and a
        // broken link is skipped because the call fails.
        if (stat(full.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
        if (!endsWith(name, wanted)) continue;
        files.push_back(full);
    }
    closedir(dir);
}

void QZUtils::getFolderFiles(const char* folder, std::vector<std::string>& files, const char* suffix,
                             int order) {
    const std::string base = orEmpty(folder);
    // The test is on the start of the path, so a relative path goes to the bridge.
    if (startsWith(base, kDataArea)) {
        listFolderFiles(folder, files, suffix);
    } else {
        const std::string answer = callaction_retstr(28, join({folder, suffix}, '|').c_str());
        size_t start = 0;
        // A name is taken only when a bar ends it: "a.png|b.png|" gives two files, cut at
        // positions 5 and 11, and text behind the last bar is not read. The loop step searches
        // from start, which the body has already moved past the previous bar.
        for (size_t bar = answer.find('|'); bar != std::string::npos; bar = answer.find('|', start)) {
            files.push_back(base + "/" + answer.substr(start, bar - start));
            start = bar + 1;
        }
    }
    // Both orders act on the whole vector, including entries the caller had in it before. Order 2
    // reverses the sequence as found; it is not a descending sort.
    if (order == 1) std::sort(files.begin(), files.end());
    if (order == 2) std::reverse(files.begin(), files.end());
}

// ---------------------------------------------------------------- notifications, voice, video, rest

void QZUtils::clearAllLocalNotifications() {
    callaction_void(49, "");
}

void QZUtils::addLocalNotification(const char* message, float seconds, bool on, const char* sound) {
    const std::string s = sixDecimals(seconds);
    callaction_void(50, join({message, s.c_str(), flag(on), sound}, '|').c_str());
}

void QZUtils::talkingStartRecord(float a, float b, float c, bool on, float d, int tag,
                                 const ActionCallback& callback) {
    char text[50];
    std::snprintf(text, sizeof(text), "%f,%f,%f,%s,%f", static_cast<double>(a), static_cast<double>(b),
                  static_cast<double>(c), flag(on), static_cast<double>(d));
    callaction_void_callback(45, tag, text, callback);
}

void QZUtils::talkingStopRecord() {
    callaction_void(46, "");
}

void QZUtils::talkingStartPlayLast(float x, int tag, const ActionCallback& callback) {
    char text[10];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(x));
    callaction_void_callback(47, tag, text, callback);
}

void QZUtils::talkingStopPlaying(bool on) {
    callaction_void(48, flag(on));
}

void QZUtils::playVideo(const char* file, const ActionCallback& callback, const char* text,
                        const engine::Rect& r1, const engine::Rect& r2) {
    // Turns a design rectangle into "x,y,w,h" in pixels. QZAlignmentNone leaves the viewport
    // origin out of the position.
    auto rect = [](const engine::Rect& r) {
        return number(design2RuntimeX(static_cast<int>(r.origin.x), QZAlignmentNone)) + "," +
               number(design2RuntimeY(static_cast<int>(r.origin.y), QZAlignmentNone)) + "," +
               number(design2RuntimeW(static_cast<int>(r.size.width))) + "," +
               number(design2RuntimeH(static_cast<int>(r.size.height)));
    };
    const std::string a = rect(r1), b = rect(r2);
    // Bars separate the outer fields because the rectangles already contain commas.
    callaction_void_callback(90, 0, join({file, text, a.c_str(), b.c_str()}, '|').c_str(), callback);
}

void QZUtils::showAwardDialog(const char* a, const char* b) {
    callaction_void(29, join({a, b}, '|').c_str());
}

void QZUtils::showForParentDialog(const char* a, const char* b) {
    callaction_void(63, join({a, b}, '|').c_str());
}

void QZUtils::showVerificationDialog(int n) {
    callaction_void(108, number(n).c_str());
}

void QZUtils::umengEvent(const char* name, ...) {
    std::string text = orEmpty(name);
    va_list args;
    va_start(args, name);
    // The loop stops only at a null pointer, so each caller has to end its arguments with one of
    // type const char*. umengEvent("buy", "gold", null) sends "buy,gold".
    while (const char* arg = va_arg(args, const char*)) {
        text += ',';
        text += arg;
    }
    va_end(args);
    callaction_void(43, text.c_str());
}

void QZUtils::umengEvent0(const char* name) {
    umengEvent(name, static_cast<const char*>(nullptr));
}

// A null arg is taken for the end mark, so the event then goes out with its name alone.
void QZUtils::umengEvent1(const char* name, const char* arg) {
    umengEvent(name, arg, static_cast<const char*>(nullptr));
}

std::string QZUtils::getLocalizedString(const std::string& key) {
    return callaction_retstr(114, key.c_str());
}

void QZUtils::playVibrateEffect() {
    callaction_void(117, "");
}

// Forgets the cached answers, device flags, counter, product link and ads switch together. A
// reference obtained earlier from getDeviceType stays valid but reads empty until the type is
// asked for again.
void QZUtils::resetServicesForTests() {
    services() = ServiceState();
}
