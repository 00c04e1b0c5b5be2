#pragma once
// Draws a scene that is not shown yet into an off-screen picture, one small part at a time
// (subtrees of a few nodes, hidden ones left out): the renderer's first use of the pictures and of
// the GL programs and states the scene needs (on llvmpipe, compiling its shader variants and
// laying out each texture for sampling) then falls in frames that show something else, instead of
// the one frame that first shows the scene. Nothing of it is seen; the scene is only visited, it
// does not run. The parts are drawn shrunk into a picture a quarter of the window's width and
// height: every picture is still sampled and every program and state still used, while the
// rasteriser fills, and the render target copies back, a sixteenth of the pixels (at the window's
// size, making the picture and its copy after each part were most of a warm-up frame). Main
// thread only.

#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"

namespace engine {
class RenderTexture;
}

class SceneWarmer {
  public:
    // The parts: subtrees of at most this many nodes.
    static constexpr int kUnitNodes = 8;
    // The off-screen picture's size against the window's, and the parts' scale in it.
    static constexpr float kTargetScale = 0.25f;

    SceneWarmer() = default;
    ~SceneWarmer();
    SceneWarmer(const SceneWarmer&) = delete;
    SceneWarmer& operator=(const SceneWarmer&) = delete;

    // Makes the off-screen picture now and draws one point into it. The process's first
    // draw sets up the rasteriser's code generation (on llvmpipe some 25 ms of the frame thread,
    // whichever frame carries it, against 1-2 ms for each later new program or state): a launch
    // calls this before its first frame. Whether the picture is made (false without a GL context).
    bool prepare();
    // Splits `root`'s visible subtrees into parts in visit order, replacing an earlier split; the
    // parts are retained until drawn or cleared.
    void collect(engine::Node* root);
    // Draws the next `units` parts into the off-screen picture (prepared on the first call); a part taken out
    // of its tree since is skipped. Whether parts are left; with the last part drawn (or without a GL
    // context) the parts and the picture are let go.
    bool warmNext(int units);
    // Drops the parts and the picture.
    void clear();

    bool isDone() const { return _next >= _units.size(); }
    size_t getUnitCount() const { return _units.size(); }

  private:
    void collectUnits(engine::Node* node);
    static int countNodes(const engine::Node* node);

    std::vector<engine::RefPtr<engine::Node>> _units;  // in visit order
    size_t _next = 0;
    engine::RenderTexture* _target = nullptr;  // retained while warming
};
