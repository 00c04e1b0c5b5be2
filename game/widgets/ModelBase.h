#pragma once
// The base of every character on the screen: a full-screen layer (1363 x 768, anchor (0.5, 0.5)
// kept for positioning) holding one skeleton built from the character-model table row "model" +
// number. Track 1 carries the idle loop (the channel-1 animation); standby reactions drawn on a
// timer or by a tap play once on track 1 and start only while the idle loop plays, so reactions
// never interrupt each other. Sounds bound to reactions come from the sound table; one master
// switch silences them all (the "showcompleted" notification turns it off while the model is in a
// running scene). The whole model can be made draggable for the photo scenes. Main thread only.
//
// The name lists (standby animations, standby sounds, click sounds, random reactions) are given as
// C strings between a first argument that is not read (callers pass "start") and "end":
//     model->setClickModelSound("start", "P005:021", "end");
// A null pointer also ends a list.

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Vec2.h"
#include "framework/nodes/QZLayer.h"

class QZSkeletonAnimation;
class QZTouchEvent;

class ModelBase : public QZLayer {
  public:
    using ModelTouchCallback = std::function<void(engine::Node*, QZTouchEvent*)>;

    static constexpr int kSkeletonZOrder = 10;
    // The idle loop of every character model.
    static constexpr const char* kIdleAnimation = "aniIdle";
    // The local z-order of a model the player has picked up.
    static constexpr int kDraggedZOrder = 99998;

    ModelBase();
    ~ModelBase() override;
    // Builds the skeleton of row "model" + the model number. False, with a log line, when the row
    // does not exist or its skeleton cannot be loaded.
    bool init() override;
    // Observe "showcompleted" while in the running scene.
    void onEnter() override;
    void onExit() override;

    int getModelNo() const { return _modelNo; }
    // Owned by the layer (its child); null until a successful init.
    QZSkeletonAnimation* getSkeleton() const { return _skeleton; }
    void setModelTouchEndCallBack(const ModelTouchCallback& callback) { _touchEndCallback = callback; }
    const std::vector<std::string>& getStandbyAnimations() const { return _standbyAnimations; }
    const std::vector<std::string>& getStandbySounds() const { return _standbySounds; }
    const std::vector<std::string>& getClickSounds() const { return _clickSounds; }

    virtual bool getplayIdle() const { return _playIdle; }
    virtual void setplayIdle(bool playIdle) { _playIdle = playIdle; }
    // The idle animation track 1 returns to after a reaction.
    virtual const std::string& getPlayNameWithChannel1() const { return _channel1Animation; }
    virtual void setPlayNameWithChannel1(const std::string& name) { _channel1Animation = name; }
    // Where the skeleton stands in the layer; (681, 384) after init.
    virtual const engine::Vec2& getMiddlePoint() const { return _middlePoint; }
    virtual void setMiddlePoint(const engine::Vec2& point) { _middlePoint = point; }
    // The master switch of every model sound.
    virtual bool getplaySound() const { return _playSound; }
    virtual void setplaySound(bool playSound) { _playSound = playSound; }
    // Whether timed standby reactions play their sounds.
    virtual bool getTimerPlaySound() const { return _timerPlaySound; }
    virtual void setTimerPlaySound(bool playSound) { _timerPlaySound = playSound; }
    // Whether click reactions play their sounds.
    virtual bool getClickPlaySound() const { return _clickPlaySound; }
    virtual void setClickPlaySound(bool playSound) { _clickPlaySound = playSound; }
    // The standby animation drawn last; -1 before the first draw.
    virtual int getStandbyIndex() const { return _standbyIndex; }
    virtual void setStandbyIndex(int index) { _standbyIndex = index; }
    // The reaction drawn last by playRandomAnimal.
    virtual const std::string& getLastPlayRanAni() const { return _lastRandomAnimation; }
    virtual void setLastPlayRanAni(const std::string& name) { _lastRandomAnimation = name; }

