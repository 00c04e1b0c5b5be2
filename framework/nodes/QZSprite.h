#pragma once
// The framework's sprite: an engine sprite with the interaction mix-in. It remembers the image
// file (or sprite-frame name) its texture comes from, so it can stand in with the placeholder
// "base/none.png" (lazy) and load the real picture later, synchronously or asynchronously; it
// swaps textures by file-name suffix for the pressed and disabled looks; it can carry a protected
// node drawn between its own image and its children of z-order 0 and above; and it clones itself.
//
// Main thread only; asynchronous loads call back on the main thread. While an asynchronous load
// is pending the sprite holds one extra reference to itself.

#include <string>

#include "engine/math/Rect.h"
#include "engine/render/Sprite.h"
#include "framework/base/QZBase.h"

namespace engine {
class Node;
class Renderer;
class SpriteFrame;
class Texture2D;
}  // namespace engine

class QZSprite : public engine::Sprite, public QZBase {
  public:
    // The placeholder a lazy sprite shows.
    static constexpr const char* kPlaceholderFile = "base/none.png";

    // --- creators: autoreleased, or null ---
    // No texture (draws a white rectangle until given one).
    static QZSprite* create();
    // Null when the file cannot be loaded; premultiplied false keeps PNG alpha as stored.
    static QZSprite* create(const char* file, bool premultiplied);
    static QZSprite* spriteWithFile(const char* file);
    // The whole texture; fileName (may be null) is recorded as the file name. Null for a null texture.
    static QZSprite* createWithTexture(engine::Texture2D* texture, const char* fileName = nullptr);
    // Null for a null frame.
    static QZSprite* createWithSpriteFrame(engine::SpriteFrame* frame);
    // Null when the sprite-frame cache has no frame of that name.
    static QZSprite* createWithSpriteFrameName(const char* name);
    // create(), marked so that a later load takes the file name as a sprite-frame name.
    static QZSprite* createWithSpriteFrame();
    // The placeholder, not loaded; `file` (may be null) is loaded by a later loadSpriteTexture.
    // Never null.
    static QZSprite* spriteWithoutLoad(const char* file);

    QZSprite();
    ~QZSprite() override;

    int getQZInstanceType() const override { return kInstanceSprite; }

    // --- loading ---
    // Applies a loaded texture (null: keeps the picture) with anchor, colour, opacity and flips
    // kept; release drops the reference an asynchronous load took (this may free the sprite).
    virtual void asyncLoadCallback(engine::Texture2D* texture, bool release);
    // End of a failed asynchronous load: drops its reference; the picture and loaded flag stay.
    virtual void asyncLoadFailCallback();
    // Shows the placeholder and clears the loaded flag; the file name is kept.
    virtual void loadLazySpriteTexture();
    // Sets the loaded flag and file name, then initialises from the file. False when it cannot be
    // loaded.
    virtual bool initWithFile(const char* file, bool premultiplied);
    // The same with `rect` (pixels) a part of the image.
    virtual bool initWithFile(const char* file, const engine::Rect& rect, bool premultiplied);
    // Records the name, then initialises from the cached frame; false when it is not cached.
    virtual bool initWithSpriteFrameName(const char* name);
    bool initWithSpriteFrameName(const std::string& name) override {
        return initWithSpriteFrameName(name.c_str());
    }
    // Sets the loaded and frame flags, then the engine's initialisation.
    bool initWithSpriteFrame(engine::SpriteFrame* frame) override;

    // Loads the file name's picture unless loaded already (frames from the frame cache, files
    // through the texture cache). The loaded flag is set at once, also for an asynchronous load
    // and also when the file cannot be loaded (the picture then stays).
    void loadSpriteTexture(bool async) override;
    // Makes `file` the file name and loads it; premultiplied false (synchronous loads only) keeps
    // PNG alpha as stored.
    virtual void loadSpriteTexture(const char* file, bool async, bool premultiplied);
    // Texture swaps: a suffix beginning with "|" names a whole file (extra on adding, the normal
    // file name on removing); otherwise the suffix (and extra) is inserted into / removed from the
    // file name. Nothing happens when the name would not change or there is nothing to load.
    void loadSpriteTextureAddSuffix(const char* suffix, const char* extra, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override;
    // Back to the placeholder when loaded; keeps the anchor point (not colour, opacity or flips).
    void unloadSpriteTexture() override;

    const std::string& getSpriteFileName() const { return _spriteFileName; }
    // Records the name only; nothing is loaded.
    void setSpriteFileName(const char* file) { _spriteFileName = file ? file : ""; }
    bool isSpriteLoaded() const { return _spriteLoaded; }
    bool isSpriteFrame() const { return _spriteFrame; }

    // --- geometry ---
    // Content size times the (X) scale.
    engine::Size getContentScaleSize() override;
    engine::Rect getContentRectInWorld() override;
    // (0, 0, content size).
    engine::Rect getContentRectInNode() override;

    // The mix-in's enabled state, then the disabled look (disabled suffix added or removed).
    void setEnabled(bool enabled, bool recursive = false) override;

    // A new sprite with the same picture, file state, properties (callbacks and interaction
    // settings when withEvents) and children (plain engine children too when deep); autoreleased.
    QZBase* clone(bool withEvents, bool deep) override;

    // --- protected node ---
    bool hasProtectedNode() const { return _protectedNode != nullptr; }
    // Created on first use (cascading colour and opacity on); owned by the sprite, never one of
    // its children, drawn above the sprite's image and below its children of z-order >= 0.
    engine::Node* getProtectedNode();
    // Above the sprite's image, below its children of z-order >= 0.
    void visitAfterDraw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

    // --- engine overrides ---
    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    using engine::Node::visit;
    // The engine's per-frame hook, kept for subclasses.
    void update(float dt) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const engine::Color3B& parentColor) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

  protected:
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

    // What a re-initialisation resets and a load keeps.
    struct Look {
        engine::Vec2 anchor;
        uint8_t opacity;
        engine::Color3B color;
        bool flippedX, flippedY;
    };
    Look saveLook() const;
    void restoreLook(const Look& look);
    // What clone copies into a fresh sprite: picture, file state, properties, look and children.
    // Subclasses that clone into their own type start from a fresh instance of it.
    void copySpriteInto(QZSprite* copy, bool withEvents, bool deep);

    std::string _spriteFileName;
    bool _spriteLoaded = true;
    bool _spriteFrame = false;
    engine::Node* _protectedNode = nullptr;  // retained; its parent pointer is this sprite
};
