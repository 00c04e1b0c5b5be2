/*
 * Derives nine anchor points from one rectangle whose origin is its lower-left corner. Each getter
 * refreshes the shared static rectangle, then adds the whole or half width and height to the
 * origin, so a region that does not start at zero still gives correct points.
 */
#include "game/widgets/VisibleRect.h"

#include "engine/core/Director.h"
#include "engine/core/GLView.h"

using engine::Rect;
using engine::Vec2;

Rect VisibleRect::s_visibleRect;

// Despite the name nothing is cached: the rectangle is overwritten at each call, and callers get
// copies of it.
void VisibleRect::lazyInit() {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    s_visibleRect = view ? view->getVisibleRect() : Rect();
}

Rect VisibleRect::getVisibleRect() {
    lazyInit();
    return s_visibleRect;
}

Vec2 VisibleRect::left() {
    lazyInit();
    const Rect& r = s_visibleRect;
    // With origin (0, 60) and size 1000 x 520 this gives (0, 320), since half the height is added
    // to the origin's 60.
    return Vec2(r.origin.x, r.origin.y + r.size.height / 2);
}

Vec2 VisibleRect::right() {
    lazyInit();
    const Rect& r = s_visibleRect;
    return Vec2(r.origin.x + r.size.width, r.origin.y + r.size.height / 2);
}

Vec2 VisibleRect::top() {
    lazyInit();
    const Rect& r = s_visibleRect;
    return Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height);
}

Vec2 VisibleRect::bottom() {
    lazyInit();
    const Rect& r = s_visibleRect;
    return Vec2(r.origin.x + r.size.width / 2, r.origin.y);
}

Vec2 VisibleRect::center() {
    lazyInit();
    const Rect& r = s_visibleRect;
    return Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
}

Vec2 VisibleRect::leftTop() {
    lazyInit();
    const Rect& r = s_visibleRect;
    return Vec2(r.origin.x, r.origin.y + r.size.height);
}

Vec2 VisibleRect::rightTop() {
    lazyInit();
    const Rect& r = s_visibleRect;
    return Vec2(r.origin.x + r.size.width, r.origin.y + r.size.height);
}

Vec2 VisibleRect::leftBottom() {
    lazyInit();
    return s_visibleRect.origin;
}

Vec2 VisibleRect::rightBottom() {
    lazyInit();
    const Rect& r = s_visibleRect;
    return Vec2(r.origin.x + r.size.width, r.origin.y);
}
