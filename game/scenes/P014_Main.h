#pragma once
// The hub and title scene (game 24): the map of rooms the game returns to after every mini-game.
// Title state (first launch, and after the popup menu's home button): the map at its top, a fairy,
// the logo, a spinning play button, the hub toolbar and the for-parents button; play flies the
// fairy away and scrolls the map down to its rooms. Map state: a vertically dragged map
// ("game/json/main.json", the scene's layout) with twelve room entrances that open the first scene
// of their mini-game, an album icon that opens the photo wall, idle effects, the heroine's pose and
// snow cycles and the saved snowman. On a map-state entry the scene replays the commands the last
// mini-game queued (stars, crafts), or else offers the daily bonus. Main thread only.

#include "game/shell/PBase.h"

namespace engine {
class Node;
}
class QZButton;
class QZSkeletonAnimation;
class QZSprite;
class ToolBar;
class ZoomLayer;

class P014_Main : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/main.json";
    static constexpr const char* kFairyFile = "game/skeleton/logozi/jingling";
    static constexpr const char* kPlayButtonFile = "game/02_main/anniu.png";
    static constexpr const char* kGlowFile = "game/02_main/faguang.png";
    static constexpr const char* kForParentsFile = "button/forParents.png";
    static constexpr const char* kAlbumIconFile = "game/02_main/ui/albumicon.png";
    // The effects emitted in code: the fairy's trail, the logo's snow, the album icon's hint and a
    // room's magic.
    static constexpr const char* kFairyTrailFile = "particles/sprite.plist";
    static constexpr const char* kLogoSnowFile = "particles/logosnow002.plist";
    static constexpr const char* kHintFile = "particles/hint.plist";
    static constexpr const char* kMagicFile = "particles/magic.plist";
    // The maker's for-parents page: a deployment setting, a neutral placeholder of the right form.
    static constexpr const char* kForParentsPage = "https://www.example.com/parents";
    static constexpr int kActionTagWave = 1136;
    static constexpr int kActionTagJump = 1137;
    static constexpr float kSnowSeconds = 8.0f;
    static constexpr float kPoseSeconds = 6.0f;
    static constexpr int kRoomCount = 12;
    static constexpr int kDailyBonusZOrder = 2000;
    // The map's rest in the map state, above the window's height, and the title state's offset.
    static constexpr float kMapRestAboveHeight = 550;
    static constexpr float kMapPlayOvershoot = 650;

    static engine::Node* createSceneNode(void* parameter);
    static void asyncLoadSceneResource();

    // --- the rules, without a scene ---
    // The first scene of a room by its user tag; 24 (the hub) for any other tag.
    static GameNumber firstGameOfRoom(int roomTag);
    // The analytics code of a room ("P001" ... "P013"); null for any other tag.
    static const char* roomCode(int roomTag);
    // Snow phases 0 none, 1 light, 2 heavy, cycling.
    static int nextSnowPhase(int phase) { return (phase + 1) % 3; }
    // Heroine poses 1, 2, 3, cycling.
    static int nextPose(int pose) { return pose % 3 + 1; }
    // The hub entry counter after one entry, and whether that entry asks for the interstitial:
    // counted up, and past 2 reset to 0 with an interstitial.
    static int nextEntryCounter(int counter, bool* showInterstitial);

    GameNumber getGameNumber() override { return GameP014Main; }
    bool init() override;
    void initSceneJson(const char* file) override;
    void onPopupMenuClick(engine::Node* node, QZTouchEvent* event) override;
    void onSnapshotClosed() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    void gotoNextScene(engine::Node* room);
    void playFirstIntoGameAni();
    void initJsonPosAndState();
    void initEvent();
    void initParticle();
    void initPhotoSprite();
    void playAllAnimation();
    void playBothPopsRotateAction();
    void initNodeBubbleAfterWaveAction(const char* name, float delay);
    void playNodeWaveEffectAfterBubble(engine::Node* node);
    void initNodeBubbleAfterJumpAction(const char* name, float delay);
    void playNodeJumpEffectAfterBubble(engine::Node* node);
    void putSnowIntoSceneTimer(float dt);
    void onClickRomm(engine::Node* node, QZTouchEvent* event);
    void onClickLeaf(engine::Node* node, QZTouchEvent* event);
    void onClickPhotoSprite(engine::Node* node, QZTouchEvent* event);

    ZoomLayer* getMap() const;
    QZSkeletonAnimation* getFairy() const { return _fairy; }
    QZButton* getPlayButton() const { return _playButton; }
    ToolBar* getToolBar() const { return _toolBar; }
    QZButton* getForParentsButton() const { return _forParents; }
    QZSprite* getAlbumIcon() const { return _albumIcon; }
    int getPose() const { return _pose; }
    int getSnowPhase() const { return _snowPhase; }
    // Whether the map takes touches (false through the title state and the play flow).
    bool isMapEnabled() const;

  private:
    void onPlayPressed();
    void onForParentsPressed();
    void onPlayFlowEnded();
    void cyclePose();
    // The node's saved look, bubble squash and click, and `effect` every delay + 0 ... 2 s.
    void initIdleEffect(const char* name, float delay, void (P014_Main::*effect)(engine::Node*));
    engine::Node* poseSprite(int pose) const;

    int _pose = 1;
    int _snowPhase = 0;
    bool _titleAtCreation = false;
    bool _forParentsShown = false;          // the channel lets it show
    QZSkeletonAnimation* _fairy = nullptr;  // child, title state only
    QZButton* _playButton = nullptr;        // child, title state only
    ToolBar* _toolBar = nullptr;            // child, title state only
    QZButton* _forParents = nullptr;        // child, title state only
    QZSprite* _glow = nullptr;              // child, title state only
    QZSprite* _albumIcon = nullptr;         // child
};
