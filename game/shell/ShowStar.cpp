#include "game/shell/ShowStar.h"

#include <cmath>

#include "components/YQModalDialog.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/NotificationCenter.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameShowDiyCommand.h"
#include "game/shell/GameStarCommand.h"
#include "game/shell/Loading.h"
#include "game/shell/PBase.h"
#include "game/shell/PUtils.h"
#include "game/tables/SaveItemTemplate.h"

namespace {

const char* const kTag = "ShowStar";

const SaveItemTemplate* saveRow(int kind) {
    return ConfigDataTemplate<SaveItemTemplate>::Tem(getDiySaveTypeTableKey(kind));
}

}  // namespace

ShowStar* ShowStar::create(int stars, bool queueCommands, GameNumber returnGameNumber) {
    return engine::createAndInit<ShowStar>(stars, queueCommands, returnGameNumber);
}

bool ShowStar::init(int stars, bool queueCommands, GameNumber returnGameNumber) {
    _stars = stars < 0 ? 0 : stars;
    _queueCommands = queueCommands;
    _returnGameNumber = returnGameNumber;
    if (!initFromJsonFile(kLayoutFile)) return false;
    // The characters fall silent while the reward shows.
    engine::NotificationCenter::getInstance()->postNotification(kShownNotification);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    setPosition(engine::Vec2(win.width / 2, win.height / 2));
    QZLayer* catcher = QZLayer::create();
    catcher->setClickAble(true);
    catcher->noClickMoveEffect();
    addChild(catcher, 2);
    return true;
}

void ShowStar::show(engine::Node* parent, int zOrder) {
    if (!parent || _modal) return;
    Common::sound.stopAll();
    Common::playSound("Common:popup");
    Common::playSound("Common:035");
    _modal = YQModalDialog::create(this, false);
    if (!_modal) return;
    _modal->setKeyEscapeClose(false);
    _modal->setOnDialogShown([this](YQModalDialog*) { onDialogShown(); });
    parent->addChild(_modal, zOrder);
    _modal->show(kYQModalDialogAnimationPop);
    if (PBase* scene = dynamic_cast<PBase*>(parent)) scene->setEnabled(false, true);
    addParticle(kParticleFiles[0]);
}

void ShowStar::onDialogShown() {
    addParticle(kParticleFiles[1]);
}

void ShowStar::addParticle(const char* file) {
    if (!_modal) return;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    PUtils::playParticle(file, _modal,
                         _modal->convertToNodeSpace(engine::Vec2(win.width / 2, win.height / 2)),
                         kParticleZOrder, -1);
}

// --- the stars ---

void ShowStar::onEnterTransitionDidFinish() {
    QZLayerJson2x::onEnterTransitionDidFinish();
    if (_animationStarted) return;
    _animationStarted = true;
    if (_stars == 0) {
        gotoHomeScheduce(kReturnDelay);
    } else {
        animateStar(1);
    }
}

void ShowStar::animateStar(int number) {
    engine::Node* star = getSubNode(QZUtils::stringAddInt("star", number, 2).c_str());
    if (!star) {
        engine::Log::print(kTag, "%s has no star%02d", kLayoutFile, number);
        gotoHomeScheduce(kReturnDelay);
        return;
    }
    star->runAction(engine::Sequence::create(
        engine::EaseBounceOut::create(engine::ScaleTo::create(0.3f, 1.8f)), engine::DelayTime::create(0.1f),
        engine::CallFunc::create([star] {
            for (const char* file : {kParticleFiles[2], kParticleFiles[3]})
                PUtils::playParticle(file, star->getParent(), star->getPosition(),
                                     star->getLocalZOrder() + 10, -1);
        }),
        engine::Spawn::create(engine::ScaleTo::create(0.25f, 1.0f), engine::RotateBy::create(0.25f, 360)),
        engine::CallFunc::create([this] {
            Common::playSound("Common:026");
            stopActionByTag(kActionTagPulse);
            engine::Action* pulse = engine::Sequence::create(engine::ScaleTo::create(0.1f, 0.8f),
                                                             engine::ScaleTo::create(0.1f, 1.0f));
            pulse->setTag(kActionTagPulse);
            runAction(pulse);
        }),
        engine::DelayTime::create(0.15f), engine::CallFunc::create([this, number] { onStarEnded(number); })));
}

void ShowStar::onStarEnded(int number) {
    const int last = _stars < kMaxStars ? _stars : kMaxStars;
    if (number >= last) {
        gotoHomeScheduce(kReturnDelay);
    } else {
        animateStar(number + 1);
    }
}

