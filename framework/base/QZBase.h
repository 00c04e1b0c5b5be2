#pragma once
// The node interaction mix-in: the second base class of every framework node (engine node class
// first, QZBase second). It takes the node's touches (click, double click, drag with axis locks
// and a clamp rectangle, two-finger zoom and rotation), shows the press effect, and carries saved
// properties, node following, common action chains and the copy and clone operations.
//
// Lifetime: the mix-in lives and dies with its node. Its touch listeners exist from
// addTouchEventListener (on entering the running scene with auto register on, or when an ability
// is switched on while running) until removeTouchEventListener (on leaving the scene, or directly);
// the destructor removes whatever is still registered and cancels the mix-in's scheduler entries,
// so a destroyed node never receives a touch or a scheduled end-touch call.
// During every touch step the node is retained, so a callback may remove (and free) its own node.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "framework/base/QZTouchEvent.h"

namespace engine {
class Event;
class EventListenerCustom;
class EventListenerTouchAllAtOnce;
class EventListenerTouchOneByOne;
class Node;
}  // namespace engine

class QZBase {
  public:
    // Framework kinds of a node (nodeQZInstanceType).
    static constexpr int kInstanceOther = 0;
    static constexpr int kInstanceSprite = 1;
    static constexpr int kInstanceLayer = 2;
    static constexpr int kInstanceSkeletonAnimation = 3;
    static constexpr int kInstanceSprite3D = 4;
    // cloneToNode: keep the cloned node's local z-order.
    static constexpr int kKeepZOrder = -99999;

    using TouchCallback = std::function<void(engine::Node*, QZTouchEvent*)>;
    using TouchQuery = std::function<bool(engine::Node*, QZTouchEvent*)>;
    using SelectedCallback = std::function<void(engine::Node*, bool)>;
    using ActionCallback = std::function<void()>;

    // Id of the engine touch that currently owns a node; -1 when none. Keeps one finger on one node.
    static int globalMovingTouchId;
    // Counter behind the "EndTouchId" scheduler keys.
    static int endTouchCounter;

    QZBase();
    virtual ~QZBase();
    QZBase(const QZBase&) = delete;
    QZBase& operator=(const QZBase&) = delete;

    // --- cross-casts ---
    // The engine node of this mix-in (null only while the host is being built or destroyed).
    engine::Node* nodeInstance() const;
    // The mix-in of a node; null for null or a node without one.
    static QZBase* convertToQZBase(engine::Node* node);
    // The framework kind of a node (kInstance*); 0 for null and plain engine nodes.
    static int nodeQZInstanceType(engine::Node* node);
    // The framework kind of this node; hosts override it (sprite 1, layer 2, skeleton 3, sprite3D 4).
    virtual int getQZInstanceType() const { return kInstanceOther; }

    // --- firing operations (subclasses react here; call the base to keep the callbacks) ---
    virtual bool doEventTouchAble(engine::Node* node, QZTouchEvent* event);
    virtual void doEventClick(engine::Node* node, QZTouchEvent* event);
    virtual void doEventDblClick(engine::Node* node, QZTouchEvent* event);
    virtual bool doEventWillMoveTo(engine::Node* node, QZTouchEvent* event);
    virtual void doEventMoving(engine::Node* node, QZTouchEvent* event);
    virtual void doEventMoveEnded(engine::Node* node, QZTouchEvent* event);
    virtual void doEventSelected(engine::Node* node, bool selected);
    virtual void doEventTouchEnded(engine::Node* node, QZTouchEvent* event);
    virtual void doEventTouchCancelled(engine::Node* node, QZTouchEvent* event);

    // Hosts call these when their node enters / leaves the running scene.
    virtual void doOnEnter();
    virtual void doOnExit();

