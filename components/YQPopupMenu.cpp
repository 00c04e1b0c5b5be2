/*
 * Lays out a toolbar's buttons in two rows that unfold from a main button and fold back behind it.
 * A row button's tag is kept in a row list, whose order sets its place when open; a tag also held
 * in the matching fixed list has a place beside the main button when closed. openMenu, closeMenu
 * and toggleMenu go through _openMenu and _closeMenu, which set _opened, move both rows and swap
 * the main button's picture. Positions derive from the button found by _mainTag and from
 * _mainSize, so setMainButton comes first; without a main button the rows do not move.
 */
#include "components/YQPopupMenu.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "framework/nodes/QZButton.h"

using namespace engine;

namespace {
constexpr const char* kOpenedSuffix = "_opened";
}

YQPopupMenu* YQPopupMenu::create(const ClickCallback& callback) {
    return engine::createAndInit<YQPopupMenu>(callback);
}

// The back key must reach a back button folded (hidden) inside the closed menu.
YQPopupMenu::YQPopupMenu() {
    _invisibleBackKey = true;
}

// Makes the whole window a touch area, so that a touch outside the buttons can close the menu too.
// No row is laid out here, because the buttons are added after init.
bool YQPopupMenu::init(const ClickCallback& callback) {
    if (!YQToolbar::init(callback)) return false;
    const Size win = Director::getInstance()->getWinSize();
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(false);
    setCustomizeTouchRect(Rect(0, 0, win.width, win.height), true);
    // Sees every touch start on the screen and lets it go on to the nodes below.
    setOnTouchAble([this](Node*, QZTouchEvent*) {
        // The flag is read at each touch, so setAutoCloseMenu works at any time after init.
        if (_autoClose) closeMenu(true, false);
        return false;
    });
    return true;
}

// Snaps both rows into their closed places. This waits for the entry because rowSteps needs the
// main button's place on the screen to choose the directions.
void YQPopupMenu::onEnter() {
    YQToolbar::onEnter();
    foldRow(_horizontalTags, _fixedHorizontalTags, true, false);
    foldRow(_verticalTags, _fixedVerticalTags, false, false);
}

void YQPopupMenu::onMenuButtonClick(Node* node, QZTouchEvent* event) {
    // The click callback may drop the last reference to the menu; this one keeps it alive until
    // the method returns.
    RefPtr<YQPopupMenu> keep(this);
    // The toggle does not notify, because the toolbar call below already reports this click;
    // otherwise the callback would hear of it twice.
    if (node && node->getTag() == _mainTag) toggleMenu(false);
    YQToolbar::onMenuButtonClick(node, event);
}

QZButton* YQPopupMenu::setMainButton(const char* file, float x, float y, int tag, float scale,
                                     const char* suffix, const char* suffix2, int zOrder, int touchPriority) {
    _mainTag = tag;
    QZButton* button = addButton(file, x, y, tag, scale, suffix, suffix2, zOrder, touchPriority);
    if (button) {
        // The size as drawn: a button 100 points wide at scale 0.8 gives 80. rowSteps builds its
        // distances from it.
        const Size size = button->getContentSize();
        _mainSize = Size(size.width * button->getScaleX(), size.height * button->getScaleY());
    }
    return button;
}

void YQPopupMenu::setMainButtonTag(int tag) {
    _mainTag = tag;
    foldRow(_horizontalTags, _fixedHorizontalTags, true, false);
    foldRow(_verticalTags, _fixedVerticalTags, false, false);
}

QZButton* YQPopupMenu::addHorizontalButton(const char* file, int tag, float scale, const char* suffix,
                                           const char* suffix2, int touchPriority) {
    // The tag is listed even when the button cannot be made, since the row loops skip tags without
    // a button. The zero position is provisional: the next fold or opening places the button.
    _horizontalTags.push_back(tag);
    return addButton(file, 0, 0, tag, scale, suffix, suffix2, 0, touchPriority);
}

