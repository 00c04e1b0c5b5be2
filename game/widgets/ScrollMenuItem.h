#pragma once
// A category cell of the two-level side panel: another frame, the category sound on a tap, and no
// part in "selectItem" (it neither posts nor answers it). Its panel binds only its click hook.
// Main thread only.

#include <functional>

#include "game/widgets/ScrollItem.h"

class ScrollMenuItem : public ScrollItem {
  public:
    static constexpr const char* kMenuFrameFile = "game/03_minigame/common/ui/frame006.png";
    static constexpr const char* kSelectSound = "Common:037";

    // Autoreleased; null (logged) as for a plain cell.
    static ScrollMenuItem* create(ScrollLayer* panel, const char* prefix, int index, ScrollDragDir dir,
                                  bool clickable);
    // The plain cell, then the category frame.
    bool init(ScrollLayer* panel, const char* prefix, int index, ScrollDragDir dir, bool clickable) override;

    void onSelectScrollItemNotification(engine::Ref* object) override;
    void _doEventSelectWhenDragOutFromScrollLayer(engine::Node* node) override;
    // "Common:037" when the sound table has it, then the cell's own select hook.
    void doEventSelectScrollItem(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list) override;

    // Stored only: nothing in the game fires it.
    void setMenuItemSelectCallBack(const std::function<void(engine::Node*)>& callback) {
        _menuSelect = callback;
    }

  private:
    std::function<void(engine::Node*)> _menuSelect;
};
