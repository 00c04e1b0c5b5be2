// Sound and effects of QZUtils over the audio engine's global volume factor: the music is always
// played and set with the ignore-factor flag, so muting effects (the factor) leaves it alone, and
// silencing the whole game (the factor for every sound) takes it along.
#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "framework/actions/QZActionStopEffect.h"
#include "framework/utils/QZStringsInternal.h"
#include "framework/utils/QZUtils.h"
#include "framework/utils/QZUtilsTimer.h"

using engine::AudioEngine;
using qz::orEmpty;

namespace {

// Plays one background track and any number of effects through AudioEngine, with one SoundState
// holding the track's id and wanted volume, the cached mute switches and the effect registry. An
// effect is registered under a key, found by index and played, which yields the engine id that the
// stop, pause and fade calls take. The mute switches are kept in UserDefault. A fade is a
// scheduler entry under its own key that moves a volume on each tick and removes itself at the
// end.
constexpr const char* kTag = "QZUtils";
constexpr const char* kMusicMuteKey = "isBGMusicMute";
constexpr const char* kEffectMuteKey = "isEffectMute";
// Stands for "no music" in the state and for "nothing was played" as a return value.
constexpr int kInvalid = AudioEngine::INVALID_AUDIO_ID;

// Keys need not be unique: a lookup returns the first match.
struct Registration {
    std::string key;
    std::string path;
};

struct SoundState {
    std::string musicFile;
    int musicId = kInvalid;
    // The volume the caller wants, kept while the music is muted so that unmuting can return to
    // it.
    float musicVolume = 1.0f;
    // True from playBackgroundMusic until stopBackgroundMusic; pausing does not change it.
    bool musicPlaying = false;
    int musicMute = -1;  // -1 not read yet, 0 sound on, 1 muted
    int effectMute = -1;
    bool volume0ToMute = true;
    std::vector<Registration> registry;
    unsigned int fadeCounter = 0;
};

SoundState& sound() {
    static SoundState s;
    return s;
}

AudioEngine* audio() {
    return AudioEngine::getInstance();
}

// Goes to the store once and then answers from the cache. Only a stored 1 means muted, so a
// missing key leaves the sound on.
bool readMute(int& cache, const char* key) {
    if (cache < 0) cache = engine::UserDefault::getInstance()->getIntegerForKey(key, 0) == 1 ? 1 : 0;
    return cache == 1;
}

// False when the switch already has that value (an unread switch never has).
bool writeMute(int& cache, const char* key, bool mute) {
    const int value = mute ? 1 : 0;
    if (cache == value) return false;
    cache = value;
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(key, value);
    // Written by the store's worker: the switch is pressed in a frame, and a write ends with fsync.
    store->flushSoon();
    return true;
}

// Runs when the library loads and again from resetSoundForTests, so the action's handler is in
// place after a reset too.
void installStopHandler() {
    QZActionStopEffect::setStopHandler([](unsigned int id) { QZUtils::stopEffect(static_cast<int>(id)); });
}

// The stop-sound action stops through the sound service once this library is loaded.
[[maybe_unused]] const bool s_stopHandlerInstalled = (installStopHandler(), true);

// One running fade. It carries its own scheduler key so that the tick can remove it.
struct FadeTask {
    int id;
    float duration;
    float target;
    bool stopAtEnd;
    std::function<void()> done;
    std::string key;
    // Below zero means that the starting volume has not been read yet.
    float start = -1.0f;
    float elapsed = 0.0f;
};

void tickFade(const std::shared_ptr<FadeTask>& entry, float dt) {
    // Holds the task: unscheduling below destroys the scheduler entry that owns it.
    const std::shared_ptr<FadeTask> task = entry;
    if (task->start < 0.0f) {
        task->start = audio()->getVolume(task->id);  // the first tick only takes the start
    } else {
        task->elapsed += dt;
    }
    // Linear steps: from 1.0 to 0 over 2 seconds, 0.5 seconds in, the volume is 1 + (0 - 1) * 0.5
    // / 2 = 0.75. A duration of zero or less fails this test on the first tick and goes straight
    // to the target, so the division never sees a zero.
    if (task->elapsed < task->duration) {
        audio()->setVolume(
            task->id, task->start + (task->target - task->start) * task->elapsed / task->duration, false);
        return;
    }
    // The last tick usually lands past the duration, so the target is set exactly instead of being
    // computed.
    audio()->setVolume(task->id, task->target, false);
    SoundState& s = sound();
    // Decided before anything is stopped, because stopBackgroundMusic clears musicId. The second
    // test keeps a fade on an invalid id from passing for the music when none is playing.
    const bool isMusic = task->id == s.musicId && s.musicId != kInvalid;
    // Keeps the wanted volume in step, so a later unmute goes to the fade's target and not to the
    // volume before it.
    if (isMusic) s.musicVolume = task->target;
    if (task->stopAtEnd) {
        // Music is stopped through its own method so that its id, file name and playing flag are
        // cleared too.
        if (isMusic)
            QZUtils::stopBackgroundMusic();
        else
            audio()->stop(task->id);
    }
    // Called once the sound is in its final state. The callback may start another fade: that one
    // gets a new key, so the unschedule below does not touch it.
    if (task->done) task->done();
    engine::Director::getInstance()->getScheduler()->unschedule(task->key, QZUtilsTimer::getInstance());
}

}  // namespace

