#pragma once
// Points, sizes and rectangles written as text, the form sprite sheets and plists use:
// "{x,y}", "{w,h}" and "{{x,y},{w,h}}" (spaces allowed around numbers and braces).
// Malformed text gives zero and a log line naming the text; it never throws or crashes.

#include <string>

#include "engine/math/Rect.h"

namespace engine {

Vec2 pointFromString(const std::string& text);
Size sizeFromString(const std::string& text);
Rect rectFromString(const std::string& text);

// The same parsers without the log line: false (and `out` untouched) for malformed text.
bool parsePointString(const std::string& text, Vec2& out);
bool parseRectString(const std::string& text, Rect& out);

}  // namespace engine
