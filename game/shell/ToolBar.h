#pragma once
// The hub's strip of small buttons along the bottom left of the play area: the information
// button (tag 126, which opens the information dialog), the music switch (tag 3102) and an arrow
// that slides the strip out of sight and back. While the hub is on screen it also asks the Java
// side to show its native more-games button. The hub constructs it, runs init and adds it.
//
// Strip states: 2 shown -> 3 sliding out -> 4 hidden -> 1 sliding in -> 2. While the information
// dialog is open the ToolBar is disabled, so no second dialog can open. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "framework/nodes/QZLayer.h"

class QZLayerJson;
class QZSprite;
class YQModalDialog;
class YQToolbar;

class ToolBar : public QZLayer {
  public:
    enum State { kSlidingIn = 1, kShown = 2, kSlidingOut = 3, kHidden = 4 };
    static constexpr int kTagInfo = 126;
    static constexpr int kInfoDialogZOrder = 1000;
    static constexpr int kStripZOrder = 100;
    static constexpr const char* kInfoDialogFile = "infoDialog/infoDialog.json";
    static constexpr const char* kArrowShownFile = "button/tool001.png";
    static constexpr const char* kArrowHiddenFile = "button/tool002.png";
    static constexpr const char* kInfoButtonFile = "button/uiButton014.png";
    static constexpr const char* kMusicOnFile = "button/uiButton015.png";
    static constexpr const char* kMusicOffFile = "button/uiButton016.png";
    // The maker's catalogue that the native more-games button opens: a deployment setting, a
    // neutral placeholder of the right form here.
    static constexpr const char* kMoreGamesLink = "market://search?q=pub:Example+Studio";
    // The store channels that get no information button.
    static bool isInfoChannelExcluded(const std::string& channel);
    // Every picture the bar and its arrow may show, for a preload function to decode ahead of init.
    static std::vector<std::string> getPictures();

    using Callback = std::function<void()>;

    ToolBar() = default;
    // Clears both callbacks, fills the window with the strip and the arrow; false when the layer
    // cannot initialise.
    bool init() override;

    void initToolBar();
    void resetToolBarMusicPos();
    void initArrowButton();
    void onToolbarClick(engine::Node* node, QZTouchEvent* event);
    void onArrowButtonClick(engine::Node* node, QZTouchEvent* event);
    void onHideToolBarEnded() { _state = kHidden; }
    void onShowToolBarEnded() { _state = kShown; }
    void onPlayButtonSound();
    // Opens the information dialog on the ToolBar's parent; the ToolBar stays disabled until the
    // dialog closes. A layout that cannot be loaded is logged and nothing opens.
    void showInfoDialog();
    void onDialogClosed(YQModalDialog* dialog);
    // The native more-games button at the top right of the centred play area on a wide-screen
    // device, else at the Java side's default place.
    void showMoreGameButton();

    // Set these after init, which clears them.
    void setOnDialogOpendCallBack(const Callback& callback) { _onDialogOpened = callback; }
    void setOnDialogCloseCallBack(const Callback& callback) { _onDialogClosed = callback; }

    int getState() const { return _state; }
    YQToolbar* getStrip() const { return _strip; }
    QZSprite* getArrow() const { return _arrow; }
    YQModalDialog* getInfoDialog() const { return _infoDialog; }
    // x of the play area's left edge: (window width - 1363) / 2 on a wide-screen device, else the
    // visible origin's x.
    static float getBaseX();

    void onEnter() override;
    // Unless the device is a slow iOS one, the native more-games button comes up.
    void onEnterTransitionDidFinish() override;
    // The native more-games button goes.
    void onExit() override;

  private:
    void onInfoDialogClick(engine::Node* node);

    int _state = kShown;
    YQToolbar* _strip = nullptr;           // child
    QZSprite* _arrow = nullptr;            // child
    YQModalDialog* _infoDialog = nullptr;  // on the parent while open; not retained
    QZLayerJson* _infoLayout = nullptr;    // the open dialog's content
    Callback _onDialogOpened;
    Callback _onDialogClosed;
};
