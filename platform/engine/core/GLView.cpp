/*
 * Maps between frame pixels and design points, and turns raw touches and keys into engine events.
 * Sizes pass through updateDesignResolution, which derives the scales, the adjusted design size
 * and the viewport that screenToGL and glToScreen rely on. The touch handlers all end in
 * dispatchTouches, which updates the _touches table and sends at most one event per call through
 * the Director's dispatcher. A size change here updates the view alone; the Director picks it up
 * when its setViewport and setProjection2D are next called.
 */
#include "engine/core/GLView.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventKeyboard.h"
#include "engine/input/EventTouch.h"

namespace engine {

// Orientation does not matter: 2340 x 1080 and 1080 x 2340 both give 2.17 and are wide, while 1920
// x 1080 gives 1.78 and is not. A zero short side is rejected before the division.
bool GLView::isWideScreen(const Size& frameSize) {
    const float longSide = std::max(frameSize.width, frameSize.height);
    const float shortSide = std::min(frameSize.width, frameSize.height);
    return shortSide > 0 && longSide / shortSide > WIDE_SCREEN_RATIO;
}

GLView* GLView::create(const std::string& title, const Size& frameSize) {
    return createAndInit<GLView>(title, frameSize);
}

bool GLView::init(const std::string& title, const Size& frameSize) {
    if (frameSize.width <= 0 || frameSize.height <= 0) {
        Log::print("engine", "GLView: frame size %.0f x %.0f is not usable", frameSize.width,
                   frameSize.height);
        return false;
    }
    _title = title;
    _frameSize = frameSize;
    // Until a design size is set, one point equals one pixel. The size check above keeps the
    // divisors in updateDesignResolution above zero.
    _requestedDesignSize = frameSize;
    updateDesignResolution();
    return true;
}

void GLView::setFrameSize(float width, float height) {
    if (width <= 0 || height <= 0) {
        Log::print("engine", "GLView::setFrameSize: %.0f x %.0f ignored", width, height);
        return;
    }
    // The requested design size and the policy are kept, so the new frame is fitted by the same
    // rules. A rejected size leaves the old layout in place.
    _frameSize = Size(width, height);
    updateDesignResolution();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) {
        Log::print("engine", "GLView::setDesignResolutionSize: %.0f x %.0f ignored", width, height);
        return;
    }
    _requestedDesignSize = Size(width, height);
    _policy = policy;
    updateDesignResolution();
}

// Starts from the requested size, not the last adjusted one, so repeated frame changes do not
// build up. For a 1363 x 768 design on a 2726 x 1600 frame, FIXED_WIDTH scales by 2 and makes the
// height 800; FIXED_HEIGHT scales by 2.083 and makes the width about 1308.5.
void GLView::updateDesignResolution() {
    const Size frame = _frameSize;
    Size design = _requestedDesignSize;
    _scaleX = frame.width / design.width;
    _scaleY = frame.height / design.height;
    switch (_policy) {
        case ResolutionPolicy::EXACT_FIT:
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            _scaleX = _scaleY;
            design.width = frame.width / _scaleX;
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            _scaleY = _scaleX;
            design.height = frame.height / _scaleY;
            break;
    }
    _designSize = design;
    const float vpW = design.width * _scaleX;
    const float vpH = design.height * _scaleY;
    // With each of the three policies the scaled design fills the frame, so the offsets come out
    // as zero apart from rounding.
    _viewPortRect = Rect((frame.width - vpW) / 2, (frame.height - vpH) / 2, vpW, vpH);
}

Size GLView::getVisibleSize() const {
    return _designSize;
}

Vec2 GLView::getVisibleOrigin() const {
    return Vec2();
}

Vec2 GLView::screenToGL(const Vec2& p) const {
    // Frame pixels (y down) -> points inside the viewport -> y up.
    const float x = (p.x - _viewPortRect.origin.x) / _scaleX;
    // The viewport is measured from the bottom, so frame height minus getMaxY() is the gap above
    // it: a 600 pixel frame with a viewport from 50 to 550 has a gap of 50. At scale 2 with no gap
    // and a design height of 800, pixel (200, 100) becomes point (100, 750).
    const float yDown = (p.y - (_frameSize.height - _viewPortRect.getMaxY())) / _scaleY;
    return Vec2(x, _designSize.height - yDown);
}

