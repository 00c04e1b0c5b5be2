#pragma once
// The scene-graph node.
//
// Ownership: a parent retains its children; `removeChild` releases them. A node keeps a pointer to
// its parent (not retained).
// Lifecycle, in this order, each hook calling its children after itself:
//   onEnter -> onEnterTransitionDidFinish   (when the node joins a running tree)
//   onExitTransitionDidStart -> onExit       (when it leaves a running tree)
//   cleanup                                  (on removal with cleanup: stops actions, unschedules)
// Overrides must call the base implementation. Adding a child to a running parent runs the child's
// onEnter and then its onEnterTransitionDidFinish.
// Children are ordered by local z, then by order of arrival (stable). Global z orders render
// commands across the whole tree.
// Geometry is in points. Rotation is in degrees, clockwise. Negative scales mirror.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Mat4.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scheduler;

class Node : public Ref {
  public:
    // Flags passed down by visit().
    static constexpr uint32_t FLAGS_TRANSFORM_DIRTY = 1u << 0;
    static constexpr uint32_t FLAGS_CONTENT_SIZE_DIRTY = 1u << 1;
    static constexpr uint32_t FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY;
    static constexpr int INVALID_TAG = -1;

    ENGINE_CREATE_FUNC(Node)
    // Public so that create helpers can construct; use create() in game code.
    Node();
    ~Node() override;
    virtual bool init();

    // --- geometry ---
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }

    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The X scale (no assertion when X and Y differ).
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    // Sets both rotation skews.
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotationX; }
    virtual void setRotationSkewX(float degrees);
    virtual void setRotationSkewY(float degrees);
    float getRotationSkewX() const { return _rotationX; }
    float getRotationSkewY() const { return _rotationY; }

    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return _skewX; }
    float getSkewY() const { return _skewY; }

    // Normalised anchor (0..1 of the content size).
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    // When on, the position places the node's origin rather than its anchor (layers default to on).
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }

    // Axis-aligned box of (0, 0, content size) in the parent's space.
    virtual Rect getBoundingBox() const;

    // --- flags and identity ---
    virtual void setVisible(bool visible);
    bool isVisible() const { return _visible; }

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    virtual void setGlobalZOrder(float z);
    float getGlobalZOrder() const { return _globalZOrder; }
    uint32_t getOrderOfArrival() const { return _orderOfArrival; }

    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    // An integer slot for the owner's use.
    void setUserData(intptr_t data) { _userData = data; }
    intptr_t getUserData() const { return _userData; }
    // A retained object for the owner's use (released on replace and on destruction).
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return _userObject; }

    // --- tree ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    virtual void setParent(Node* parent) { _parent = parent; }

    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    // Sorts children by local z, then arrival; called by visit() when needed.
    virtual void sortAllChildren();

    // --- lifecycle ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and unschedules this node's entries (and those of its associated scheduler
    // targets), then cleans up the children.
    virtual void cleanup();
    bool isRunning() const { return _running; }

    // --- transforms ---
    // Node space -> parent space (anchor, position, rotation, skew, scale).
    virtual const Mat4& getNodeToParentTransform() const;
    AffineTransform getNodeToParentAffineTransform() const;
    Mat4 getParentToNodeTransform() const;
    // Node space -> world space (through every ancestor).
    Mat4 getNodeToWorldTransform() const;
    AffineTransform getNodeToWorldAffineTransform() const;
    Mat4 getWorldToNodeTransform() const;
    AffineTransform getWorldToNodeAffineTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;

    // --- drawing ---
    // Visits the subtree: combines transforms, sorts children, visits children behind (z < 0),
    // draws itself, visits the rest. Invisible nodes (and their children) are skipped.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // Visits this node as a root, with its parent's world transform.
    void visit();
    // Queues this node's own render commands; the base draws nothing.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    // Called by visit() right after draw(), before the children of local z >= 0: a node that
    // owns content drawn between itself and its front children (a protected node) visits it here.
    virtual void visitAfterDraw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    unsigned short getCameraMask() const { return _cameraMask; }
    bool isVisitableByVisitingCamera() const;
    // The model-view transform computed by the last visit.
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    // --- opacity and colour ---
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _realOpacity; }
    uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    // Recomputes the displayed opacity from the parent's displayed value and passes it on to the
    // children when cascading.
    // setOpacity() and setColor() end in these two updates, so a node that caches vertex colours
    // refreshes them by overriding the updates alone.
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }

    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _realColor; }
    const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }

    virtual void setOpacityModifyRGB(bool value) { _opacityModifyRGB = value; }
    virtual bool isOpacityModifyRGB() const { return _opacityModifyRGB; }

    // --- actions ---
    // Runs `action` on this node (the action manager retains it); returns the action.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    // The running action with that tag, or null (also after it has finished).
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    void setActionManager(ActionManager* manager);
    ActionManager* getActionManager() const { return _actionManager; }

    // --- scheduling ---
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Per-frame hook used by scheduleUpdate().
    virtual void update(float dt);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat,
                  float delay, const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Another scheduler target (e.g. a mix-in) whose entries belong to this node: cleanup()
    // unschedules them too, and pause()/resume() apply to them.
    void addAssociatedSchedulerTarget(void* target);
    void removeAssociatedSchedulerTarget(void* target);
    // Pauses / resumes this node's scheduled entries, actions and event listeners.
    virtual void pause();
    virtual void resume();
    void setScheduler(Scheduler* scheduler);
    Scheduler* getScheduler() const { return _scheduler; }

    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

  protected:
    // Hooks called when cascading is switched off: the node's children are reset to their own
    // values (255 opacity / white as the parent's).
    virtual void disableCascadeOpacity();
    virtual void disableCascadeColor();
    // Builds the node-to-parent transform when dirty.
    void updateTransformIfDirty() const;
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    void insertChild(Node* child, int z);
    void detachChild(Node* child, size_t index, bool cleanup);

    Vec2 _position;
    float _scaleX = 1, _scaleY = 1;
    float _rotationX = 0, _rotationY = 0;
    float _skewX = 0, _skewY = 0;
    Vec2 _anchorPoint;
    Vec2 _anchorPointInPoints;
    Size _contentSize;
    bool _ignoreAnchorPointForPosition = false;

    mutable Mat4 _transform;
    mutable bool _transformDirty = true;
    mutable bool _inverseDirty = true;
    Mat4 _modelViewTransform;
    bool _contentSizeDirty = true;
    bool _transformUpdated = true;

    bool _visible = true;
    int _localZOrder = 0;
    float _globalZOrder = 0;
    uint32_t _orderOfArrival = 0;
    bool _reorderChildDirty = false;
    int _tag = INVALID_TAG;
    std::string _name;
    intptr_t _userData = 0;
    Ref* _userObject = nullptr;
    unsigned short _cameraMask = 1;

    Node* _parent = nullptr;
    std::vector<Node*> _children;
    bool _running = false;

    uint8_t _realOpacity = 255;
    uint8_t _displayedOpacity = 255;
    Color3B _realColor;
    Color3B _displayedColor;
    bool _cascadeOpacityEnabled = false;
    bool _cascadeColorEnabled = false;
    bool _opacityModifyRGB = false;

    Scheduler* _scheduler = nullptr;              // retained
    ActionManager* _actionManager = nullptr;      // retained
    EventDispatcher* _eventDispatcher = nullptr;  // retained
    std::vector<void*> _associatedSchedulerTargets;
};

}  // namespace engine
