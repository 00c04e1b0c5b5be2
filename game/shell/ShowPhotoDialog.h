#pragma once
// One photo of the photo wall enlarged: the layout's "photo" sprite is replaced by a
// ZoomPhotoLayer of the wall frame, clipped to the frame, that the player drags and pinches; the
// "share" sprite (tag 104) shares the photo through the Java side and "cancle" (tag 3104, also the
// back key) closes the viewer. The banner is hidden while it is open and comes back on close only
// when it was visible at the opening. Removed after closing; it writes no state. Main thread only.

#include <functional>

#include "components/YQModalDialog.h"

class QZLayerJson;
class ZoomPhotoLayer;

class ShowPhotoDialog : public YQModalDialog {
  public:
    static constexpr int kTagShare = 104;
    // The app's id at the sharing service: a deployment setting, a neutral placeholder here.
    static constexpr const char* kShareAppId = "000000000000000";
    using ClickCallback = std::function<void(engine::Node*, QZTouchEvent*)>;

    // The viewer of wall frame `slot` on layout `file`. Autoreleased; null (logged) when the
    // layout cannot be loaded.
    static ShowPhotoDialog* create(const char* file, int slot);
    virtual bool init(const char* file, int slot);
    using YQModalDialog::init;
    // The layout centred on the window as the dialog's content; the layout is dropped on failure.
    virtual bool initFromJsonFile(const char* file);

    void initPhotosFromSaved(int slot);
    void initButtonEvent();
    // "Common:close", the close; the banner comes back if the opening hid it.
    void onClickClose(engine::Node* node, QZTouchEvent* event);
    // Shares the frame's photo; a frame without a photo file is logged and nothing is sent.
    void onClickShare(engine::Node* node, QZTouchEvent* event);

    void setClickButtonEndCallBack(const ClickCallback& callback) { _onClickEnd = callback; }
    void doEventClickButtonEndCallBack(engine::Node* node, QZTouchEvent* event) {
        if (_onClickEnd) _onClickEnd(node, event);
    }

    QZLayerJson* getLayerJson() const { return _layout; }
    ZoomPhotoLayer* getZoomPhotoLayer() const { return _zoomLayer; }
    int getSlot() const { return _slot; }

    // Notes whether the banner is visible and hides it.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

  protected:
    void doEventClosed() override;

  private:
    ClickCallback _onClickEnd;
    QZLayerJson* _layout = nullptr;  // the dialog's content
    bool _adsWereVisible = false;
    int _slot = 1;
    ZoomPhotoLayer* _zoomLayer = nullptr;  // in the layout
};
