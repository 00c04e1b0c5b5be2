/*
 * Keeps one ConParam per sound key and moves it through waiting, playing and idle. startPlay sets
 * the state and either starts the effect at once or leaves it to tick, which the scheduler runs to
 * start delayed sounds and stop timed ones. Having an entry in _params also marks a key as
 * preloaded, so registerFiles skips such keys. _fileUses mirrors what was handed to the effect
 * registry, and _lastIndex remembers the file choice per key; reset() empties these maps together
 * with the registry.
 */
#include "components/YQAudioController.h"

#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "framework/utils/QZUtils.h"

namespace {
constexpr float kTickInterval = 0.1f;
}

const char* const YQAudioController::kTickKey = "YQAudioController::tick";

// The comparison is exact and case-sensitive; any other text, the empty one included, means
// Random.
YQAudioController::Mode YQAudioController::modeFromName(const std::string& mode) {
    if (mode == "Order") return Mode::Order;
    if (mode == "NoRepetitionRandom") return Mode::NoRepetitionRandom;
    return Mode::Random;
}

// The scheduled callback captures this, so it has to be removed before the object goes away.
YQAudioController::~YQAudioController() {
    if (_tickStarted) engine::Director::getInstance()->getScheduler()->unschedule(kTickKey, this);
    _tickStarted = false;
    _params.clear();
    _fileUses.clear();
    _lastIndex.clear();
}

// operator[] inserts a default ConParam when the key is new. That also makes the key count as
// preloaded, so code that merely asks should use findConParam.
YQAudioController::ConParam* YQAudioController::getFreeConParam(const std::string& key) {
    return &_params[key];
}

const YQAudioController::ConParam* YQAudioController::findConParam(const std::string& key) const {
    auto it = _params.find(key);
    return it == _params.end() ? nullptr : &it->second;
}

void YQAudioController::stop(const std::string& key) {
    auto it = _params.find(key);
    if (it == _params.end()) return;
    // Idling the state also cancels a start that is still waiting, since tick ignores idle keys.
    it->second.state = kStateIdle;
    QZUtils::stopEffect(it->second.effectId);
}

void YQAudioController::stopAll() {
    for (auto& entry : _params) entry.second.state = kStateIdle;
    QZUtils::stopAllEffect();
}

void YQAudioController::reset() {
    stopAll();
    _params.clear();
    QZUtils::clearAllEffect();
    // The counts must go along with the registry. registerFiles calls addEffect only for files
    // missing from _fileUses, so leftover entries would keep files from being registered again.
    _fileUses.clear();
    _lastIndex.clear();
}

void YQAudioController::tick(float dt) {
    for (auto& entry : _params) {
        ConParam& c = entry.second;
        switch (c.state) {
            case kStateWaiting:
                // With ticks of 0.1 s, a delay of 0.25 runs 0.15, 0.05, -0.05 and starts on the
                // third tick. The overshoot is not taken off the duration, which begins counting
                // on the next tick. Without a positive duration the key goes idle at once and the
                // sound plays on with no timed stop.
                c.delay -= dt;
                if (c.delay <= 0) {
                    c.effectId = QZUtils::playEffect(c.name.c_str(), c.loop, c.volume);
                    c.state = c.duration <= 0 ? kStateIdle : kStatePlaying;
                }
                break;
            case kStatePlaying:
                c.duration -= dt;
                // Strictly below zero: a tick that leaves exactly 0 lets the sound run one more tick.
                if (c.duration < 0) {
                    QZUtils::stopEffect(c.effectId);
                    c.state = kStateIdle;
                }
                break;
            default:
                break;
        }
    }
}

void YQAudioController::split(const std::string& text, const std::string& separator,
                              std::vector<std::string>& out) {
    if (separator.empty()) {
        out.push_back(text);
        return;
    }
    // Splitting "a::b" at ":" gives "a", "" and "b"; `start` jumps past the whole separator, so
    // longer separators work too.
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        out.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    out.push_back(text.substr(start));
}

int YQAudioController::fileUseCount(const std::string& file) const {
    auto it = _fileUses.find(file);
    return it == _fileUses.end() ? 0 : it->second;
}

