#pragma once
// Key frame: changes what a sprite shows, on entry.
//
// The name is first looked up as a sprite frame (sprite-frame cache); otherwise it is a picture
// file loaded through the texture cache and shown whole. A node that is not a Sprite, an empty
// name or a picture that does not load gives a log line and leaves the node as it is.

#include <string>

#include "timeline/Frame.h"

namespace engine {
namespace timeline {

class TextureFrame : public Frame {
  public:
    ENGINE_CREATE_FUNC(TextureFrame)
    TextureFrame() = default;
    bool init() { return true; }

    void setTextureName(const std::string& name) { _textureName = name; }
    const std::string& getTextureName() const { return _textureName; }

    Frame* clone() override;
    void onEnter(Frame* next, int currentFrameIndex) override;

  private:
    std::string _textureName;
};

}  // namespace timeline
}  // namespace engine
