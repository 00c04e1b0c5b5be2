#pragma once
// A parent for many sprites of one texture. The renderer already draws consecutive sprites of one
// texture in one call, so the batch node is a plain container that checks its children share its
// texture (others are refused with a log line) and gives them its blend function.

#include <string>

#include "engine/core/Node.h"
#include "engine/math/BlendFunc.h"

namespace engine {

class Sprite;
class Texture2D;

class SpriteBatchNode : public Node {
  public:
    static constexpr int DEFAULT_CAPACITY = 29;
    // Null with a log line when the picture cannot be loaded.
    static SpriteBatchNode* create(const std::string& file, int capacity = DEFAULT_CAPACITY);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, int capacity = DEFAULT_CAPACITY);
    bool initWithTexture(Texture2D* texture, int capacity);
    ~SpriteBatchNode() override;

    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);
    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    int getCapacity() const { return _capacity; }

    // Only sprites of this texture are accepted.
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    using Node::addChild;

  private:
    bool accepts(Node* child) const;

    Texture2D* _texture = nullptr;  // retained
    BlendFunc _blendFunc = BlendFunc::alphaPremultiplied();
    int _capacity = DEFAULT_CAPACITY;
};

}  // namespace engine
