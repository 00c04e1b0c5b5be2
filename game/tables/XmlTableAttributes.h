#pragma once
// One row of an XML table file: its attributes by name, with conversions that answer 0, false or
// empty text for an absent attribute and never change the row.

#include <map>
#include <string>

class XmlTableAttributes {
  public:
    XmlTableAttributes() = default;

    // Keeps the first value of a name.
    void addAttribute(const std::string& name, const std::string& value);
    const std::map<std::string, std::string>& attributes() const { return _attributes; }

    // The value, or empty text.
    std::string convertToString(std::string name) const;
    // The decimal integer at the start of the value; 0 when absent, empty or not a number.
    // Values beyond the 32-bit range are clamped to it.
    int convertToInt(std::string name) const;
    // The decimal number at the start of the value as a 32-bit float; 0 when absent or empty.
    float convertToFloat(std::string name) const;
    // True for a value whose leading integer is not 0, or exactly "true" ("True", "yes" are false).
    bool convertToBool(std::string name) const;

  private:
    std::map<std::string, std::string> _attributes;
};
