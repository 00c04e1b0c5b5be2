/*
 * Reads braces, commas and floats with a small cursor that moves along the text. The bool parsers
 * collect numbers in locals and write the result only after the whole text has matched. The
 * ...FromString functions build on them, starting from zero so that a failed parse leaves zero to
 * return.
 */
#include "engine/base/GeometryStrings.h"

#include <cmath>
#include <cstdlib>

#include "engine/base/Log.h"

namespace engine {

namespace {

// A tiny cursor over the text; every reader skips leading spaces and fails without moving on error.
struct Cursor {
    const char* p;

    void skipSpaces() {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    }
    bool expect(char c) {
        skipSpaces();
        if (*p != c) return false;
        ++p;
        return true;
    }
    bool number(float& out) {
        skipSpaces();
        char* end = nullptr;
        float v = std::strtof(p, &end);
        // Rejects text without a number, and also "inf", "nan" and values too large for a float,
        // which strtof would accept.
        if (end == p || !std::isfinite(v)) return false;
        p = end;
        out = v;
        return true;
    }
    // "{a,b}"
    bool pair(float& a, float& b) {
        // The && chain fixes the reading order and stops at the first mismatch; a may already be
        // written by then.
        return expect('{') && number(a) && expect(',') && number(b) && expect('}');
    }
    bool atEnd() {
        skipSpaces();
        return *p == '\0';
    }
};

}  // namespace

bool parsePointString(const std::string& text, Vec2& out) {
    Cursor c{text.c_str()};
    float x = 0, y = 0;
    if (!c.pair(x, y) || !c.atEnd()) return false;
    out = Vec2(x, y);
    return true;
}

bool parseRectString(const std::string& text, Rect& out) {
    Cursor c{text.c_str()};
    float x = 0, y = 0, w = 0, h = 0;
    // For "{{1,2},{3,4}}" the outer brace is taken first, then each pair takes its own braces.
    // Anything but spaces after the last brace fails.
    if (!c.expect('{') || !c.pair(x, y) || !c.expect(',') || !c.pair(w, h) || !c.expect('}') || !c.atEnd()) {
        return false;
    }
    out = Rect(x, y, w, h);
    return true;
}

Vec2 pointFromString(const std::string& text) {
    Vec2 out(0, 0);
    if (!parsePointString(text, out))
        Log::print("engine", "malformed point text \"%s\", using {0,0}", text.c_str());
    return out;
}

Size sizeFromString(const std::string& text) {
    Vec2 out(0, 0);
    if (!parsePointString(text, out)) {
        Log::print("engine", "malformed size text \"%s\", using {0,0}", text.c_str());
        return Size(0, 0);
    }
    return Size(out.x, out.y);
}

Rect rectFromString(const std::string& text) {
    Rect out(0, 0, 0, 0);
    if (!parseRectString(text, out)) {
        Log::print("engine", "malformed rect text \"%s\", using {{0,0},{0,0}}", text.c_str());
    }
    return out;
}

}  // namespace engine
