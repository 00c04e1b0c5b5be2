#pragma once
// The atlas page loader of the engine: a page is the texture registered under its name in the
// SlotTextureRegistry, else (main thread only) the texture cache's texture of the page path,
// loaded when absent. Pages retain their texture; disposing of the atlas releases it.
//
// A worker thread never creates a GL object and never touches the texture cache (its map has no
// lock): there a page is found only in the registry, otherwise the load fails with a log line
// and the caller retries on the main thread.

#include "skeleton/Atlas.h"

namespace skel {

class EngineTextureLoader {
  public:
    // The loader; `create` must be called on the main thread, which it remembers.
    static AtlasTextureLoader create();
    // Makes it the default of Atlas::createFromFile / createFromText (main thread, at start-up).
    static void install();
};

}  // namespace skel
