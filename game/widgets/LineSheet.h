#pragma once
// One render target on which the pictures of a figure's star lines are drawn side by side, so
// that every line whose picture changed in a frame is drawn in one pass: a pass of its own for
// each line cost the frame thread a wake-up of the software rasteriser's threads and a wait for
// them per line, with the whole figure fading ten of them a frame. Each picture has a region of
// its own size on the sheet's bottom row, starting on the rasteriser's 64-pixel tiles, and is
// cleared and drawn there through a viewport, projection and scissor of the region's own, so its
// vertices go through the same arithmetic as in a target of its own and its pixels come out the
// same. After the pass each region is copied into its line's render texture, which shows it as
// before.
//
// Lines queue their drawing during their updates; the sheet draws what was queued in its own
// update, which runs after theirs in the same frame, before the frame is drawn. The sheet must be
// in the running scene for that (it draws nothing itself). Main thread.

#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "engine/math/Rect.h"
#include "engine/math/Size.h"

namespace engine {
class RenderTexture;
}  // namespace engine

class LineSheet : public engine::Node {
  public:
    // Regions start at multiples of this many pixels.
    static constexpr int kAlign = 64;
    // Runs after the lines' own updates (priority 0).
    static constexpr int kUpdatePriority = 1;

    // Room for pictures of `sizes` (pixels, truncated), in order; null (logged) when there are
    // none, a size is empty or the target cannot be made.
    static LineSheet* create(const std::vector<engine::Size>& sizes);
    bool init(const std::vector<engine::Size>& sizes);
    using engine::Node::init;
    ~LineSheet() override;

    size_t getRegionCount() const { return _regions.size(); }
    // Region `index` in the sheet's pixels (y up); empty for an index out of range.
    engine::Rect getRegion(size_t index) const;
    // At the next drawQueued(), region `index` is cleared, `nodes` are drawn into it (each shown
    // for the moment it is drawn, its local point (x, y) on the region's pixel (x, y)) and the
    // region becomes what `shownIn` (a render texture of the region's size) shows. Replaces an
    // earlier request for the region; nodes and texture are kept until then.
    void queue(size_t index, const std::vector<engine::Node*>& nodes, engine::RenderTexture* shownIn);
    bool hasQueued() const { return !_queued.empty(); }
    // Draws every queued region now, in one pass of the sheet's target.
    void drawQueued();
    engine::RenderTexture* getTarget() const { return _target; }

    void update(float dt) override;

  private:
    struct Request {
        size_t index;
        std::vector<engine::RefPtr<engine::Node>> nodes;
        engine::RefPtr<engine::RenderTexture> shownIn;
    };
    engine::RenderTexture* _target = nullptr;  // retained
    std::vector<engine::Rect> _regions;
    std::vector<Request> _queued;
};
