#pragma once
// Static services of the framework: the wall clock, dates and random numbers; numbered keys and
// file names; file and folder helpers; string splitting, replacing and parsing; angles; node
// search, bounding boxes and anchor changes; scene changes; point lists; deferred calls and the
// per-name click debounce. No instances.
//
// Time comes from the engine clock (virtual in tests), random numbers from the lrand48 generator
// (seedable). Text arguments given as `const char*` may be null: a null text counts as empty.
// Main thread only; nothing here locks.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/BezierConfig.h"
#include "engine/base/RefVector.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"

namespace engine {
class FiniteTimeAction;
class Image;
class Node;
class ParticleSystem;
class RenderTexture;
class Scene;
class Texture2D;
}  // namespace engine

// How a design coordinate becomes a view pixel: the viewport origin is added once (0), not at
// all (1) or twice (2).
enum QZAlignment {
    QZAlignmentViewport = 0,
    QZAlignmentNone = 1,
    QZAlignmentDouble = 2,
};

// Where an interstitial is shown, sent as its number. The game also sends 0 (after a photo) and 3
// (entering the hub).
enum QZChartboostLocation {
    QZChartboostLocationPhoto = 0,
    QZChartboostLocationStartup = 1,
    QZChartboostLocationResume = 2,
    QZChartboostLocationHub = 3,
};

class QZUtils {
  public:
    QZUtils() = delete;

    // --- clock, dates, random ---
    // Wall-clock milliseconds since the epoch (the engine clock).
    static long long millisecond();
    // Local time as "%Y%m%d%H%M%S" / "%Y%m%d".
    static std::string getSystemYMDHMS();
    static std::string getSystemYMD();
    // Seeds the generator with the current wall time in seconds.
    static void randomize();
    // Seeds the generator with a fixed value (tests, replays).
    static void randomizeWithSeed(long seed);
    // 0 for n == 0; otherwise a non-negative random integer modulo n.
    static int randomInt(int n);

    // --- numbered keys ---
    // Appends `number` padded to `digits`: 1..9 pad with zeros, 10 or more with spaces, 0 and 1 give
    // the plain number. The formatted number is cut to 19 characters.
    static std::string& stringAddInt(std::string& text, int number, int digits);
    static std::string stringAddInt(const char* text, int number, int digits);

    // --- node queries ---
    // The node and every ancestor are visible (true for null).
    static bool isVisibleInParent(const engine::Node* node);
    // Products of the X and of the Y scales of the node and its ancestors ((1, 1) for null).
    static engine::Vec2 getNodeToWorldScale(const engine::Node* node);
    // Sum of the X rotation skews (degrees) of the node and its ancestors.
    static float getNodeToWorldRotation(const engine::Node* node);
    // Sums of the X and of the Y rotation skews.
    static engine::Vec2 getNodeToWorldRotationXY(const engine::Node* node);

    // --- capture state (set by the screen capture while it draws, read by layer clipping) ---
    static bool s_isCaptureScreen;
    static bool s_isCaptureScreenFrameSize;
    static engine::Vec2 s_isCaptureScreenOffset;

    // --- files and folders ---
    // The file utilities find the file (search paths apply); false for an empty name.
    static bool fileExists(const char* path);
    // The writable folder (ending in "/") followed by `sub` with a "/" appended when missing; each
    // missing level of `sub` is created (mode 0755). Null or empty `sub`: the writable folder.
    // A level that cannot be created is logged; the path is returned all the same.
    static std::string getWritableFolderPath(const char* sub);
    static std::string getCachesFolderPath(const char* sub);
    // 0 on success (the result of remove()); -1 for a null path.
    static int deleteFile(const char* path);
    // Copies the bytes of `from` to `to`; a missing source is logged and nothing is written.
    static void copyFile(const char* from, const char* to);
    // Up to and including the last "/" (empty without one).
    static std::string getFilePath(const char* path);
    // After the last "/" (the whole text without one).
    static std::string getFileName(const char* path);
    // The leading number of the file name (between the last "/" and the last "."), 0 when it does
    // not start with digits; -1 without a "/" or a ".".
    static int getFileNameNo(const char* path);
    // `count` new texts prefix + (first + i padded to `digits`) + ".png"; free with deleteFileList.
    // Names are cut to 99 characters. Null for count <= 0.
    static char** createFileList(const char* prefix, int count, int first, int digits);
    static void deleteFileList(char** list, int count);
    // prefix + number padded to `digits` + extension (".png" when null).
    static std::string createFileName(const char* prefix, int number, int digits,
                                      const char* extension = nullptr);
    // prefix + a + "-" + b + ".png", both padded to `digits`.
    static std::string createFileNameSuffix(const char* prefix, int a, int b, int digits);
    // Removes the last occurrence of `suffix` in the file part of `path` and what follows it up to
    // the extension; `path` unchanged when there is no suffix, no "." or an empty suffix.
    static std::string removeFileSuffix(const char* path, const char* suffix);
    // removeFileSuffix, then inserts suffix + extra before the last "."; without a "." the path is
    // returned without insertion.
    static std::string addFileSuffix(const char* path, const char* suffix, const char* extra);
    static std::string addFileSuffix(const char* path, const char* suffix, int number);

