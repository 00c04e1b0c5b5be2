#pragma once
// Reads files of the generated stand-in pack for the tests.

#include <rapidjson/document.h>

#include <string>

class PackReader {
  public:
    // The pack folder the build writes, no trailing slash.
    static std::string packDir();
    static std::string path(const std::string& relative) { return packDir() + "/" + relative; }
    static bool exists(const std::string& relative);
    // The whole file; empty when it cannot be read.
    static std::string text(const std::string& relative);
    // Parses a pack JSON file; a failed parse leaves the document with HasParseError().
    static void json(const std::string& relative, rapidjson::Document& doc);
};