    // --- settings ---
    virtual int64_t getDoubleClickSpeed() const { return _doubleClickSpeed; }
    virtual void setDoubleClickSpeed(int64_t ms) { _doubleClickSpeed = ms; }
    virtual bool getClickEffect() const { return _clickEffect; }
    virtual void setClickEffect(bool on) { _clickEffect = on; }
    virtual bool getHorizontalMove() const { return _horizontalMove; }
    virtual void setHorizontalMove(bool on) { _horizontalMove = on; }
    virtual bool getVerticalMove() const { return _verticalMove; }
    virtual void setVerticalMove(bool on) { _verticalMove = on; }
    virtual bool getMoveEffect() const { return _moveEffect; }
    virtual void setMoveEffect(bool on) { _moveEffect = on; }
    // Clamp rectangle for the dragged position, parent space; width and height 0 = no clamp.
    virtual const engine::Rect& getMoveAbleRect() const { return _moveAbleRect; }
    virtual void setMoveAbleRect(const engine::Rect& rect) { _moveAbleRect = rect; }
    virtual float getZoomMinScale() const { return _zoomMinScale; }
    virtual void setZoomMinScale(float scale) { _zoomMinScale = scale; }
    virtual float getZoomMaxScale() const { return _zoomMaxScale; }
    virtual void setZoomMaxScale(float scale) { _zoomMaxScale = scale; }
    virtual bool getEffectOpacityEnabled() const { return _effectOpacityEnabled; }
    virtual void setEffectOpacityEnabled(bool on) { _effectOpacityEnabled = on; }
    virtual uint8_t getEffectOpacity() const { return _effectOpacity; }
    virtual void setEffectOpacity(uint8_t opacity) { _effectOpacity = opacity; }
    virtual bool getEffectColorEnabled() const { return _effectColorEnabled; }
    virtual void setEffectColorEnabled(bool on) { _effectColorEnabled = on; }
    virtual const engine::Color3B& getEffectColor() const { return _effectColor; }
    virtual void setEffectColor(const engine::Color3B& color) { _effectColor = color; }
    virtual bool getTouchOneNodeOnce() const { return _touchOneNodeOnce; }
    virtual void setTouchOneNodeOnce(bool on) { _touchOneNodeOnce = on; }

    // --- registration ---
    // addTouchEventListener(click-able or move-able, zoom-able or rotate-able) when auto register is on.
    virtual void autoAddTouchEventListener();
    // Creates the listeners that do not exist yet: the one-by-one listener (with the
    // "_yqGetFreeStartedQZBase" listener) when `single`, the all-at-once listener when `multi`.
    virtual void addTouchEventListener(bool single, bool multi);
    // Removes the touch-ending, one-by-one and all-at-once listeners; a touch in progress is
    // released (so its finger id does not stay owned).
    virtual void removeTouchEventListener();
    // Hit test: the custom rectangle when on, else getContentRectInNode() (edges included).
    virtual bool containsTouchLocation(engine::Touch* touch);
    void resetVariable();

