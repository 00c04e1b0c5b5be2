// PBase: set-up, the shared buttons, the music and the banner backing.

#include "game/shell/PBase.h"

#include <algorithm>

#include "components/YQToolbar.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/NotificationCenter.h"
#include "engine/render/LayerColor.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayoutTreeCache.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonData.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/AppShell.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/NoviceFinger.h"
#include "game/shell/PLoader.h"
#include "game/shell/ProgressBar.h"
#include "game/shell/SavePhotoDialog.h"
#include "game/shell/SharedPictures.h"
#include "game/shell/Star.h"

namespace {

const char* const kTag = "QZUtils";
const char* const kBannerTimerKey = "PBase::refreshAdBanner";
const char* const kCaptureTargetsKey = "PBase::prepareCaptureTargets";
const float kBannerRefreshSeconds = 0.2f;
const char* const kHintParticle = "particles/hint.plist";
const char* const kFlashParticle = "particles/fangshe.plist";

// A particle effect centred on `node` at z-order 1000; finite ones leave when they end.
void playCentredParticle(const char* file, engine::Node* node, bool autoRemove) {
    QZUtils::playParticle(file, node, PBase::kZButtonParticle, autoRemove, true, engine::Vec2(0, 0), 1, 0);
}

// Scale pulses of 0.1 s (or `step`) to each factor of the saved scale.
engine::Sequence* scalePulses(QZButton* button, std::initializer_list<float> factors, float step) {
    std::vector<engine::FiniteTimeAction*> steps;
    const float sx = button->getSavedScaleX(), sy = button->getSavedScaleY();
    for (float f : factors) steps.push_back(engine::ScaleTo::create(step, sx * f, sy * f));
    return engine::Sequence::create(steps);
}

}  // namespace

PBase::PBase() = default;

PBase::~PBase() = default;  // the decoration queue releases its sprites

void PBase::logInitFailed() {
    engine::Log::print(kTag, "%s: %s %d", "createSceneNode", "the scene's init failed, game number",
                       static_cast<int>(getGameNumber()));
}

engine::Vec2 PBase::orDefault(const engine::Vec2& point, const engine::Vec2& fallback) {
    return point.x == 0 && point.y == 0 ? fallback : point;
}

engine::Vec2 PBase::getSidePanelPosition(engine::Node* space) const {
    const engine::Vec2 world(_windowSize.width + 300, _windowSize.height / 2 - 300);
    return space ? space->convertToNodeSpace(world) : world;
}

std::string PBase::getGameName() {
    return Common::getGameName(getGameNumber());
}

// --- set-up ---

bool PBase::init() {
    if (!QZLayer::init()) return false;
    _laterPictures.holdCached();
    _builtBehindCurtain = Loading::s_isLoading;
    if (_builtBehindCurtain) {
        std::weak_ptr<std::vector<engine::RefPtr<engine::Ref>>> held = _playSkeletons;
        PLoader::preloadPlayFiles(getGameNumber(), [held](const std::string& file) {
            const auto target = held.lock();  // gone with a scene left before its skeletons came
            QZSkeletonData* data = QZSkeletonDataCache::getInstance()->getSkeletonData(file.c_str());
            if (target && data) target->emplace_back(data);
        });
    }
    engine::Director* director = engine::Director::getInstance();
    _windowSize = director->getWinSize();
    if (Common::isWideScreenDevice()) {
        _playSize = engine::Size(kPlayWidth, kPlayHeight);
        _playOrigin = engine::Vec2((_windowSize.width - kPlayWidth) / 2, 0);
        const float barWidth = (_windowSize.width - kPlayWidth) / 2;
        const engine::Color4B white(255, 255, 255, 255);
        engine::LayerColor* left = engine::LayerColor::create(white, barWidth, _windowSize.height);
        left->setIgnoreAnchorPointForPosition(false);
        left->setAnchorPoint(engine::Vec2(0, 0));
        left->setPosition(engine::Vec2(0, 0));
        addChild(left, kZSideBars);
        engine::LayerColor* right = engine::LayerColor::create(white, barWidth, _windowSize.height);
        right->setIgnoreAnchorPointForPosition(false);
        right->setAnchorPoint(engine::Vec2(1, 0));
        right->setPosition(engine::Vec2(_windowSize.width, 0));
        addChild(right, kZSideBars);
    } else {
        _playSize = director->getVisibleSize();
        _playOrigin = director->getVisibleOrigin();
    }
    _playRect = engine::Rect(_playOrigin, _playSize);

    _uiLayer = QZLayer::create();
    _uiLayer->saveCurrentPosition();
    addChild(_uiLayer, kZUiLayer);

    if (isHub()) {
        // The hub's back key asks the Java side, as the menu key does. It stands in front of the
        // interface layer: the popup menu answers the back key with its folded home button, which
        // in the hub would only reload the hub and leave the player no way out of the game.
        addChild(YQToolbar::createBackKey([] { QZUtils::callaction_void(YQToolbar::kMenuKeyAction, ""); }),
                 kZUiLayer + 1);
    }

    initPopupMenu();
    initSnapshot();
    initAdsBanner();
    initFingerLayer();
    initPhotoButton(engine::Vec2(0, 0));
    initNextButton();
    initStar(engine::Vec2(0, 0));
    initHomeButton();
    // Only the scene base's own interface stands yet: the same pictures in every scene.
    if (SharedPictures* shared = AppShell::getSharedPictures()) shared->holdShownBy(this);
    return true;
}

