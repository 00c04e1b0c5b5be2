/*
 * Shows one stored craft picture in a dialog that closes on a tap or on a timer. init() builds the
 * base dialog, stores the key and kind, and lets loadCraftPicture() resolve them to a file and put
 * it into the layout's sprite. A failed load does not fail init(), so the dialog still opens and
 * closes the same way.
 */
#include "game/shell/ShowDiyDialog.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "game/shell/GameManager.h"
#include "game/tables/SaveItemTemplate.h"

using engine::Node;
using engine::Vec2;

namespace {
constexpr const char* kTag = "ShowDiyDialog";
}  // namespace

ShowDiyDialog* ShowDiyDialog::create(const char* file, const std::string& key, int kind) {
    return engine::createAndInit<ShowDiyDialog>(file, key, kind);
}

bool ShowDiyDialog::init(const char* file, const std::string& key, int kind) {
    if (!TipDialog::init(file)) return false;
    // Both are set before loadCraftPicture(), which reads them instead of taking arguments.
    _diySaveKey = key;
    _diyType = kind;
    // The load must come first in this test: only when it returns true is _diySprite sure to be
    // set for the move.
    if (loadCraftPicture() && kind == kDiySaveSnowman)
        _diySprite->setPositionY(_diySprite->getPositionY() + 20);

    // A tap anywhere closes the viewer: outside the content through the dialog's own touch, on
    // the content through the content's.
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    noClickMoveEffect();
    setClickAble(true);
    setTouchSwallowsTouches(true);
    setContentSize(win);
    setCustomizeTouchRect(engine::Rect(0, 0, win.width, win.height), true);
    // One handler serves the dialog and its layout, so both taps take the same closing path as the
    // timer.
    auto closeOnTap = [this](Node* node, QZTouchEvent* event) { onClickClose(node, event); };
    setOnClick(closeOnTap);
    if (_layout) _layout->setOnClick(closeOnTap);
    return true;
}

bool ShowDiyDialog::loadCraftPicture() {
    const std::string name = GameManager::readFileName(_diySaveKey);
    if (name.empty()) {
        engine::Log::print(kTag, "no craft picture stored under \"%s\"", _diySaveKey.c_str());
        return false;
    }
    const std::string path = GameManager::getInstance()->getAtlasSavePath() + name;
    if (!engine::FileUtils::getInstance()->isFileExist(path)) {
        engine::Log::print(kTag, "craft picture %s is missing", name.c_str());
        return false;
    }
    QZSprite* place = _layout ? _layout->getSubSprite("diyplace") : nullptr;
    if (!place) {
        engine::Log::print(kTag, "the layout has no sprite \"diyplace\"");
        return false;
    }
    // Set before the decode, so after an unreadable file getDiySprite() still gives the layout's
    // sprite, with its own picture and scale.
    _diySprite = place;
    // Decoded once through the cache, so a damaged file is found before the sprite changes.
    if (!engine::TextureCache::getInstance()->addImage(path)) {
        engine::Log::print(kTag, "craft picture %s could not be read", name.c_str());
        return false;
    }
    place->loadSpriteTexture(path.c_str(), false, true);
    // The scale comes from the table row of the craft's kind. Without a row the picture is already
    // in place, so the load still counts as a success.
    if (const SaveItemTemplate* row =
            ConfigDataTemplate<SaveItemTemplate>::Tem(getDiySaveTypeTableKey(_diyType)))
        place->setScale(row->showScale);
    else
        engine::Log::print(kTag, "craft kind %d has no table row; the picture keeps its scale", _diyType);
    return true;
}

void ShowDiyDialog::onEnterTransitionDidFinish() {
    TipDialog::onEnterTransitionDidFinish();
    auto timer =
        engine::Sequence::create(engine::DelayTime::create(kAutoCloseSeconds),
                                 engine::CallFunc::create([this]() { onClickClose(nullptr, nullptr); }));
    timer->setTag(kAutoCloseActionTag);
    // Stopped before the new timer runs, since both carry the same tag: the other order would stop
    // the new one as well. Entering again therefore restarts the full wait.
    stopActionByTag(kAutoCloseActionTag);
    runAction(timer);
}
