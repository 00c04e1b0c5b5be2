#include "game/shell/AppShell.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLContextAttrs.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/FileWriteQueue.h"
#include "engine/storage/UserDefault.h"
#include "framework/utils/QZRenderTargetPool.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/NpcTalking.h"
#include "game/shell/PBase.h"
#include "game/shell/PLoader.h"
#include "game/shell/Splash.h"
#include "game/tables/ConfigLanguageSetting.h"

float TO_SCALE_WIDTH = 1.0f;
float TO_SCALE_HEIGHT = 1.0f;

namespace {

const char* const kTag = "QZUtils";

// The first scene: a registered stand-in for the splash (tests), else the game's splash; an
// empty scene (logged) if neither can be made, so the engine still runs.
engine::Scene* createFirstScene() {
    PLoader::CreateSplashFunction create = PLoader::getSplashCreator();
    engine::Scene* scene = create ? create() : Splash::createScene();
    if (!scene) {
        engine::Log::print(kTag,
                           "applicationDidFinishLaunching: no splash scene, starting with an empty scene");
        scene = engine::Scene::create();
    }
    return scene;
}

}  // namespace

AppShell* createAppShell() {
    engine::Log::print("main", "creating the application");
    return new AppShell();
}

AppShell::AppShell() = default;

SharedPictures* AppShell::getSharedPictures() {
    auto* app = dynamic_cast<AppShell*>(engine::Application::getInstance());
    return app ? &app->_sharedPictures : nullptr;
}

void AppShell::setStartGameNumber(int number) {
    Splash::setStartGameNumber(number);
}

AppShell::~AppShell() {
    // The end of the run: the saves asked for reach the disk before the process goes.
    engine::UserDefault::getInstance()->waitForFlushes();
    engine::FileWriteQueue::getInstance()->waitForWrites();
    // The kept render targets (the talk's, the capture's, the album's) go with the application;
    // one a holder still has lives on with it.
    QZRenderTargetPool::releaseAll();
}

void AppShell::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    engine::GLContextAttrs::set(attrs);
}

bool AppShell::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    if (!view) {
        view = engine::GLView::create("Tavimo Game");
        director->setOpenGLView(view);
    }

    director->setProjection2D();
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::FIXED_HEIGHT);

    // A wide screen lays out in the design rectangle between two bars, so nothing is scaled there.
    engine::Size visible = director->getVisibleSize();
    if (Common::isWideScreenDevice()) visible = engine::Size(kDesignWidth, kDesignHeight);
    TO_SCALE_WIDTH = visible.width / kDesignWidth;
    TO_SCALE_HEIGHT = visible.height / kDesignHeight;

    ConfigLanguageSetting* language = ConfigLanguageSetting::instance();
    language->setCurLanguage(1);
    if (language->getCurLanguage() == 1) engine::FileUtils::getInstance()->addSearchPath("zh-cn/", true);

    if (QZUtils::getPlatformStoreName() == "Ardent_Wave") QZUtils::setAdsDisabled(true);

    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);

    engine::Scene* first = createFirstScene();
    if (director->getRunningScene()) {
        director->replaceScene(first);
    } else {
        director->runWithScene(first);
    }

    // Before the first frame, so that no talk's frame pays for the targets' storage (some 7 ms
    // each of the frame thread on llvmpipe) or the first lookup of its system font, nor the change
    // into the first room with a camera for the tap's two.
    NpcTalking::prepareRenderTargets();
    NpcTalking::prepareSpeechFont();
    PBase::makeCaptureTargets();

    QZUtils::start();
    QZUtils::randomize();
    _sessionTimer.sessionStart();
    Common::loadCommonEffect();

    if (DEBUG_NO_ADS) QZUtils::setAdsDisabled(true);
    if (QZUtils::getPlatformStoreName() == "8052") QZUtils::setAdsDisabled(true);

    engine::Log::print(kTag, "%s: %s", "applicationDidFinishLaunching", "-- APP TARGET Google --");
    return true;
}

void AppShell::applicationDidEnterBackground() {
    // The system may end a backgrounded app without a word: the saves reach the disk first.
    engine::UserDefault::getInstance()->waitForFlushes();
    engine::FileWriteQueue::getInstance()->waitForWrites();
    engine::Director::getInstance()->stopAnimation();
    QZUtils::pauseSound3x();
    _backgroundTime = QZUtils::millisecond();
}

void AppShell::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    QZUtils::resumeSound();

    const int64_t elapsed = static_cast<int64_t>(QZUtils::millisecond()) - _backgroundTime;
    if (elapsed > kSessionThresholdMs - 1) {
        QZUtils::showChartboostOnAppResume(true, false, 1);
        _sessionTimer.sessionResume();
        QZUtils::onAppResume(true);
    } else {
        engine::Log::print(kTag, "%s: %s %d", "applicationWillEnterForeground",
                           "session resume less than:", static_cast<int>(kSessionThresholdMs));
        QZUtils::onAppResume(false);
    }
}
