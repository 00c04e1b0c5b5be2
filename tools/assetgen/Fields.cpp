/*
 * Reads members of JSON values by key and takes paths apart. The typed reads first go through
 * has() and then test the type, so a value that is not an object, a missing member and a wrong
 * type all end in the fallback. The pointers that list() and object() return lead into the value
 * passed in and last only as long as it stays unchanged.
 */
#include "Fields.h"

namespace assetgen {

bool Fields::has(const rapidjson::Value& v, const char* key) {
    // The object test must come first, because RapidJSON asserts when HasMember() is called on
    // another type.
    return v.IsObject() && v.HasMember(key);
}

std::string Fields::text(const rapidjson::Value& v, const char* key, const std::string& fallback) {
    if (!has(v, key) || !v[key].IsString()) return fallback;
    // The length is passed along so that a text with a zero character inside is not cut short.
    return std::string(v[key].GetString(), v[key].GetStringLength());
}

double Fields::number(const rapidjson::Value& v, const char* key, double fallback) {
    if (!has(v, key) || !v[key].IsNumber()) return fallback;
    return v[key].GetDouble();
}

int Fields::integer(const rapidjson::Value& v, const char* key, int fallback) {
    if (!has(v, key) || !v[key].IsNumber()) return fallback;
    // Goes through double so that 32.0 is accepted as well as 32; a fraction is cut off, 32.9
    // giving 32.
    return static_cast<int>(v[key].GetDouble());
}

bool Fields::flag(const rapidjson::Value& v, const char* key, bool fallback) {
    if (!has(v, key) || !v[key].IsBool()) return fallback;
    return v[key].GetBool();
}

std::pair<double, double> Fields::pair(const rapidjson::Value& v, const char* key,
                                       std::pair<double, double> fallback) {
    if (!has(v, key)) return fallback;
    const rapidjson::Value& a = v[key];
    // Exactly two numbers are needed: [40] and [40, 40, 1] both give the fallback.
    if (!numbers(a, 2)) return fallback;
    return {a[0].GetDouble(), a[1].GetDouble()};
}

std::vector<std::string> Fields::texts(const rapidjson::Value& v, const char* key) {
    std::vector<std::string> out;
    if (!has(v, key) || !v[key].IsArray()) return out;
    // Items that are not strings are left out, so positions in the result may differ from those in
    // the JSON.
    for (const auto& item : v[key].GetArray())
        if (item.IsString()) out.emplace_back(item.GetString(), item.GetStringLength());
    return out;
}

const rapidjson::Value* Fields::list(const rapidjson::Value& v, const char* key) {
    return has(v, key) && v[key].IsArray() ? &v[key] : nullptr;
}

const rapidjson::Value* Fields::object(const rapidjson::Value& v, const char* key) {
    return has(v, key) && v[key].IsObject() ? &v[key] : nullptr;
}

bool Fields::numbers(const rapidjson::Value& v, rapidjson::SizeType n) {
    if (!v.IsArray() || v.Size() != n) return false;
    for (const auto& item : v.GetArray())
        if (!item.IsNumber()) return false;
    return true;
}

std::string Fields::folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Fields::withExtension(const std::string& path, const std::string& extension) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "v1.2/page" with ".png" becomes
    // "v1.2/page.png", not "v1.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + extension;
    return path.substr(0, dot) + extension;
}

std::string Fields::fileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace assetgen
