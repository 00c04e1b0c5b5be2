#pragma once
// The audio engine: a virtual mixer. It keeps ids, states and volumes exactly as a device mixer
// would, reads each file's duration from the MP3 data, and lets non-looping sounds end by
// themselves on the engine clock. Nothing is sent to a sound device.
//
// Volumes. Every sound has its own volume (clamped to 0..1) and an audible volume. The global
// volume factor (1.0 at start) is multiplied into the own volume when a sound is started or set
// without the ignore-factor flag; with the flag the audible volume is the own volume. Changing the
// factor alone (setVolumeFactor) touches no existing sound; setVolumeAllExcept stores the factor and
// re-applies it to every other existing sound, whatever flag that sound was started with.
//
// Ids. The first sound gets id 1 and ids are never reused, so a stale id names no sound. Id 0 is
// never given out because callers end variadic id lists with 0. INVALID_AUDIO_ID (-1) means "no
// sound"; in the "all but" operations it excepts nothing.
//
// Time. update() (once per frame, from the frame hook the mixer registers with the director when
// it is first used) ends every non-looping sound whose playing time has reached its duration and
// then calls the finish callbacks. Playing time is engine
// frame time spent in the playing state: a paused sound does not advance.
// Main thread only.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/storage/FileUtils.h"

namespace engine {

class AudioEngine {
  public:
    static constexpr int INVALID_AUDIO_ID = -1;

    enum class AudioState {
        ERROR = -1,    // unknown id (never given out, stopped or finished)
        INITIALIZING,  // part of the contract; the mixer has no decoder to wait for, so play() gives PLAYING
        PLAYING,
        PAUSED,
    };

    // Called after a non-looping sound ended by itself (never after stop); the sound is already
    // gone when it runs, and the callback may play or stop other sounds.
    using FinishCallback = std::function<void(int audioId, const std::string& file)>;

    static AudioEngine* getInstance();

    // Starts `file`: an asset name (the file utilities' search paths apply) or an absolute path.
    // Sounds and cached data are keyed by the resolved path. Returns the new id, or
    // INVALID_AUDIO_ID with a log line when the file is missing or is not decodable MP3 data.
    int play(const std::string& file, bool loop = false, float volume = 1.0f, bool ignoreFactor = false);

    // Unknown ids are ignored by every per-id operation.
    void stop(int audioId);
    void pause(int audioId);
    void resume(int audioId);

    // Own volume := clamp(volume); audible := own, times the factor unless `ignoreFactor`.
    void setVolume(int audioId, float volume, bool ignoreFactor = false);
    // The own volume; 0 for an unknown id.
    float getVolume(int audioId) const;
    // What the listener would hear; 0 for an unknown id.
    float getAudibleVolume(int audioId) const;

    // Clamps and stores the factor, then sets every existing sound except `exceptId` to
    // own volume x factor. INVALID_AUDIO_ID excepts nothing.
    void setVolumeAllExcept(int exceptId, float factor);
    // Clamps and stores the factor for sounds started or set later; existing sounds keep theirs.
    void setVolumeFactor(float factor);
    float getVolumeFactor() const { return _factor; }

    void pauseAll() { pauseAllExcept(std::vector<int>()); }
    void resumeAll() { resumeAllExcept(std::vector<int>()); }
    void stopAll() { stopAllExcept(std::vector<int>()); }
    // The "all but" forms: INVALID_AUDIO_ID or an empty list excepts nothing.
    void pauseAllExcept(int exceptId) { pauseAllExcept(std::vector<int>{exceptId}); }
    void resumeAllExcept(int exceptId) { resumeAllExcept(std::vector<int>{exceptId}); }
    void stopAllExcept(int exceptId) { stopAllExcept(std::vector<int>{exceptId}); }
    void pauseAllExcept(const std::vector<int>& exceptIds);
    void resumeAllExcept(const std::vector<int>& exceptIds);
    void stopAllExcept(const std::vector<int>& exceptIds);

    // Reads and keeps the file's duration so that a later play does not decode it again.
    // False with a log line when the file is missing or undecodable.
    bool preload(const std::string& file);
    // Forgets the file's cached data and stops every sound playing it. The length read from the
    // file is remembered apart, with the file's size and change time: every scene change drops and
    // preloads the same sounds again, and an unchanged file need not be decoded a second time.
    void uncache(const std::string& file);
    void uncacheAll();

    AudioState getState(int audioId) const;
    // Seconds of the sound's data; -1 for an unknown id.
    float getDuration(int audioId) const;
    // Seconds played (within the current loop for a looping sound); -1 for an unknown id.
    float getCurrentTime(int audioId) const;
    // Returns "" for an unknown id.
    std::string getFile(int audioId) const;
    bool isLoop(int audioId) const;
    void setLoop(int audioId, bool loop);
    // Ignored for unknown ids; replaced by a later call, removed with the sound.
    void setFinishCallback(int audioId, FinishCallback callback);

    // Ends finished sounds and calls their finish callbacks. `dt` is not used: playing time is
    // read from the engine clock, so a long frame cannot make a sound end late or early.
    void update(float dt);

    // Ids of the existing sounds, in the order they were started.
    std::vector<int> getAudioIds() const;
    bool isCached(const std::string& file) const;
    // Tests: makes a sound end as if its data had run out (finish callback included), whether it
    // loops or not. False for an unknown id.
    bool finishNow(int audioId);
    // Tests: drops every sound and cached file, factor back to 1.0 and ids back to 1.
    void reset();

  private:
    // Registers the frame hook that calls update().
    AudioEngine();

    struct Sound {
        std::string file;  // as given to play()
        std::string path;  // resolved
        bool loop = false;
        float volume = 1.0f;
        float audible = 1.0f;
        AudioState state = AudioState::PLAYING;
        double duration = 0;
        double playedBefore = 0;  // playing time accumulated up to `resumedAt`
        double resumedAt = 0;     // engine frame time when the sound last entered the playing state
        FinishCallback onFinish;
    };

    std::string resolve(const std::string& file) const;
    // The cached duration, decoding the file on first use; false when unusable (logged).
    bool durationOf(const std::string& path, const std::string& file, double* seconds);
    double playedTime(const Sound& s) const;
    Sound* find(int audioId);
    const Sound* find(int audioId) const;
    static bool listed(const std::vector<int>& ids, int id);

    std::map<int, Sound> _sounds;              // ids grow, so map order is start order
    std::map<std::string, double> _durations;  // resolved path -> seconds
    struct KnownLength {
        FileUtils::Stamp stamp;  // the file's when it was read
        double seconds = 0;
    };
    // Resolved path -> the length decoded from it; kept across uncache, read again once the
    // file's size or change time differs.
    std::map<std::string, KnownLength> _knownLengths;
    float _factor = 1.0f;
    int _nextId = 1;
};

}  // namespace engine
