#pragma once
// Text conversion between the native side (UTF-8) and Java strings (UTF-16).
// The JNI "UTF" calls speak modified UTF-8, which differs from UTF-8 for characters outside the
// Basic Multilingual Plane and for NUL, and they have no defined behaviour on malformed input;
// converting through UTF-16 ourselves makes every text cross intact and malformed bytes harmless.
// Thread-safe.

#include <string>

namespace engine {

class JavaText {
  public:
    // Malformed sequences (bad lead or continuation bytes, overlong forms, surrogate code points,
    // values above U+10FFFF, a cut-off end) each become U+FFFD. `malformed`, when given, tells
    // whether that happened.
    static std::u16string toUtf16(const std::string& utf8, bool* malformed = nullptr);
    // Unpaired surrogates become U+FFFD.
    static std::string toUtf8(const std::u16string& utf16, bool* malformed = nullptr);
    static std::string toUtf8(const char16_t* utf16, size_t length, bool* malformed = nullptr);
};

}  // namespace engine
