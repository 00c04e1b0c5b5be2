#pragma once

#include <cstdint>

namespace engine {

struct Color4F;

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }
    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
    static constexpr Color3B gray() { return {166, 166, 166}; }
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }
    static constexpr Color4B white() { return {255, 255, 255, 255}; }
    static constexpr Color4B black() { return {0, 0, 0, 255}; }
    static constexpr Color4B transparent() { return {0, 0, 0, 0}; }
};

// Colour with components in 0..1.
struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr explicit Color4F(const Color4B& c)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
    constexpr Color4F(const Color3B& c, float a_)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(a_) {}
    constexpr bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4F& o) const { return !(*this == o); }
    // Rounds each component to the nearest byte, clamped to 0..255 (NaN gives 0).
    Color4B toColor4B() const {
        auto q = [](float v) -> uint8_t {
            float s = v * 255.0f + 0.5f;
            return static_cast<uint8_t>(s > 0 ? (s < 255 ? s : 255) : 0);
        };
        return {q(r), q(g), q(b), q(a)};
    }
};

// The vertex colour that draws `color` at `opacity` over a premultiplied texture: its pixels already
// hold colour x alpha, so the colour is scaled by the opacity too, (r·o, g·o, b·o, o) with each
// product rounded as (c·o + 127) / 255. Over a straight-alpha texture the colour is (r, g, b, o).
constexpr Color4B premultipliedColor(const Color3B& color, uint8_t opacity) {
    const unsigned o = opacity;
    return Color4B(static_cast<uint8_t>((color.r * o + 127) / 255),
                   static_cast<uint8_t>((color.g * o + 127) / 255),
                   static_cast<uint8_t>((color.b * o + 127) / 255), opacity);
}

}  // namespace engine
