#pragma once
// The base of every scene: a framework layer that the loading curtain adds to the one running
// engine scene. It fixes the play area (1363 x 768 design points centred between two white bars on
// a wide screen, the visible area otherwise), builds what every scene shares (an interface layer
// with the photo, next and home buttons and the star counter, the progress stars in the layout, the
// tutorial finger, the banner backing, the hub's popup menu and the screenshot viewer), loads the
// scene's layout, answers the back key, starts the scene's music and banner, and offers the
// services scenes call: photos and screenshots, the information dialog, the intro dialogue, finger
// hints, the decoration wiggle queue, the progress stars, the star reward and the replay of the
// commands the previous scene left.
//
// A scene derives from PBase, overrides getGameNumber() and init() (calling PBase::init(), then
// initSceneJson with its layout, then its own set-up and, in most scenes, initPlayNpcAni last) and
// registers a create function built on createWithParameter<T>. Set-up steps run once: a second
// initSceneJson, initPopupMenu, initSnapshot or initAdsBanner does nothing. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Rect.h"
#include "framework/layout/QZLayoutTreeCache.h"
#include "framework/nodes/QZLayer.h"
#include "game/shell/DiySaveType.h"
#include "game/shell/GameNumber.h"
#include "game/shell/PreloadedPictures.h"

namespace engine {
class LayerColor;
class Texture2D;
}  // namespace engine
class NoviceFinger;
class ProgressBar;
class QZButton;
class QZLayerJson;
class QZSprite;
class Star;
class YQPopupMenu;
class YQSnapshotLayer;

// Compiled-in switches, both off: the more-games button opens the test menu; scenes skip the intro
// dialogue.
constexpr bool DEBUG_APP = false;
constexpr bool DEBUG_NO_NPC_ANI = false;

class PBase : public QZLayer {
  public:
    using DoneCallback = std::function<void()>;

    // --- fixed values ---
    static constexpr float kPlayWidth = 1363.0f;
    static constexpr float kPlayHeight = 768.0f;
    static constexpr int kZSideBars = 999999;
    static constexpr int kZUiLayer = 1000;
    static constexpr int kZLayout = 2;
    static constexpr int kZFinger = 800;
    static constexpr int kZNpc = 900;
    static constexpr int kZBanner = 8000;
    static constexpr int kZSnapshot = 9000;
    static constexpr int kZStarDialog = 5000;
    // In the interface layer.
    static constexpr int kZPopupMenu = 1000;
    static constexpr int kZPhotoButton = 600;
    static constexpr int kZNextButton = 500;
    static constexpr int kZHomeButton = 100;
    static constexpr int kZStar = 100;
    static constexpr int kZProgressBar = 9999;  // in the layout
    static constexpr int kZButtonParticle = 1000;
    // The next button's user tag while hidden and while shown (or about to show).
    static constexpr float kNextHidden = 2216;
    static constexpr float kNextShown = 2215;
    // The intro dialogue's skip button once it has moved into the interface layer.
    static constexpr int kTagSkipButton = 5569;
    static constexpr int kActionTagDecoWiggle = 1104;
    static constexpr const char* kProgressBarFile = "game/json/littlestars.json";
    // The photo dialog the camera button opens.
    static constexpr const char* kPhotoDialogFile = "game/json/savealbum.json";
    static constexpr const char* kPhotoButtonFile = "button/camera.png";
    // The window-sized targets the camera's tap draws into: the photo card's and the screenshot's.
    static constexpr size_t kPhotoCaptureTargets = 2;
    static constexpr const char* kNextButtonFile = "button/next.png";
    static constexpr const char* kHomeButtonFile = "button/home.png";
    static constexpr const char* kStartPhotoNotification = "gameStartPhoto";
    static constexpr const char* kEndPhotoNotification = "gameEndPhoto";
    static constexpr const char* kGoHomeNotification = "gohome";

    // Constructs a T, stores the scene parameter before init, hands it to reference counting and
    // runs init; the node is returned whatever init answered (a failed init is logged). This is the
    // body of every scene's registered createSceneNode(void* parameter).
    template <class T>
    static T* createWithParameter(void* parameter) {
        T* scene = new (std::nothrow) T();
        if (!scene) return nullptr;
        scene->_sceneParameter = parameter;
        scene->autorelease();
        if (!scene->init()) scene->logInitFailed();
        return scene;
    }

    PBase();
    ~PBase() override;