    // --- touch steps (the engine listeners call these) ---
    virtual bool touchBegan(engine::Touch* touch, engine::Event* event);
    virtual void touchMoved(engine::Touch* touch, engine::Event* event);
    virtual void touchEnded(engine::Touch* touch, engine::Event* event);
    virtual void touchCancelled(engine::Touch* touch, engine::Event* event);
    virtual void touchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void touchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void touchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void touchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event);

    virtual int getAnimationActionTag() const { return _animationActionTag; }
    virtual void setAnimationActionTag(int tag) { _animationActionTag = tag; }

    // --- host operations ---
    virtual void loadSpriteTexture(bool async) = 0;
    virtual void unloadSpriteTexture() = 0;
    virtual engine::Size getContentScaleSize() = 0;
    virtual engine::Rect getContentRectInWorld() = 0;
    virtual engine::Rect getContentRectInNode() = 0;

    // Opacity / colour of the node and, where the node does not cascade, of its children (mix-in
    // children recursively, plain children one level).
    virtual void setOpacityAndChildren(uint8_t opacity);
    virtual void setColorAndChildren(const engine::Color3B& color);

    // --- action chains (durations and delays in seconds; the actions carry no tag) ---
    virtual void runActionFadeIn(float duration, float delay = 0, bool show = true, int level = 0,
                                 bool stopActions = false);
    virtual void runActionFadeInCurrentOpacity(float duration, float delay = 0, bool show = true,
                                               int level = 0, bool stopActions = false);
    virtual void runActionFadeInSavedOpacity(float duration, float delay = 0, bool show = true, int level = 0,
                                             bool stopActions = false);
    virtual void runActionFadeOut(float duration, float delay = 0, bool hide = true, int level = 0,
                                  bool stopActions = false);
    // opacity -1: the current opacity, -2: the saved one (both start from 0); else its low 8 bits.
    virtual void runActionFadeTo(float duration, int opacity, float delay = 0, bool show = true,
                                 int level = 0, bool stopActions = false);
    virtual void runActionMoveIn(float duration, const engine::Vec2& offset, float delay = 0);
    virtual void runActionMoveOut(float duration, const engine::Vec2& offset, float delay = 0);
    virtual void runActionMoveTo(float duration, const engine::Vec2& point, float delay = 0);
    virtual void runActionDelayRemoveSelf(float delay);
    // An empty callback is allowed and is not called.
    virtual void runActionDelay(float delay, const ActionCallback& callback);
    virtual void runActionRepeat(float delay, unsigned int times, const ActionCallback& callback);
    virtual void runActionRepeatForever(float delay, const ActionCallback& callback);

    // A copy of the node as its mix-in (withEvents: callbacks and interaction settings; deep: plain
    // engine children too).
    virtual QZBase* clone(bool withEvents, bool deep) = 0;

    // Stores enabled; when recursive every mix-in child gets setEnabled(enabled, true).
    virtual void setEnabled(bool enabled, bool recursive = false);
    virtual bool isEnabled() const { return _enabled; }

    // Grey drawing state: a sprite node draws with the grey program while on, with the standard
    // sprite program after. recursive: mix-in children (recursively) and plain sprite children too.
    virtual void setGrayEnabled(bool grey, bool recursive = false);
    virtual bool isGrayEnabled() const { return _grey; }

    // Texture swaps for the press / selected look.
    virtual void loadSpriteTextureAddSuffix(const char* suffix, const char* fileName, bool async) = 0;
    virtual void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) = 0;

    // --- abilities ---
    // Switching an ability on while running registers the listeners; switching off removes nothing.
    void setClickAble(bool on);
    bool isClickAble() const { return _clickAble; }
    void setMoveAble(bool on);
    bool isMoveAble() const { return _moveAble; }
    // On also makes the node click-able; atCentre: the anchor moves between the fingers.
    void setZoomAble(bool on, bool atCentre = false);
    bool isZoomAble() const { return _zoomAble; }
    void setRotateAble(bool on, bool atCentre = false);
    bool isRotateAble() const { return _rotateAble; }
    void setRelativeMove(bool relative) { _relativeMove = relative; }
    bool isRelativeMove() const { return _relativeMove; }
    void setInvisibleTouchAble(bool on) { _invisibleTouchAble = on; }
    bool isInvisibleTouchAble() const { return _invisibleTouchAble; }
    void setCustomizeTouchRect(const engine::Rect& rect, bool inNodeSpace);
    const engine::Rect& getCustomizeTouchRect() const { return _customTouchRect; }
    void cancelCustomizeTouchRect() { _customTouchRectOn = false; }
    bool isCustomizeTouchRect() const { return _customTouchRectOn; }
    void setUserTag(float tag) { _userTag = tag; }
    float getUserTag() const { return _userTag; }
    // 0 = scene-graph order. Ignored while 0 is stored and a listener exists.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return _touchPriority; }
    void setTouchSwallowsTouches(bool swallow);
    bool isTouchSwallowsTouches() const { return _swallowTouches; }
    void setAutoRegisterTouchEventListener(bool on, bool recursive = false);
    bool isAutoRegisterTouchEventListener() const { return _autoRegister; }
    bool hasSingleTouchListener() const { return _singleListener != nullptr; }
    bool hasMultiTouchListener() const { return _multiListener != nullptr; }
    bool isTouching() const { return _touching; }
    bool isTouchStopped() const { return _touchStopped; }

    // --- callbacks (the setters copy them) ---
    void setOnTouchAble(const TouchQuery& callback);
    // These three switch move-able to whether any of them is set.
    void setOnWillMoveTo(const TouchQuery& callback);
    void setOnMoving(const TouchCallback& callback);
    void setOnMoveEnded(const TouchCallback& callback);
    // These two switch click-able to whether either of them is set.
    void setOnClick(const TouchCallback& callback);
    bool hasOnClick() const { return static_cast<bool>(_onClick); }
    void setOnDoubleClick(const TouchCallback& callback);
    void setOnTouchEnded(const TouchCallback& callback);
    void setOnTouchCancelled(const TouchCallback& callback);
    void setOnSelected(const SelectedCallback& callback);

    // A new record for `touch` (updates the largest offsets); the caller deletes it.
    QZTouchEvent* newTouchEvent(engine::Touch* touch);
    bool isClick() const { return _isClick; }
    void setIsClick(bool click) { _isClick = click; }
    // Ends the current touch one frame later as if the finger had lifted (a click can follow);
    // the finger's real end is then ignored.
    void endThisTouch(engine::Touch* touch);
    // Stops the current touch at once without any further callback.
    void cancelThisTouch(engine::Touch* touch);

    // --- press effect ---
    void setEffect(bool on);
    QZBase* defaultClickMoveEffect();
    QZBase* noClickMoveEffect();
    // `suffix` is kept as a pointer (caller-owned, usually a literal); a null fileName keeps the
    // previous one.
    void setSelectedSpriteSuffix(const char* suffix, const char* fileName, bool async);
    void setSelectedFileName(const char* fileName);
    const char* getSelectedSpriteSuffix() const { return _selectedSuffix; }
    const std::string& getSelectedFileName() const { return _selectedFileName; }
    bool isSelectedTextureAsync() const { return _selectedAsync; }
    void setIsSelected(bool selected);
    bool isSelected() const { return _selected; }

    // --- saved properties ---
    void saveCurrentPosition();
    void restoreSavedPosition(float seconds);
    // enabledBefore, delay, move, enabledAfter, then the callback (when set).
    void restoreSavedPosition(float seconds, bool enabledBefore, bool enabledAfter, bool recursive,
                              float delay, const ActionCallback& callback);
    const engine::Vec2& getSavedPosition() const { return _savedPosition; }
    void setSavedPosition(const engine::Vec2& position) { _savedPosition = position; }
    void saveCurrentScale();
    void restoreSavedScale(float seconds);
    float getSavedScale() const { return _savedScaleX; }
    float getSavedScaleX() const { return _savedScaleX; }
    float getSavedScaleY() const { return _savedScaleY; }
    void setSavedScaleX(float scale) { _savedScaleX = scale; }
    void setSavedScaleY(float scale) { _savedScaleY = scale; }
    void saveCurrentZOrder();
    void restoreSavedZOrder();
    int getSavedZOrder() const { return _savedZOrder; }
    void setSavedZOrder(int z) { _savedZOrder = z; }
    // Held as a whole number: saving truncates toward zero.
    void saveCurrentGlobalZOrder();
    void restoreSavedGlobalZOrder();
    int getSavedGlobalZOrder() const { return _savedGlobalZOrder; }
    void setSavedGlobalZOrder(int z) { _savedGlobalZOrder = z; }
    // The X rotation skew.
    void saveCurrentRotation();
    void restoreSavedRotation(float seconds);
    float getSavedRotation() const { return _savedRotation; }
    void setSavedRotation(float degrees) { _savedRotation = degrees; }
    void saveCurrentVisible();
    void restoreSavedVisible();
    bool getSavedVisible() const { return _savedVisible; }
    void setSavedVisible(bool visible) { _savedVisible = visible; }
    void saveCurrentOpacity();
    void restoreSavedOpacity(float seconds);
    uint8_t getSavedOpacity() const { return _savedOpacity; }
    void setSavedOpacity(uint8_t opacity) { _savedOpacity = opacity; }
    // Recursive: every mix-in generation below.
    void saveCurrentEnabled(bool recursive);
    void restoreSavedEnabled(bool recursive);
    bool getSavedEnabled() const { return _savedEnabled; }
    // children: the direct mix-in children's saved flag too (one level).
    void setSavedEnabled(bool value, bool children);
    // Position, rotation, scale, z-order, global z-order, visibility, enabled, opacity.
    void saveCurrentProperties();

    // --- user data ---
    void setUserString(const std::string& text) { _userString = text; }
    const std::string& getUserString() const { return _userString; }
    // Retains the new object, releases the previous one.
    void setUserRef(engine::Ref* object);
    engine::Ref* getUserRef() const { return _userRef; }

    // --- file names read by the sprite host ---
    void setNormalFileName(const char* fileName);
    const std::string& getNormalFileName() const { return _normalFileName; }
    // `suffix` kept as a pointer; a null fileName keeps the previous one.
    void setDisabledSpriteSuffix(const char* suffix, const char* fileName);
    void setDisabledFileName(const char* fileName);
    const char* getDisabledSpriteSuffix() const { return _disabledSuffix; }
    const std::string& getDisabledFileName() const { return _disabledFileName; }

    // --- following ---
    // Follows `node` every frame (not retained: stop following before it goes); null stops.
    void followNode(engine::Node* node, const engine::Vec2& offset = engine::Vec2(), bool followScale = false,
                    bool followRotation = false);
    engine::Node* getFollowingNode() const { return _followingNode; }
    // The per-frame following step (scheduled on this mix-in, not on the node). Hosts keep the
    // engine node's own update visible with `using engine::Node::update;` (or their node class).
    void update(float seconds);

    // --- positions, scales and rotations between nodes ---
    engine::Vec2 getPositionWorld() const;
    void setPositionWorld(const engine::Vec2& point);
    engine::Vec2 getPositionInNode(engine::Node* other) const;
    engine::Vec2 getPositionFromNode(engine::Node* other) const;
    void setPositionFromNode(engine::Node* other);
    engine::Vec2 getScaleInNode(engine::Node* other) const;
    engine::Vec2 getScaleFromNode(engine::Node* other) const;
    float getRotationInNode(engine::Node* other) const;
    engine::Vec2 getRotationInNodeXY(engine::Node* other) const;
    float getRotationFromNode(engine::Node* other) const;
    engine::Vec2 getRotationFromNodeXY(engine::Node* other) const;

    // --- copying and cloning ---
    static void copyProperties(QZBase* source, QZBase* target, bool withEvents);
    // Clones the children of sourceNode into targetNode (mix-in children always, plain sprites and
    // colour / gradient layers only when deep).
    static void cloneSubNodes(engine::Node* sourceNode, engine::Node* targetNode, bool withEvents, bool deep);
    // clone(), placed in `parent` so that it looks the same; zOrder kKeepZOrder keeps the node's own.
    QZBase* cloneToNode(engine::Node* parent, int zOrder, bool withEvents, bool deep);

  protected:
    // Scheduler entries of this mix-in belong to the node (cleanup removes them).
    void associateWithNode();
    void onFreeStartedEvent();
    void applyFadeToNode(engine::Node* node, float duration, uint8_t target, bool resetToZero, float delay,
                         bool show, bool stopActions);

    // Two-finger state that subclasses (zoom and scroll layers) read and set.
    int _firstTouchId = -1;
    int _secondTouchId = -1;
    engine::Vec2 _lastWorldPoint;
    bool _multiTouch = false;
    double _lastPinchDistance = 0;
    double _lastPinchAngle = 0;
    bool _isClick = false;

    int64_t _lastClickTime = 0;
    bool _clickAble = false;
    bool _moveAble = false;
    bool _zoomAble = false;
    bool _rotateAble = false;
    bool _pinchAtCentre = false;
    bool _swallowTouches = true;
    int _touchPriority = 0;
    bool _touchStopped = false;
    engine::Vec2 _startNodePosition;
    engine::Vec2 _startParentPoint;
    engine::Vec2 _startWorldPoint;
    engine::Vec2 _lastParentPoint;
    engine::Vec2 _turnWorldPoint;
    engine::Vec2 _maxOffsetWorld;
    bool _relativeMove = true;
    int64_t _touchStartTime = 0;
    bool _lastHorizontalDirection = false;
    bool _lastVerticalDirection = false;
    bool _firstMove = false;
    int _currentTouchId = -1;
    bool _touching = false;
    bool _pinched = false;
    bool _selected = false;
    bool _customTouchRectOn = false;
    bool _customTouchRectInNode = false;
    engine::Rect _customTouchRect;
    bool _enabled = true;
    bool _invisibleTouchAble = false;
    bool _grey = false;
    const char* _selectedSuffix = nullptr;
    std::string _selectedFileName;
    bool _selectedAsync = false;
    std::string _normalFileName;
    const char* _disabledSuffix = nullptr;
    std::string _disabledFileName;
    float _userTag = -1;
    std::string _userString;
    engine::Ref* _userRef = nullptr;  // retained

    engine::Vec2 _savedPosition;
    float _savedScaleX = 1, _savedScaleY = 1;
    int _savedZOrder = 0;
    int _savedGlobalZOrder = 0;
    float _savedRotation = 0;
    bool _savedEnabled = true;
    bool _savedVisible = true;
    uint8_t _savedOpacity = 255;

    engine::Node* _followingNode = nullptr;  // not retained
    engine::Vec2 _followOffset;
    bool _followScale = false;
    bool _followRotation = false;

    engine::EventListenerTouchOneByOne* _singleListener = nullptr;  // retained
    engine::EventListenerTouchAllAtOnce* _multiListener = nullptr;  // retained
    engine::EventListenerCustom* _touchEndingListener = nullptr;    // retained
    bool _autoRegister = true;

    TouchCallback _onClick;
    TouchCallback _onDoubleClick;
    TouchCallback _onMoveEnded;
    TouchCallback _onMoving;
    TouchQuery _onTouchAble;
    SelectedCallback _onSelected;
    TouchCallback _onTouchEnded;
    TouchQuery _onWillMoveTo;
    TouchCallback _onTouchCancelled;

    int64_t _doubleClickSpeed = 250;
    bool _clickEffect = true;
    bool _horizontalMove = true;
    bool _verticalMove = true;
    bool _moveEffect = true;
    engine::Rect _moveAbleRect;
    float _zoomMinScale = 0.5f;
    float _zoomMaxScale = 2.0f;
    bool _effectOpacityEnabled = true;
    uint8_t _effectOpacity = 200;
    bool _effectColorEnabled = true;
    engine::Color3B _effectColor = engine::Color3B::gray();
    bool _touchOneNodeOnce = true;
    int _animationActionTag = 0;

  private:
    engine::Node* _associatedNode = nullptr;  // the node this mix-in's scheduler entries belong to
};
