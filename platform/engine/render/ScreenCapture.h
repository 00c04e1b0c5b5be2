#pragma once
// Pictures of what is on screen: the running scene, or one node with its own transform, drawn into
// a render texture of the visible size (depth 24 / stencil 8) and read back, rows top-first.
// Whatever was queued before is rendered first. Main thread; null without a GL context.

#include <string>

namespace engine {

class Image;
class Node;

class ScreenCapture {
  public:
    // Caller owns the image (reference count 1). Null without a running scene or GL context.
    static Image* captureScene();
    static Image* captureNode(Node* node);
    // Captures the running scene and saves it (".png" or ".jpg"). False with a log line.
    static bool captureSceneToFile(const std::string& path);
};

}  // namespace engine
