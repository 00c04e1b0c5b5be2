#pragma once
// Typed reads of manifest entry members with defaults, so that writers stay short. A member of
// the wrong type counts as absent.

#include <rapidjson/document.h>

#include <string>
#include <utility>
#include <vector>

namespace assetgen {

class Fields {
  public:
    static std::string text(const rapidjson::Value& v, const char* key,
                            const std::string& fallback = std::string());
    static double number(const rapidjson::Value& v, const char* key, double fallback = 0);
    static int integer(const rapidjson::Value& v, const char* key, int fallback = 0);
    static bool flag(const rapidjson::Value& v, const char* key, bool fallback = false);
    static bool has(const rapidjson::Value& v, const char* key);
    // A two-number array ("size": [w, h]); the fallback when absent or malformed.
    static std::pair<double, double> pair(const rapidjson::Value& v, const char* key,
                                          std::pair<double, double> fallback);
    // An array of texts; empty when absent.
    static std::vector<std::string> texts(const rapidjson::Value& v, const char* key);
    // The member when it is an array (list) or an object (object), else null.
    static const rapidjson::Value* list(const rapidjson::Value& v, const char* key);
    static const rapidjson::Value* object(const rapidjson::Value& v, const char* key);
    // Whether `v` is an array of exactly `n` numbers.
    static bool numbers(const rapidjson::Value& v, rapidjson::SizeType n);

    // The folder part of a path, up to and including the last "/" ("" when there is none).
    static std::string folderOf(const std::string& path);
    // The path with its last extension replaced ("a/b.json", ".atlas" -> "a/b.atlas").
    static std::string withExtension(const std::string& path, const std::string& extension);
    static std::string fileNameOf(const std::string& path);
};

}  // namespace assetgen
