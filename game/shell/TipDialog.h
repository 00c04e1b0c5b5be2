#pragma once
// The game's dialog: a layout file centred on the window inside a modal dialog, with an optional
// "yes" sprite (OK) and "no" sprite (close, tag 3104 so the back key presses it), click and pop-up
// sounds, and the banner hidden while the dialog is open. Always removed 0.7 s after it closes, so
// it is shown once. Main thread only.

#include <functional>

#include "components/YQModalDialog.h"

class QZLayerJson;

class TipDialog : public YQModalDialog {
  public:
    using TipCallback = std::function<void(TipDialog*)>;

    // Autoreleased; null (logged) when the layout file cannot be loaded.
    static TipDialog* create(const char* file);

    virtual void initButtonEvent();
    virtual void onClickClose(engine::Node* node, QZTouchEvent* event);
    virtual void onClickOkButton(engine::Node* node, QZTouchEvent* event);
    virtual QZLayerJson* getLayerJson() const { return _layout; }
    virtual void setLayerJson(QZLayerJson* layout) { _layout = layout; }
    // Clears both callbacks, builds the layout, then wires the buttons.
    virtual bool init(const char* file);
    using YQModalDialog::init;
    // The layout reader builds the layout; a subclass may build its content another way and then
    // call initWithLayout. False (layout member cleared) when the file cannot be loaded.
    virtual bool initFromJsonFile(const char* file);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void show(YQModalDialogAnimationType type) override;
    using YQModalDialog::show;

    // close(-1); the banner comes back if the dialog hid it.
    void closeMySelf();
    void doEventClickClose();
    void doEventClickOk();
    void setOnOkCallBack(const TipCallback& callback) { _onOk = callback; }
    void setOnCloseCallBack(const TipCallback& callback) { _onCloseTip = callback; }

  protected:
    // Centres `layout` on the window and makes it the dialog's content; false when it is null.
    bool initWithLayout(QZLayerJson* layout);
    // Every close, by button, back key or code, brings back a banner this dialog hid.
    void doEventClosed() override;

    TipCallback _onOk;
    TipCallback _onCloseTip;
    bool _adsWereVisible = false;
    QZLayerJson* _layout = nullptr;  // a child of the dialog once set up

  private:
    bool _bannerRestored = false;
};
