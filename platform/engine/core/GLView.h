#pragma once
// The view the game draws into: frame size in pixels, design resolution in points and the
// resolution policy that maps one onto the other, the touches currently on the screen and the
// entry points through which the host (or a test) injects touches and keys.
//
// Screen coordinates are pixels with y down from the frame's top-left corner; the injection calls
// convert them to GL points (y up) before dispatching through the Director's event dispatcher.
// Main thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/EventKeyboard.h"
#include "engine/input/Touch.h"
#include "engine/math/Rect.h"

namespace engine {

enum class ResolutionPolicy {
    // Design size stretched to the frame on both axes.
    EXACT_FIT,
    // Keeps the design height; the visible width follows the frame's aspect.
    FIXED_HEIGHT,
    // Keeps the design width; the visible height follows the frame's aspect.
    FIXED_WIDTH,
};

class GLView : public Ref {
  public:
    // The design resolution the game targets (points).
    static constexpr float DESIGN_WIDTH = 1363.0f;
    static constexpr float DESIGN_HEIGHT = 768.0f;
    // Frames whose long / short side exceed this are wide screens.
    static constexpr float WIDE_SCREEN_RATIO = 1.8277777f;
    static bool isWideScreen(const Size& frameSize);

    // A view with the given frame size in pixels (the default is the design size).
    static GLView* create(const std::string& title,
                          const Size& frameSize = Size(DESIGN_WIDTH, DESIGN_HEIGHT));
    bool init(const std::string& title, const Size& frameSize);

    const std::string& getTitle() const { return _title; }
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return _frameSize; }

    // Policy FIXED_HEIGHT: scale = frame height / design height on both axes, the design width
    // becomes frame width / scale, the visible size equals it and the visible origin is (0, 0).
    // A zero design or frame size is a data error: logged and ignored.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size after the policy adjusted it (the Director's window size).
    const Size& getDesignResolutionSize() const { return _designSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getVisibleRect() const { return Rect(getVisibleOrigin(), getVisibleSize()); }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // The viewport rectangle in frame pixels (y up from the bottom-left).
    const Rect& getViewPortRect() const { return _viewPortRect; }
    // A host that letter-boxes its surface places the viewport itself; the next frame-size or
    // design-resolution change computes it again.
    void setViewPortRect(const Rect& rect) { _viewPortRect = rect; }

    // Screen pixel (y down) -> GL point, and back.
    Vec2 screenToGL(const Vec2& screenPixel) const;
    Vec2 glToScreen(const Vec2& glPoint) const;

    // --- input injection (host and tests) ---
    // Each id that is not already down starts a touch; ids already down are ignored with a log line.
    void handleTouchesBegin(const std::vector<int>& ids, const std::vector<Vec2>& screenPixels);
    // Unknown ids are ignored.
    void handleTouchesMove(const std::vector<int>& ids, const std::vector<Vec2>& screenPixels);
    void handleTouchesEnd(const std::vector<int>& ids, const std::vector<Vec2>& screenPixels);
    void handleTouchesCancel(const std::vector<int>& ids, const std::vector<Vec2>& screenPixels);
    // Ends every live touch as cancelled (the app goes to the background).
    void cancelAllTouches();
    void handleKey(EventKeyboard::KeyCode code, bool pressed);

    // The touches currently down, in order of their ids.
    std::vector<Touch*> getAllTouches();
    size_t getTouchCount() const { return _touches.size(); }

    // --- rendering hooks (filled by the rendering code) ---
    virtual bool isOpenGLReady() const { return true; }
    virtual void swapBuffers() {}
    virtual void end() {}

  private:
    void updateDesignResolution();
    void dispatchTouches(int code, const std::vector<int>& ids, const std::vector<Vec2>& screenPixels);

    std::string _title;
    Size _frameSize;
    Size _requestedDesignSize;
    Size _designSize;
    ResolutionPolicy _policy = ResolutionPolicy::FIXED_HEIGHT;
    float _scaleX = 1, _scaleY = 1;
    Rect _viewPortRect;
    std::map<int, Touch> _touches;
};

}  // namespace engine
