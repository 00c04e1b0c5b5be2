#pragma once
// The message table as the local reminders read it: the rows of the current language's XML
// message file. Main thread only.

#include <string>

#include "components/YQLocalNotificationT.h"
#include "game/tables/MessageTemplate.h"

template <>
struct YQMessageTable<MessageTemplate> {
    // The row of exactly `key` in the current language, or null; builds the table when due.
    static const MessageTemplate* find(const std::string& key);
};

// The reminders with the game's texts.
using YQLocalNotificationMessage = YQLocalNotificationT<MessageTemplate>;
