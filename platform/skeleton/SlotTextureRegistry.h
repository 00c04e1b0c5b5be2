#pragma once
// Process-wide map from atlas page name to an engine texture, consulted by the engine's atlas page
// loader before it loads a page picture from a file (a slot can thus show a texture that exists
// only in memory). Entries are not retained: whoever adds one removes it before the texture goes.
// Thread-safe (the page loader may run on a worker while the main thread edits the map).

#include <map>
#include <mutex>
#include <string>

#include "engine/base/Ref.h"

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
    // Main thread: the entry, or null. Another thread uses findRetained.
    engine::Texture2D* get(const std::string& name) const;
    // Any thread: the entry with a reference for the caller, taken under the registry's lock (the
    // owner's removal, which comes before its release, cannot slip in between); null when absent.
    engine::RefPtr<engine::Texture2D> findRetained(const std::string& name) const;
    void clear();

  private:
    mutable std::mutex _mutex;
    std::map<std::string, engine::Texture2D*> _textures;
};

// The registry under the names the atlas page loader's glue is known by. A null name is no name:
// adding and removing it do nothing, looking it up gives null.
void _addSlotAttachmentTexture(const char* name, engine::Texture2D* texture);
void _removeSlotAttachmentTexture(const char* name);
engine::Texture2D* _getSlotAttachmentTexture(const char* name);
void _clearSlotAttachmentTexture();

}  // namespace skel
