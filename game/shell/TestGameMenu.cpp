/*
 * Builds a grid of scene names inside a modal dialog and sends a tapped number on to the loading
 * curtain. The show calls create the menu, hand it to a dialog as its content and start the zoom;
 * init lays out the items, whose click handlers lead to the static scene opener or to closing the
 * dialog. Each item's tag ties it to its number, so an item can be found again without a separate
 * list.
 */
#include "game/shell/TestGameMenu.h"

#include <string>

#include "components/YQModalDialog.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Label.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"

namespace {

const char* const kItemFont = "";  // the engine's default system font
const float kItemFontSize = 28;
const int kBackTag = 1000;

}  // namespace

void TestGameMenu::show() {
    if (engine::Scene* running = engine::Director::getInstance()->getRunningScene()) showIn(running);
}

void TestGameMenu::showIn(engine::Node* parent) {
    if (!parent) return;
    TestGameMenu* menu = TestGameMenu::create();
    // A menu that could not be made leaves the dialog null as well, so the one test below covers
    // both failures and the parent stays untouched.
    YQModalDialog* dialog = menu ? YQModalDialog::create(menu, true) : nullptr;
    if (!dialog) return;
    parent->addChild(dialog);
    dialog->show(kYQModalDialogAnimationZoom);
}

bool TestGameMenu::init() {
    if (!QZLayer::init()) return false;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Four columns of 250 fill 1000 points, and 125 puts an item in the middle of its column: a
    // window 1363 wide gives x0 = 306.5.
    const float x0 = (win.width - 1000) / 2 + 125;
    // Thirty entries need eight rows of 60, so 480 points centred: a window 768 high gives y0 =
    // 624 and a last row at 204.
    const float y0 = win.height - (win.height - 480) / 2;

    engine::Label* title = engine::Label::createWithSystemFont("Test Menu", kItemFont, kTitleFontSize);
    if (title) {
        title->setPosition(engine::Vec2(win.width / 2, y0 + 100));
        addChild(title);
    }
    // The holder must exist before the first addItem call, which adds its item to it.
    _menu = QZLayer::create();
    _menu->setPosition(engine::Vec2(0, 0));
    addChild(_menu);
    float lastY = y0;
    for (int i = 1; i <= kEntries; ++i) {
        // Entry 6 has index 5, so it lands in column 1 of row 1: x0 + 250, y0 - 60.
        const engine::Vec2 at(x0 + static_cast<float>((i - 1) % kColumns) * kColumnStep,
                              y0 - static_cast<float>((i - 1) / kColumns) * kRowStep);
        lastY = at.y;
        engine::Node* item = addItem(Common::getGameName(static_cast<GameNumber>(i)), at,
                                     PLoader::getLoader(static_cast<GameNumber>(i)),
                                     [i](engine::Node* node, QZTouchEvent*) { onMenuItemClick(node, i); });
        if (item) item->setTag(i);
    }
    engine::Node* back = addItem("Back", engine::Vec2(win.width / 2, lastY - 100), true,
                                 [this](engine::Node* node, QZTouchEvent*) { onMenuItemBackClick(node); });
    if (back) back->setTag(kBackTag);
    return true;
}

engine::Node* TestGameMenu::addItem(const std::string& text, const engine::Vec2& position, bool active,
                                    const TouchCallback& onClick) {
    engine::Label* label = engine::Label::createWithSystemFont(text, kItemFont, kItemFontSize);
    QZLayer* item = QZLayer::create();
    if (!item) return nullptr;
    const engine::Size size = label ? label->getContentSize() : engine::Size(120, 40);
    item->setContentSize(engine::Size(size.width + 20, size.height + 10));
    item->setIgnoreAnchorPointForPosition(false);
    item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    item->setPosition(position);
    if (label) {
        label->setPosition(engine::Vec2(item->getContentSize().width / 2, item->getContentSize().height / 2));
        if (!active) label->setTextColor(engine::Color4B(140, 140, 140, 255));
        item->addChild(label);
    }
    // Greyed items get their handler too; onMenuItemClick asks the registry again and stops there.
    item->setOnClick(onClick);
    _menu->addChild(item);
    return item;
}

engine::Node* TestGameMenu::getItem(int number) const {
    return _menu ? _menu->getChildByTag(number == 0 ? kBackTag : number) : nullptr;
}

void TestGameMenu::onMenuItemClick(engine::Node* /*sender*/, int number) {
    if (!PLoader::getLoader(static_cast<GameNumber>(number))) {
        engine::Log::print("QZUtils", "%s: %s %d", "TestGameMenu", "no scene registered for game number",
                           number);
        return;
    }
    Loading::gotoScene(static_cast<GameNumber>(number), nullptr);
}

void TestGameMenu::onMenuItemBackClick(engine::Node* /*sender*/) {
    // Works while the menu is a direct child of its dialog; under another parent the cast gives
    // null and nothing closes.
    if (auto* dialog = dynamic_cast<YQModalDialog*>(getParent())) dialog->close(-1);
}
