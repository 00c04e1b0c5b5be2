#pragma once
// A bar of buttons that all report to one click callback. It owns the music switch (tag 3102) and
// turns the device's back and menu keys into button presses. The back-key and menu-key debounce
// (800 ms) and the global back-key switch are shared by every toolbar, so the front-most toolbar
// that accepts a press silences the others for that press. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/input/EventKeyboard.h"
#include "framework/nodes/QZLayer.h"

class QZButton;

class YQToolbar : public QZLayer {
  public:
    static constexpr int kTagMenuMain = 3101;
    static constexpr int kTagMusic = 3102;
    static constexpr int kTagBack = 3103;
    static constexpr int kTagClose = 3104;
    static constexpr int kTagHome = 3105;
    // Presses closer together than this (milliseconds) count once.
    static constexpr long long kKeyDebounceMs = 800;
    // Java action sent by the menu key.
    static constexpr int kMenuKeyAction = 16;

    using ClickCallback = std::function<void(engine::Node*, QZTouchEvent*)>;
    using BackKeyCallback = std::function<void()>;

    // Autoreleased; null when initialisation fails.
    static YQToolbar* create(const ClickCallback& callback);
    // A toolbar without buttons that only answers the back key; the caller adds it to its node.
    static YQToolbar* createBackKey(const BackKeyCallback& callback);

    virtual void onMenuButtonClick(engine::Node* node, QZTouchEvent* event);
    virtual bool init(const ClickCallback& callback);
    using QZLayer::init;

    // Adds a button (child of this toolbar at zOrder) whose click goes to onMenuButtonClick.
    // `suffix` and `suffix2` are kept as pointers by the button (use literals). Null on failure.
    QZButton* addButton(const char* file, float x, float y, int tag, float scale, const char* suffix,
                        const char* suffix2, int zOrder, int touchPriority);
    // The direct child with that tag when it is a button, else null.
    QZButton* getButtonByTag(int tag) const;

    void setMusicButtonFile(const char* onFile, const char* offFile);
    // Loads the off texture into button 3102 when the background music is muted, else the on one.
    void musicButtonStatus();
    void resetMusicButtonStatus() { musicButtonStatus(); }

    void setOnBackKey(const BackKeyCallback& callback) { _onBackKey = callback; }
    // True: the back key presses its button even while the button is hidden.
    void setInvisibleBackKey(bool on) { _invisibleBackKey = on; }
    bool isInvisibleBackKey() const { return _invisibleBackKey; }

    static void setBackKeyEnabled(bool enabled) { s_backKeyEnabled = enabled; }
    static bool isBackKeyEnabled() { return s_backKeyEnabled; }
    // Tests: the shared switch and time stamps back to their load values.
    static void resetSharedStateForTests();

    void onEnter() override;
    virtual void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event);

  protected:
    std::string _musicOnFile;
    std::string _musicOffFile;
    ClickCallback _onClick;
    BackKeyCallback _onBackKey;
    bool _invisibleBackKey = false;

    static bool s_backKeyEnabled;
    static long long s_keyBackClickedTime;
    static long long s_keyMenuClickedTime;
};
