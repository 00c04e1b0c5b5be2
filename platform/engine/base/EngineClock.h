#pragma once
// The one clock of the engine. Scheduler, actions, the audio mixer, the framework's millisecond
// counter and the local date all read it.
//
// Two readings:
//  - frame time: seconds advanced by the frame loop (stops while the loop is stopped);
//  - wall time: milliseconds since the Unix epoch (goes on while the loop is stopped).
// In production both follow the system clock. In virtual mode (tests, the headless host) nothing
// moves unless told: `Director::stepFrame(dt)` advances both together; `advanceWall()` moves wall
// time alone (time spent in the background); `setWallTime()` / `setLocalDate()` jump.
// Main thread only.

#include <cstdint>

namespace engine {

struct LocalDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4;  // 0 = Sunday
};

class EngineClock {
  public:
    static EngineClock& instance();

    // Virtual mode: time moves only when told. Switching on keeps the current readings.
    void setVirtual(bool isVirtual);
    bool isVirtual() const { return _virtual; }

    // Frame time in seconds since the clock was created or reset.
    double frameTime() const;
    // Wall time, milliseconds since the epoch.
    int64_t wallMillis() const;

    // Virtual mode: advances frame and wall time together (called by the Director's frame step).
    void advanceFrame(double seconds);
    // Virtual mode: moves wall time alone (background time).
    void advanceWall(int64_t millis);
    void setWallMillis(int64_t millis);
    // Sets wall time to the given local date and time (interpreted in UTC, the virtual clock's zone).
    void setLocalDate(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);
    // The local date of the current wall time. In virtual mode the zone is UTC, so tests do not
    // depend on the machine's time zone.
    LocalDate localDate() const;

    // Back to the initial virtual state: frame time 0, wall time 2026-01-01 12:00 UTC.
    void resetVirtual();

    // For the real clock: frame time follows a monotonic clock; called by the frame loop to read dt.
    double measureRealDelta();

  private:
    EngineClock();
    bool _virtual = false;
    double _virtualFrameTime = 0;
    int64_t _virtualWall = 0;
    double _realStart = 0;
    double _lastRealTick = 0;
};

}  // namespace engine
