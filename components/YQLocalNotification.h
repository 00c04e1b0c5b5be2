#pragma once
// Local reminder notifications: registration with the Java side, clearing, and the reminders of
// days 2 ... 8 after the last play (day 2 in the evening, then noon and 18:00 by turns). The
// parts that need no message table; YQLocalNotificationT<T> adds the reminder texts. Times are
// local wall-clock seconds (the local date and time read as if they were UTC), from the engine
// clock. Static operations only; main thread.

#include <cstdint>
#include <string>

class YQLocalNotification {
  public:
    YQLocalNotification() = delete;

    static constexpr int kFirstDay = 2;
    static constexpr int kLastDay = 8;
    // Played with every reminder when the pack holds it; sent to the Java side as kSoundName.
    static const char* const kSoundFile;
    static const char* const kSoundName;

    // Java action 123 with an empty text.
    static void registerNotification();
    // Every pending reminder goes (QZUtils::clearAllLocalNotifications).
    static void clearLocalNotification();

    // Seconds from local time `localSeconds` to the reminder of `day` (2 ... 8). With s the
    // seconds since local midnight: day 2 at 22:00 (today until 06:00, tomorrow from 22:00, else
    // the same time tomorrow); odd days at noon, even days at 18:00, day - 2 days ahead (day - 3
    // until 06:00). -1 for a day outside 2 ... 8.
    static int64_t getNotificationDelay(int64_t localSeconds, int day);
    // The message row of a day: "notifi:nextday" (2), "notifi:thirdday" (odd days) or
    // "notifi:fourthday" (the other even days).
    static const char* getNotificationMessageKey(int day);
    // One of the variants of `text` separated by "|||", each with equal chance (QZUtils::randomInt).
    static std::string chooseVariant(const std::string& text);
    // The local wall-clock time as seconds since the epoch.
    static int64_t getLocalSeconds();
    // kSoundName when kSoundFile exists, else "" (no sound).
    static std::string getNotificationSound();
};
