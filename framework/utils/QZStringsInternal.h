#pragma once
// Small string helpers of the framework's own sources. Internal: headers the layers above include
// do not include it (tools/check-layers.sh keeps it inside the framework).

#include <string_view>

namespace qz {

// The C strings of the framework's API may be null; null reads as "".
inline const char* orEmpty(const char* text) {
    return text ? text : "";
}

inline bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

inline bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace qz
