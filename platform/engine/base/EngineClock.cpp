/*
 * Answers each reading either from the system clocks or from two stored values, picked by one flag
 * at the time of the call. The calls that set or advance the stored values do nothing while the
 * flag is off, so virtual mode must be switched on first. Dates become milliseconds through a day
 * count and come back through the platform's calendar functions.
 */
#include "engine/base/EngineClock.h"

#include <chrono>
#include <ctime>

namespace engine {

namespace {
double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
int64_t systemMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
// Days since 1970-01-01 for a civil date (proleptic Gregorian).
int64_t daysFromCivil(int y, int m, int d) {
    // Years are counted from March, so a leap day falls at the end and January belongs to the year
    // before.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted to round down: -1 gives era -1
    // and year 399 of it.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 2026-01-01 gives era 5, yoe 25, doy 306 and doe 9437, hence day 20454.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
}  // namespace

EngineClock& EngineClock::instance() {
    static EngineClock clock;
    return clock;
}

EngineClock::EngineClock() {
    _realStart = monotonicSeconds();
    _lastRealTick = _realStart;
    resetVirtual();
    _virtual = false;
}

void EngineClock::setVirtual(bool isVirtual) {
    if (isVirtual == _virtual) return;
    if (isVirtual) {
        // Must run before the flag changes, while frameTime() still reads the real clock.
        _virtualFrameTime = frameTime();
        _virtualWall = systemMillis();
    }
    _virtual = isVirtual;
}

double EngineClock::frameTime() const {
    return _virtual ? _virtualFrameTime : monotonicSeconds() - _realStart;
}

int64_t EngineClock::wallMillis() const {
    return _virtual ? _virtualWall : systemMillis();
}

void EngineClock::advanceFrame(double seconds) {
    if (!_virtual || seconds <= 0) return;
    _virtualFrameTime += seconds;
    // Rounds to the nearest millisecond: a step of 1/60 s adds 17.
    _virtualWall += static_cast<int64_t>(seconds * 1000.0 + 0.5);
}

void EngineClock::advanceWall(int64_t millis) {
    if (_virtual && millis > 0) _virtualWall += millis;
}

void EngineClock::setWallMillis(int64_t millis) {
    if (_virtual) _virtualWall = millis;
}

void EngineClock::setLocalDate(int year, int month, int day, int hour, int minute, int second) {
    const int64_t days = daysFromCivil(year, month, day);
    setWallMillis(((days * 24 + hour) * 60 + minute) * 60000 + second * 1000);
}

LocalDate EngineClock::localDate() const {
    const int64_t ms = wallMillis();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    if (_virtual) {
        gmtime_r(&secs, &tm);
    } else {
        localtime_r(&secs, &tm);
    }
    LocalDate d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.weekday = tm.tm_wday;
    return d;
}

void EngineClock::resetVirtual() {
    _virtualFrameTime = 0;
    const int64_t days = daysFromCivil(2026, 1, 1);
    _virtualWall = (days * 24 + 12) * 3600000LL;
}

double EngineClock::measureRealDelta() {
    const double now = monotonicSeconds();
    const double dt = now - _lastRealTick;
    _lastRealTick = now;
    return dt;
}

}  // namespace engine
