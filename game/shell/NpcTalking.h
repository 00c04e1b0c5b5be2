#pragma once
// The short dialogue that opens a mini-game: the heroine and one guest stand in front of a blurred
// copy of the scene's layout and speak one line each, with their speech labels, voice sounds and
// talking animations; a skip button ends it early. The dialogue row comes from the dialogue table
// by the scene and a per-scene turn counter that cycles through three variants ("P002:1", ":2",
// ":3", then ":1" again), persisted under the scene's prefix + "lastnpcIndex".
//
// Created (models and labels at opacity 0) -> fading in (0.5 s after the entry transition, 0.3 s
// long) -> first line (1.3 s later) -> second line (1 s after the first ends) -> ending (0.5 s
// after the second ends, or at once on a skip or "gohome") -> end callback after the delay time ->
// removed 0.5 s later. While it lives the scene below takes no touch. Main thread only.

#include <functional>
#include <string>

#include "framework/nodes/QZLayer.h"
#include "game/shell/GameNumber.h"
#include "game/tables/AnimeTemplate.h"

namespace engine {
class Label;
class RenderTexture;
class Sprite;
}  // namespace engine
class GuestModel;
class PrincessModel;
class QZButton;
class QZLayerJson;
class QZSkeletonAnimation;

class NpcTalking : public QZLayer {
  public:
    using EndCallback = std::function<void()>;

    static constexpr float kWidth = 1363;
    static constexpr float kHeight = 768;
    // The sharp and the blurred copy's render targets: the overlay's size in pixels.
    static constexpr int kTargetWidth = 1363;
    static constexpr int kTargetHeight = 768;
    static constexpr int kActionTagPrincessLine = 8988;
    static constexpr int kActionTagGuestLine = 8987;
    static constexpr int kZBlur = 10;
    static constexpr int kZModels = 20;
    static constexpr int kZSkip = 100;
    static constexpr int kZDialogue = 1000;
    static constexpr const char* kDialogueFile = "game/json/dia.json";
    static constexpr const char* kSkipFile = "game/01_common/skip.png";
    // The system font and size of the speech labels in every language but the first.
    static constexpr const char* kSpeechFont = "Consolas";
    static constexpr float kSpeechFontSize = 40;
    static constexpr const char* kTalkAnimation = "aniTalk";
    static constexpr const char* kIdleAnimation = "aniIdle";
    static constexpr int kTalkTrack = 2;
    static constexpr int kLineTrack = 1;
    // Behind the curtain the sharp copy and the blur pass are drawn in this many bands of rows,
    // one a frame.
    static constexpr int kSharpBands = 2;
    static constexpr int kBlurBands = 3;

    // Autoreleased; null when the layer cannot initialise. `layout` (the scene's, may be null) is
    // drawn once into the blurred copy; the overlay keeps no pointer to it.
    static NpcTalking* create(QZLayerJson* layout, GameNumber number);
    // The dialogue rows' prefix of the scene `number`: its room's sound group in the scene the hub
    // enters the rooms P002 ... P011 by, "P012" for every other scene.
    static const char* getDialoguePrefix(GameNumber number);
    // The turn (1 ... 3) the next talk of `number`'s room takes, as its build will choose it;
    // nothing is stored.
    static int getNextTurn(GameNumber number);
    // Makes the two render targets a talk draws into (QZRenderTargetPool) while fewer are unused,
    // so that no talk's change pays for their storage (some 7 ms each of the frame thread on
    // llvmpipe): the application calls it at launch. Nothing without a GL context.
    static void prepareRenderTargets();
    // Looks up the speech labels' system font and opens its face, for a language other than the
    // first (nothing otherwise): the run's first lookup starts fontconfig, some 4-6 ms of the frame
    // thread, which the first talk's build carried. The application calls it at launch, once the
    // language is set; a later call finds both cached.
    static void prepareSpeechFont();

    ~NpcTalking() override;
    virtual float getDelaytime() const { return _delayTime; }
    virtual void setDelaytime(float seconds) { _delayTime = seconds; }
    virtual int getHealthModelIndex() const { return _healthModelIndex; }
    virtual void setHealthModelIndex(int index) { _healthModelIndex = index; }
    virtual bool init(QZLayerJson* layout, GameNumber number);
    using QZLayer::init;

    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;

    void setNpcTalkEndCallBack(const EndCallback& callback, float delay);
    void doEventNpcTalkEndCallBack();
    // The skip button while it stands in a tree (here or in the scene's interface layer); null
    // once its new parent removed it, which the scene base does when the talk's end arrives.
    QZButton* getSkipButton() const;
    // Places the skip button at the world point.
    void setSkipButtonPostition(const engine::Vec2& point);

