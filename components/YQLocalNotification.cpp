/*
 * Supplies the pieces of a reminder: its delay, message key, text variant and sound, and the
 * current local time. The delay is plain arithmetic on the seconds from getLocalSeconds. Nothing
 * here schedules a reminder or keeps state between calls.
 */
#include "components/YQLocalNotification.h"

#include <ctime>
#include <vector>

#include "engine/base/EngineClock.h"
#include "framework/utils/QZUtils.h"

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kSixInTheMorning = 21600;
constexpr int64_t kNoon = 43200;
constexpr int64_t kSixInTheEvening = 64800;
constexpr int64_t kTenInTheEvening = 79200;

}  // namespace

const char* const YQLocalNotification::kSoundFile = "sound/notifi.mp3";
const char* const YQLocalNotification::kSoundName = "sound:notifi.mp3";

void YQLocalNotification::registerNotification() {
    QZUtils::callaction_void(123, "");
}

void YQLocalNotification::clearLocalNotification() {
    QZUtils::clearAllLocalNotifications();
}

int64_t YQLocalNotification::getNotificationDelay(int64_t localSeconds, int day) {
    if (day < kFirstDay || day > kLastDay) return -1;
    int64_t s = localSeconds % kDay;
    // The remainder of a negative number is negative in C++: -3600 becomes 82800, which is 23:00.
    if (s < 0) s += kDay;
    if (day == 2) {
        if (s >= kTenInTheEvening) return kDay + kTenInTheEvening - s;
        if (s <= kSixInTheMorning) return kTenInTheEvening - s;
        return kDay;
    }
    // kDay - s reaches the coming midnight and daysAhead counts full days from there. Day 3 at
    // 10:00 gives 50400 + 86400 + 43200 = 180000 s, noon two dates on; at 05:00 it gives 68400 + 0
    // + 43200 = 111600 s, noon tomorrow.
    const int64_t daysAhead = s > kSixInTheMorning ? day - 2 : day - 3;
    const int64_t timeOfDay = day % 2 == 1 ? kNoon : kSixInTheEvening;
    return (kDay - s) + daysAhead * kDay + timeOfDay;
}

const char* YQLocalNotification::getNotificationMessageKey(int day) {
    if (day == 2) return "notifi:nextday";
    return day % 2 == 1 ? "notifi:thirdday" : "notifi:fourthday";
}

std::string YQLocalNotification::chooseVariant(const std::string& text) {
    static const std::string separator = "|||";
    std::vector<std::string> variants;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        variants.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    // The tail after the last separator, or the whole text when there is none, so the list holds
    // at least one entry.
    variants.push_back(text.substr(start));
    return variants[static_cast<size_t>(QZUtils::randomInt(static_cast<int>(variants.size())))];
}

int64_t YQLocalNotification::getLocalSeconds() {
    const engine::LocalDate date = engine::EngineClock::instance().localDate();
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_hour = date.hour;
    tm.tm_min = date.minute;
    tm.tm_sec = date.second;
    // timegm applies no time zone, unlike mktime, so local midnight stays a multiple of 86400, as
    // getNotificationDelay needs.
    return static_cast<int64_t>(timegm(&tm));
}

std::string YQLocalNotification::getNotificationSound() {
    return QZUtils::fileExists(kSoundFile) ? kSoundName : "";
}
