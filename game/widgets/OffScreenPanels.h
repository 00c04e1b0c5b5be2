#pragma once
// Keeps side panels that have slid out past the window's edge from being drawn. A panel slid out
// stays visible where it waits, and the renderer draws whatever is visible, on the window or not:
// its frame, tab and every cell's frame and icon (the icons are pictures of their own, so the
// cells alternate textures) cost a batch each, every frame, for pixels nobody sees.
//
// Added to a scene before the panels it watches in drawing order, the node checks them at each
// drawing of the window: a watched panel that is visible and lies wholly outside the visible area
// (every visible part of it, with a margin) is hidden, and a panel it hid is shown again as soon
// as any part comes back within reach, in the same frame, before the panel itself is drawn. It
// only undoes its own hiding: a panel the scene or the panel itself hides stays hidden. A panel
// under a particle system is never taken for outside (particles draw beyond their node). Nothing
// changes while the screen is captured into a picture (the capture covers the visible area, so
// what was outside stays outside). Main thread.

#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "engine/math/Rect.h"

namespace engine {
struct Mat4;
class Renderer;
}  // namespace engine

class OffScreenPanels : public engine::Node {
  public:
    // Points around the visible area within which a panel still counts as in reach.
    static constexpr float kMargin = 8;

    static OffScreenPanels* create();
    // Watches `panel` (kept alive by the node); null or a panel already watched is ignored.
    void watch(engine::Node* panel);
    size_t getWatchedCount() const { return _panels.size(); }
    // Whether the node hid `panel` and has not shown it again.
    bool isHiding(const engine::Node* panel) const;
    // Hides and shows the watched panels for the visible area as it stands now.
    void refresh();
    // Whether no visible part of `node` (its own visibility aside) can reach `area`, in world
    // space.
    static bool liesOutside(const engine::Node* node, const engine::Rect& area);

    // Refreshes (outside a capture), then draws nothing itself.
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;
    using engine::Node::visit;

  private:
    struct Watched {
        engine::RefPtr<engine::Node> panel;
        bool hidden = false;
    };
    std::vector<Watched> _panels;
};