void ShowStar::gotoHomeScheduce(float delay) {
    // A timer, not an action: the modal dialog's show animation stops the content's actions.
    scheduleOnce([this](float) { gotoHomePage(); }, delay, "ShowStar::gotoHomePage");
}

void ShowStar::gotoHomePage() {
    finishSave();  // the craft's command needs its slot's key
    if (_queueCommands && _stars > 0) {
        GameManager* state = GameManager::getInstance();
        GameStarCommand* stars = GameStarCommand::create();
        stars->setStarNum(_stars);
        stars->setStarGameNumber(_nowGameNumber);
        state->pushGameCommandIntoGame(stars, true);
        if (!_diySaveKey.empty() && _diyType != kDiySaveNone) {
            GameShowDiyCommand* craft = GameShowDiyCommand::create();
            craft->setDiySaveKey(_diySaveKey);
            craft->setDiyType(_diyType);
            state->pushGameCommandIntoGame(craft, false);
        }
    }
    Loading::gotoScene(_returnGameNumber, nullptr);
}

// --- the craft picture ---

namespace {

// What visitNode changes on the node for the pass, and gives back after it.
struct SavedPlacement {
    explicit SavedPlacement(engine::Node* node)
        : node(node),
          anchor(node->getAnchorPoint()),
          ignoreAnchor(node->isIgnoreAnchorPointForPosition()),
          position(node->getPosition()),
          scaleX(node->getScaleX()),
          scaleY(node->getScaleY()) {}
    ~SavedPlacement() {
        node->setIgnoreAnchorPointForPosition(ignoreAnchor);
        node->setAnchorPoint(anchor);
        node->setPosition(position);
        node->setScaleX(scaleX);
        node->setScaleY(scaleY);
    }
    SavedPlacement(const SavedPlacement&) = delete;
    SavedPlacement& operator=(const SavedPlacement&) = delete;

    engine::Node* node;
    engine::Vec2 anchor;
    bool ignoreAnchor;
    engine::Vec2 position;
    float scaleX, scaleY;
};

// The node centred at the save scale `s`; the picture's size, and for a sand bottle's skeleton its
// bounding box at that scale in `box`.
engine::Size placeForPicture(DiySaveType kind, engine::Node* node, float s, engine::Rect& box) {
    node->setIgnoreAnchorPointForPosition(false);
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    node->setScale(s);
    engine::Size size(node->getContentSize().width * s, node->getContentSize().height * s);
    auto* skeleton = dynamic_cast<QZSkeletonAnimation*>(node);
    if (kind == kDiySaveBottle && skeleton) {
        // Measured at the save scale, so a skeleton scaled in its scene is not scaled twice.
        box = skeleton->getBoundingBox();
        size = box.size;
    }
    return size;
}

}  // namespace

bool ShowStar::pictureSize(DiySaveType kind, engine::Node* node, int& width, int& height) {
    const SaveItemTemplate* row = saveRow(kind);
    width = height = 0;
    if (!node || !row) return false;
    const SavedPlacement saved(node);
    engine::Rect box;
    const engine::Size size = placeForPicture(kind, node, row->saveScale, box);
    width = static_cast<int>(size.width);
    height = static_cast<int>(size.height);
    return width >= 1 && height >= 1;
}

engine::RenderTexture* ShowStar::visitNode(DiySaveType kind, engine::Node* node) {
    const SaveItemTemplate* row = saveRow(kind);
    if (!node || !row) return nullptr;
    const SavedPlacement saved(node);
    engine::Rect box;
    const engine::Size size = placeForPicture(kind, node, row->saveScale, box);
    const bool bottle = kind == kDiySaveBottle && dynamic_cast<QZSkeletonAnimation*>(node);
    const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
    engine::RenderTexture* texture = nullptr;
    if (width >= 1 && height >= 1) texture = engine::RenderTexture::create(width, height);
    if (texture) {
        engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
        if (renderer) renderer->render();  // what was queued belongs to the screen
        texture->beginWithClear(0, 0, 0, 0);
        if (bottle) {
            node->setPosition(engine::Vec2(width / 2.0f, saved.position.y - box.getMinY()));
        } else {
            node->setPosition(engine::Vec2(width / 2.0f, height / 2.0f));
        }
        if (renderer) {
            node->visit(renderer, renderer->getMatrix(engine::MatrixStack::ModelView),
                        engine::Node::FLAGS_TRANSFORM_DIRTY);
        }
        texture->end();
        if (renderer) renderer->render();
    } else {
        engine::Log::print(kTag, "visitNode: the craft picture would be %d x %d pixels", width, height);
    }
    return texture;
}

