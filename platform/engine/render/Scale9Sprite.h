#pragma once
// A nine-slice sprite: the picture is cut by cap insets into corners (kept at their size), edges
// (stretched along one axis) and a centre (stretched both ways), so it can be resized without
// distorting its border. Cap insets are in points of the original picture: origin = left and top
// border widths, size = centre size; an empty rectangle means the middle third. With scale-9 off
// the whole picture is stretched to the content size. The grey state draws through a greyscale
// program. Colour and opacity cascade. Main thread.

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/math/BlendFunc.h"
#include "engine/math/Rect.h"
#include "engine/render/Vertex.h"

namespace engine {

class GLProgramState;
class Sprite;
class SpriteFrame;

class Scale9Sprite : public Node {
  public:
    enum class State { NORMAL, GRAY };

    static Scale9Sprite* create();
    // Null with a log line when the picture cannot be loaded.
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());

    Scale9Sprite();
    ~Scale9Sprite() override;
    bool init() override;
    // False with a log line when the picture cannot be loaded; the sprite stays empty.
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets = Rect());
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    // From another sprite's texture and rectangle (`rect` empty: the whole sprite).
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);

    // The inner sprite that holds texture and rectangle.
    Sprite* getSprite() const { return _sprite; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return _capInsets; }
    // The picture's size as loaded.
    const Size& getOriginalSize() const { return _originalSize; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return _contentSize; }
    void setState(State state);
    State getState() const { return _state; }
    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void setContentSize(const Size& size) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  private:
    void rebuild();
    Color4B vertexColor() const;

    Sprite* _sprite = nullptr;  // retained, not a child
    bool _scale9Enabled = true;
    Rect _capInsets;
    Size _originalSize;
    State _state = State::NORMAL;
    BlendFunc _blendFunc = BlendFunc::alphaPremultiplied();
    std::vector<V3F_C4B_T2F_Quad> _quads;
};

}  // namespace engine
