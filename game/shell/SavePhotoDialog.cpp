#include "game/shell/SavePhotoDialog.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZRenderTargetPool.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"

using engine::Node;
using engine::RenderTexture;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kTag = "SavePhotoDialog";
constexpr const char* kSaveDebounceName = "clicsavetogame";
constexpr const char* kAlbumTargetKey = "SavePhotoDialog::albumTarget";

// The card shows the picture at this share of the window height.
constexpr float kCardHeightShare = 0.6f;

}  // namespace

SavePhotoDialog* SavePhotoDialog::create(const char* file, Node* node) {
    return engine::createAndInit<SavePhotoDialog>(file, node);
}

SavePhotoDialog::~SavePhotoDialog() {
    finishPhotoStore();
    engine::safeRelease(_capture);
    engine::safeRelease(_album);
}

bool SavePhotoDialog::init(const char* file, Node* node) {
    _onClickEnd = nullptr;
    if (!TipDialog::init(file)) return false;
    if (!initCard(node)) return false;
    initEvent();
    return true;
}

void SavePhotoDialog::onClickOkButton(Node* node, QZTouchEvent* event) {
    TipDialog::onClickOkButton(node, event);
}

void SavePhotoDialog::drawInto(RenderTexture* target, Node* node) {
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    renderer->render();  // what was queued before belongs to the screen
    target->beginWithClear(0, 0, 0, 0);
    node->visit(renderer, renderer->getMatrix(engine::MatrixStack::ModelView), Node::FLAGS_TRANSFORM_DIRTY);
    target->end();
    renderer->render();  // the picture is complete before the next line reads it
}

RenderTexture* SavePhotoDialog::capturePhoto(Node* node) {
    if (!node) return nullptr;
    engine::Director* director = engine::Director::getInstance();
    const engine::GLView* view = director->getOpenGLView();
    const Size visible = director->getVisibleSize();
    const float sx = view ? view->getScaleX() : 1.0f;
    const float sy = view ? view->getScaleY() : 1.0f;

    // A target of the window's size made ahead keeps llvmpipe's allocation of it out of the tap.
    RenderTexture* target = QZRenderTargetPool::take(static_cast<int>(visible.width * sx),
                                                     static_cast<int>(visible.height * sy), true);
    if (!target) return nullptr;  // logged by the render texture
    target->autorelease();

    QZUtils::drawPosedForCapture(node, true, [target, node] { drawInto(target, node); });
    return target;
}

bool SavePhotoDialog::initCard(Node* node) {
    const char* file = _layout->getJsonFileName().c_str();
    QZSprite* placeholder = _layout->getSubSprite("photo");
    Node* pic = _layout->getSubNode("pic");
    if (!placeholder || !pic || !placeholder->getParent()) {
        engine::Log::print(kTag, "%s: the layout needs a sprite \"photo\" and a node \"pic\"", file);
        return false;
    }
    _capture = capturePhoto(node);
    if (!_capture || !_capture->getTexture()) {
        engine::Log::print(kTag, "%s: the scene could not be captured", file);
        engine::safeRelease(_capture);
        return false;
    }
    _capture->retain();

    // 1. The picture sprite on the capture; render-texture content is stored upside down.
    engine::Texture2D* texture = _capture->getTexture();
    _picture = QZSprite::createWithTexture(texture);
    QZBase::copyProperties(placeholder, _picture, false);
    _picture->setScale(1);
    _picture->setFlippedY(true);
    placeholder->getParent()->addChild(_picture, placeholder->getLocalZOrder() + 1);
    _picture->setVisible(true);
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    _capturedWidth = tw;
    _capturedHeight = th;

    // 2. The card, centred on "pic". The picture drawn upright at its own size over the card's
    // clear is the capture's pixels as they are: the capture shows itself as the card, without a
    // second target and a drawing that would wait for llvmpipe. Placed otherwise, it is drawn.
    const bool asCaptured = _picture->getAnchorPoint() == Vec2(0.5f, 0.5f) &&
                            _picture->getRotationSkewX() == 0 && _picture->getRotationSkewY() == 0;
    if (asCaptured) {
        _card = _capture;
    } else {
        _card = QZRenderTargetPool::take(static_cast<int>(tw), static_cast<int>(th), false);
        if (!_card) return false;
        _card->autorelease();
    }
    _card->setAnchorPoint(Vec2(0.5f, 0.5f));
    _card->setIgnoreAnchorPointForPosition(false);
    if (_card->getTexture()) _card->getTexture()->setAntiAliasTexParameters();
    const Size picSize = pic->getContentSize();
    _card->setPosition(Vec2(picSize.width / 2, picSize.height / 2));
    pic->addChild(_card, placeholder->getLocalZOrder() + 1);

    // 3.-4. The picture sprite stands in the card's middle for drawing.
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const float k = win.height / th * kCardHeightShare;
    _picture->setScale(1);
    _picture->saveCurrentProperties();
    _picture->setPosition(Vec2(tw / 2, th / 2));
    placeholder->setPosition(Vec2(tw / 2, th / 2));
    placeholder->setScale(0.5f / k);

    // 5. The app's icon 10 points inside the bottom-right corner of "pic".
    _appIcon = QZSprite::create(kAppIconFile, true);
    if (_appIcon) {
        _appIcon->setScale(0.5f);
        _appIcon->setAnchorPoint(Vec2(1, 0));
        const Vec2 card = _card->getPosition();
        _appIcon->setPosition(Vec2(card.x + picSize.width / 2 - 10, card.y - picSize.height / 2 + 10));
        pic->addChild(_appIcon, placeholder->getLocalZOrder() + 10);
        _appIcon->saveCurrentPosition();
    } else {
        engine::Log::print(kTag, "%s: the app icon could not be loaded", kAppIconFile);
    }

    // The album's target is made in the card's first frame, not in the tap that opens it: a new
    // target costs llvmpipe a clear and a copy that a press would otherwise wait for before its
    // own drawing. Each press clears it; a press before that frame makes it itself.
    scheduleOnce(
        [this](float) {
            if (_album) return;
            _album = newAlbumTarget();
            if (_album) _album->retain();
        },
        0, kAlbumTargetKey);

    // 6. The picture into the card; the card then shows it upright at 60 % of the window height.
    if (!asCaptured) drawInto(_card, _picture);
    placeholder->setVisible(false);
    _picture->setVisible(false);
    _card->setScale(k);
    return true;
}