    // --- strings ---
    // Appends the parts of `text` split at any character of `separators` (runs count as one; a
    // leading separator gives an empty first part; trailing separators give no empty last part; an
    // empty text gives one empty part). `parts` is not cleared.
    static void split(const std::string& text, const char* separators, std::vector<std::string>& parts);
    static void split(const char* text, const char* separators, std::vector<std::string>& parts);
    // Replaces the first occurrence; false when there is none (or `from` is empty).
    static bool replace(std::string& text, const char* from, const char* to);
    static std::string replace(const char* text, const char* from, const char* to);
    // Replaces every occurrence, searching on after each inserted text (so a replacement that
    // contains the pattern terminates). Returns true.
    static bool replaceAll(std::string& text, const char* from, const char* to);
    static std::string replaceAll(const char* text, const char* from, const char* to);
    static bool startWith(const std::string& text, const char* prefix);
    static bool startWith(const char* text, const char* prefix);
    static bool endWith(const std::string& text, const char* suffix);
    static bool endWith(const char* text, const char* suffix);
    static bool equals(const std::string& a, const char* b);
    static bool equals(const char* a, const char* b);
    // Reads "{x,y}": x from the second character up to the first ",", y after it without the last
    // character. Without a "," x and y are left unchanged.
    static void parsePositionCString(const char* text, float& x, float& y);
    static void parsePositionString(const std::string& text, float& x, float& y);
    // Reads "r|g|b" (each the low 8 bits of atoi); black when two "|" are not there.
    static engine::Color3B parseColorString(const std::string& text);
    // Appends the integers of a ","-separated list (every field at least one character).
    static void parseIntString(const char* text, std::vector<int>& numbers);

    // --- angles (radians unless named degrees) and rectangles ---
    static float radianToDegree(float radians);
    static float degreeToRadian(float degrees);
    // atan(dy / dx) of a - b; pi/2 for dx == 0 and dy != 0; 0 for dy == 0.
    static float twoPointRadian(const engine::Vec2& a, const engine::Vec2& b);
    // Direction of the vector from b to a in [0, 2 pi); equal points give pi.
    static float twoPointRadianNormal(const engine::Vec2& a, const engine::Vec2& b);
    static float twoPointDegreeNormal(const engine::Vec2& a, const engine::Vec2& b);
    // The unsigned difference of two angles in degrees folded into 0..180.
    static float subDegree(float a, float b);
    // Scales the rectangle about its centre, in place.
    static void zoomRect(engine::Rect& rect, float factor);

    // --- nodes ---
    // Own child with the tag, else the first match below each child in order; null when none.
    static engine::Node* findChildByTag(engine::Node* node, int tag);
    // First direct child whose name starts with prefix, else the first match below each child.
    static engine::Node* findChildByNameStartWith(engine::Node* node, const std::string& prefix);
    // The node's bounding box transformed into world space (the box itself without a parent).
    static engine::Rect calculateAABBInWorld(const engine::Node* node);
    // Smallest rectangle holding `rect` and the node's world box (a null node adds nothing).
    static engine::Rect combineAABBInWorld(const engine::Rect& rect, const engine::Node* node);
    // Union of the world boxes of the nodes given up to a null argument (zero rect for a null first).
    static engine::Rect combineAABBInWorld(const engine::Node* first, ...);
    // Changes the anchor keeping the picture in place (ignores rotation and skew).
    static void setNodeAnchorPoint(engine::Node* node, const engine::Vec2& anchor);
    // The same through world space (respects rotation and skew); needs a parent to move the node.
    static void setNodeAnchorPoint2(engine::Node* node, const engine::Vec2& anchor);
    // Replaces the running scene, through a fade of `fadeSeconds` when not 0. Null is logged.
    static void showScene(engine::Scene* scene, float fadeSeconds);
    static void showScene(engine::Scene* transition);
    // Point lists: the caller owns the list and its points.
    static std::vector<engine::Vec2*>* cloneCcpArray(const std::vector<engine::Vec2*>& points);
    static void clearCcpArray(std::vector<engine::Vec2*>& points);
    // clearCcpArray, then deletes the list (null is ignored).
    static void releaseCcpArray(std::vector<engine::Vec2*>* points);

