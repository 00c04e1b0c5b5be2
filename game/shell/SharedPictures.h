#pragma once
// The pictures every scene shows whatever its room: the interface's buttons, the star counter, the
// progress stars, the screenshot layer and finger, the side panels' frames. Held for the whole run
// by the application: every scene change releases the textures nothing holds, and without this
// holder each change's build decoded these same pictures again on the frame thread, in its own
// frame. A small fixed set: each picture is held once, by the key the texture cache gives it.
//
// Main thread only.

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class Node;
class Texture2D;
}  // namespace engine

class SharedPictures {
  public:
    SharedPictures();
    ~SharedPictures();
    SharedPictures(const SharedPictures&) = delete;
    SharedPictures& operator=(const SharedPictures&) = delete;

    // Holds the cached texture of every sprite in `node`'s subtree (null: nothing). Pictures made
    // in code (labels, render targets) are not in the cache and are not held.
    void holdShownBy(engine::Node* node);
    // Holds those of `files` that the texture cache has now; a file not cached is passed over and
    // nothing is loaded.
    void holdCachedFiles(const std::vector<std::string>& files);
    // Pictures held.
    size_t heldCount() const { return _held.size(); }
    bool isHeld(const std::string& key) const;
    void clear();

  private:
    void hold(const std::string& key, engine::Texture2D* texture);

    // By cache key; a key whose cached texture was replaced holds the new one.
    std::vector<std::pair<std::string, engine::RefPtr<engine::Texture2D>>> _held;
};
