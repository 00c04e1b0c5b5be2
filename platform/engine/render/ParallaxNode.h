#pragma once
// A node whose children move at their own ratio of its movement. At every visit, when the node's
// absolute position (its position plus those of all its ancestors) has changed, each child is
// placed at -p + p * ratio + offset, so a ratio of 1 keeps the child fixed on the parallax node
// and a ratio of 0 keeps it fixed on the screen.

#include <vector>

#include "engine/core/Node.h"

namespace engine {

class ParallaxNode : public Node {
  public:
    ENGINE_CREATE_FUNC(ParallaxNode)

    // Adds `child` with its ratio and offset (points).
    void addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset);
    // Plain additions have ratio (1, 1) and no offset.
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    using Node::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // Added to every parallax node's absolute position when it places its children. A picture
    // drawn with a moved ancestor sets the negated move, so the layers keep their usual places
    // relative to the ancestor; (0, 0) otherwise. Main thread.
    static void setVisitOffset(const Vec2& offset);
    static const Vec2& getVisitOffset();

  private:
    struct Entry {
        Node* child;
        Vec2 ratio, offset;
    };
    Vec2 absolutePosition() const;
    void remember(Node* child, const Vec2& ratio, const Vec2& offset);

    std::vector<Entry> _entries;
    Vec2 _lastPosition{-1e30f, -1e30f};
};

}  // namespace engine
