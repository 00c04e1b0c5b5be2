#pragma once
// The debug menu: the names of scene numbers 1 ... 30 in a grid of four columns, each opening its
// scene through the loading curtain; numbers the scene registry does not know are greyed and do
// nothing. Shown in a modal dialog. Main thread only.

#include "framework/nodes/QZLayer.h"

class TestGameMenu : public QZLayer {
  public:
    static constexpr int kEntries = 30;
    static constexpr int kColumns = 4;
    static constexpr float kColumnStep = 250;
    static constexpr float kRowStep = 60;
    static constexpr float kTitleFontSize = 28;

    ENGINE_CREATE_FUNC(TestGameMenu)
    bool init() override;

    // The menu in a modal dialog added to the running engine scene, shown with the zoom.
    static void show();
    // The same in `parent`, shown when it runs.
    static void showIn(engine::Node* parent);
    // Opens scene `number` through the curtain when it is registered (a refused change leaves the
    // menu open); anything else is logged and does nothing.
    static void onMenuItemClick(engine::Node* sender, int number);
    // Closes the modal dialog that holds the menu.
    void onMenuItemBackClick(engine::Node* sender);

    // The item of `number` (1 ... 30), or the "Back" item for 0; null otherwise.
    engine::Node* getItem(int number) const;

  private:
    engine::Node* addItem(const std::string& text, const engine::Vec2& position, bool active,
                          const TouchCallback& onClick);
    engine::Node* _menu = nullptr;  // child: holds the items
};