std::string ShowStar::randomLetters() {
    std::string letters;
    for (int i = 0; i < 6; ++i) {
        const char base = QZUtils::randomInt(2) == 0 ? 'A' : 'a';
        letters += static_cast<char>(base + QZUtils::randomInt(26));
    }
    return letters;
}

bool ShowStar::saveItem(DiySaveType kind, engine::Node* node) {
    _diyType = kind;
    if (kind == kDiySaveNone || !node) return false;
    const SaveItemTemplate* row = saveRow(kind);
    if (!row || row->slotCount <= 0) {
        engine::Log::print(kTag, "saveItem: no saved-craft row for kind %d", static_cast<int>(kind));
        return false;
    }
    // One store at a time: the slot and the running number follow from the one before.
    finishSave();
    const std::string prefix = row->saveName;
    const int max = row->slotCount;
    GameManager* state = GameManager::getInstance();
    const int sum = state->getSavedCraftSum(kind);
    const std::string folder = state->getAtlasSavePath();

    // The running number keeps names apart from the older pictures; the letters from a leftover.
    std::string fileName;
    for (int attempt = 0; attempt < 8; ++attempt) {
        fileName = prefix + "_" + std::to_string(sum + 1) + "_" + randomLetters() + ".png";
        if (!QZUtils::fileExists((folder + fileName).c_str())) break;
    }
    const std::string path = folder + fileName;

    int width = 0, height = 0;
    if (!pictureSize(kind, node, width, height)) {
        engine::Log::print(kTag, "visitNode: the craft picture would be %d x %d pixels", width, height);
        engine::Log::print(kTag, "saveItem: the craft picture %s could not be written; nothing saved",
                           path.c_str());
        return false;
    }
    // The render texture holds premultiplied colour, rows bottom first; the file keeps it
    // straight and top first. The store draws the picture on the next frame and reads it back on
    // the one after, once the rasteriser is through with it, so that neither the frame that opens
    // the dialog nor the pass's frame waits for llvmpipe; the worker writes it, and the keys
    // follow once the file is whole.
    engine::RefPtr<ShowStar> keep(this);
    auto record = [this, keep, kind, sum, max, folder, fileName](bool written) {
        if (written) {
            recordSavedItem(kind, sum, max, folder, fileName);
        } else {
            engine::Log::print(kTag, "saveItem: the craft picture %s could not be written; nothing saved",
                               (folder + fileName).c_str());
        }
    };
    engine::RefPtr<engine::Node> craft(node);
    CraftStore* store = CraftStore::startDrawn(
        width, height, path, [kind, craft] { return visitNode(kind, craft.get()); }, record);
    if (!store) {
        engine::Log::print(kTag, "saveItem: the craft picture %s could not be written; nothing saved",
                           path.c_str());
        QZUtils::deleteFile(path.c_str());  // a partial file must not stay behind
        return false;
    }
    _store = store;
    return true;
}

void ShowStar::finishSave() {
    engine::RefPtr<CraftStore> store = std::move(_store);
    if (store) store->finish();
}

void ShowStar::onExit() {
    // The scene may go while the picture is written: its keys and the scene's own record of the
    // slot are made before it does.
    finishSave();
    QZLayerJson2x::onExit();
}

void ShowStar::recordSavedItem(DiySaveType kind, int sum, int max, const std::string& folder,
                               const std::string& fileName) {
    GameManager* state = GameManager::getInstance();
    int slot = (sum + 1) % max;
    if (slot == 0) slot = max;
    int skip = 0;
    if (sum >= max) {
        // Every slot was filled before: the oldest is replaced, unless the party room shows it.
        if (state->findDiyPictureIsUsed(kind, slot)) {
            skip = 1;
            slot = slot == max ? 1 : slot + 1;
        }
        const std::string old = state->getSavedCraftFileName(kind, slot);
        if (!old.empty() && QZUtils::fileExists((folder + old).c_str()))
            QZUtils::deleteFile((folder + old).c_str());
    }
    state->setSavedCraftFileName(kind, slot, fileName);
    _diySaveKey = GameManager::savedCraftKey(kind, slot);
    state->setSavedCraftSum(kind, sum + skip + 1);

    if (_saveCallback) _saveCallback(kind, slot);
    state->setDiyFileIsNeedPlayParticleWithIndex(kind, slot, true);
}