RenderTexture* SavePhotoDialog::newAlbumTarget() {
    RenderTexture* target = QZRenderTargetPool::take(kPhotoWidth, kPhotoHeight, false);
    if (!target) return nullptr;
    target->autorelease();
    target->setAnchorPoint(Vec2(0.5f, 0.5f));
    target->setIgnoreAnchorPointForPosition(false);
    if (target->getTexture()) target->getTexture()->setAntiAliasTexParameters();
    return target;
}

void SavePhotoDialog::initEvent() {
    struct Button {
        const char* name;
        int tag;
    };
    const Button buttons[] = {{"cancle", kTagClose},
                              {"share", kTagShare},
                              {"email", kTagEmail},
                              {"toipad", kTagDeviceAlbum},
                              {"togame", kTagGameAlbum}};
    for (const Button& b : buttons) {
        QZBase* button = _layout->getSubBase(b.name);
        if (!button) continue;
        button->nodeInstance()->setTag(b.tag);
        button->setOnClick([this](Node* node, QZTouchEvent* event) { onClickButton(node, event); });
    }

    _albumIcon = QZSprite::create(kAlbumIconFile, true);
    if (!_albumIcon) {
        engine::Log::print(kTag, "%s: the album icon could not be loaded", kAlbumIconFile);
        return;
    }
    _albumIcon->setPosition(_layout->convertToNodeSpace(Vec2(80, 100)));
    _albumIcon->runActionFadeOut(0.01f);
    _layout->addChild(_albumIcon, 1000);
}

void SavePhotoDialog::onClickButton(Node* node, QZTouchEvent* event) {
    if (!node) return;
    engine::RefPtr<SavePhotoDialog> keep(this);
    if (node->getTag() == kTagGameAlbum && QZUtils::canClick(kSaveDebounceName, kSaveDebounceMs)) {
        Common::sound.play("Common:button");
        // The flight shows a photo that is in the album: it waits for the whole file.
        startPhotoStore([keep](bool stored) {
            if (stored) keep->playPhotoIntoAlbumAni();
        });
        return;
    }
    // A second "togame" within the debounce goes to the owner like any other button.
    doEventClickButtonEndCallBack(node, event);
    if (node->getTag() == kTagClose) closeMySelf();
}

int SavePhotoDialog::slotForPhoto(int photosSoFar) {
    const int s = (photosSoFar + 1) % GameManager::kPhotoSlotCount;
    return s == 0 ? GameManager::kPhotoSlotCount : s;
}

std::string SavePhotoDialog::newPhotoFileName(int number) {
    std::string name = "photos_" + std::to_string(number) + "_";
    for (int i = 0; i < 6; ++i) {
        const int letter = QZUtils::randomInt(26);
        name += static_cast<char>((QZUtils::randomInt(2) == 0 ? 'a' : 'A') + letter);
    }
    return name + ".png";
}

bool SavePhotoDialog::savePhotos() {
    bool stored = false;
    if (!startPhotoStore([&stored](bool ok) { stored = ok; })) return false;
    finishPhotoStore();
    return stored;
}

bool SavePhotoDialog::isStoringPhoto() const {
    return _store && !_store->isFinished();
}

