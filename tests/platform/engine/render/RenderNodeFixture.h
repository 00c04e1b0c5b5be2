#pragma once
// The engine fixture plus the render caches emptied after each test (so that the leak check sees
// only what the test itself kept) and helpers to write small pictures and read the screen.

#include <functional>
#include <string>

#include "engine/math/Color.h"
#include "support/EngineFixture.h"

namespace engine {
class Image;
}

namespace render_test {

class RenderNodeTest : public testing_support::EngineTest {
  protected:
    void TearDown() override;

    // Writes a w x h PNG (straight alpha, RGBA) whose pixel (x, y), y down, is fn(x, y).
    std::string writePng(const std::string& name, int w, int h,
                         const std::function<engine::Color4B(int, int)>& fn);
    // Runs one frame and reads the screen back; (x, y) with y up from the bottom, as points.
    void frame();
    engine::Color4B screen(int x, int y) const;

  private:
    std::string _dir;
    engine::Image* _screen = nullptr;
};

}  // namespace render_test
