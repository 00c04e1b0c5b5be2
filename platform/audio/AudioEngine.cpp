/*
 * Keeps a table of virtual sounds and works out from the engine's frame time how far each has
 * played. play() resolves the name, gets a duration through durationOf() and stores a Sound under
 * a new id; the per-id methods then look that entry up with find() and do nothing or return a
 * fallback value when it is gone. Elapsed time isn't counted up per frame: playedTime() derives it
 * from a stored sum and the moment of the last start. The frame hook runs update(), which removes
 * sounds that have reached their duration and calls their callbacks.
 */
#include "audio/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "audio/Mp3Reader.h"
#include "engine/base/EngineClock.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {
constexpr const char* kTag = "AudioEngine";

// NaN counts as silence, and other values are cut to the range, so 1.7 gives 1 and -0.2 gives 0.
float clampVolume(float v) {
    if (std::isnan(v)) return 0.0f;
    return std::min(1.0f, std::max(0.0f, v));
}

double now() {
    return EngineClock::instance().frameTime();
}
}  // namespace

AudioEngine* AudioEngine::getInstance() {
    // Constructed on the first call, which also registers the frame hook. The hook captures this,
    // so the engine must stay at one address; a static object does.
    static AudioEngine engine;
    return &engine;
}

AudioEngine::AudioEngine() {
    // Sounds end on the same clock as everything else; stopped frames (background) do not count.
    Director::getInstance()->addFrameHook([this](float dt) { update(dt); });
}

std::string AudioEngine::resolve(const std::string& file) const {
    if (file.empty()) return std::string();
    return FileUtils::getInstance()->fullPathForFilename(file);
}

// Looks in three places, cheapest first: the durations of the current cache, the lengths
// remembered across uncache(), and finally the file itself. Both play() and preload() come through
// here, so a path in _durations has always had a usable length. On success *seconds is greater
// than zero, because the reader rejects files without samples; the fmod calls below depend on
// that.
bool AudioEngine::durationOf(const std::string& path, const std::string& file, double* seconds) {
    auto it = _durations.find(path);
    if (it != _durations.end()) {
        *seconds = it->second;
        return true;
    }
    // The stamp is taken before decoding. If the file changes while it is being read, the stored
    // stamp is the older one, and a later comparison can notice the difference.
    const FileUtils::Stamp stamp = FileUtils::stampOf(path);
    auto known = _knownLengths.find(path);
    if (stamp.found && known != _knownLengths.end() && known->second.stamp == stamp) {
        *seconds = known->second.seconds;
        _durations.emplace(path, *seconds);
        return true;
    }
    std::string error;
    if (path.empty() || !Mp3Reader::readDuration(path, seconds, &error)) {
        Log::print(kTag, "%s: cannot use the sound file: %s", file.c_str(),
                   path.empty() ? "no such file" : error.c_str());
        // A remembered length must not outlive a failed read of the same path.
        if (known != _knownLengths.end()) _knownLengths.erase(known);
        return false;
    }
    _durations.emplace(path, *seconds);
    // Without a stamp there would be nothing to compare with later, so the length then goes into
    // _durations alone.
    if (stamp.found) _knownLengths[path] = KnownLength{stamp, *seconds};
    return true;
}

int AudioEngine::play(const std::string& file, bool loop, float volume, bool ignoreFactor) {
    const std::string path = resolve(file);
    double duration = 0;
    if (!durationOf(path, file, &duration)) return INVALID_AUDIO_ID;
    Sound s;
    s.file = file;
    s.path = path;
    s.loop = loop;
    s.volume = clampVolume(volume);
    // The own volume is kept apart from the product so that a later factor can be applied afresh:
    // volume 0.5 under factor 0.4 is heard at 0.2, and after setVolumeAllExcept with factor 1 at
    // 0.5 again.
    s.audible = ignoreFactor ? s.volume : s.volume * _factor;
    s.duration = duration;
    s.resumedAt = now();
    const int id = _nextId++;
    _sounds.emplace(id, std::move(s));
    return id;
}

AudioEngine::Sound* AudioEngine::find(int audioId) {
    auto it = _sounds.find(audioId);
    return it == _sounds.end() ? nullptr : &it->second;
}

const AudioEngine::Sound* AudioEngine::find(int audioId) const {
    auto it = _sounds.find(audioId);
    return it == _sounds.end() ? nullptr : &it->second;
}

// playedBefore holds the finished stretches of playing, and now() - resumedAt adds the running
// one. A sound started at 10, paused at 12 and resumed at 20 has played 2 + 3 = 5 seconds at frame
// time 23.
double AudioEngine::playedTime(const Sound& s) const {
    return s.state == AudioState::PLAYING ? s.playedBefore + (now() - s.resumedAt) : s.playedBefore;
}

void AudioEngine::stop(int audioId) {
    _sounds.erase(audioId);
}

void AudioEngine::pause(int audioId) {
    Sound* s = find(audioId);
    if (!s || s->state != AudioState::PLAYING) return;
    // Bank the running stretch while the state is still PLAYING; after the switch playedTime()
    // would leave it out.
    s->playedBefore = playedTime(*s);
    s->state = AudioState::PAUSED;
}

void AudioEngine::resume(int audioId) {
    Sound* s = find(audioId);
    // Restarting a sound that already plays would move resumedAt forward and lose the time since
    // the last start.
    if (!s || s->state != AudioState::PAUSED) return;
    s->state = AudioState::PLAYING;
    s->resumedAt = now();
}

void AudioEngine::setVolume(int audioId, float volume, bool ignoreFactor) {
    Sound* s = find(audioId);
    if (!s) return;
    s->volume = clampVolume(volume);
    s->audible = ignoreFactor ? s->volume : s->volume * _factor;
}

