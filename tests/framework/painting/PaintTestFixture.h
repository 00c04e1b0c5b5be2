#pragma once
// The framework fixture for painting: the headless GL context of the executable, stamp pictures
// written on demand, render textures read back in framebuffer order, and the render caches and the
// program-wide render mode put back after every test.

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "../FrameworkTest.h"
#include "engine/math/Color.h"

namespace engine {
class RenderTexture;
class Renderer;
}  // namespace engine

class PaintTestFixture : public FrameworkTest {
  protected:
    void TearDown() override;

    // Writes a w x h PNG (straight alpha) whose pixel (x, y), y down, is fn(x, y); returns its path.
    std::string writePng(const std::string& name, int w, int h,
                         const std::function<engine::Color4B(int, int)>& fn);
    // A 1 x 1 opaque stamp of one colour.
    std::string dotPng(const std::string& name,
                       const engine::Color4B& color = engine::Color4B(255, 255, 255, 255));
    engine::Renderer* renderer() const;
    // A w x h render texture cleared to transparent (cleared at once).
    engine::RenderTexture* target(int w, int h);
    // Pixel (x, y) of the texture, y up from the bottom (framebuffer order), read now.
    static engine::Color4B pixel(engine::RenderTexture* rt, int x, int y);
    // Every pixel with alpha above 0, as (x, y), y up.
    static std::set<std::pair<int, int>> painted(engine::RenderTexture* rt);
    static bool near(const engine::Color4B& a, const engine::Color4B& b, int tolerance = 1);

  private:
    std::string _dir;
};