int YQAudioController::chooseFileIndex(const std::string& key, Mode mode, int count) {
    // Without files the memory stays untouched and no random number is drawn.
    if (count <= 0) return 0;
    const int r = static_cast<int>(lrand48() % count);
    auto last = _lastIndex.find(key);
    switch (mode) {
        case Mode::Order:
            if (last == _lastIndex.end()) {
                _lastIndex[key] = 0;
                return 0;
            }
            // With three files, successive calls give 0, 1, 2, 0.
            if (++last->second >= count) last->second = 0;
            return last->second;
        case Mode::NoRepetitionRandom: {
            if (last == _lastIndex.end()) {
                _lastIndex[key] = r;
                return r;
            }
            // With a single file the modulo below would divide by zero.
            if (count < 2) return 0;
            // Any index but the last one, uniformly.
            const int pick = static_cast<int>(lrand48() % (count - 1));
            // Skipping over the last index closes the gap it leaves: with four files and last
            // index 1, picks 0, 1, 2 become 0, 2, 3.
            const int index = pick < last->second ? pick : pick + 1;
            last->second = index;
            return index;
        }
        case Mode::Random:
            break;
    }
    return r;
}

bool YQAudioController::isBlocked(const std::string& blockers) const {
    if (blockers.empty()) return false;
    std::vector<std::string> keys;
    split(blockers, ",", keys);
    for (const std::string& blocker : keys) {
        // findConParam is used so that asking about a blocker does not create its state, which
        // would make a later preload skip it.
        const ConParam* c = findConParam(blocker);
        if (!c) continue;
        // Both halves matter: an idle key may still be sounding because it had no timed stop, and
        // a timed key blocks until its countdown ends even if its sound was shorter. A key still
        // waiting out its delay does not block through its state.
        if (c->state == kStatePlaying || QZUtils::isEffectPlayingOrPaused(c->effectId)) return true;
    }
    return false;
}

void YQAudioController::registerFiles(const std::string& key, const std::vector<std::string>& files) {
    if (_params.count(key) != 0) return;
    getFreeConParam(key);
    for (const std::string& file : files) {
        // A row without a file ("none" in the table) is a silent row, not a missing file: there is
        // nothing to register, and the registry would report the empty name on every preload.
        if (file.empty()) continue;
        auto it = _fileUses.find(file);
        if (it == _fileUses.end()) {
            // A missing file is logged by the registry and then plays nothing.
            QZUtils::addEffect(file.c_str());
            it = _fileUses.emplace(file, 0).first;
        }
        // Counts listings, so a file named twice in one row counts twice though it is registered
        // once.
        ++it->second;
    }
}

int YQAudioController::startPlay(const std::string& key, const std::string& file, float duration, float delay,
                                 bool loop, float volume) {
    ConParam* c = getFreeConParam(key);
    // Delay wins over duration: delay 0.5 with duration 2 waits first, delay 0 with duration 2
    // plays timed, and 0 with 0 starts now and turns idle below.
    c->state = delay > 0 ? kStateWaiting : (duration > 0 ? kStatePlaying : kStateStartNow);
    c->name = QZUtils::getEffectKeyByFileName(file);
    c->duration = duration;
    c->delay = delay;
    c->loop = loop;
    c->volume = volume;
    if (c->state == kStateStartNow || c->state == kStatePlaying) {
        // Overwrites the id of the key's previous effect, which stop() and the timed stop can then
        // no longer reach.
        c->effectId = QZUtils::playEffect(c->name.c_str(), loop, volume);
        if (c->state == kStateStartNow) c->state = kStateIdle;
    }
    return c->effectId;
}

void YQAudioController::ensureTick() {
    // play() calls this before choosing a file, so the seed is set ahead of that draw.
    if (!_tickStarted) {
        QZUtils::randomize();
        _tickStarted = true;
    }
    // The tick runs for the rest of the run; a rebuilt engine (tests) gets it scheduled again.
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    if (!scheduler->isScheduled(kTickKey, this))
        scheduler->schedule([this](float dt) { tick(dt); }, this, kTickInterval, false, kTickKey);
}