    // What init builds of the interface from pictures named in code rather than in a layout (the
    // hub's popup menu or the other scenes' photo, next and home buttons, the screenshot layer's
    // buttons, the finger), for a preload function to
    // decode ahead of the build; the star counter's layout is Star::kLayoutFile.
    static std::vector<std::string> getInterfacePictures(bool hub);

    // --- the scene's own slots, in order ---
    virtual GameNumber getGameNumber() = 0;
    // Builds the layout of `file` into the scene (z-order 2, centred on the window), then the
    // progress bar. Once; a file that cannot be read leaves the layout null (logged by the reader).
    virtual void initSceneJson(const char* file);
    virtual void initPopupMenu();
    virtual void initSnapshot();
    virtual void initAdsBanner();
    virtual void showGameAds();
    virtual void initFingerLayer();
    // The zero point asks for the default place.
    virtual void initPhotoButton(const engine::Vec2& position);
    // The camera's window-sized targets made ahead, one a frame, from the next frame on.
    void prepareCaptureTargets();
    // The camera's window-sized targets made now, all of them: for the launch, before its first
    // frame, so that no scene change pays for their storage (some 5-13 ms of the frame thread
    // each on llvmpipe). Kept by the pool for the run; none made while enough wait unused.
    static void makeCaptureTargets();
    virtual void initNextButton();
    virtual void initStar(const engine::Vec2& position);
    virtual void initHomeButton();
    virtual void initProgressBar(const engine::Vec2& position, float scaleFactor, const char* file);
    virtual void onPopupMenuClick(engine::Node* node, QZTouchEvent* event);
    virtual void showSnapshot(const char* file);
    virtual void onSnapshotClick(engine::Node* node, QZTouchEvent* event);
    virtual void onSnapshotBefore();
    virtual void onSnapshotAfter();
    virtual void onSnapshotClosed();
    virtual void playGameBgMusic();
    virtual void showInfoDialog();
    virtual void onClickHomeButton(engine::Node* node, QZTouchEvent* event);
    virtual void onShowNextButtonEnded(engine::Node* node);
    virtual void showNextButton(bool withParticle, float delay);
    virtual void hideNextButton();
    virtual void onClickPhotoButton(engine::Node* node, QZTouchEvent* event);
    virtual void onClickNextButton(engine::Node* node, QZTouchEvent* event);
    virtual void showCameraTipsAction(bool withParticle);
    virtual void initPlayNpcAni();
    virtual void onNpcTalkEndCallBack();
    virtual void onNpcDestoryEnd(float elapsed);
    virtual void setProgressStarNum(int stars, bool playSound, bool playParticle);
    // After `delay` seconds, when commands are queued: the scene's enabled state := enableScene
    // (children included) and the first command runs; the end of the chain enables the scene and
    // calls `done`. An empty queue does nothing and `done` is not called.
    virtual void executeCommand(float delay, bool enableScene, const DoneCallback& done);
    // Called by the star dialog after it stored a craft in `slot`; nothing here.
    virtual void onSaveDiyItemCallBack(DiySaveType kind, int slot);
    // The pictures the scene makes in code after its build (a side panel's cells, a picture a
    // step swaps in), decoded on the workers right after the release of unused resources that
    // follows the enter and held for the scene's life; none here.
    virtual std::vector<std::string> getLaterPictures() { return {}; }
    // Queues, after the first release of unused resources, the play's pictures of a scene the
    // curtain built and getLaterPictures, held while the scene runs.
    void queueLaterPictures();
    // Holds, for the whole run, the shared pictures (PLoader::getSharedPictures) the scene's build
    // cached; called right before the release that follows the scene's enter.
    void holdSharedPictures();

    // --- engine hooks ---
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // --- shared parts ---
    std::string getGameName();
    void* getSceneParameter() const { return _sceneParameter; }
    QZLayerJson* getLayerJson() const { return _layout; }
    Star* getStar() const { return _star; }
    ProgressBar* getProgressBar() const { return _progressBar; }
    NoviceFinger* getFingerLayer() const { return _finger; }
    QZLayer* getUILayer() const { return _uiLayer; }
    QZButton* getPhotoButton() const { return _photoButton; }
    QZButton* getNextButton() const { return _nextButton; }
    QZButton* getHomeButton() const { return _homeButton; }
    YQPopupMenu* getPopupMenu() const { return _popupMenu; }
    YQSnapshotLayer* getSnapshotLayer() const { return _snapshotLayer; }
    engine::LayerColor* getBannerBacking() const { return _bannerBacking; }
    bool isBannerShown() const { return _bannerShown; }
    const engine::Size& getWindowSize() const { return _windowSize; }
    const engine::Size& getPlaySize() const { return _playSize; }
    const engine::Rect& getPlayRect() const { return _playRect; }
    const engine::Vec2& getPlayOrigin() const { return _playOrigin; }