float AudioEngine::getVolume(int audioId) const {
    const Sound* s = find(audioId);
    return s ? s->volume : 0.0f;
}

float AudioEngine::getAudibleVolume(int audioId) const {
    const Sound* s = find(audioId);
    return s ? s->audible : 0.0f;
}

void AudioEngine::setVolumeAllExcept(int exceptId, float factor) {
    _factor = clampVolume(factor);
    for (auto& [id, s] : _sounds) {
        if (id != exceptId) s.audible = s.volume * _factor;
    }
}

void AudioEngine::setVolumeFactor(float factor) {
    _factor = clampVolume(factor);
}

bool AudioEngine::listed(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void AudioEngine::pauseAllExcept(const std::vector<int>& exceptIds) {
    for (auto& entry : _sounds) {
        // pause() changes the entry but never removes it, so the loop's iterator stays valid.
        if (!listed(exceptIds, entry.first)) pause(entry.first);
    }
}

void AudioEngine::resumeAllExcept(const std::vector<int>& exceptIds) {
    for (auto& entry : _sounds) {
        if (!listed(exceptIds, entry.first)) resume(entry.first);
    }
}

void AudioEngine::stopAllExcept(const std::vector<int>& exceptIds) {
    for (auto it = _sounds.begin(); it != _sounds.end();) {
        // Erasing invalidates the iterator, so the loop goes on from the one erase() returns. The
        // sounds are dropped without their finish callbacks.
        it = listed(exceptIds, it->first) ? std::next(it) : _sounds.erase(it);
    }
}

bool AudioEngine::preload(const std::string& file) {
    double duration = 0;
    return durationOf(resolve(file), file, &duration);
}

// Sounds are matched by resolved path, so different names for one file are stopped together.
// _knownLengths is left alone on purpose: the next preload can take the length from there if the
// stamp still matches.
void AudioEngine::uncache(const std::string& file) {
    const std::string path = resolve(file);
    _durations.erase(path);
    for (auto it = _sounds.begin(); it != _sounds.end();) {
        it = it->second.path == path ? _sounds.erase(it) : std::next(it);
    }
}

void AudioEngine::uncacheAll() {
    _durations.clear();
    _sounds.clear();
}

AudioEngine::AudioState AudioEngine::getState(int audioId) const {
    const Sound* s = find(audioId);
    return s ? s->state : AudioState::ERROR;
}

float AudioEngine::getDuration(int audioId) const {
    const Sound* s = find(audioId);
    return s ? static_cast<float>(s->duration) : -1.0f;
}

float AudioEngine::getCurrentTime(int audioId) const {
    const Sound* s = find(audioId);
    if (!s) return -1.0f;
    const double t = playedTime(*s);
    // A loop's playing time grows without wrapping, so the position is the remainder: 7 seconds
    // into a 3 second sound is 1.
    if (s->loop) return static_cast<float>(std::fmod(t, s->duration));
    // Playing time can pass the end before the next update() removes the sound, hence the cap.
    return static_cast<float>(std::min(t, s->duration));
}

std::string AudioEngine::getFile(int audioId) const {
    const Sound* s = find(audioId);
    return s ? s->file : std::string();
}

bool AudioEngine::isLoop(int audioId) const {
    const Sound* s = find(audioId);
    return s && s->loop;
}

void AudioEngine::setLoop(int audioId, bool loop) {
    Sound* s = find(audioId);
    if (!s || s->loop == loop) return;
    if (!loop) {
        // Leaving the loop plays out the current round, as a device mixer does.
        s->playedBefore = std::fmod(playedTime(*s), s->duration);
        // The stretch up to now is already in playedBefore, so counting restarts here.
        s->resumedAt = now();
    }
    s->loop = loop;
}

void AudioEngine::setFinishCallback(int audioId, FinishCallback callback) {
    Sound* s = find(audioId);
    if (s) s->onFinish = std::move(callback);
}

void AudioEngine::update(float /*dt*/) {
    std::vector<std::pair<int, Sound>> finished;
    for (auto it = _sounds.begin(); it != _sounds.end();) {
        const Sound& s = it->second;
        // A paused sound is kept even at its very end, and a looping one never ends here.
        if (!s.loop && s.state == AudioState::PLAYING && playedTime(s) >= s.duration) {
            // The Sound is moved out before its entry is erased, since the callback and file name
            // are needed afterwards.
            finished.emplace_back(it->first, std::move(it->second));
            it = _sounds.erase(it);
        } else {
            ++it;
        }
    }
    // Callbacks run after the sweep so that they can start and stop sounds freely.
    for (auto& [id, s] : finished) {
        if (s.onFinish) s.onFinish(id, s.file);
    }
}

std::vector<int> AudioEngine::getAudioIds() const {
    std::vector<int> ids;
    ids.reserve(_sounds.size());
    for (const auto& entry : _sounds) ids.push_back(entry.first);
    return ids;
}

bool AudioEngine::isCached(const std::string& file) const {
    return _durations.count(resolve(file)) > 0;
}

bool AudioEngine::finishNow(int audioId) {
    auto it = _sounds.find(audioId);
    if (it == _sounds.end()) return false;
    // Taken out of the map first, as in update(), so the callback finds the id already unknown and
    // may change _sounds.
    Sound s = std::move(it->second);
    _sounds.erase(it);
    if (s.onFinish) s.onFinish(audioId, s.file);
    return true;
}

void AudioEngine::reset() {
    _sounds.clear();
    _durations.clear();
    // Unlike uncacheAll(), this also forgets the remembered lengths, so the next play decodes the
    // file again.
    _knownLengths.clear();
    _factor = 1.0f;
    _nextId = 1;
}

}  // namespace engine