void PBase::initSceneJson(const char* file) {
    if (_layout) return;
    _layout = QZLayerJson::create(file);
    if (!_layout) return;
    _layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _layout->setIgnoreAnchorPointForPosition(false);
    _layout->setPosition(engine::Vec2(_windowSize.width / 2, _windowSize.height / 2));
    addChild(_layout, kZLayout);
    initProgressBar(engine::Vec2(0, 0), 1.0f, kProgressBarFile);
}

void PBase::initProgressBar(const engine::Vec2& position, float scaleFactor, const char* file) {
    const GameNumber number = getGameNumber();
    if (number == GameP014Main || number == GameP013 || number == GameP001 || number == GameP004Select)
        return;
    // The bar lives in the layout: without one there is nowhere to put it.
    if (!_layout || _progressBar) return;
    _progressBar = ProgressBar::create(file);
    if (!_progressBar) return;
    const engine::Vec2 world = orDefault(position, engine::Vec2(_playOrigin.x + 40, _windowSize.height / 2));
    _progressBar->setPosition(_layout->convertToNodeSpace(world));
    _progressBar->setScale(_progressBar->getScale() * scaleFactor);
    _layout->addChild(_progressBar, kZProgressBar);
    if (SharedPictures* shared = AppShell::getSharedPictures()) shared->holdShownBy(_progressBar);
}

void PBase::initFingerLayer() {
    if (_finger) return;
    _finger = NoviceFinger::create();
    if (!_finger) return;
    _finger->setPosition(engine::Vec2(_windowSize.width / 2, _windowSize.height / 2));
    addChild(_finger, kZFinger);
}

void PBase::initStar(const engine::Vec2& position) {
    if (_star) return;
    _star = Star::create();
    if (!_star) return;
    _star->setPosition(orDefault(position, engine::Vec2(_playOrigin.x + 200, _playRect.getMaxY() - 78)));
    _uiLayer->addChild(_star, kZStar);
}

void PBase::initPhotoButton(const engine::Vec2& position) {
    if (isHub() || _photoButton) return;
    _photoButton = QZButton::create(kPhotoButtonFile);
    _photoButton->setClickAble(true);
    _photoButton->setOnClick(
        [this](engine::Node* node, QZTouchEvent* event) { onClickPhotoButton(node, event); });
    _photoButton->setPosition(
        orDefault(position, engine::Vec2(_playRect.getMaxX() - 155, _playRect.getMaxY() - 60)));
    _photoButton->saveCurrentPosition();
    _photoButton->setClickAniType(1);
    _photoButton->setNormalAniType(3);
    _uiLayer->addChild(_photoButton, kZPhotoButton);
    // Beside the edge while the next button is hidden; back at its saved place when it shows.
    _photoButton->setPositionX(_playRect.getMaxX() - 60);
    // The tap draws the scene into a target of the window's size for the photo card and copies it
    // into another for the screenshot: the launch makes them (makeCaptureTargets) and the pool keeps
    // them for the run, so this finds them ready. Without them (an application that did not make
    // them, a new GL context that let them go) they are made behind the curtain, a frame each,
    // instead of costing the tap llvmpipe's allocation of them.
    if (Loading::getRunningCurtain()) prepareCaptureTargets();
    if (Loading::getRunningCurtain() && PLoader::isScenePreloadsEnabled()) {
        // The tap builds the photo card from its layout: parsed now on the preloader's worker and
        // kept for the scene, its pictures decoded and held with the play's, the tap only makes
        // the nodes (decoding the card's pictures was most of the first tap).
        _photoDialogLayout.reset(new QZLayoutTreeCache::Hold(kPhotoDialogFile));
        _laterPictures.preloadLayout(kPhotoDialogFile,
                                     {SavePhotoDialog::kAppIconFile, SavePhotoDialog::kAlbumIconFile});
    }
}

