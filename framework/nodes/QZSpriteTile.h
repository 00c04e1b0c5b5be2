#pragma once
// A framework sprite whose texture rectangle may be larger than its picture: the picture repeats
// across it. Repeating needs GL support for the picture's size (power-of-two sides are always
// supported on GL ES 2.0); the sprite only sets the wrap mode.

#include "engine/math/Rect.h"
#include "framework/nodes/QZSprite.h"

class QZSpriteTile : public QZSprite {
  public:
    // `rect` in pixels of the picture; its texture gets linear filtering and repeat wrapping in
    // both directions. Autoreleased; null when the file cannot be loaded.
    static QZSpriteTile* create(const char* file, const engine::Rect& rect);
};