// ---------------------------------------------------------------- music

int QZUtils::playBackgroundMusic(const char* file, float volume) {
    SoundState& s = sound();
    const std::string name = orEmpty(file);
    // Asking for the current file again returns the running id while the engine still knows it;
    // the new volume is not applied then. An id in the ERROR state no longer counts as running,
    // and the file is started afresh.
    if (name == s.musicFile && s.musicId != kInvalid &&
        audio()->getState(s.musicId) != AudioEngine::AudioState::ERROR) {
        return s.musicId;
    }
    s.musicFile = name;
    s.musicPlaying = true;
    s.musicVolume = volume;
    // The old track has to stop before its id is overwritten, as nothing else here remembers it.
    if (s.musicId != kInvalid) audio()->stop(s.musicId);
    // Muted music is still started, looping at volume 0, so that unmuting only has to raise the
    // volume.
    s.musicId = audio()->play(name, true, getIsBGMusicMute() ? 0.0f : volume, true);
    return s.musicId;
}

void QZUtils::stopBackgroundMusic() {
    SoundState& s = sound();
    if (s.musicId != kInvalid) audio()->stop(s.musicId);
    s.musicId = kInvalid;
    s.musicPlaying = false;
    s.musicFile.clear();
}

void QZUtils::setBackgroundMusicVolume(float volume) {
    SoundState& s = sound();
    // Stored even while muted, when the engine is left alone; the value takes effect on unmuting.
    // getBackgroundMusicVolume therefore reports the wanted volume, not the audible one.
    s.musicVolume = volume;
    if (!getIsBGMusicMute() && s.musicId != kInvalid) audio()->setVolume(s.musicId, volume, true);
}

float QZUtils::getBackgroundMusicVolume() {
    return sound().musicVolume;
}

void QZUtils::pauseBackgroundMusic() {
    if (sound().musicId != kInvalid) audio()->pause(sound().musicId);
}

void QZUtils::resumeBackgroundMusic() {
    if (sound().musicId != kInvalid) audio()->resume(sound().musicId);
}

int QZUtils::getBackgroundMusicId() {
    return sound().musicId;
}

// ---------------------------------------------------------------- mute switches

bool QZUtils::getIsBGMusicMute() {
    return readMute(sound().musicMute, kMusicMuteKey);
}

void QZUtils::setIsBGMusicMute(bool mute) {
    SoundState& s = sound();
    if (!writeMute(s.musicMute, kMusicMuteKey, mute)) return;
    // With a wanted volume of 0.6, muting sets 0 and unmuting sets 0.6 again. Nothing is paused,
    // so the track has moved on in between.
    if (s.musicPlaying && s.musicId != kInvalid)
        audio()->setVolume(s.musicId, mute ? 0.0f : s.musicVolume, true);
}

bool QZUtils::getIsEffectMute() {
    return readMute(sound().effectMute, kEffectMuteKey);
}

void QZUtils::setIsEffectMute(bool mute) {
    SoundState& s = sound();
    if (!writeMute(s.effectMute, kEffectMuteKey, mute)) return;
    audio()->setVolumeAllExcept(s.musicId, mute ? 0.0f : 1.0f);
}

void QZUtils::setVolume0ToMute(bool on) {
    sound().volume0ToMute = on;
}

// ---------------------------------------------------------------- effect registry

void QZUtils::addEffect(const char* key, const char* path) {
    const std::string file = orEmpty(path);
    // A file that is not found is logged and not registered, so its key stays unknown to later
    // lookups.
    if (file.empty() || !engine::FileUtils::getInstance()->isFileExist(file)) {
        engine::Log::print(kTag, "WARNING addEffect: Not found sound file: %s", file.c_str());
        return;
    }
    sound().registry.push_back(Registration{orEmpty(key), file});
    audio()->preload(file);
}

