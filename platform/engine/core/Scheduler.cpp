/*
 * Runs callbacks for opaque targets once per tick: per-frame updates, then keyed timers, then
 * functions queued under a mutex. Each live entry sits in an owning vector and is also reached
 * through its target's record in a hash map, so lookup and pausing go by target while the tick
 * walks the vectors; both sides must change together. Callbacks may schedule and unschedule, so
 * during a tick entries in the walked vectors are only flagged as removed and new updates wait in
 * a side list. Ending the tick settles the vectors before the queued functions run.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

struct TargetInfo;

struct UpdateEntry {
    void* target = nullptr;
    int priority = 0;
    uint64_t seq = 0;
    // Shared so that a running callback survives being replaced from inside itself.
    std::shared_ptr<Scheduler::Callback> callback;
    // Points into the target map. Rehashing an unordered_map leaves its elements in place, so this
    // stays valid until the record is erased, which requires it to be empty. Null once the entry
    // is removed.
    TargetInfo* info = nullptr;
    bool removed = false;
    bool fresh = false;  // added during the current tick
};

struct TimerEntry {
    void* target = nullptr;
    std::string key;
    std::shared_ptr<Scheduler::Callback> callback;
    float interval = 0;
    unsigned int repeat = 0;
    float delay = 0;
    // While set, the first run waits for `delay` instead of `interval`; cleared when that run
    // starts.
    bool useDelay = false;
    float elapsed = 0;
    unsigned int timesExecuted = 0;
    uint32_t generation = 0;  // bumped on every re-schedule, so a callback that re-keys itself wins
    TargetInfo* info = nullptr;
    bool removed = false;
    bool fresh = false;
};

// One record per target with entries. The pause flag lives here, so pausing is a single write
// however many timers the target has.
struct TargetInfo {
    bool paused = false;
    UpdateEntry* update = nullptr;
    std::vector<TimerEntry*> timers;
    bool empty() const { return update == nullptr && timers.empty(); }
};

}  // namespace

struct Scheduler::Impl {
    // Per-frame updates sorted by (priority, seq); timers in insertion order. Entries removed during
    // a tick stay in the vectors (flagged) until the tick ends, so callbacks running on them stay valid.
    std::vector<std::unique_ptr<UpdateEntry>> updates;
    std::vector<std::unique_ptr<TimerEntry>> timers;
    std::unordered_map<const void*, TargetInfo> targets;
    uint64_t nextSeq = 0;
    bool inTick = false;
    bool needsCompaction = false;
    bool updatesNeedSort = false;
    std::vector<std::unique_ptr<UpdateEntry>> pendingUpdates;  // added during a tick
    float timeScale = 1.0f;

    std::mutex functionsMutex;
    std::vector<std::function<void()>> functions;

    // `pausedIfNew` counts only when the target has no entries yet. Otherwise the current pause
    // state stands, so adding a timer to a paused target does not wake it.
    TargetInfo* infoFor(void* target, bool pausedIfNew) {
        auto it = targets.find(target);
        if (it == targets.end()) {
            it = targets.emplace(target, TargetInfo{}).first;
            it->second.paused = pausedIfNew;
        } else if (it->second.empty()) {
            it->second.paused = pausedIfNew;
        }
        return &it->second;
    }

    void dropInfoIfEmpty(const void* target) {
        auto it = targets.find(target);
        if (it != targets.end() && it->second.empty()) targets.erase(it);
    }

    static void replaceCallback(std::shared_ptr<Callback>& slot, Callback&& fresh) {
        slot = std::make_shared<Callback>(std::move(fresh));
    }

    TimerEntry* findTimer(const std::string& key, const void* target) const {
        auto it = targets.find(target);
        if (it == targets.end()) return nullptr;
        for (TimerEntry* t : it->second.timers)
            if (t->key == key) return t;
        return nullptr;
    }

    void removeTimer(TimerEntry* t) {
        const void* target = t->target;  // `t` may be freed below
        TargetInfo* info = t->info;
        auto& list = info->timers;
        list.erase(std::remove(list.begin(), list.end(), t), list.end());
        t->removed = true;
        t->info = nullptr;
        // update() walks `timers` by index and reads the entry again after its callback returns.
        // Erasing here would shift the entries and free the one in use, so it is only flagged.
        if (inTick) {
            needsCompaction = true;
        } else {
            timers.erase(std::remove_if(timers.begin(), timers.end(),
                                        [t](const std::unique_ptr<TimerEntry>& p) { return p.get() == t; }),
                         timers.end());
        }
        dropInfoIfEmpty(target);
    }

    void removeUpdate(UpdateEntry* u) {
        const void* target = u->target;  // `u` may be freed below
        u->info->update = nullptr;
        u->removed = true;
        u->info = nullptr;
        if (inTick) {
            needsCompaction = true;
            // An update still pending is not in the vector being walked and has not run yet, so it
            // can be freed at once. One already in `updates` is not found here and waits for
            // endTick().
            pendingUpdates.erase(
                std::remove_if(pendingUpdates.begin(), pendingUpdates.end(),
                               [u](const std::unique_ptr<UpdateEntry>& p) { return p.get() == u; }),
                pendingUpdates.end());
        } else {
            updates.erase(std::remove_if(updates.begin(), updates.end(),
                                         [u](const std::unique_ptr<UpdateEntry>& p) { return p.get() == u; }),
                          updates.end());
        }
        dropInfoIfEmpty(target);
    }

    void sortUpdates() {
        std::stable_sort(updates.begin(), updates.end(),
                         [](const std::unique_ptr<UpdateEntry>& a, const std::unique_ptr<UpdateEntry>& b) {
                             if (a->priority != b->priority) return a->priority < b->priority;
                             return a->seq < b->seq;
                         });
    }

    void insertUpdate(std::unique_ptr<UpdateEntry> entry) {
        // Needs `updates` to be sorted already. A new entry has the highest seq, so with
        // priorities 0, 0, 5 a new 0 lands at index 2, behind its equals.
        auto pos = std::upper_bound(
            updates.begin(), updates.end(), entry,
            [](const std::unique_ptr<UpdateEntry>& a, const std::unique_ptr<UpdateEntry>& b) {
                if (a->priority != b->priority) return a->priority < b->priority;
                return a->seq < b->seq;
            });
        updates.insert(pos, std::move(entry));
    }

    // The order matters: flagged entries go first, then changed priorities are sorted, and only
    // then are pending updates inserted, because the binary search in insertUpdate() relies on a
    // sorted vector.
    void endTick() {
        inTick = false;
        if (needsCompaction) {
            updates.erase(std::remove_if(updates.begin(), updates.end(),
                                         [](const std::unique_ptr<UpdateEntry>& p) { return p->removed; }),
                          updates.end());
            timers.erase(std::remove_if(timers.begin(), timers.end(),
                                        [](const std::unique_ptr<TimerEntry>& p) { return p->removed; }),
                         timers.end());
            needsCompaction = false;
        }
        if (updatesNeedSort) {
            sortUpdates();
            updatesNeedSort = false;
        }
        for (auto& u : pendingUpdates) {
            u->fresh = false;
            insertUpdate(std::move(u));
        }
        pendingUpdates.clear();
        for (auto& t : timers) t->fresh = false;
    }
};

Scheduler::Scheduler() : _impl(new Impl()) {}

Scheduler::~Scheduler() {
    delete _impl;
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback callback) {
    assert(target && callback && "scheduleUpdate needs a target and a callback");
    if (!target || !callback) return;
    TargetInfo* info = _impl->infoFor(target, paused);
    // The entry keeps its seq, so after a priority change it is placed among its new equals by its
    // original scheduling order. `paused` has no effect on this path.
    if (UpdateEntry* existing = info->update) {
        _impl->replaceCallback(existing->callback, std::move(callback));
        if (existing->priority != priority) {
            existing->priority = priority;
            // Sorting now would move entries under the index of the loop in update(), which could
            // then skip one or run it twice.
            if (_impl->inTick) {
                _impl->updatesNeedSort = true;
            } else {
                _impl->sortUpdates();
            }
        }
        return;
    }
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    entry->seq = _impl->nextSeq++;
    entry->callback = std::make_shared<Callback>(std::move(callback));
    entry->info = info;
    // Taken before the unique_ptr is moved away; the move does not change the entry's address.
    info->update = entry.get();
    if (_impl->inTick) {
        entry->fresh = true;
        _impl->pendingUpdates.push_back(std::move(entry));
    } else {
        _impl->insertUpdate(std::move(entry));
    }
}

void Scheduler::unscheduleUpdate(void* target) {
    auto it = _impl->targets.find(target);
    if (it == _impl->targets.end() || !it->second.update) return;
    _impl->removeUpdate(it->second.update);
}

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned int repeat, float delay,
                         bool paused, const std::string& key) {
    assert(target && callback && !key.empty() && "schedule needs a target, a callback and a key");
    if (!target || !callback || key.empty()) return;
    if (interval < 0) interval = 0;
    if (delay < 0) delay = 0;
    if (TimerEntry* existing = _impl->findTimer(key, target)) {
        // Re-keying restarts the entry's timing with the new values.
        _impl->replaceCallback(existing->callback, std::move(callback));
        existing->interval = interval;
        existing->repeat = repeat;
        existing->delay = delay;
        existing->useDelay = delay > 0;
        existing->elapsed = 0;
        existing->timesExecuted = 0;
        // Tells update(), if this timer's callback is running right now, that the run belongs to
        // the old schedule and must not count towards the new `repeat`.
        ++existing->generation;
        return;
    }
    TargetInfo* info = _impl->infoFor(target, paused);
    auto entry = std::make_unique<TimerEntry>();
    entry->target = target;
    entry->key = key;
    entry->callback = std::make_shared<Callback>(std::move(callback));
    entry->interval = interval;
    entry->repeat = repeat;
    entry->delay = delay;
    entry->useDelay = delay > 0;
    entry->info = info;
    entry->fresh = _impl->inTick;
    info->timers.push_back(entry.get());
    _impl->timers.push_back(std::move(entry));
}

void Scheduler::schedule(Callback callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::scheduleOnce(Callback callback, void* target, float delay, const std::string& key) {
    schedule(std::move(callback), target, 0.0f, 0, delay, false, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (TimerEntry* t = _impl->findTimer(key, target)) _impl->removeTimer(t);
}

void Scheduler::unscheduleAllForTarget(void* target) {
    auto it = _impl->targets.find(target);
    if (it == _impl->targets.end()) return;
    // Copy: removal edits the target's list (and may erase the record).
    std::vector<TimerEntry*> timers = it->second.timers;
    // Read before the loop: if the target has no per-frame update, removing its last timer erases
    // the record and leaves `it` dangling.
    UpdateEntry* update = it->second.update;
    for (TimerEntry* t : timers) _impl->removeTimer(t);
    if (update) _impl->removeUpdate(update);
}

void Scheduler::unscheduleAll() {
    // The keys are copied first because each removal erases from the map, which would break
    // iteration over it.
    std::vector<void*> all;
    all.reserve(_impl->targets.size());
    for (auto& kv : _impl->targets) all.push_back(const_cast<void*>(kv.first));
    for (void* t : all) unscheduleAllForTarget(t);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return _impl->findTimer(key, target) != nullptr;
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    auto it = _impl->targets.find(target);
    return it != _impl->targets.end() && it->second.update != nullptr;
}

// Has no effect on a target without entries, and nothing is remembered for later: its first entry
// takes the pause state passed when it is scheduled.
void Scheduler::pauseTarget(void* target) {
    auto it = _impl->targets.find(target);
    if (it != _impl->targets.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = _impl->targets.find(target);
    if (it != _impl->targets.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = _impl->targets.find(target);
    return it != _impl->targets.end() && it->second.paused;
}

void Scheduler::setTimeScale(float scale) {
    // Negative scales become 0. At 0, per-frame updates still run with a dt of 0, while timers
    // with a positive interval stand still.
    _impl->timeScale = scale < 0 ? 0 : scale;
}

float Scheduler::getTimeScale() const {
    return _impl->timeScale;
}

void Scheduler::update(float dt) {
    assert(!_impl->inTick && "Scheduler::update must not be called from inside a tick");
    // Read once per tick, so a scale set from a callback applies from the next tick.
    dt *= _impl->timeScale;
    _impl->inTick = true;

    // Per-frame updates. Entries added during the tick sit in pendingUpdates, so the vector does
    // not change size here; a priority change only re-sorts after the tick.
    for (size_t i = 0; i < _impl->updates.size(); ++i) {
        UpdateEntry* u = _impl->updates[i].get();
        // `removed` must be tested first, because removal sets `info` to null.
        if (u->removed || u->fresh || u->info->paused) continue;
        std::shared_ptr<Callback> keep = u->callback;
        (*keep)(dt);
    }

    // Timers in insertion order; those added during this tick are appended and skipped.
    const size_t timerCount = _impl->timers.size();
    for (size_t i = 0; i < timerCount; ++i) {
        TimerEntry* t = _impl->timers[i].get();
        if (t->removed || t->fresh || t->info->paused) continue;
        t->elapsed += dt;
        // With delay 2 and interval 0.5 the first run comes once 2 seconds have built up and later
        // ones every 0.5. Without a delay the first run waits for a full interval too.
        if (t->useDelay) {
            if (t->elapsed < t->delay) continue;
        } else if (t->elapsed < t->interval) {
            continue;
        }
        // The callback gets the time since its previous run (at least the interval).
        const float passed = t->elapsed;
        // The surplus is dropped: with interval 0.5 and ticks of 0.2 the timer runs on the third
        // tick, gets about 0.6 and starts again from 0. The reset comes before the call so that it
        // cannot overwrite the timing set by a callback that schedules its own key again.
        t->elapsed = 0;
        t->useDelay = false;
        const uint32_t generation = t->generation;
        std::shared_ptr<Callback> keep = t->callback;
        (*keep)(passed);
        // `t` can still be read here even if the callback unscheduled it, since removal during a
        // tick only flags the entry.
        if (t->removed || t->generation != generation) continue;
        ++t->timesExecuted;
        // `repeat` leaves out the first run: 0 removes the timer after one run, 2 after three.
        if (t->repeat != REPEAT_FOREVER && t->timesExecuted > t->repeat) _impl->removeTimer(t);
    }

    _impl->endTick();

    std::vector<std::function<void()>> fns;
    {
        std::lock_guard<std::mutex> lock(_impl->functionsMutex);
        // Swapped out so that the functions run without the lock. One that queues another function
        // does not deadlock, and the new one waits for the next tick.
        fns.swap(_impl->functions);
    }
    for (auto& fn : fns) fn();
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    // Calling an empty std::function would throw in the middle of update(), so it is dropped here.
    if (!fn) return;
    std::lock_guard<std::mutex> lock(_impl->functionsMutex);
    _impl->functions.push_back(std::move(fn));
}

}  // namespace engine