void SavePhotoDialog::finishPhotoStore() {
    engine::RefPtr<CraftStore> store = std::move(_store);
    if (store) store->finish();
}

bool SavePhotoDialog::startPhotoStore(const std::function<void(bool stored)>& done) {
    if (!_picture) return false;
    // One store at a time: the photo's number and slot follow from the one before.
    finishPhotoStore();
    GameManager* game = GameManager::getInstance();
    const int n = game->getPhotosSum();
    const std::string name = newPhotoFileName(n + 1);
    const std::string folder = game->getAtlasSavePath();

    if (!_album) {
        _album = newAlbumTarget();
        if (!_album) return false;  // logged by the render texture
        _album->retain();
    }
    RenderTexture* target = _album;

    const Vec2 position = _picture->getPosition();
    const float scaleX = _picture->getScaleX(), scaleY = _picture->getScaleY();
    const float height = _picture->getContentSize().height;
    const engine::BlendFunc blend = _picture->getBlendFunc();
    _picture->setVisible(true);
    _picture->setScale(height > 0 ? kPhotoHeight / height : 1);
    _picture->setPosition(Vec2(kPhotoWidth / 2.0f, kPhotoHeight / 2.0f));
    // Over the transparent clear, blending gives the picture's own pixels exactly: drawn without
    // it, the rasteriser does not read the target back for every pixel.
    _picture->setBlendFunc(engine::BlendFunc::disable());
    drawInto(target, _picture);
    _picture->setBlendFunc(blend);
    _picture->setPosition(position);
    _picture->setScaleX(scaleX);
    _picture->setScaleY(scaleY);
    _picture->setVisible(false);

    // Straight colours in the file: the album shows the photo without its (dropped) alpha.
    auto record = [n, name, done](bool written) {
        if (written) {
            recordPhoto(n, name);
        } else {
            engine::Log::print(kTag, "photo %s could not be written; no slot changed", name.c_str());
        }
        if (done) done(written);
    };
    CraftStore* store = CraftStore::start(target, folder + name, record, true);
    if (!store) {
        engine::Log::print(kTag, "photo %s could not be written; no slot changed", name.c_str());
        return false;
    }
    _store = store;
    return true;
}

void SavePhotoDialog::recordPhoto(int n, const std::string& name) {
    GameManager* game = GameManager::getInstance();
    const std::string folder = game->getAtlasSavePath();
    // Slots fill in turn; once six photos were taken, an emptied slot is reused first. A slot of
    // the first six that already holds a photo means the count was lost or damaged: that photo
    // is kept while another slot is free.
    std::string key = GameManager::photosKey(slotForPhoto(n));
    const std::string current = GameManager::readFileName(key);
    const bool taken = !current.empty() && engine::FileUtils::getInstance()->isFileExist(folder + current);
    if (n > GameManager::kPhotoSlotCount - 1 || taken) {
        const std::string empty = game->findNoneSavePhotosKey();
        if (!empty.empty()) key = empty;
    }
    // The slot's old photo goes with its key; a name that would leave the folder reads as empty
    // and so never reaches the file system.
    const std::string old = GameManager::readFileName(key);
    if (!old.empty() && old != name && engine::FileUtils::getInstance()->isFileExist(folder + old))
        engine::FileUtils::getInstance()->removeFile(folder + old);
    game->setSavePhotosFileWithKey(key, name);
    game->setPhotosSum(n + 1);
}

void SavePhotoDialog::playPhotoIntoAlbumAni() {
    if (!_picture || !_albumIcon) return;
    _albumIcon->runActionFadeIn(0.3f);

    QZBase* copy = _picture->clone(false, true);
    Node* clone = copy ? copy->nodeInstance() : nullptr;
    if (!clone) return;
    clone->setRotation(_picture->getSavedRotation());
    clone->setScale(0.35f);
    clone->setVisible(true);
    const Size win = engine::Director::getInstance()->getWinSize();
    clone->setPosition(_layout->convertToNodeSpace(Vec2(win.width / 2, win.height / 2)));
    _layout->addChild(clone, 2000);
    Common::sound.play("P010:024");

    QZSprite* icon = _albumIcon;
    clone->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveTo::create(0.5f, icon->getPosition()),
                              engine::ScaleTo::create(0.5f, 0.05f), engine::RotateBy::create(0.5f, 720)),
        engine::EaseBackOut::create(engine::RotateBy::create(0.1f, 15)),
        engine::EaseBackOut::create(engine::RotateBy::create(0.1f, -15)), engine::FadeOut::create(0.15f),
        engine::Hide::create(), engine::DelayTime::create(0.35f),
        engine::CallFunc::create([icon]() { icon->runActionFadeOut(0.3f); }),
        engine::RemoveSelf::create(true)));
}
