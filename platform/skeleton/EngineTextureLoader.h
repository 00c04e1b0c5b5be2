#pragma once
// The atlas page loader of the engine: a page is the texture registered under its name in the
// SlotTextureRegistry, else the texture cache's texture of the page path, which the main thread
// loads when absent. Pages retain their texture; disposing of the atlas releases it.
//
// A worker thread never creates a GL object: there a page is only looked up (the registry's and
// the texture cache's locked look-ups, each retaining under its lock), and a page that is in
// neither fails the load with a log line, so that the caller can load the pictures on the main
// thread first. The page's filter and wrap settings, which are GL calls, are then applied by the
// main thread at its next scheduler tick.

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
