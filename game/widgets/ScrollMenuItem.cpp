/*
 * Builds a list cell by running the plain cell's setup and then loading another picture into its
 * frame, and puts a sound in front of the inherited tap handling. Two inherited reactions, to the
 * select notification and to a drag out of the list, are overridden with empty bodies so that they
 * do nothing here.
 */
#include "game/widgets/ScrollMenuItem.h"

#include "framework/nodes/QZSprite.h"
#include "game/shell/Common.h"
#include "game/shell/SoundTable.h"

ScrollMenuItem* ScrollMenuItem::create(ScrollLayer* panel, const char* prefix, int index, ScrollDragDir dir,
                                       bool clickable) {
    return engine::createWith<ScrollMenuItem>(
        [&](ScrollMenuItem* cell) { return cell->init(panel, prefix, index, dir, clickable); });
}

bool ScrollMenuItem::init(ScrollLayer* panel, const char* prefix, int index, ScrollDragDir dir,
                          bool clickable) {
    if (!ScrollItem::init(panel, prefix, index, dir, clickable)) return false;
    // Comes after the inherited init, so this picture replaces whatever frame that init chose.
    _frameSprite->loadSpriteTexture(kMenuFrameFile, false, true);
    return true;
}

void ScrollMenuItem::onSelectScrollItemNotification(engine::Ref*) {}

void ScrollMenuItem::_doEventSelectWhenDragOutFromScrollLayer(engine::Node*) {}

void ScrollMenuItem::doEventSelectScrollItem(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    Common::playSound(kSelectSound);
    ScrollItem::doEventSelectScrollItem(node, event, list);
}
