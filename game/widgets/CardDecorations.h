#pragma once
// The small decorations both faces of the invitation card take from their side list: the place
// of one tapped in the list (a random opaque pixel of the card's picture outside the places the
// scene keeps free), the alpha of that picture's mask, the stack they join, the spent icon of a
// drag that was taken, a decoration raised when touched, and the judgement of one let go after a
// move. Each scene keeps its own rules (which areas are free, how opaque a pixel must be, its hint
// and its effects) and hands them in. Main thread only.

#include <functional>

#include "engine/math/Size.h"
#include "engine/math/Vec2.h"

namespace engine {
class Image;
class Node;
}  // namespace engine
class PBase;
class QZSprite;
class ScrollDoubleLayer;

class CardDecorations {
  public:
    CardDecorations() = delete;

    // `mask`'s alpha at `point` of a picture of `size` (column x, row height - y - 1): 0 off the
    // picture or the mask, or without a mask.
    static int alphaAt(const engine::Image* mask, const engine::Size& size, const engine::Vec2& point);
    // A world point on `card` at a pixel whose alpha `alphaAt` gives as at least 1 and which
    // `refused` (may be empty) does not refuse; false after `draws` misses or without a card.
    static bool randomPlace(engine::Node* card, const std::function<int(const engine::Vec2&)>& alphaAt,
                            const std::function<bool(const engine::Vec2&)>& refused, int draws,
                            engine::Vec2* world);
    // `decoration` at scale 1 onto `list`'s stack; removed from its parent (false) when there is
    // no list or the stack refuses it.
    static bool pushOntoStack(ScrollDoubleLayer* list, QZSprite* decoration);
    // Out of `scene`'s wiggle queue and `list`'s stack, flung away; null: the stack's newest.
    static void remove(PBase* scene, ScrollDoubleLayer* list, QZSprite* decoration);
    // A drag the card took: its icon finishes its own way back unseen (the cell removes it then),
    // the dragged object goes at once. Nothing without either.
    static void takeDragged(QZSprite* icon, engine::Node* object);
    // A touched decoration comes above the others of its layer.
    static void raise(engine::Node* decoration, int* zCounter);
    // A decoration let go after a move: off the card it is flung away; where `refused` holds it
    // glides back to where it last stood; elsewhere it stays there when `stays` holds for its point
    // in the card's space, else it is flung away.
    static void settleMoved(PBase* scene, ScrollDoubleLayer* list, QZSprite* decoration, engine::Node* card,
                            float backSeconds, const std::function<bool(const engine::Vec2&)>& refused,
                            const std::function<bool(const engine::Vec2&)>& stays);
};
