#pragma once
// The table-independent half of the sound controller: the runtime state of every key played or
// preloaded, the per-file registration counts, the file-choice memory of the "Order" and
// "NoRepetitionRandom" modes, and the 0.1 s tick that runs delayed starts and timed stops.
// YQAudioControllerT<T> adds everything that reads table rows. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

class YQAudioController : public engine::Ref {
  public:
    // What a key is doing.
    enum State {
        kStateStartNow = 0,  // preloaded, or about to start
        kStateWaiting = 1,   // counting its delay down; starts on the tick
        kStatePlaying = 2,   // started with a timed stop; the tick stops it
        kStateIdle = 3,      // started for good, stopped, or finished its timed play
    };

    // The runtime state of one key; owned by the controller, valid until reset() or destruction.
    struct ConParam {
        int effectId = -1;          // audio id of the key's last started effect
        float duration = 0;         // seconds left while kStatePlaying
        float delay = 0;            // seconds left while kStateWaiting
        std::string name = "none";  // effect registry name: file without folder and extension
        bool loop = true;
        int state = kStateStartNow;
        float volume = 1.0f;
    };

    // How a key's file is chosen among the files of its row.
    enum class Mode { Order, NoRepetitionRandom, Random };
    static Mode modeFromName(const std::string& mode);

    // Scheduler key of the tick.
    static const char* const kTickKey;

    YQAudioController() = default;
    // Unschedules the tick and drops every state.
    ~YQAudioController() override;
    YQAudioController(const YQAudioController&) = delete;
    YQAudioController& operator=(const YQAudioController&) = delete;

    // The key's state, created with the initial values when missing.
    ConParam* getFreeConParam(const std::string& key);
    // The key's state, or null when the key was never preloaded or played.
    const ConParam* findConParam(const std::string& key) const;

    // Idles the key and stops its last effect; a key never played is ignored.
    void stop(const std::string& key);
    // Idles every key, then stops every effect except the background music.
    void stopAll();
    // The scene-change reset: stopAll(), every state dropped, every effect registration of the
    // framework dropped, file counts and file-choice memory emptied. The tick keeps running.
    void reset();

    // The countdown, called every 0.1 s by the scheduler with the time since its last call:
    // delayed keys start once their delay reaches 0 or below; timed keys stop once their remaining
    // time falls below 0. Keys are visited in key order.
    void tick(float dt);

    // Appends to `out` the pieces of `text` between separators, empty pieces included; the piece
    // after the last separator is always appended ("" gives one empty piece). An empty separator
    // appends the whole text.
    static void split(const std::string& text, const std::string& separator, std::vector<std::string>& out);

    // How many keys preloaded `file` (as written in the table); 0 for a file never registered.
    int fileUseCount(const std::string& file) const;
    // True once the first play scheduled the tick.
    bool isTickStarted() const { return _tickStarted; }
    // Number of keys with a state.
    size_t conParamCount() const { return _params.size(); }

  protected:
    // Picks an index among `count` files of `key` by `mode`, updating the file-choice memory.
    // One random number is drawn in every mode (the generator is lrand48).
    int chooseFileIndex(const std::string& key, Mode mode, int count);
    // True when one of the comma-separated `blockers` has a state that is timed-playing or whose
    // last effect is still playing or paused. Keys never played do not block.
    bool isBlocked(const std::string& blockers) const;
    // Registers each file not yet registered with the framework's effect registry and counts the
    // key's use of it. Does nothing when the key has a state already; creates the state otherwise.
    void registerFiles(const std::string& key, const std::vector<std::string>& files);
    // Starts (or delays) `file` for `key` and returns the key's effect id: the new one, or for a
    // delayed start the previous one (-1 when the key never played). The first call of the run
    // seeds the random generator and starts the tick.
    int startPlay(const std::string& key, const std::string& file, float duration, float delay, bool loop,
                  float volume);
    // Seeds the generator once per run and keeps the tick scheduled on the running engine.
    void ensureTick();

  private:
    std::map<std::string, ConParam> _params;  // node-based: a state keeps its address
    std::map<std::string, int> _fileUses;
    std::map<std::string, int> _lastIndex;
    bool _tickStarted = false;
};