    // --- deferred calls and debounce ---
    // Runs `function` once, `seconds` later, on the main thread (through the QZUtilsTimer).
    static void delayExecute(float seconds, const std::function<void(float)>& function);
    // True at most once per `ms` milliseconds per name, measured from the last accepted call.
    static bool canClick(const char* name, long ms);
    // Forgets every debounce entry (tests).
    static void resetClickDebounce();

    // --- Java bridge (QZUtilsBridge.cpp) ---
    // Requests to the app's Java side: an action code and one text (null counts as empty). Without a
    // Java side, or when its method is missing, the request is logged and does nothing.
    static void callaction_void(int action, const char* text);
    // The callback becomes the one pending callback (replacing and destroying the previous one)
    // before the request leaves, and stays until replaced or cleared: every later answer that the
    // bridge does not handle itself reaches it on the next frame, with (value, text); text is never
    // null and lives only for the call. An empty callback clears the pending one.
    static void callaction_void_callback(int action, int value, const char* text,
                                         const std::function<void(int, const char*)>& callback);
    // The Java side's text answer; "" when it has none or cannot be reached.
    static std::string callaction_retstr(int action, const char* text);
    static void clearActionCallback();
    // The action of the latest request sent with a callback; -1 before the first.
    static int getLastActionCallbackType();
    // Makes this class the receiver of the Java side's answers (start() and every request do it).
    static void attachJavaBridge();
    // Every answer and event of the Java side (the bridge's receiver). Value 15 is the memory
    // warning whatever the action; action 56 dispatches "name,payload" as a custom event at once;
    // the rest goes to handleActionCallback, and what it does not handle to the pending callback.
    static void onJavaAnswer(int value, const char* text, int action);
    // The answers the bridge handles itself (sound, frame loop, app end, events 0.1 s later);
    // false for an answer meant for the pending callback.
    static bool handleActionCallback(int value, const char* text, int action);
    // Launch: runs once (later calls return at once); settles the first-run flags.
    static void start();
    static bool isStarted();
    // True during the whole first run after installation.
    static bool isFirstRunAfterInstall();
    // True only on the first launch before start() has run.
    static bool isInstallRun();
    // Foreground hook of the app shell; nothing to do here.
    static void onAppResume(bool newSession);
    // Tests: the bridge back to its start (no callback, empty answer slot, not started).
    static void resetBridgeForTests();

    // --- sound and effects (QZUtilsSound.cpp) ---
    // One looping background music, a registry of effects addressed by key, the two persistent
    // mute switches ("isBGMusicMute", "isEffectMute") and volume fades, over engine::AudioEngine.
    // The music is always played and set ignoring the audio engine's global volume factor, so the
    // effect mute (the factor) leaves it alone; volumes are 0..1, times in seconds. Ids are the
    // audio engine's (-1: none); operations on an unknown id or with no music do nothing.
    // Plays `file` looping (volume 0 while the music is muted) and returns its id; the music that
    // already plays that file is kept as it is and its id returned.
    static int playBackgroundMusic(const char* file, float volume);
    static void stopBackgroundMusic();
    // Stored; applied at once unless the music is muted.
    static void setBackgroundMusicVolume(float volume);
    static float getBackgroundMusicVolume();
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    static int getBackgroundMusicId();
    // The switches are read from the user defaults once, then cached; each change is flushed by
    // the store's worker.
    static bool getIsBGMusicMute();
    // Muted music keeps playing at volume 0.
    static void setIsBGMusicMute(bool mute);
    static bool getIsEffectMute();
    // Sets every sound but the music to 0 (mute) or back to its own volume.
    static void setIsEffectMute(bool mute);
    // A stored switch that nothing reads.
    static void setVolume0ToMute(bool on);