QZButton* YQPopupMenu::addVerticalButton(const char* file, int tag, float scale, const char* suffix,
                                         const char* suffix2, int touchPriority) {
    _verticalTags.push_back(tag);
    return addButton(file, 0, 0, tag, scale, suffix, suffix2, 0, touchPriority);
}

QZButton* YQPopupMenu::addFixedHorizontalButton(const char* file, int tag, float scale, const char* suffix,
                                                const char* suffix2, int touchPriority) {
    // The tag goes into both lists: this one gives the place while closed, the row list the place
    // while open.
    _fixedHorizontalTags.push_back(tag);
    return addHorizontalButton(file, tag, scale, suffix, suffix2, touchPriority);
}

QZButton* YQPopupMenu::addFixedVerticalButton(const char* file, int tag, float scale, const char* suffix,
                                              const char* suffix2, int touchPriority) {
    _fixedVerticalTags.push_back(tag);
    return addVerticalButton(file, tag, scale, suffix, suffix2, touchPriority);
}

QZButton* YQPopupMenu::setVerticalMoreGameButton(const char* file, int tag, float scale, const char* suffix,
                                                 const char* suffix2, int /*unused*/, int touchPriority) {
    return addFixedVerticalButton(file, tag, scale, suffix, suffix2, touchPriority);
}

void YQPopupMenu::setHorizontalButtonTags(const std::vector<int>& tags) {
    // The fixed list stays as it is, so a tag in it keeps its closed place, but only while the new
    // row contains that tag.
    _horizontalTags = tags;
    foldRow(_horizontalTags, _fixedHorizontalTags, true, false);
}

void YQPopupMenu::setVerticalButtonTags(const std::vector<int>& tags) {
    _verticalTags = tags;
    foldRow(_verticalTags, _fixedVerticalTags, false, false);
}

int YQPopupMenu::getTagIndex(const std::vector<int>& tags, int tag) {
    auto it = std::find(tags.begin(), tags.end(), tag);
    return it == tags.end() ? -1 : static_cast<int>(it - tags.begin());
}

void YQPopupMenu::notifyMain() {
    QZButton* main = getButtonByTag(_mainTag);
    // Calls the base method by name: the override would see the main tag and toggle the menu
    // again. The callback gets a null event.
    YQToolbar::onMenuButtonClick(main, nullptr);
}

void YQPopupMenu::openMenu(bool notify) {
    if (!_opened) _openMenu();
    if (notify) notifyMain();
}

void YQPopupMenu::closeMenu(bool notify, bool immediate) {
    // An immediate close also runs on a closed menu and snaps the rows into place again; an
    // animated one needs an open menu.
    if (_opened || immediate) _closeMenu(!immediate);
    if (notify) notifyMain();
}

void YQPopupMenu::toggleMenu(bool notify) {
    if (_opened)
        _closeMenu(true);
    else
        _openMenu();
    if (notify) notifyMain();
}

void YQPopupMenu::rowSteps(QZButton* main, float* stepX, float* stepY) const {
    const Size win = Director::getInstance()->getWinSize();
    // World coordinates tell which half of the screen the button is in. With a space of 10 and a
    // main button 80 wide, the x step is 90, or -90 when the button stands right of the middle.
    const Vec2 world = convertToWorldSpace(main->getPosition());
    const float h = static_cast<float>(_buttonSpace) + _mainSize.width;
    const float v = static_cast<float>(_buttonSpace) + _mainSize.height;
    *stepX = world.x > win.width / 2 ? -h : h;
    *stepY = world.y > win.height / 2 ? -v : v;
}