void PBase::prepareCaptureTargets() {
    schedule(
        [this](float) {
            if (!QZUtils::prepareCaptureTarget(true, kPhotoCaptureTargets)) unschedule(kCaptureTargetsKey);
        },
        0, kCaptureTargetsKey);
}

void PBase::makeCaptureTargets() {
    // The pool makes one a call, and none once as many as the tap takes wait unused.
    for (size_t i = 0; i < kPhotoCaptureTargets; ++i)
        if (!QZUtils::prepareCaptureTarget(true, kPhotoCaptureTargets)) break;
}

void PBase::initNextButton() {
    if (isHub() || _nextButton) return;
    _nextButton = QZButton::create(kNextButtonFile);
    _nextButton->setClickAble(true);
    _nextButton->setOnClick(
        [this](engine::Node* node, QZTouchEvent* event) { onClickNextButton(node, event); });
    _nextButton->setPosition(engine::Vec2(_playRect.getMaxX() - 60, _playRect.getMaxY() - 60));
    _nextButton->setVisible(false);
    _nextButton->setUserTag(kNextHidden);
    _nextButton->setNormalAniType(2);
    _nextButton->setClickAniType(1);
    _nextButton->saveCurrentProperties();
    _uiLayer->addChild(_nextButton, kZNextButton);
}

void PBase::initHomeButton() {
    if (isHub() || _homeButton) return;
    _homeButton = QZButton::create(kHomeButtonFile);
    _homeButton->setClickAble(true);
    _homeButton->setOnClick(
        [this](engine::Node* node, QZTouchEvent* event) { onClickHomeButton(node, event); });
    _homeButton->setPosition(engine::Vec2(_playOrigin.x + 60, _playRect.getMaxY() - 60));
    _homeButton->setClickAniType(1);
    _homeButton->setNormalAniType(3);
    _uiLayer->addChild(_homeButton, kZHomeButton);
    addChild(YQToolbar::createBackKey([this] {
        if (_homeButton && _homeButton->isEnabled() && _homeButton->isClickAble())
            onClickHomeButton(_homeButton, nullptr);
    }));
}

// --- buttons ---

void PBase::onClickHomeButton(engine::Node* /*node*/, QZTouchEvent* /*event*/) {
    // Refused while a change runs: no sound, no click, no notice.
    if (!Loading::gotoScene(GameHome, nullptr)) return;
    Common::sound.stopAll();
    Common::playSound("Common:button");
    setEnabled(false, true);
    engine::NotificationCenter::getInstance()->postNotification(kGoHomeNotification);
}

void PBase::onClickNextButton(engine::Node* /*node*/, QZTouchEvent* /*event*/) {
    Common::playSound("Common:button");
}

void PBase::showNextButton(bool withParticle, float delay) {
    // Decided on the user tag, which changes at once: the button only becomes visible after the
    // delay, so two calls in one frame must not both start the sequence.
    if (!_nextButton || _nextButton->getUserTag() == kNextShown) return;
    Common::playSound("Common:016");
    QZButton* next = _nextButton;
    next->stopAllActions();
    next->setUserTag(kNextShown);
    next->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay), engine::CallFunc::create([this, next] {
            next->setVisible(true);
            if (_photoButton) _photoButton->restoreSavedPosition(0.5f);
        }),
        engine::DelayTime::create(0.3f), scalePulses(next, {1.4f, 1.0f, 1.2f, 1.0f, 1.1f, 1.0f}, 0.1f),
        engine::CallFunc::create([this, next] { onShowNextButtonEnded(next); })));
    if (withParticle) playCentredParticle(kFlashParticle, next, true);
}

