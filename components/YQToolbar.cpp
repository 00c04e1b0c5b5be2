/*
 * Funnels button taps and back-key presses into one click path and forwards the menu key to Java.
 * Buttons made here report to onMenuButtonClick, which first flips the sound if the music button
 * was pressed and then calls the owner's click callback. onKeyReleased looks a button up by tag
 * and sends it down the same path with a null event, so a click callback must accept one. The key
 * time stamps are static: the toolbar that takes a press stamps it, and the next one sees a
 * repeat.
 */
#include "components/YQToolbar.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerKeyboard.h"
#include "framework/nodes/QZButton.h"
#include "framework/utils/QZUtils.h"

using engine::EventKeyboard;

bool YQToolbar::s_backKeyEnabled = true;
long long YQToolbar::s_keyBackClickedTime = 0;
long long YQToolbar::s_keyMenuClickedTime = 0;

namespace {
constexpr const char* kDefaultMusicOn = "button/music_def_on.png";
constexpr const char* kDefaultMusicOff = "button/music_def_off.png";
}  // namespace

YQToolbar* YQToolbar::create(const ClickCallback& callback) {
    return engine::createAndInit<YQToolbar>(callback);
}

YQToolbar* YQToolbar::createBackKey(const BackKeyCallback& callback) {
    YQToolbar* toolbar = create(ClickCallback());
    if (toolbar) toolbar->setOnBackKey(callback);
    return toolbar;
}

bool YQToolbar::init(const ClickCallback& callback) {
    if (!QZLayer::init()) return false;
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyReleased = [this](EventKeyboard::KeyCode code, engine::Event* event) {
        onKeyReleased(code, event);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  this);
    _onClick = callback;
    return true;
}

QZButton* YQToolbar::addButton(const char* file, float x, float y, int tag, float scale, const char* suffix,
                               const char* suffix2, int zOrder, int touchPriority) {
    QZButton* button = QZButton::create(file);
    if (!button) {
        engine::Log::print("YQToolbar", "button '%s' could not be made", file ? file : "(null)");
        return nullptr;
    }
    // The button is fully set up before addChild, because on a running toolbar a new child enters
    // at once.
    button->setPosition(engine::Vec2(x, y));
    button->setScale(scale);
    button->setTag(tag);
    button->setSelectedSpriteSuffix(suffix, suffix2, false);
    button->setTouchSwallowsTouches(true);
    button->setTouchPriority(touchPriority);
    button->setOnClick([this](engine::Node* node, QZTouchEvent* event) { onMenuButtonClick(node, event); });
    addChild(button, zOrder);
    return button;
}

QZButton* YQToolbar::getButtonByTag(int tag) const {
    return dynamic_cast<QZButton*>(getChildByTag(tag));
}

void YQToolbar::onMenuButtonClick(engine::Node* node, QZTouchEvent* event) {
    if (node && node->getTag() == kTagMusic) {
        // Both mutes are set from the music state: with music on and effects muted, one press
        // mutes both. The click callback below runs after the switch.
        const bool mute = !QZUtils::getIsBGMusicMute();
        QZUtils::setIsBGMusicMute(mute);
        QZUtils::setIsEffectMute(mute);
        musicButtonStatus();
    }
    if (_onClick) _onClick(node, event);
}

void YQToolbar::setMusicButtonFile(const char* onFile, const char* offFile) {
    _musicOnFile = onFile ? onFile : "";
    _musicOffFile = offFile ? offFile : "";
}

void YQToolbar::musicButtonStatus() {
    QZButton* button = getButtonByTag(kTagMusic);
    if (!button) return;
    // One branch is a temporary, so the result is a temporary copy too; the reference keeps it
    // alive until the function ends, and c_str() stays valid for the load.
    const std::string& on = _musicOnFile.empty() ? std::string(kDefaultMusicOn) : _musicOnFile;
    const std::string& off = _musicOffFile.empty() ? std::string(kDefaultMusicOff) : _musicOffFile;
    button->loadSpriteTexture(QZUtils::getIsBGMusicMute() ? off.c_str() : on.c_str(), false, false);
}

void YQToolbar::onEnter() {
    QZLayer::onEnter();
    // The mute setting may have changed while the toolbar was off stage.
    musicButtonStatus();
}

void YQToolbar::resetSharedStateForTests() {
    s_backKeyEnabled = true;
    s_keyBackClickedTime = 0;
    s_keyMenuClickedTime = 0;
}

void YQToolbar::onKeyReleased(EventKeyboard::KeyCode code, engine::Event* /*event*/) {
    if (!QZUtils::isVisibleInParent(this)) return;
    if (code == EventKeyboard::KeyCode::KEY_BACK) {
        QZButton* button = getButtonByTag(kTagBack);
        // The first tag found wins even if that button is hidden or disabled; Home does not
        // replace a hidden Back.
        if (!button) button = getButtonByTag(kTagHome);
        if (!button) button = getButtonByTag(kTagClose);
        if (!s_backKeyEnabled || (!button && !_onBackKey)) return;
        // A clock set back makes the difference negative: count that as elapsed, or the key would
        // stay dead until the clock caught up.
        const long long now = QZUtils::millisecond();
        const long long elapsed = now - s_keyBackClickedTime;
        // A press 800 ms after the last accepted one is dropped, one after 801 ms counts.
        if (elapsed >= 0 && elapsed <= kKeyDebounceMs) return;
        // Stamped before the callbacks, so a toolbar that gets the same press later, or one opened
        // by a callback, ignores it.
        s_keyBackClickedTime = now;
        // Keep the toolbar alive should a callback remove it.
        engine::RefPtr<YQToolbar> keep(this);
        if (button && button->isEnabled() && (_invisibleBackKey || QZUtils::isVisibleInParent(button)))
            onMenuButtonClick(button, nullptr);
        // Runs after the button's click, and also when the button was hidden or disabled.
        if (_onBackKey) _onBackKey();
    } else if (code == EventKeyboard::KeyCode::KEY_MENU) {
        const long long now = QZUtils::millisecond();
        const long long elapsed = now - s_keyMenuClickedTime;
        if (elapsed >= 0 && elapsed <= kKeyDebounceMs) return;
        s_keyMenuClickedTime = now;
        QZUtils::callaction_void(kMenuKeyAction, "");
    }
}