void YQPopupMenu::_openMenu() {
    QZButton* main = getButtonByTag(_mainTag);
    if (_opened || !main) return;
    _opened = true;
    float stepX = 0, stepY = 0;
    rowSteps(main, &stepX, &stepY);
    for (int row = 0; row < 2; ++row) {
        const std::vector<int>& tags = row == 0 ? _horizontalTags : _verticalTags;
        // Each row starts from the main button again; the point then moves one step per button.
        Vec2 point = main->getPosition();
        for (int tag : tags) {
            QZButton* button = getButtonByTag(tag);
            // A missing button takes no step, so the open row closes up without a gap.
            if (!button) continue;
            if (row == 0)
                point.x += stepX;
            else
                point.y += stepY;
            // A fold still running would pull the button back, and its final Hide would make the
            // opened button vanish.
            button->stopActionByTag(kActionTagFold);
            Action* action =
                Sequence::create(Show::create(), EaseBackOut::create(MoveTo::create(kFoldSeconds, point)));
            action->setTag(kActionTagFold);
            button->runAction(action);
        }
    }
    refreshMainItem();
}

void YQPopupMenu::_closeMenu(bool animated) {
    _opened = false;
    foldRow(_horizontalTags, _fixedHorizontalTags, true, animated);
    foldRow(_verticalTags, _fixedVerticalTags, false, animated);
    refreshMainItem();
}

// Moves a row to its closed layout. A button outside the fixed list goes to the main button and is
// hidden; a fixed one stands index + 1 steps away. With fixed tags {7, 9} and a step of -90, tag 9
// has index 1 and lands 180 points to the left.
void YQPopupMenu::foldRow(const std::vector<int>& tags, const std::vector<int>& fixed, bool horizontal,
                          bool animated) {
    QZButton* main = getButtonByTag(_mainTag);
    if (!main) return;
    float stepX = 0, stepY = 0;
    rowSteps(main, &stepX, &stepY);
    const Vec2 origin = main->getPosition();
    for (size_t i = 0; i < tags.size(); ++i) {
        QZButton* button = getButtonByTag(tags[i]);
        if (!button) continue;
        const int k = getTagIndex(fixed, tags[i]);
        const float along = static_cast<float>(k + 1);
        const Vec2 target = k < 0 ? origin
                                  : (horizontal ? Vec2(origin.x + along * stepX, origin.y)
                                                : Vec2(origin.x, origin.y + along * stepY));
        if (!animated) {
            button->stopActionByTag(kActionTagFold);
            if (k < 0) button->setVisible(false);
            button->setPosition(target);
            // Stacks the row behind the main button, earlier buttons in front: with the main
            // button at z-order 5, they get 4, 3, 2 and so on.
            button->setLocalZOrder(main->getLocalZOrder() - 1 - static_cast<int>(i));
            continue;
        }
        button->stopActionByTag(kActionTagFold);
        // Hide comes last in the sequence, so the button stays visible while it slides behind the
        // main button.
        Action* action =
            k < 0
                ? static_cast<Action*>(Sequence::create(MoveTo::create(kFoldSeconds, target), Hide::create()))
                : static_cast<Action*>(MoveTo::create(kFoldSeconds, target));
        action->setTag(kActionTagFold);
        button->runAction(action);
    }
}

void YQPopupMenu::refreshMainItem() {
    QZButton* main = getButtonByTag(_mainTag);
    if (!main) return;
    if (_opened)
        main->loadSpriteTextureAddSuffix(kOpenedSuffix, nullptr, false);
    else
        main->loadSpriteTextureRemoveSuffix(kOpenedSuffix, false);
}

void YQPopupMenu::removeItem(int tag) {
    QZButton* button = getButtonByTag(tag);
    if (!button) return;
    if (_opened) {
        // Folding must come before the tag leaves the lists, since foldRow moves only listed
        // buttons. The 0.5 s delay outlasts the 0.2 s fold, so the button goes only after it has
        // slid home.
        closeMenu(true, false);
        button->runAction(Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(true)));
    } else {
        button->removeFromParent();
    }
    for (std::vector<int>* list :
         {&_horizontalTags, &_verticalTags, &_fixedHorizontalTags, &_fixedVerticalTags})
        list->erase(std::remove(list->begin(), list->end(), tag), list->end());
}
