#pragma once
// The framework fixture with a real picture pipeline: one headless GL context for the whole test
// executable, the texture, sprite-frame and program caches emptied after every test (so the leak
// check sees only what the test kept), small PNG files written on demand and the screen read back.

#include <functional>
#include <string>

#include "FrameworkTest.h"
#include "engine/math/Color.h"

namespace engine {
class Image;
}

class SpriteTestFixture : public FrameworkTest {
  protected:
    void TearDown() override;

    // Writes a w x h PNG (straight alpha) whose pixel (x, y), y down, is fn(x, y); returns its path.
    std::string writePng(const std::string& name, int w, int h,
                         const std::function<engine::Color4B(int, int)>& fn);
    // A 16 x 16 PNG of one colour.
    std::string solidPng(const std::string& name, const engine::Color4B& colour);
    // Runs frames until every asynchronous texture load has been delivered (fails after 10 s).
    void waitForAsyncLoads();
    // One frame, then the screen read back.
    void frame();
    // A screen pixel of the last frame(); (x, y) in points, y up from the bottom.
    engine::Color4B screenAt(float x, float y) const;
    // Each channel within `tolerance`.
    static bool near(const engine::Color4B& a, const engine::Color4B& b, int tolerance = 1);

  private:
    std::string _dir;
    engine::Image* _screen = nullptr;
};