    // The scene's prefix ("P002" ... "P012") by game number; the next turn of its counter (stored
    // and flushed) makes the dialogue key.
    void getAnimalKeyFromGameNumber();
    // The scene layout drawn into a render texture, blurred through the quick blur shader into a
    // second one that the overlay shows; all at once. The two are the application's kept targets
    // when they are free, else new ones. The sharp copy is let go once blurred.
    void shaderBlur(QZLayerJson* layout);
    // The same picture in steps that run behind the loading curtain while the scene is pending
    // (the sharp copy in bands, the blurred copy's texture, the blur in bands), a frame each;
    // at once when no scene change builds the scene. `layout` is retained until drawn.
    void shaderBlurBehindCurtain(QZLayerJson* layout);
    void cupBlur(QZLayerJson* layout);
    void initSpeakFonts();
    // The first (true) or second (false) speaker's text into that speaker's label, which becomes
    // the current label.
    void resetTalk(bool first);
    void changeTalk();
    void fadeInNpcAndFonts();
    void runActionFadeIn(engine::Node* node, float delay, float duration);
    void actionFadeOut(engine::Node* node, float delay, float duration);

    void playNpcTalkAndAni();
    void playPrincessAniAndSound(float delay);
    void playGuestAniAndSound(float delay);
    void onPrincessCompleted();
    void onGuestCompleted();
    void endPlayAniAndSound();
    // The end, once: the scene below comes back, everything fades, the callback runs after the
    // delay time and the overlay removes itself 0.5 s later.
    void onEndPlayNpcAni();
    void stopPlaySoundAndAni();
    void onClickSkipButton(engine::Node* node, QZTouchEvent* event);
    void onSkeletonCompleted(int track, int loopCount, QZSkeletonAnimation* skeleton);
    void gohomeNotification(engine::Ref* object);
    void onDestorySelf();

    // `from`'s picture drawn into a new render texture of its size (smooth sampling), through
    // whatever program `from`'s sprite has. Autoreleased; null without a GL context.
    static engine::RenderTexture* copyRenderTexture(engine::RenderTexture* from);

    const std::string& getDialogueKey() const { return _dialogueKey; }
    const AnimeTemplate& getDialogueRow() const { return _row; }
    bool isEnding() const { return _ending; }
    PrincessModel* getPrincess() const { return _princess; }
    GuestModel* getGuest() const { return _guest; }
    QZLayerJson* getDialogueLayout() const { return _dialogue; }
    engine::Label* getCurrentLabel() const { return _currentLabel; }
    engine::RenderTexture* getBlurTexture() const { return _secondRender; }
    // The sharp copy the blur reads; null before it is drawn and once the blur is whole.
    engine::RenderTexture* getSharpCopy() const { return _firstRender; }
    engine::Sprite* getBlurSprite() const { return _blurSprite; }

  private:
    // Band `band` of `bands` of the layout's sharp copy; the first makes the copy, the last gives
    // its sprite the blur program.
    void drawSharpBand(QZLayerJson* layout, int band, int bands);
    void makeBlurTarget();
    // Band `band` of `bands` of the blur pass; the last one lets the sharp copy go.
    void blurBand(int band, int bands);
    // The store key of the turn counter of `number`'s room.
    static std::string turnCounterKey(GameNumber number);
    // The speaker's label of the dialogue layout (its row's label name), or null.
    engine::Label* speakerLabel(bool princess) const;
    QZSkeletonAnimation* skeletonOf(bool princess) const;
    void playLine(bool princess, float delay);

    EndCallback _endCallback;
    std::string _dialogueKey;
    bool _ending = false;
    int _healthModelIndex = -1;
    float _delayTime = 1.0f;
    GameNumber _gameNumber = GameP002;
    AnimeTemplate _row;                              // an empty row when the key is not in the table
    engine::RenderTexture* _firstRender = nullptr;   // retained until blurred: the sharp copy
    engine::RenderTexture* _secondRender = nullptr;  // child: the blurred copy
    engine::Sprite* _blurSprite = nullptr;           // the second texture's sprite
    engine::Label* _currentLabel = nullptr;
    PrincessModel* _princess = nullptr;  // child, or null
    GuestModel* _guest = nullptr;        // child, or null
    QZLayerJson* _dialogue = nullptr;    // child, or null
    // Retained: the scene base moves it into its interface layer and removes it there when the end
    // callback arrives, which may come before the talk has finished with it.
    engine::RefPtr<QZButton> _skipButton;
};
