#pragma once
// The wall time spent inside the GL calls that do the GPU's work: draws, clears, buffer and texture
// uploads, copies and read-backs, framebuffer attachments and completeness checks, shader compiles
// and links. On a device those calls hand the work to the GPU and return; on a software
// rasteriser (llvmpipe) they do the vertex, set-up, clearing and copying work on the calling
// thread. Timing them apart lets a frame's time be split into the engine's own work (the CPU
// side) and the GPU's (these calls and the wait for the rasteriser at the end of the frame).
//
// The calls put a Scope around themselves; the Director takes the sum at the edges of a frame's
// phases. State calls (binds, uniforms, enables) are not timed: they do no GPU work and are many.
// Main thread only, like every GL call of the engine.

#include <chrono>

namespace engine {

class GLWorkClock {
  public:
    using Clock = std::chrono::steady_clock;

    // Times the GL call(s) of its lifetime when the clock is on.
    class Scope {
      public:
        Scope() : _start(s_enabled ? Clock::now() : Clock::time_point()) {}
        ~Scope() {
            if (_start != Clock::time_point()) add(Clock::now() - _start);
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        Clock::time_point _start;
    };

    // On by default: two steady-clock reads around a call that does GPU work are lost in the
    // call's own cost. Off, scopes read no clock and add nothing (the benchmark of its cost).
    static void setEnabled(bool on) { s_enabled = on; }
    static bool isEnabled() { return s_enabled; }

    // The time and the number of timed calls since the last take, then both start from zero.
    struct Taken {
        double ms = 0;
        unsigned long calls = 0;
    };
    static Taken take();
    // The same without starting again.
    static double elapsedMs();
    static unsigned long calls() { return s_calls; }

    // Adds time measured elsewhere (a fake clock in tests, a call timed by hand).
    static void add(Clock::duration spent) {
        s_spent += spent;
        ++s_calls;
    }

  private:
    static inline bool s_enabled = true;
    static inline Clock::duration s_spent{};
    static inline unsigned long s_calls = 0;
};

}  // namespace engine