    // Registers `path` under `key` and preloads it; a missing file is logged and not registered.
    // Keys need not be unique: lookups take the first registration.
    static void addEffect(const char* key, const char* path);
    // Under the key getEffectKeyByFileName(path).
    static void addEffect(const char* path);
    // addEffect(path) unless its key is registered already.
    static void addEffectOnce(const char* path);
    // "folder/name.ext" -> "name": after the last "/", before the last "." that follows it.
    static std::string getEffectKeyByFileName(const std::string& path);
    // -1 when the key is unknown.
    static int getEffectIndexByKey(const char* key);
    // "" when the key is unknown.
    static std::string getEffectFileNameByKey(const char* key);
    // Drops the audio engine's cached data (stopping the sounds of that file).
    static void releaseEffect(const char* path);
    // The registration stays.
    static void releaseEffectByKey(const char* key);
    // Uncaches and unregisters every registration whose path is not listed (paths, not keys).
    static void clearAllEffectExcept(const std::vector<std::string>& paths);
    // The paths as arguments ending with a null argument; a null first argument clears all.
    static void clearAllEffectExcept(const char* path, ...);
    // Uncache and unregister everything.
    static void clearEffect();
    static void clearAllEffect();
    // Plays the key's effect; -1 for an unknown key. While effects are muted the sound starts
    // silent (the global factor is set to 0 first).
    static int playEffect(const char* key, bool loop, float volume);
    // As playEffect, at whatever global factor is in force (no mute check).
    static int playEffectForce(const char* key, bool loop, float volume);
    static int playEffectByIndex(int index, bool loop, float volume);
    static int playEffectForceByIndex(int index, bool loop, float volume);
    static void stopEffect(int id);
    static void pauseEffect(int id);
    static void resumeEffect(int id);
    // Every sound but the music.
    static void stopAllEffect();
    static void pauseAllEffect();
    static void resumeAllEffect();
    // Every sound but the listed ids and the music.
    static void stopAllEffectExcept(const std::vector<int>& ids);
    // `id` is always kept; further ids follow up to a 0 argument (the audio engine never gives id 0).
    static void stopAllEffectExcept(int id, ...);
    static bool isEffectPlaying(int id);
    static bool isEffectPaused(int id);
    // The audio engine knows the id (playing, starting or paused).
    static bool isEffectPlayingOrPaused(int id);
    // Background: pause every sound, music included; foreground: resume every paused sound.
    static void pauseSound3x();
    static void resumeSound();
    // Full-screen advertisement: every sound, music included, silenced while playing on, and the
    // sound restored as the mute switches say.
    static void pauseGameSound();
    static void resumeGameSound();
    // Fades the sound's volume to `volume` over `duration` after `delay`, ticking each frame on the
    // deferred-call timer; at the end optionally stops it (the music through stopBackgroundMusic)
    // and calls `done` (may be empty). Returns the fade's key ("_effectTimer" + a counter).
    static std::string setEffectVolumeFadeTo(int id, float duration, float volume, float delay,
                                             bool stopAtEnd, const std::function<void()>& done);
    static std::string stopEffectFadeOut(int id, float duration, float delay,
                                         const std::function<void()>& done);
    // Stops the fade where it is, without calling its completion; unknown or finished keys are ignored.
    static void breakEffectVolumeFade(const std::string& key);
    // Tests: the sound state back to its start (no music, unread switches, empty registry).
    static void resetSoundForTests();

