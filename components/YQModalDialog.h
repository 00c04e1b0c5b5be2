#pragma once
// The modal host: dims the window with a black mask, shows one content node with a show animation,
// takes every touch outside that content, answers the back key and closes with a close animation.
// Hidden after init → showing → shown → closing → hidden 0.6 s after close (removed from its
// parent 0.7 s after close when remove-on-close is set). Main thread only.

#include <cstdint>
#include <functional>

#include "framework/nodes/QZLayer.h"

namespace engine {
class LayerColor;
}
class YQToolbar;

// 1: pop (overshoot and settle); 2: zoom with back easing.
enum YQModalDialogAnimationType {
    kYQModalDialogAnimationPop = 1,
    kYQModalDialogAnimationZoom = 2,
};

class YQModalDialog : public QZLayer {
  public:
    using DialogCallback = std::function<void(YQModalDialog*)>;
    // Tags of the content buttons the back key (or a click outside) presses, in that order.
    static constexpr int kTagBack = 3103;
    static constexpr int kTagClose = 3104;

    // `content` becomes a child of the dialog. Autoreleased; null when the layer cannot initialise.
    static YQModalDialog* create(QZBase* content, bool removeOnClose);

    virtual void doEventClosed();
    // Presses the content's 3103 (else 3104) button as a click would; closes when there is none.
    virtual void invokeOrClose();
    virtual void doCloseHide();
    virtual void doShowAnimation(int type);
    virtual void doCloseAnimation(int type);
    virtual void onDialogShown();
    virtual void doShowMaskLayer();
    virtual void doHideMaskLayer();
    // False only when the layer's own init fails (or content is null).
    virtual bool init(QZBase* content, bool removeOnClose);
    using QZLayer::init;
    // Takes the touch only while visible, enabled and outside the content.
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    virtual void show(YQModalDialogAnimationType type);
    // Ignored while visible.
    virtual void show(int type);
    // type -1: the type of the last show. Ignored while closing (content disabled).
    virtual void close(int type);

    void onEnterTransitionDidFinish() override;

    bool isShowing() const { return isVisible(); }
    bool isShown() const { return isVisible() && _shown; }
    engine::Node* getContentNode() const;
    engine::LayerColor* getMaskLayer() const { return _mask; }
    YQToolbar* getBackKeyCatcher() const { return _backKey; }

    void setOnDialogShown(const DialogCallback& callback) { _onShown = callback; }
    void setOnDialogClose(const DialogCallback& callback) { _onClose = callback; }
    void setOnClickOutside(const TouchCallback& callback) { setOnClick(callback); }
    void setClickOutsideClose(bool on);
    void setKeyEscapeClose(bool on);
    void setMaskOpacity(uint8_t opacity) { _maskOpacity = opacity; }
    uint8_t getMaskOpacity() const { return _maskOpacity; }
    void setMaskDuration(float seconds) { _maskDuration = seconds; }
    float getMaskDuration() const { return _maskDuration; }

    static constexpr float kHideDelay = 0.6f;
    static constexpr float kRemoveDelay = 0.7f;

  protected:
    QZBase* _content = nullptr;
    uint8_t _maskOpacity = 150;
    float _maskDuration = 0.5f;
    bool _removeOnClose = false;
    bool _shown = false;
    YQToolbar* _backKey = nullptr;
    engine::LayerColor* _mask = nullptr;
    int _showType = 0;
    DialogCallback _onClose;
    DialogCallback _onShown;
};
