#pragma once
// What a composition on a render texture was drawn from, to leave out drawing it again when it
// would come out the same. Each software-rasterised pass costs the frame thread a wait for the
// rasteriser, so a composition made every frame or every paint update from pieces that stand
// still (a nail's pattern, the colour under a resting finger) is a wait for nothing.
//
// The record holds, for every node drawn and every visible node below it: the node, its place
// (transform to its parent, z orders) and colour, and for sprites their quad, texture and blend;
// for render textures, and sprites that show one, the picture's version; and the target's
// version after the drawing. A node of a kind whose drawing it cannot describe (custom drawing,
// a program state with uniform values of its own, clipping, an extra node drawn after it) makes
// every check answer "changed". Only a composition that starts from a clear target is a function
// of these alone. Main thread.

#include <initializer_list>
#include <vector>

namespace engine {
class Node;
class RenderTexture;
}  // namespace engine

class PaintInputs {
  public:
    // True when `target` holds what drawing `nodes` into it (after a clear) gave last time, and
    // the nodes would draw the same now.
    bool unchanged(engine::RenderTexture* target, std::initializer_list<engine::Node*> nodes) const;
    // Notes what `target` was just drawn from.
    void drawn(engine::RenderTexture* target, std::initializer_list<engine::Node*> nodes);
    // PaintComposer::drawInto with a clear, left out when unchanged() says so.
    void compose(engine::RenderTexture* target, std::initializer_list<engine::Node*> nodes);
    // The next check answers "changed".
    void forget() { _valid = false; }

  private:
    // False when a node's drawing cannot be described.
    static bool describe(engine::RenderTexture* target, std::initializer_list<engine::Node*> nodes,
                         std::vector<unsigned char>& out);

    std::vector<unsigned char> _key;
    unsigned long _targetVersion = 0;  // the target's version right after the drawing
    bool _valid = false;
};
