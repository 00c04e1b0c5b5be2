#pragma once
// Process-wide map from atlas page name to an engine texture, consulted by the engine's atlas page
// loader before it loads a page picture from a file (a slot can thus show a texture that exists
// only in memory). Entries are not retained: whoever adds one removes it before the texture goes.
// Thread-safe (the page loader may run on a worker while the main thread edits the map).

#include <map>
#include <mutex>
#include <string>

namespace engine {
class Texture2D;
}

namespace skel {

class SlotTextureRegistry {
  public:
    static SlotTextureRegistry& getInstance();

    // Keeps an existing entry of the same name.
    void add(const std::string& name, engine::Texture2D* texture);
    void remove(const std::string& name);
    engine::Texture2D* get(const std::string& name) const;
    void clear();

  private:
    mutable std::mutex _mutex;
    std::map<std::string, engine::Texture2D*> _textures;
};

}  // namespace skel