// Exact inverse of screenToGL apart from rounding; cancelAllTouches depends on that.
Vec2 GLView::glToScreen(const Vec2& p) const {
    const float x = p.x * _scaleX + _viewPortRect.origin.x;
    const float yDown = (_designSize.height - p.y) * _scaleY + (_frameSize.height - _viewPortRect.getMaxY());
    return Vec2(x, yDown);
}

void GLView::handleTouchesBegin(const std::vector<int>& ids, const std::vector<Vec2>& screenPixels) {
    dispatchTouches(static_cast<int>(EventTouch::EventCode::BEGAN), ids, screenPixels);
}

void GLView::handleTouchesMove(const std::vector<int>& ids, const std::vector<Vec2>& screenPixels) {
    dispatchTouches(static_cast<int>(EventTouch::EventCode::MOVED), ids, screenPixels);
}

void GLView::handleTouchesEnd(const std::vector<int>& ids, const std::vector<Vec2>& screenPixels) {
    dispatchTouches(static_cast<int>(EventTouch::EventCode::ENDED), ids, screenPixels);
}

void GLView::handleTouchesCancel(const std::vector<int>& ids, const std::vector<Vec2>& screenPixels) {
    dispatchTouches(static_cast<int>(EventTouch::EventCode::CANCELLED), ids, screenPixels);
}

// The ids and points are copied out first because dispatchTouches erases from _touches. It also
// expects pixels, so the stored points are converted back and arrive at the listeners unchanged
// apart from rounding.
void GLView::cancelAllTouches() {
    if (_touches.empty()) return;
    std::vector<int> ids;
    std::vector<Vec2> points;
    for (auto& kv : _touches) {
        ids.push_back(kv.first);
        points.push_back(glToScreen(kv.second.getLocation()));
    }
    handleTouchesCancel(ids, points);
}

// Updates the table for the whole batch first, then sends a single event, so listeners see each
// touch in its final state. If an id is repeated, a second begin or end is ignored, while a second
// move lists the same touch twice at its last position.
void GLView::dispatchTouches(int codeValue, const std::vector<int>& ids,
                             const std::vector<Vec2>& screenPixels) {
    const auto code = static_cast<EventTouch::EventCode>(codeValue);
    if (ids.size() != screenPixels.size()) {
        Log::print("engine", "GLView: %zu touch ids but %zu points; event dropped", ids.size(),
                   screenPixels.size());
        return;
    }
    // Touches ending in this event stay alive until the dispatch is over.
    std::vector<Touch> ending;
    ending.reserve(ids.size());
    std::vector<int> changedIds;
    for (size_t i = 0; i < ids.size(); ++i) {
        const int id = ids[i];
        const Vec2 point = screenToGL(screenPixels[i]);
        auto it = _touches.find(id);
        if (code == EventTouch::EventCode::BEGAN) {
            if (it != _touches.end()) {
                Log::print("engine", "GLView: touch %d is already down; began ignored", id);
                continue;
            }
            _touches[id] = Touch(id, point);
            changedIds.push_back(id);
        } else {
            // Covers fingers still on the screen after cancelAllTouches: their later moves and
            // ends do nothing until a new begin.
            if (it == _touches.end()) continue;
            it->second.moveTo(point);
            if (code == EventTouch::EventCode::MOVED) {
                changedIds.push_back(id);
            } else {
                // Copied before the erase, so during the dispatch an ended touch is already
                // missing from getAllTouches() but its data can still be read.
                ending.push_back(it->second);
                _touches.erase(it);
            }
        }
    }
    std::vector<Touch*> touches;
    if (code == EventTouch::EventCode::BEGAN || code == EventTouch::EventCode::MOVED) {
        // Map entries do not move when others are added or erased, so these pointers hold as long
        // as the touch itself stays down.
        for (int id : changedIds) touches.push_back(&_touches[id]);
    } else {
        // Addresses are taken only now that the vector has stopped growing. The copies and the
        // event die on return, so listeners must not keep pointers to them.
        for (Touch& t : ending) touches.push_back(&t);
    }
    if (touches.empty()) return;
    EventTouch event(code, touches);
    // The dispatcher is looked up for each event because Director::reset() replaces it.
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::handleKey(EventKeyboard::KeyCode code, bool pressed) {
    EventKeyboard event(code, pressed);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

// The pointers lead into the live table and become invalid once their touch ends or is cancelled.
std::vector<Touch*> GLView::getAllTouches() {
    std::vector<Touch*> all;
    all.reserve(_touches.size());
    for (auto& kv : _touches) all.push_back(&kv.second);
    return all;
}

}  // namespace engine