    // --- Bezier paths and particles (QZUtilsPaths.cpp) ---
    // A path file is a plist dictionary: "points", texts "{ax,ay}|{ix,iy}|{ox,oy}" (anchor, the
    // control on the way in, the control on the way out), and "curves", texts "0,1,2" of point
    // indices. A point is held as (endPosition = anchor, controlPoint1 = in, controlPoint2 = out).
    // A file that is missing, lacks a key, holds a point without its three positions or a curve
    // index outside the points is logged and gives an empty result.
    // Per curve, copies of the points it lists, in order.
    static std::vector<std::vector<engine::BezierConfig>> preReadBezierPlist(const char* file);
    // Per curve, a polyline: getPointVector of each segment (previous anchor, its out control, the
    // next point's in control, its anchor), then the last anchor; one point gives an empty polyline.
    static std::vector<std::vector<engine::Vec2>> readBezierPonitsFromPlist(const char* file, int spacing,
                                                                            int samples);
    // Per curve, the actions that carry a node along it (the caller runs them as a sequence): a
    // place at the first point, then one absolute Bezier move of `secondsPerSegment` to each
    // further point k (out control of point k - 1 of the points array, in control of point k).
    // With `closed` the last listed point is replaced by a move back to point 0 (out control of
    // the array's last point, in control of point 0). A curve listing point 0 where a move would
    // need point -1 is logged and gives an empty list.
    static std::vector<engine::Vector<engine::FiniteTimeAction*>> readBezierActionPlist(
        const char* file, float secondsPerSegment, bool closed);
    // Appends points of the cubic p0..p3 evenly spaced in t, about one per `spacing` units of the
    // length estimated with `samples` chords (the last chord, up to t = 1, is not counted); the
    // end point B(1) is not appended. Spacing below 1 counts as 1, samples below 2 as 2.
    static void getPointVector(std::vector<engine::Vec2>& out, const engine::Vec2& p0, const engine::Vec2& p1,
                               const engine::Vec2& p2, const engine::Vec2& p3, int spacing, int samples);
    // Starts the particle plist `file` on `parent` at z-order `z`, named by the file: at the centre
    // of the parent's content rectangle (framework nodes) or of its content size with `atCentre`,
    // else at `position`; then the scale and the rotation (degrees). With `autoRemove` it leaves the
    // parent when it has finished. Null (logged) for a null parent or a file that cannot be read.
    static engine::ParticleSystem* playParticle(const char* file, engine::Node* parent, int z,
                                                bool autoRemove, bool atCentre, const engine::Vec2& position,
                                                float scale, float rotation);

    // --- platform service requests (QZUtilsServices.cpp) ---
    // Thin requests to the app's Java side, one bridge action each. Coordinates given to them are
    // design units, sent as view pixels (the GL view's scale and viewport). Null texts count as
    // empty. Without a Java side the requests vanish and the queries read as "no" / empty / 0.
    // Design units -> view pixels, truncated toward zero.
    static int design2RuntimeX(int x, QZAlignment alignment);
    static int design2RuntimeY(int y, QZAlignment alignment);
    static int design2RuntimeW(int w);
    static int design2RuntimeH(int h);
    // View pixels -> design units.
    static float runtime2DesignW(int w);
    static float runtime2DesignH(int h);

    // Advertisements. While ads are disabled nothing ad-related is sent (hideAds still is).
    static void setAdsDisabled(bool disabled);
    static bool isAdsDisabled();
    // A banner: negative x / y and non-positive w / h pass unconverted. Before start() this is a
    // programming error: logged and the app is ended. The y is remembered even when ads are off.
    static void showAds(const char* adId, char position, int x, int y, int w, int h, QZAlignment alignment,
                        const engine::Vec2& offset);
    static void hideAds();
    static bool isAdsVisible();
    static bool isAdsReallyVisible();
    // The y of the last showAds call (-1 before the first).
    static int getAdsLastPosY();
    // The banner size of `kind` in design units; zero when the answer is not "{w,h}".
    static engine::Size getAdsSize(char kind);
    static void prepareAdsFullScreen(const char* text);
    static void showAdsFullScreen();
    static bool isInterstitialReady(QZChartboostLocation location);
    static void showChartboost(QZChartboostLocation location);
    // One counter shared by every caller: shows when the count reaches everyN (or when forced), and
    // starts counting again.
    static void showChartboost(int everyN, bool force, bool force2, QZChartboostLocation location);
    // Nothing during the first run after installation or with `skip`.
    static void showChartboostOnAppStartup(bool skip, bool force, bool force2, int everyN);
    static void showChartboostOnAppResume(bool force, bool force2, int everyN);
    // Debounced (3 s); the very first play of the installation shows nothing. The first flag is unused.
    static void showChartboostOnPlayButton(bool unused, bool force, bool force2, int everyN);
    static void setChartboostParentControlEnabled();
    static bool isGetFreeRewardVideoReady(const char* location);
    // Debounced (2 s).
    static void playGetFreeRewardVideo(const char* location);
    static bool isOfferwallReady();
    static void showOfferwall();
    static void checkOfferwallRewardOnStartup();

