#pragma once
// Side panels in a scene layout for the list tests: panels built from the item table and added to
// one layout layer at the world origin, their cells and icons, a log of every scene hook a panel
// fires, and the finger moves that drag an item out of a list.

#include <string>
#include <vector>

#include "ListWidgetFixture.h"
#include "game/widgets/ScrollDragDir.h"

class QZScrollLayer;
class ScrollItem;
class ScrollLayer;

class ListPanelFixture : public ListWidgetFixture {
  protected:
    void SetUp() override;

    // A panel of the rows prefix + 001 ... count in the layout (not shown yet).
    ScrollLayer* addPanel(const char* prefix, int count, ScrollDragDir dir = kScrollDragLeft,
                          bool clickable = true, bool hint = false);
    static ScrollItem* cellOf(ScrollLayer* panel, int index);
    // The world point of a cell's current icon.
    static engine::Vec2 iconPoint(ScrollLayer* panel, int index);
    // Slides the panel in and waits until it is shown.
    void showPanel(ScrollLayer* panel, float distance = 65);

    // Sets the twelve scene hooks of the panel; each appends its name to `calls`. The moving
    // collision answers `collide`, the used-able test `usable`.
    void recordHooks(ScrollLayer* panel);
    std::vector<std::string> calls;
    bool collide = true;
    bool usable = true;
    // The list a hook last received.
    QZScrollLayer* hookList = nullptr;

    // Presses the icon of cell `index`, pulls it by `pull` and lets go there; true when the pull
    // started a drag-out.
    bool pullDragsOut(ScrollLayer* panel, int index, const engine::Vec2& pull, int id);
    // Presses the icon of cell `index` and pulls it 11 points left: the drag-out starts.
    engine::Vec2 startDragOut(ScrollLayer* panel, int index, int id = 1);

    engine::Node* layout = nullptr;  // the scene layer holding the panels
};