    // Moves the banner backing under a banner that became visible, or back below the screen when
    // it went, in `duration` seconds (at once for 0); nothing when it already stands right.
    void refreshAdBanner(float duration);

    // --- services ---
    // Where a side panel waits before it slides in: off the right edge, at (window width + 300,
    // half the window height - 300), in the coordinates of `space` (the panel's parent to be).
    engine::Vec2 getSidePanelPosition(engine::Node* space) const;
    // The progress bar's count; 0 in a scene without one.
    int getProgressStarNum();
    // Disables the scene and opens the star reward after `delay` seconds.
    void showStarDialog(DiySaveType kind, engine::Node* node, float delay);
    void showStarDialogAtOnce(DiySaveType kind, engine::Node* node);

    // The tutorial finger's hints (points are world positions).
    void startMoveFingerTips(const engine::Vec2& from, const engine::Vec2& to, int times, float pause);
    void startMoveFingerTipsForever(const engine::Vec2& from, const engine::Vec2& to, float pause);
    void stopMoveFingerTips();
    void delayStartMoveFingerTips(const engine::Vec2& from, const engine::Vec2& to, int times, float pause,
                                  float delay);
    void delayStartMoveFingerTipsForever(const engine::Vec2& from, const engine::Vec2& to, float pause,
                                         float delay);

    // Queues `sprite` (retained) for its wiggle; the queue wiggles one sprite at a time, each once.
    // Null only starts the next one.
    void runLittleDecoAction(QZSprite* sprite);
    void ereaseDecoFromVector(QZSprite* sprite);
    size_t getDecoQueueSize() const { return _decoQueue.size(); }

  protected:
    void* _sceneParameter = nullptr;
    // What the texture cache held when the scene was built, then the pictures its play makes later.
    PreloadedPictures _laterPictures;
    // The skeleton data its item lists hand out (PLoader's playSkeletons), held from their arrival
    // for the scene's life: the release of unused resources after the intro talk dropped them
    // while no cell had been tapped yet, and each tap then read its skeleton on the frame thread.
    std::shared_ptr<std::vector<engine::RefPtr<engine::Ref>>> _playSkeletons =
        std::make_shared<std::vector<engine::RefPtr<engine::Ref>>>();
    // Keeps the photo card's layout tree, read ahead when the photo button is made, through the
    // purges of unused resources during play.
    std::unique_ptr<QZLayoutTreeCache::Hold> _photoDialogLayout;
    // Built by a scene change's curtain: only then is the play's share of the preload table queued
    // (a scene built on its own, as tests do, reads its pictures when it shows them).
    bool _builtBehindCurtain = false;
    engine::Size _windowSize;
    engine::Size _playSize;
    engine::Rect _playRect;
    engine::Vec2 _playOrigin;
    QZLayer* _uiLayer = nullptr;                   // child
    QZLayerJson* _layout = nullptr;                // child, or null
    YQPopupMenu* _popupMenu = nullptr;             // child of the interface layer, hub only
    YQSnapshotLayer* _snapshotLayer = nullptr;     // child, or null
    engine::LayerColor* _bannerBacking = nullptr;  // child, or null
    bool _bannerShown = false;
    NoviceFinger* _finger = nullptr;      // child
    QZButton* _photoButton = nullptr;     // child of the interface layer, or null
    QZButton* _nextButton = nullptr;      // child of the interface layer, or null
    Star* _star = nullptr;                // child of the interface layer, or null
    ProgressBar* _progressBar = nullptr;  // child of the layout, or null
    QZButton* _homeButton = nullptr;      // child of the interface layer, or null
    float _npcTalkEndDelay = 0;
    std::vector<engine::RefPtr<QZSprite>> _decoQueue;

  private:
    bool isHub() { return getGameNumber() == GameHome; }
    void logInitFailed();
    // The point, or `fallback` for the zero point.
    static engine::Vec2 orDefault(const engine::Vec2& point, const engine::Vec2& fallback);
    // The watermark "appIcon.png" at the play area's bottom right, added to the scene.
    engine::Node* addWatermark();
    float _bannerHeight = 0;
    bool _popupMenuMade = false;
    bool _snapshotMade = false;
    bool _bannerMade = false;
};
