/*
 * Stores a row's attributes as text and converts them at each request. The numeric and boolean
 * conversions go through convertToString, so an absent attribute and an empty one give the same
 * result.
 */
#include "game/tables/XmlTableAttributes.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

void XmlTableAttributes::addAttribute(const std::string& name, const std::string& value) {
    _attributes.emplace(name, value);
}

std::string XmlTableAttributes::convertToString(std::string name) const {
    auto it = _attributes.find(name);
    return it == _attributes.end() ? std::string() : it->second;
}

int XmlTableAttributes::convertToInt(std::string name) const {
    const std::string value = convertToString(name);
    if (value.empty()) return 0;
    // strtol rather than atoi: a number out of range must not be undefined behaviour.
    const long number = std::strtol(value.c_str(), nullptr, 10);
    // "12px" gives 12 and "3000000000" gives 2147483647. Where long has 32 bits, strtol has
    // already clamped the value.
    if (number > INT_MAX) return INT_MAX;
    if (number < INT_MIN) return INT_MIN;
    return static_cast<int>(number);
}

float XmlTableAttributes::convertToFloat(std::string name) const {
    const std::string value = convertToString(name);
    if (value.empty()) return 0.0f;
    return static_cast<float>(std::strtod(value.c_str(), nullptr));
}

bool XmlTableAttributes::convertToBool(std::string name) const {
    // "true" converts to the integer 0, so it needs its own text test; "2" passes by the first.
    return convertToInt(name) != 0 || convertToString(name) == "true";
}
