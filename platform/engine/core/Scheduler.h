#pragma once
// The scheduler: per-frame updates and timers on arbitrary targets.
//
// A target is any pointer (a node, a mix-in, a cache); the scheduler never dereferences it.
// Rules:
//  - One tick (`update(dt)`): per-frame updates first (by priority, lower first; equal priorities in
//    insertion order), then timers in insertion order, then functions queued from other threads.
//  - An entry scheduled during a tick first runs on the next tick.
//  - Scheduling an existing (target, key) again updates that entry (interval, repeat, delay,
//    callback) instead of adding a second one; scheduling an update for a target that has one
//    updates its priority and callback.
//  - Unscheduling is safe at any time, also from inside the entry's own callback: a removed entry
//    is never called again, also not later in the same tick.
//  - A paused target's entries do not run (their time does not advance).
// Main thread only, except performFunctionInMainThread.

#include <functional>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Scheduler : public Ref {
  public:
    using Callback = std::function<void(float dt)>;
    // `repeat` counts the runs after the first one; this value means "until unscheduled".
    static constexpr unsigned int REPEAT_FOREVER = 0xfffffffe;

    Scheduler();
    ~Scheduler() override;

    // Per-frame update of `target`; `callback` gets the frame's dt in seconds (scaled by the time scale).
    void scheduleUpdate(void* target, int priority, bool paused, Callback callback);
    void unscheduleUpdate(void* target);

    // Timer keyed by (target, key): first run after `delay` seconds, then every `interval` seconds
    // (0 = every tick), `repeat` more times. The callback receives the time accumulated since its
    // previous run (at least the interval); a timer that falls behind runs once per tick, never in a
    // burst. Scheduling the key again restarts its timing with the new values. A null target or
    // callback, or an empty key, is a programmer error (asserted; ignored in release builds).
    void schedule(Callback callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    // Repeats until unscheduled.
    void schedule(Callback callback, void* target, float interval, bool paused, const std::string& key);
    // Runs once after `delay` seconds (0: on the next tick).
    void scheduleOnce(Callback callback, void* target, float delay, const std::string& key);

    void unschedule(const std::string& key, void* target);
    // Timers and the per-frame update of `target`.
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const void* target) const;
    bool isUpdateScheduled(const void* target) const;

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    // Multiplies every dt handed to callbacks (1 by default).
    void setTimeScale(float scale);
    float getTimeScale() const;

    // One tick; the Director calls it once per frame with the frame's dt in seconds.
    void update(float dt);

    // Thread-safe: queues `fn` to run on the main thread at the end of the next tick.
    void performFunctionInMainThread(std::function<void()> fn);

  private:
    struct Impl;
    Impl* _impl;
};

}  // namespace engine
