#pragma once
// A framework sprite whose own sprite stays without a texture: the picture is shown by an engine
// nine-slice sprite in the protected node, so an image can be stretched by cap insets or scaled to
// any content size while the node keeps the mix-in's touches, press look and suffix swaps. Every
// (re)load makes a new nine-slice sprite; the image view always loads synchronously.
//
// "Keep content size": once a size has been accepted by setContentSize, later loads and size
// requests keep it (buttons switch it on, so a pressed picture of another size does not resize
// them). Main thread only.

#include "engine/math/BlendFunc.h"
#include "engine/math/Rect.h"
#include "framework/nodes/QZSprite.h"

namespace engine {
class Scale9Sprite;
}

class QZSpriteImageView : public QZSprite {
  public:
    // An image view without an image; autoreleased, null when the initialisation fails.
    static QZSpriteImageView* create();
    // initWithFile(file, premultiplied); a missing image still gives an (empty, size 0) view.
    static QZSpriteImageView* create(const char* file, bool premultiplied);

    QZSpriteImageView() = default;

    // The engine sprite's initialisation without a texture, then a fresh nine-slice sprite and
    // cascading colour and opacity.
    bool init() override;
    // Plain initialisation, the image into the nine-slice sprite (premultiplied false keeps PNG
    // alpha as stored), then loadTextureAfter. False only when the plain initialisation fails.
    bool initWithFile(const char* file, bool premultiplied) override;
    // The same with `rect` (pixels) a part of the image.
    bool initWithFile(const char* file, const engine::Rect& rect, bool premultiplied) override;

    // Ends a load: loaded flag and file name set; the kept content size when keep is on and one was
    // accepted, else the nine-slice sprite's size; the nine-slice shows white at full opacity (the
    // node's own colour and opacity reach it by cascading). Always true.
    virtual bool loadTextureAfter(const char* file);
    // The nine-slice sprite's grey state follows, then the mix-in's.
    void setGrayEnabled(bool grey, bool recursive = false) override;

    // Image views never load asynchronously: nothing to apply.
    void asyncLoadCallback(engine::Texture2D* texture, bool release) override;
    // The nine-slice sprite shows the placeholder, the node takes its size; the loaded flag clears.
    void loadLazySpriteTexture() override;
    // Unless loaded: a new nine-slice sprite with the file name's image (synchronously, whatever
    // `async` says), then loadTextureAfter.
    void loadSpriteTexture(bool async) override;
    void loadSpriteTexture(const char* file, bool async, bool premultiplied) override;

    // Ignored while keep is on and a size was accepted already; otherwise accepted and kept. The
    // nine-slice sprite is fitted to the node either way.
    void setContentSize(const engine::Size& size) override;
    // Handed to the nine-slice sprite (and kept for the ones later loads create).
    void setBlendFunc(const engine::BlendFunc& blend) override;

    void setCapInsets(const engine::Rect& insets);
    const engine::Rect& getCapInsets() const { return _capInsets; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void keepContentSize(bool keep) { _keepContentSize = keep; }
    bool isKeepContentSize() const { return _keepContentSize; }
    // The size last accepted by setContentSize (zero until one is).
    const engine::Size& getKeptContentSize() const { return _keptContentSize; }

    // Replaces the nine-slice sprite by a new empty one in the protected node (anchor (0, 0)).
    void initScale9Sprite();
    // Nine-slice on: scale 1, the node's size. Off: the image's own size, scaled to the node's.
    void refreshScale9Sprite();
    // The current nine-slice sprite (null only before initialisation); owned by the protected node.
    engine::Scale9Sprite* getScale9Sprite() const { return _scale9Sprite; }

    // An image view with the same image, size and look (a button's clone is an image view too);
    // autoreleased.
    QZBase* clone(bool withEvents, bool deep) override;

  protected:
    // Loads `file` into the nine-slice sprite with the view's cap insets; a failure leaves it empty.
    void initScale9SpriteWithFile(const std::string& file, const engine::Rect& rect);

    engine::Scale9Sprite* _scale9Sprite = nullptr;  // a child of the protected node
    bool _scale9Enabled = false;
    engine::Rect _capInsets;
    bool _keepContentSize = false;
    engine::Size _keptContentSize;
    bool _customBlend = false;  // setBlendFunc was called: new nine-slice sprites get it too
};