    // More games and rating.
    static void showMoreGameButton(int x, int y, int w, int h, const char* text1, const char* text2,
                                   QZAlignment alignment, char letter);
    static void hideMoreGameButton();
    static void setMoreGameFolder(const char* folder);
    static void showMoreGameDialog(const char* text1, const char* text2);
    static void setMoreGameDialogClickCallbackEnabled(bool enabled);
    static void setRateClickCallbackEnabled(bool enabled);
    static void setMoreGameEventCallbackEnabled();
    // A missing or placeholder app id shows an error box (and is sent all the same). Before start()
    // it is a programming error: logged and the app is ended.
    static void updateMoreGameData(const char* text, bool flag, const char* appId);
    // True unless the Java side answers "0".
    static bool isMoreGameEnabled();
    static void callRating(bool now, const char* title, const char* message, const char* link, bool flag);
    static void checkRatingOnStartup(const char* title, const char* message, const char* link, bool flag);
    static void firstTimeRating(const char* title, const char* message, const char* link);
    static void promptForRating(const char* title, const char* message, const char* link, bool flag);

    // Native message boxes; the answer (value, text) reaches the callback on a later frame. The
    // plain boxes install an empty callback (clearing the pending one).
    using ActionCallback = std::function<void(int, const char*)>;
    static void showMessage(const char* message);
    static void showMessage(const char* title, const char* message);
    static void showMessageYesNo(const char* message, int tag, const ActionCallback& callback);
    static void showMessageYesNo(const char* title, const char* message, int tag,
                                 const ActionCallback& callback);
    static void showMessage3Button(const char* message, int tag, const ActionCallback& callback);
    // Null buttons 2 and 3 are left out.
    static void showMessage3Button(const char* title, const char* message, const char* button1,
                                   const char* button2, const char* button3, int tag,
                                   const ActionCallback& callback);

    // Links, mail and sharing.
    static void openURL(const char* link);
    // A null link opens the maker's other product (setMossbrookLink; nothing is sent while unset).
    static void openMossbrook(const char* link);
    static void setMossbrookLink(const char* link);
    static void sendEMail(const char* a, const char* b, const char* c, const char* d);
    static void facebookUploadPhoto(const char* path, const char* text, const char* appId);
    static void sharePhoto(const char* path, const char* text, const char* appId);
    static void richSharePhoto(const char* path, const char* text, float x, float y);

    // Camera and album; the callback gets (tag, answer).
    static void showARCamera(int tag, const char* title, bool f1, bool f2, bool f3, bool f4,
                             const ActionCallback& callback, bool f5, const char* extra);
    static void selectPhotoFromDeviceAlbum(int tag, const ActionCallback& callback, bool flag);
    static void selectPhotoFromDeviceCamera(int tag, const ActionCallback& callback, bool flag);

    // Device, system, store and network. The device type, store name and channel are asked until
    // the first non-empty answer, which is kept for the run; the marked device tests evaluate once.
    static const std::string& getDeviceType();
    static bool isIPhone5();  // once
    static bool isSmallScreen();
    static bool isLowPerformanceDevice();     // once
    static bool isIosLowPerformanceDevice();  // once
    static bool isIosLowPerformanceDeviceIPad2();
    static bool isIosLowPerformanceDeviceIPad2Mini1();
    static int getDeviceOSVersion();
    static std::string getDeviceOSFullname();
    static std::string getDeviceOrientation();
    static std::string getStatusBarOrientation();
    static bool isIosRetina();
    static int getIOSDisplayScaleTimes();
    static std::string getSystemLanguage();
    static std::string getTarnwickStyleDeviceType();
    static int getSystemUptime();
    static bool backPressed();
    static std::string getPlatformStoreName();
    static std::string getTavimoChannel();
    static bool isNetworkAvailable();
    static bool isWifiNetworkAvailable();

    // The Java side's temporary folder, ending with "/"; "" (logged) when it gives none.
    static std::string getTemporaryFolderPath();
    // Appends folder + "/" + name for each file of `folder` whose name ends with `suffix` (empty:
    // every file). Folders outside the app's data area are listed by the Java side, the others read
    // here. order 1 sorts the whole list (earlier entries too), 2 reverses it. Errors add nothing.
    static void getFolderFiles(const char* folder, std::vector<std::string>& files, const char* suffix,
                               int order);
    // The direct listing: regular files only, names starting with "." skipped, file-system order.
    static void listFolderFiles(const char* folder, std::vector<std::string>& files, const char* suffix);