void QZUtils::addEffect(const char* path) {
    const std::string file = orEmpty(path);
    addEffect(getEffectKeyByFileName(file).c_str(), file.c_str());
}

void QZUtils::addEffectOnce(const char* path) {
    const std::string file = orEmpty(path);
    const std::string key = getEffectKeyByFileName(file);
    // Compares keys, not paths: after "a/hit.mp3", the file "b/hit.mp3" has the same key "hit" and
    // is not added.
    if (getEffectIndexByKey(key.c_str()) < 0) addEffect(key.c_str(), file.c_str());
}

// Cuts the folder first and the extension second, so a dot in a folder name does no harm:
// "v1.2/pop" gives "pop". Only the last dot counts: "sfx/pop.big.mp3" gives "pop.big".
std::string QZUtils::getEffectKeyByFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// An index holds until clearAllEffectExcept closes the gaps in the registry, so it should not be
// kept across that call.
int QZUtils::getEffectIndexByKey(const char* key) {
    const std::string k = orEmpty(key);
    const std::vector<Registration>& r = sound().registry;
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i].key == k) return static_cast<int>(i);
    }
    return -1;
}

std::string QZUtils::getEffectFileNameByKey(const char* key) {
    const int index = getEffectIndexByKey(key);
    return index < 0 ? std::string() : sound().registry[static_cast<size_t>(index)].path;
}

// Only the engine's cached data goes. The registration stays, so the key can still be found and
// played.
void QZUtils::releaseEffect(const char* path) {
    audio()->uncache(orEmpty(path));
}

void QZUtils::releaseEffectByKey(const char* key) {
    const int index = getEffectIndexByKey(key);
    if (index >= 0) audio()->uncache(sound().registry[static_cast<size_t>(index)].path);
}

void QZUtils::clearAllEffectExcept(const std::vector<std::string>& paths) {
    std::vector<Registration> kept;
    for (const Registration& r : sound().registry) {
        bool listed = false;
        // Matches the exact path as it was registered, not the key.
        for (const std::string& p : paths) listed = listed || p == r.path;
        if (listed)
            kept.push_back(r);
        else
            audio()->uncache(r.path);
    }
    // Replaced after the loop, which is still walking the old registry. The kept entries retain
    // their order but may get lower indexes.
    sound().registry = std::move(kept);
}

void QZUtils::clearAllEffectExcept(const char* path, ...) {
    std::vector<std::string> paths;
    va_list args;
    va_start(args, path);
    // The list has to end with a null const char*. A null first argument gives an empty list,
    // which removes all registrations.
    for (const char* p = path; p; p = va_arg(args, const char*)) paths.emplace_back(p);
    va_end(args);
    clearAllEffectExcept(paths);
}

void QZUtils::clearEffect() {
    clearAllEffectExcept(std::vector<std::string>());
}

void QZUtils::clearAllEffect() {
    clearAllEffectExcept(std::vector<std::string>());
}

// ---------------------------------------------------------------- effects

int QZUtils::playEffect(const char* key, bool loop, float volume) {
    return playEffectByIndex(getEffectIndexByKey(key), loop, volume);
}

int QZUtils::playEffectForce(const char* key, bool loop, float volume) {
    return playEffectForceByIndex(getEffectIndexByKey(key), loop, volume);
}

int QZUtils::playEffectByIndex(int index, bool loop, float volume) {
    // A muted effect is not dropped: the factor goes to zero before the start, and the caller
    // still gets an id to stop or wait for. The force variants skip this step.
    if (getIsEffectMute()) audio()->setVolumeFactor(0.0f);
    return playEffectForceByIndex(index, loop, volume);
}

int QZUtils::playEffectForceByIndex(int index, bool loop, float volume) {
    const std::vector<Registration>& r = sound().registry;
    // An unknown key arrives here as -1 and comes back as the invalid id.
    if (index < 0 || static_cast<size_t>(index) >= r.size()) return kInvalid;
    return audio()->play(r[static_cast<size_t>(index)].path, loop, volume, false);
}

void QZUtils::stopEffect(int id) {
    audio()->stop(id);
}

void QZUtils::pauseEffect(int id) {
    audio()->pause(id);
}

void QZUtils::resumeEffect(int id) {
    audio()->resume(id);
}

