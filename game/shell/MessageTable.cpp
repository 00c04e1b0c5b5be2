/*
 * Hands lookups straight to the XML table and returns its answer unchanged.
 */
#include "game/shell/MessageTable.h"

const MessageTemplate* YQMessageTable<MessageTemplate>::find(const std::string& key) {
    return ConfigDataTemplateXml<MessageTemplate>::Tem(key);
}