    // Notifications, voice, video, dialogs, analytics and the rest.
    static void clearAllLocalNotifications();
    static void addLocalNotification(const char* message, float seconds, bool flag, const char* sound);
    static void talkingStartRecord(float a, float b, float c, bool flag, float d, int tag,
                                   const ActionCallback& callback);
    static void talkingStopRecord();
    static void talkingStartPlayLast(float x, int tag, const ActionCallback& callback);
    static void talkingStopPlaying(bool flag);
    // The rectangles are design units (origin without the viewport).
    static void playVideo(const char* file, const ActionCallback& callback, const char* text,
                          const engine::Rect& r1, const engine::Rect& r2);
    static void showAwardDialog(const char* a, const char* b);
    static void showForParentDialog(const char* a, const char* b);
    static void showVerificationDialog(int n);
    // The arguments after `name` are texts ending with a null argument.
    static void umengEvent(const char* name, ...);
    static void umengEvent0(const char* name);
    static void umengEvent1(const char* name, const char* arg);
    static std::string getLocalizedString(const std::string& key);
    static void playVibrateEffect();
    // Tests: switches, caches and the counter back to their start.
    static void resetServicesForTests();

    // --- screen capture (QZUtilsCapture.cpp) ---
    // The last screenshot: either a kept picture (a capture) or a picture file; its texture sits in
    // the texture cache (a capture under "_K_QZ_SC", a file under its full path). A capture keeps
    // the render target it was drawn into (its texture is the cached one; its pixels are read when
    // first asked for) and draws the next capture of its size into it again while that texture is
    // shown nowhere else: with depth and stencil, 12.6 MB at 1363 x 768. Main thread, GL.
    // Draws `node` clipped to `rect` (design units; width 0: the visible area) into a new picture,
    // at design resolution or, with nativeSize, at the view's pixel resolution. The node is drawn
    // with its own visit and left as it was. Null (and no last screenshot) on an empty picture.
    static engine::Texture2D* captureScreen(engine::Node* node, const engine::Rect& rect, bool nativeSize);
    static engine::Texture2D* captureScreen(engine::Node* node, bool nativeSize);
    // What captureScreen(node, nativeSize) gives, made from `composed`: node's picture of the
    // visible area at that size drawn without `top`, one of node's children (a capture that left
    // `top` out). The picture is copied and `top` drawn over it: the same pixels wherever nothing
    // drawn after `top` covers it. Otherwise (or when the sizes differ) node is drawn whole.
    static engine::Texture2D* captureScreenOver(engine::Node* node, engine::Texture2D* composed,
                                                engine::Node* top, bool nativeSize);
    // One more target for a capture of the visible area (at the view's pixel size with
    // nativeSize) made ahead, while fewer than `free` of them are unused (QZRenderTargetPool): for
    // a frame with time to spare before a tap that captures. True when one was made.
    static bool prepareCaptureTarget(bool nativeSize, size_t free);
    // Runs `draw` with `node` scaled and placed as a capture of the visible area draws it (at the
    // view's pixel size with nativeSize; clipping layers and parallax nodes told so), and puts the
    // node and the capture state back after: for a caller that draws into a target of its own.
    static void drawPosedForCapture(engine::Node* node, bool nativeSize, const std::function<void()>& draw);
    // The render texture's picture (read now, nothing rendered first) becomes the last screenshot.
    static engine::Texture2D* captureScreenFromRender(engine::RenderTexture* texture);
    // The file becomes the last screenshot (remembered even when it cannot be loaded: null then).
    static engine::Texture2D* captureScreenFromFile(const char* path);
    static engine::Texture2D* getLastScreenShotTexture();
    // The kept picture (owned here); null for a file or none.
    static engine::Image* getLastScreenShotImage();
    static void releaseLastScreenShot();
    // Writes the last screenshot (PNG or JPEG by jpg; unpremultiply converts a kept picture to
    // straight alpha in the file, the kept picture stays as it is). A file is copied as it is
    // unless a PNG must become a JPEG. False (logged) when there is none or nothing was written.
    static bool saveLastScreenShot(const char* path, bool jpg, bool unpremultiply);
    // Into the temporary folder as "screenshot.jpg" / ".png"; the full path, "" on failure.
    static std::string saveLastScreenShot(bool jpg, bool unpremultiply);
    // Into the device album as <album name without "/"><local time>.jpg/.png; the Java side is told
    // about the file only when it was written.
    static void saveLastScreenShotToSystemAlbum(const char* albumName, bool jpg, bool unpremultiply);
};
