#pragma once
// Property lists in their XML form, read into and written from engine values.
// Reading: dict -> ValueMap, array -> ValueVector, string, integer, real (double), true/false;
// date and data are kept as their text. Files are read through FileUtils (search paths and the
// installed delegate apply). A missing or damaged file gives a log line naming the file and the
// reason, and an empty result. Thread-safe (no shared state).

#include <string>

#include "engine/base/Value.h"

namespace engine {

class Plist {
  public:
    // The top-level dictionary (or array) of a plist file; empty when missing, damaged or of the
    // other kind.
    static ValueMap readValueMapFromFile(const std::string& filename);
    static ValueVector readValueVectorFromFile(const std::string& filename);

    // Parses plist text; `name` only labels log lines. False (and `out` cleared) when damaged.
    static bool parse(const std::string& xml, const std::string& name, Value& out);

    // The plist text of a dictionary; keys are written sorted so equal maps give equal files.
    // Values of type NONE have no plist form and are left out.
    static std::string toXml(const ValueMap& dict);
    // Writes through FileUtils::writeStringToFile (whole-file replace). False with a log line on failure.
    static bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath);
};

}  // namespace engine
