#pragma once
// The reminders with their texts from a message table. The table is reached through
// YQMessageTable<T>, which the table's owner specialises:
//
//     template <> struct YQMessageTable<MessageTemplate> {
//         static const MessageTemplate* find(const std::string& key);  // null: not a row
//     };
//
// T has the field text. Row pointers are used within one call only. Main thread.

#include <string>

#include "components/YQLocalNotification.h"
#include "engine/base/Log.h"
#include "framework/utils/QZUtils.h"

template <typename T>
struct YQMessageTable;

template <typename T>
class YQLocalNotificationT : public YQLocalNotification {
  public:
    // One variant of the day's message row; "" (logged) when the row is missing.
    static std::string getNotificationMessage(int day) {
        const char* key = getNotificationMessageKey(day);
        const T* row = YQMessageTable<T>::find(key);
        if (!row) {
            engine::Log::print("YQLocalNotification", "no message row \"%s\"", key);
            return std::string();
        }
        return chooseVariant(row->text);
    }

    // Schedules the reminders of days 2 ... 8 from now, each with its own delay and message and
    // the reminder sound when the pack holds it. A day whose message is empty is left out (logged):
    // a blank reminder tells the player nothing.
    static void setLocalNotification() {
        const int64_t now = getLocalSeconds();
        const std::string sound = getNotificationSound();
        for (int day = kFirstDay; day <= kLastDay; ++day) {
            const std::string text = getNotificationMessage(day);
            if (text.empty()) {
                engine::Log::print("YQLocalNotification", "day %d: no reminder text, left out", day);
                continue;
            }
            QZUtils::addLocalNotification(text.c_str(), static_cast<float>(getNotificationDelay(now, day)),
                                          false, sound.c_str());
        }
    }
};