    // The skeleton's completion listener (every track, at the end of every loop).
    virtual void onCompletedListener(int track, int loopCount);
    // The skeleton's click callback.
    virtual void onClickSkeleton(engine::Node* node, QZTouchEvent* event);
    // Each replaces its list with the names after `first` up to "end" (see the top of this file).
    virtual void setStandbyAnimation(const char* first, ...);
    virtual void setStandbySound(const char* first, ...);
    virtual void setClickModelSound(const char* first, ...);
    // playStandbyAnimation every `interval` seconds until stopped (scheduled again: the interval
    // changes).
    virtual void startPlayStandByAnimationSchedule(float interval);
    virtual void stopStandbyAnimationSchedule();
    // A standby reaction with the standby sounds (when timed sounds are on), if one may start.
    virtual void playStandbyAnimation(float dt);
    // Standby animation `index` once on track 1 with the matching standby sound (with playSound):
    // the sound at the same index when there are at least two sounds and as many as animations,
    // the only sound when there is one, none otherwise. Nothing unless track 1 plays the channel-1
    // animation or for an index outside the list. The flag and track arguments are not read.
    virtual void playCurAggreagteAniAndStandbySound(int index, bool flag, int track, bool playSound);
    // The same with the click sounds.
    virtual void playCurAggreagteAniAndClickSound(int index, bool flag, int track, bool playSound);
    // Kept for the scenes.
    virtual bool getModelIsMoveScene() const { return _modelIsMoveScene; }
    virtual void setModelIsMoveScene(bool inScene) { _modelIsMoveScene = inScene; }
    virtual void playAnimation(const char* name, bool loop, int track);
    virtual bool getIsAnimal() const { return _isAnimal; }
    virtual void setIsAnimal(bool animal) { _isAnimal = animal; }
    // Kept for the scenes.
    virtual bool getSoundIsBindAni() const { return _soundIsBindAni; }
    virtual void setSoundIsBindAni(bool bound) { _soundIsBindAni = bound; }

    // A reaction name drawn from the listed names after shuffling them; with two or more different
    // names never the reaction drawn last. Remembered as the last random animation. "" for an
    // empty list.
    std::string playRandomAnimal(const char* first, ...);
    // A click reaction with the click sounds (when click sounds are on), if one may start.
    void startPlayClickStandbyAnimation();
    // Draws the next standby index (never the current one when there are two or more). False,
    // drawing nothing, for an empty list or while track 1 does not play the channel-1 animation.
    bool randomFindStandByAniIndex();
    // Plays a sound-table key with its row's settings while the master switch is on; keys that
    // are not rows are skipped.
    void playSoundWithPlayAni(const char* key);
    // The whole model becomes draggable (no press effect); picking it up puts it at
    // kDraggedZOrder, and releasing it calls the touch-end callback.
    void initMoveEvent();
    // The "showcompleted" handler: the model falls silent until setplaySound(true).
    void showCompletedNotification(engine::Ref* object);

  protected:
    // The names between the first argument and "end" of a variadic list.
    static std::vector<std::string> readNameList(va_list names);
    // Picks the reaction as playRandomAnimal does.
    std::string drawRandomAnimation(std::vector<std::string> names);
    void playReaction(int index, const std::vector<std::string>& sounds, bool playSound);
    // The skeleton's click callback; the touch goes on to what lies below, no press effect.
    void setSkeletonClick(const QZBase::TouchCallback& callback);
    // kIdleAnimation looping on track 1 when play idle is on.
    void playIdleLoop();
    bool onModelTouchAbleWithPhoto(engine::Node* node, QZTouchEvent* event);
    void onModelTouchEndedWithPhoto(engine::Node* node, QZTouchEvent* event);
    void doEventModelTouchEndCallBack(engine::Node* node, QZTouchEvent* event);
    // True while track 1 plays the channel-1 animation.
    bool isIdling() const;

    int _modelNo = -1;
    QZSkeletonAnimation* _skeleton = nullptr;  // a child of the layer
    std::vector<std::string> _standbyAnimations;
    std::vector<std::string> _standbySounds;
    std::vector<std::string> _clickSounds;
    ModelTouchCallback _touchEndCallback;
    bool _playIdle = true;
    std::string _channel1Animation;
    engine::Vec2 _middlePoint;
    bool _playSound = true;
    bool _timerPlaySound = true;
    bool _clickPlaySound = true;
    int _standbyIndex = -1;
    std::string _lastRandomAnimation;
    bool _modelIsMoveScene = false;
    bool _isAnimal = false;
    bool _soundIsBindAni = false;
};