void QZUtils::stopAllEffect() {
    // The music is spared by its id, here as in the pause and resume calls below.
    audio()->stopAllExcept(sound().musicId);
}

void QZUtils::pauseAllEffect() {
    audio()->pauseAllExcept(sound().musicId);
}

void QZUtils::resumeAllEffect() {
    audio()->resumeAllExcept(sound().musicId);
}

void QZUtils::stopAllEffectExcept(const std::vector<int>& ids) {
    std::vector<int> kept = ids;
    // The music id joins the caller's list, so callers need not name it.
    kept.push_back(sound().musicId);
    audio()->stopAllExcept(kept);
}

void QZUtils::stopAllEffectExcept(int id, ...) {
    std::vector<int> ids{id};
    va_list args;
    va_start(args, id);
    // A 0 ends the list and has to be passed. The first id is taken without that test.
    for (int next = va_arg(args, int); next != 0; next = va_arg(args, int)) ids.push_back(next);
    va_end(args);
    stopAllEffectExcept(ids);
}

bool QZUtils::isEffectPlaying(int id) {
    const AudioEngine::AudioState state = audio()->getState(id);
    // A sound that is still initializing counts as playing, so the answer is already true right
    // after a start.
    return state == AudioEngine::AudioState::INITIALIZING || state == AudioEngine::AudioState::PLAYING;
}

bool QZUtils::isEffectPaused(int id) {
    return audio()->getState(id) == AudioEngine::AudioState::PAUSED;
}

bool QZUtils::isEffectPlayingOrPaused(int id) {
    // The engine answers ERROR for an id it does not know; any other state counts, including
    // initializing.
    return audio()->getState(id) != AudioEngine::AudioState::ERROR;
}

// ---------------------------------------------------------------- the whole game

void QZUtils::pauseSound3x() {
    // Holds music and effects alike, while pauseGameSound below lets them run on in silence.
    audio()->pauseAll();
}

void QZUtils::resumeSound() {
    audio()->resumeAll();
}

void QZUtils::pauseGameSound() {
    // The invalid id as the exception matches no sound, so the music is silenced as well.
    audio()->setVolumeAllExcept(kInvalid, 0.0f);
}

void QZUtils::resumeGameSound() {
    SoundState& s = sound();
    // Music and effects come back separately, so a part that the player has muted stays silent.
    if (!getIsBGMusicMute() && s.musicId != kInvalid) audio()->setVolume(s.musicId, s.musicVolume, true);
    if (!getIsEffectMute()) audio()->setVolumeAllExcept(s.musicId, 1.0f);
}

// ---------------------------------------------------------------- fades

std::string QZUtils::setEffectVolumeFadeTo(int id, float duration, float volume, float delay, bool stopAtEnd,
                                           const std::function<void()>& done) {
    SoundState& s = sound();
    // The counter gives each fade its own key, so several can run at once. A second fade on the
    // same id does not replace the first; break that one by its key beforehand.
    ++s.fadeCounter;
    const std::string key = stringAddInt("_effectTimer", static_cast<int>(s.fadeCounter), 1);
    // start and elapsed are left to their defaults, which makes the first tick read the current
    // volume. After a delay the fade thus begins from the volume of that moment.
    auto task = std::make_shared<FadeTask>(FadeTask{id, duration, volume, stopAtEnd, done, key});
    // Interval 0 ticks each frame and the repeat has no end, because tickFade removes the entry
    // itself. The lambda's shared pointer keeps the task alive until then.
    engine::Director::getInstance()->getScheduler()->schedule(
        [task](float dt) { tickFade(task, dt); }, QZUtilsTimer::getInstance(), 0.0f,
        engine::Scheduler::REPEAT_FOREVER, delay, false, key);
    return key;
}

std::string QZUtils::stopEffectFadeOut(int id, float duration, float delay,
                                       const std::function<void()>& done) {
    return setEffectVolumeFadeTo(id, duration, 0.0f, delay, true, done);
}

// Leaves the volume where the last tick put it: neither the stop at the end nor the done callback
// runs.
void QZUtils::breakEffectVolumeFade(const std::string& key) {
    engine::Director::getInstance()->getScheduler()->unschedule(key, QZUtilsTimer::getInstance());
}

void QZUtils::resetSoundForTests() {
    // Forgets the state only. No sound is stopped and no fade is unscheduled, and the mute
    // switches are read from the store again on next use.
    sound() = SoundState();
    installStopHandler();
}