void PBase::onShowNextButtonEnded(engine::Node* node) {
    QZButton* next = dynamic_cast<QZButton*>(node);
    if (!next) return;
    playCentredParticle(kHintParticle, next, false);
    next->setNormalAniType(3);
    next->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(10.0f), scalePulses(next, {1.4f, 1.0f, 1.2f, 1.0f}, 0.3f))));
}

void PBase::hideNextButton() {
    if (!_nextButton || _nextButton->getUserTag() != kNextShown) return;
    _nextButton->stopAllActions();  // a show still waiting for its delay ends here
    _nextButton->setVisible(false);
    _nextButton->setUserTag(kNextHidden);
    if (_photoButton) {
        _photoButton->runAction(engine::MoveTo::create(
            0.5f, engine::Vec2(_playRect.getMaxX() - 60, _photoButton->getPositionY())));
    }
}

// --- music and banner ---

void PBase::playGameBgMusic() {
    Common::sound.playBackgroundMusic(getGameBgMusicKey(getGameNumber()), -1);
}

void PBase::showGameAds() {
    if (!isHub()) Common::showAds();
}

void PBase::initAdsBanner() {
    if (_bannerMade) return;
    _bannerMade = true;
    _bannerHeight = Common::getAdsSize().height;
    const bool clear = QZUtils::getPlatformStoreName() == "Quenda";
    const engine::Color4B colour = clear ? engine::Color4B(0, 0, 0, 0) : engine::Color4B(110, 110, 110, 125);
    _bannerBacking = engine::LayerColor::create(colour, _windowSize.width, _bannerHeight);
    _bannerBacking->setIgnoreAnchorPointForPosition(false);
    _bannerBacking->setAnchorPoint(engine::Vec2(0, 1));
    _bannerBacking->setPosition(engine::Vec2(0, _playRect.getMinY() - _bannerHeight - 5));
    _bannerShown = false;
    addChild(_bannerBacking, kZBanner);
    refreshAdBanner(0);
    // A timer of the scene, not an action of the backing: every move stops the backing's actions.
    schedule([this](float) { refreshAdBanner(kBannerRefreshSeconds); }, kBannerRefreshSeconds,
             kBannerTimerKey);
}

void PBase::refreshAdBanner(float duration) {
    if (!_bannerBacking) return;
    const bool visible = QZUtils::isAdsReallyVisible();
    engine::Vec2 target;
    if (visible && !_bannerShown) {
        _bannerShown = true;
        target = engine::Vec2(0, _playRect.getMinY() + _bannerHeight);
    } else if (!visible && _bannerShown) {
        _bannerShown = false;
        target = engine::Vec2(0, _playRect.getMinY() - _bannerHeight - 5);
    } else {
        return;
    }
    _bannerBacking->stopAllActions();
    if (duration <= 0) {
        _bannerBacking->setPosition(target);
    } else {
        _bannerBacking->runAction(engine::MoveTo::create(duration, target));
    }
}

// --- entry and exit ---

void PBase::onEnter() {
    QZLayer::onEnter();
}

void PBase::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
    showGameAds();
    playGameBgMusic();
    runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::CallFunc::create([this] {
                                           engine::Log::print(kTag, "%s: %s", "operator()",
                                                              "------------- PBase: release unused "
                                                              "resource.------------- ");
                                           QZSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
                                           QZLayoutTreeCache::getInstance()->releaseUnused();
                                           holdSharedPictures();
                                           engine::Director::getInstance()->purgeCachedData();
                                           queueLaterPictures();
                                       })));
}

void PBase::holdSharedPictures() {
    // The side panels and the intro talk are built by the scenes after the scene base: what they
    // show of the shared pictures is cached by now.
    SharedPictures* shared = AppShell::getSharedPictures();
    if (!shared) return;
    shared->holdCachedFiles(getInterfacePictures(isHub()));
    shared->holdCachedFiles(PLoader::getSharedPictures());
}

void PBase::queueLaterPictures() {
    if (!PLoader::isScenePreloadsEnabled()) return;
    std::vector<std::string> pictures;
    if (_builtBehindCurtain) pictures = PLoader::getPlayPictures(getGameNumber());
    for (std::string& picture : getLaterPictures()) {
        if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end())
            pictures.push_back(std::move(picture));
    }
    _laterPictures.preload(pictures);
}

void PBase::onExit() {
    QZLayer::onExit();
    QZUtils::hideAds();
}
