/*
 * Reads a JSON manifest and adds each entry of its "assets" array to the pack. An entry with a
 * "for" member is a template: variables turns the member into lists of values, addExpanded walks
 * all their combinations, and expand makes one filled-in copy for each. An unreadable or malformed
 * manifest stops at once, but a bad entry only makes the result false, so one run reports the
 * problems of all entries.
 */
#include "ManifestReader.h"

#include <rapidjson/error/en.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace assetgen {

namespace {

using Bindings = std::vector<std::pair<std::string, std::string>>;

// Continues the search behind the inserted value, so a value that contains its own token cannot
// loop forever. Bindings apply in order, so a token brought in by an earlier value is still
// replaced by a later binding.
std::string substitute(std::string text, const Bindings& bindings) {
    for (const auto& b : bindings) {
        const std::string token = "{" + b.first + "}";
        for (size_t at = text.find(token); at != std::string::npos;
             at = text.find(token, at + b.second.size()))
            text.replace(at, token.size(), b.second);
    }
    return text;
}

// Copies a value with the tokens replaced in strings and in member names. Numbers and booleans are
// copied as they are, and a string such as "{i}" stays a string even if its value looks like a
// number.
rapidjson::Value expand(const rapidjson::Value& v, const Bindings& bindings,
                        rapidjson::Document::AllocatorType& a) {
    if (v.IsString()) {
        const std::string s = substitute(v.GetString(), bindings);
        return rapidjson::Value(s.c_str(), static_cast<rapidjson::SizeType>(s.size()), a);
    }
    if (v.IsArray()) {
        rapidjson::Value out(rapidjson::kArrayType);
        for (const auto& item : v.GetArray()) out.PushBack(expand(item, bindings, a), a);
        return out;
    }
    if (v.IsObject()) {
        rapidjson::Value out(rapidjson::kObjectType);
        for (const auto& m : v.GetObject()) {
            // Drops the "for" member so that the copy is a plain entry. The test applies at every
            // depth, so a nested member of that name vanishes as well.
            if (bindings.size() && std::string(m.name.GetString()) == "for") continue;
            const std::string key = substitute(m.name.GetString(), bindings);
            out.AddMember(rapidjson::Value(key.c_str(), static_cast<rapidjson::SizeType>(key.size()), a),
                          expand(m.value, bindings, a), a);
        }
        return out;
    }
    return rapidjson::Value(v, a);
}

// The values of each variable of a "for" member; false when it is malformed.
bool variables(const rapidjson::Value& loop,
               std::vector<std::pair<std::string, std::vector<std::string>>>& out) {
    if (!loop.IsObject()) return false;
    const int digits = loop.HasMember("digits") && loop["digits"].IsInt() ? loop["digits"].GetInt() : 1;
    for (const auto& m : loop.GetObject()) {
        const std::string name = m.name.GetString();
        if (name == "digits") continue;
        std::vector<std::string> values;
        const rapidjson::Value& v = m.value;
        // Two integers are an inclusive range: [1, 3] with "digits": 2 gives 01, 02, 03. Two
        // strings are simply two values, and any other array holding a non-string is malformed. A
        // range such as [3, 1] yields no values, and so no entries.
        if (v.IsArray() && v.Size() == 2 && v[0].IsInt() && v[1].IsInt()) {
            for (int n = v[0].GetInt(); n <= v[1].GetInt(); ++n) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%0*d", digits, n);
                values.emplace_back(buf);
            }
        } else if (v.IsArray()) {
            for (const auto& item : v.GetArray()) {
                if (!item.IsString()) return false;
                values.emplace_back(item.GetString());
            }
        } else {
            return false;
        }
        out.emplace_back(name, std::move(values));
    }
    // A loop that names no variable, for instance one with just "digits", counts as malformed.
    return !out.empty();
}

// Each depth binds one variable, so the first one varies slowest; three values and two values give
// six entries.
bool addExpanded(const rapidjson::Value& entry,
                 const std::vector<std::pair<std::string, std::vector<std::string>>>& vars, size_t depth,
                 Bindings& bindings, AssetPack& pack, const std::string& origin) {
    if (depth == vars.size()) {
        // The copy lives in this document's allocator and is gone once the call returns.
        rapidjson::Document doc;
        rapidjson::Value expanded = expand(entry, bindings, doc.GetAllocator());
        return pack.add(expanded, origin);
    }
    bool ok = true;
    for (const std::string& value : vars[depth].second) {
        bindings.emplace_back(vars[depth].first, value);
        // The call stands left of the && so that the remaining combinations are still added after
        // a failure.
        ok = addExpanded(entry, vars, depth + 1, bindings, pack, origin) && ok;
        bindings.pop_back();
    }
    return ok;
}

}  // namespace

bool ManifestReader::read(const std::string& file, AssetPack& pack) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "assetgen: cannot read the manifest %s\n", file.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    if (doc.HasParseError()) {
        std::fprintf(stderr, "assetgen: %s: %s at offset %zu\n", file.c_str(),
                     rapidjson::GetParseError_En(doc.GetParseError()), doc.GetErrorOffset());
        return false;
    }
    if (!doc.IsObject() || !doc.HasMember("assets") || !doc["assets"].IsArray()) {
        std::fprintf(stderr, "assetgen: %s: the manifest has no \"assets\" array\n", file.c_str());
        return false;
    }
    bool ok = true;
    size_t index = 0;
    for (const auto& entry : doc["assets"].GetArray()) {
        // The index counts from 0 and includes malformed entries, so it matches the position in
        // the array. All copies of one template share the same origin text.
        const std::string origin = file + " entry " + std::to_string(index++);
        if (entry.IsObject() && entry.HasMember("for")) {
            std::vector<std::pair<std::string, std::vector<std::string>>> vars;
            if (!variables(entry["for"], vars)) {
                std::fprintf(stderr, "assetgen: %s: malformed \"for\"\n", origin.c_str());
                ok = false;
                continue;
            }
            Bindings bindings;
            ok = addExpanded(entry, vars, 0, bindings, pack, origin) && ok;
        } else {
            ok = pack.add(entry, origin) && ok;
        }
    }
    return ok;
}

}  // namespace assetgen
