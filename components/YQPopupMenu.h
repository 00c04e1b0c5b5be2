#pragma once
// A toolbar whose buttons fold out of a main button (tag 3101 by default) in a horizontal and a
// vertical row, each row unfolding towards the middle of the screen, and fold back behind it. The
// "fixed" buttons of a row stay lined up beside the main button while the menu is closed. Running
// fold actions carry tag 9681 so that a new fold stops the previous one. Main thread only.

#include <vector>

#include "components/YQToolbar.h"

class YQPopupMenu : public YQToolbar {
  public:
    static constexpr int kActionTagFold = 9681;
    static constexpr float kFoldSeconds = 0.2f;

    // Autoreleased; null when initialisation fails.
    static YQPopupMenu* create(const ClickCallback& callback);
    YQPopupMenu();

    bool init(const ClickCallback& callback) override;
    using YQToolbar::init;
    void onEnter() override;
    // The main button toggles the menu; every click then goes to the toolbar's handling.
    void onMenuButtonClick(engine::Node* node, QZTouchEvent* event) override;

    QZButton* setMainButton(const char* file, float x, float y, int tag, float scale, const char* suffix,
                            const char* suffix2, int zOrder, int touchPriority);
    void setMainButtonTag(int tag);
    int getMainButtonTag() const { return _mainTag; }
    QZButton* addHorizontalButton(const char* file, int tag, float scale, const char* suffix,
                                  const char* suffix2, int touchPriority);
    QZButton* addVerticalButton(const char* file, int tag, float scale, const char* suffix,
                                const char* suffix2, int touchPriority);
    QZButton* addFixedHorizontalButton(const char* file, int tag, float scale, const char* suffix,
                                       const char* suffix2, int touchPriority);
    QZButton* addFixedVerticalButton(const char* file, int tag, float scale, const char* suffix,
                                     const char* suffix2, int touchPriority);
    // `unused` is not read.
    QZButton* setVerticalMoreGameButton(const char* file, int tag, float scale, const char* suffix,
                                        const char* suffix2, int unused, int touchPriority);
    void setHorizontalButtonTags(const std::vector<int>& tags);
    void setVerticalButtonTags(const std::vector<int>& tags);
    int getHorizontalButtonCount() const { return static_cast<int>(_horizontalTags.size()); }
    int getVerticalButtonCount() const { return static_cast<int>(_verticalTags.size()); }
    // -1 when absent.
    static int getTagIndex(const std::vector<int>& tags, int tag);

    void setButtonSpace(int space) { _buttonSpace = space; }
    int getButtonSpace() const { return _buttonSpace; }
    void setAutoCloseMenu(bool on) { _autoClose = on; }
    bool isAutoCloseMenu() const { return _autoClose; }
    bool isOpened() const { return _opened; }

    // notify: report the main button to the click callback afterwards.
    void openMenu(bool notify);
    void closeMenu(bool notify, bool immediate);
    void toggleMenu(bool notify);
    // Opened: folds (notifying) and the button removes itself after 0.5 s; closed: removed at once.
    void removeItem(int tag);

  protected:
    void _openMenu();
    void _closeMenu(bool animated);
    void refreshMainItem();
    void notifyMain();

    int _mainTag = kTagMenuMain;
    engine::Size _mainSize;
    std::vector<int> _horizontalTags;
    std::vector<int> _verticalTags;
    std::vector<int> _fixedHorizontalTags;
    std::vector<int> _fixedVerticalTags;
    bool _opened = false;
    int _buttonSpace = 10;
    bool _autoClose = false;

  private:
    // Steps along x and y (signed towards the middle of the screen) from the main button.
    void rowSteps(QZButton* main, float* stepX, float* stepY) const;
    void foldRow(const std::vector<int>& tags, const std::vector<int>& fixed, bool horizontal, bool animated);
};
