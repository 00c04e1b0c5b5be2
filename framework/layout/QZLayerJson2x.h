#pragma once
// The layout layer of the UI editor's second dialect: root "Content" / "Content" holding
// "ObjectData" (the node tree, whose root describes this layer), "Animation" and "AnimationList"
// (the key-frame timeline).
//
// Reading, per node object: the kind from "ctype", the kind's own members (the option readers
// below, which may make the node themselves or drop the object), the engine name "Name", then the
// general members in a fixed order (tag, anchor, position, scale, rotation and skews, colour,
// visibility, opacity, user string, action tag, click set-up), registration, and the children,
// which get local z-orders 10, 20, 30, ... over the nodes actually added. Positions count from the
// parent's origin. Numbers of points, sizes, scales, anchors and rotations are cut to two decimals
// (Json_getFloatRound2).
//
// The timeline, when the file has one, is retained, started on this layer and paused at frame 0,
// so every animated node shows its frame-0 state; the plays run clones of it tagged
// kTimelineActionTag. While that template is attached the action manager holds this layer, so a
// layout with a timeline lives until it is removed with cleanup (or cleaned up).
//
// Damaged content is logged with the file name and read as far as it goes: a root that is neither
// none nor a layer is read as a plain root (its members ignored), unknown kinds are skipped with
// their subtree, a nested layout that includes itself (directly or through others), or nests
// deeper than kMaxNestingDepth, stays empty. Reading again starts from an empty layer: no node,
// registry entry, background, clip or timeline of the earlier file survives. Main thread only.

#include <string>

#include "engine/math/BlendFunc.h"
#include "engine/math/Color.h"
#include "engine/math/Size.h"
#include "engine/math/Vec2.h"
#include "engine/render/TextAlignment.h"
#include "framework/layout/QZLayerJson.h"

// What the layout preloader's walk collects.
class PreloadJsonResourceInfo;

class QZLayerJson2x : public QZLayerJson {
  public:
    // The action tag of the template timeline and of every clone a play runs.
    static constexpr int kTimelineActionTag = 32019;
    // The tag of a layer's background colour and picture in its protected node.
    static constexpr int kBackgroundTag = 32020;
    // Nested layouts deeper than this are left empty.
    static constexpr int kMaxNestingDepth = 16;

    // Reads `file` (initFromJsonFile). Autoreleased; null with a log line when it cannot.
    static QZLayerJson2x* create(const char* file);
    // The dialect maker QZLayerJson::create uses for this dialect: a new, uninitialised layer.
    static QZLayerJson* makeDialect();

    QZLayerJson2x();
    ~QZLayerJson2x() override;

    // readJsonFromFile, initFromJson, disposeJson; false (nothing read) when the file cannot be
    // read or parsed, or when initFromJson refuses it.
    virtual bool initFromJsonFile(const char* file);
    // Initialises the layer, runs the base step (children and registry cleared) and reads the
    // tree; false when the layer cannot initialise or the tree holds no content object.
    bool initFromJson(skel::Json* tree, const char* file) override;
    // Colour and opacity cascading on for every node made.
    engine::Node* createJsonNodeByType(const char* name, int type, const char* file1, const char* file2,
                                       bool horizontal) override;

    // --- animation ---
    // Each returns the clone that plays (tag kTimelineActionTag), or null without a timeline.
    // onStart receives the clone after it started on its node and before the range is chosen.
    // A target plays every track on that one node.
    QZActionTimeline* getActionTimeline() override { return _actionTimeline; }
    // The whole timeline from frame 0.
    QZActionTimeline* playAllAnimation(bool stopOthers, bool loop, engine::Node* target,
                                       const AnimationStartCallback& onStart) override;
    // The named range; a null or empty name plays everything (without calling onStart); an
    // unknown name plays nothing (the clone is done at once).
    QZActionTimeline* playAnimation(const char* name, bool stopOthers, bool loop, engine::Node* target,
                                    const AnimationStartCallback& onStart) override;
    // The named range on a clone without the tracks that lie wholly outside it.
    QZActionTimeline* playAnimationOnly(const char* name, bool stopOthers, bool loop, engine::Node* target,
                                        const AnimationStartCallback& onStart) override;
    // As playAnimationOnly, also without the key frames outside the range.
    QZActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
                                              engine::Node* target,
                                              const AnimationStartCallback& onStart) override;
    virtual QZActionTimeline* playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
                                                      engine::Node* target,
                                                      const AnimationStartCallback& onStart, bool framesOnly);
    // On `target` only, its position key frames shifted by where it stands; stopOthers stops the
    // target's own actions only. A null name plays the whole clone.
    QZActionTimeline* playAnimationRelative(engine::Node* target, const char* name, bool stopOthers,
                                            bool loop, const AnimationStartCallback& onStart) override;
    // Stops every action tagged kTimelineActionTag on this layer (not clones run on targets).
    void stopAllAnimation() override;
    // Seconds; 0 without a timeline or for an unknown name.
    float getAnimationDuration(const char* name) override;

    // --- the file format ---
    // The kind of a node object by its "ctype"; kJsonNodeNone for any other or none.
    static int getJsonNodeType(const skel::Json* object);
    // Value objects, member `key` of `object` (absent object: the defaults in brackets).
    // Point "X", "Y" [0, 0].
    static engine::Vec2 parseJsonPosition(const skel::Json* object, const char* key);
    // Size "X", "Y"; *found says whether the object was there (a size is applied only then).
    static engine::Size parseJsonSize(const skel::Json* object, const char* key, bool* found);
    // Scale pair "ScaleX", "ScaleY" [1, 1].
    static engine::Vec2 parseJsonScale(const skel::Json* object, const char* key);
    // Anchor "ScaleX", "ScaleY" [0, 0].
    static engine::Vec2 parseJsonAnchorPoint(const skel::Json* object, const char* key);
    // Colour "R", "G", "B" [255 each], modulo 256; "A" is not read.
    static engine::Color3B parseJsonColor(const skel::Json* object, const char* key);
    // "Path"; null when absent or empty.
    static const char* parseJsonFilePath(const skel::Json* object, const char* key);
    // "Src" [1], "Dst" [771].
    static engine::BlendFunc parseJsonBlendFunc(const skel::Json* object, const char* key);
    // "HorizontalAlignmentType": absent left, "HT_Center" centre, any other text right.
    static engine::TextHAlignment parseJsonTextHAlignment(const skel::Json* object);
    // "VerticalAlignmentType": absent top, "VT_Center" centre, any other text bottom.
    static engine::TextVAlignment parseJsonTextVAlignment(const skel::Json* object);
    // The number times 100, truncated toward zero, divided by 100, in float arithmetic (12.349
    // gives 12.34; values such as 0.29 stay 0.29 where double arithmetic would give 0.28).
    static float Json_getFloatRound2(const skel::Json* object, const char* key, float defaultValue);

    // --- reading steps (each gives the node kept for the object, or null to drop it) ---
    engine::Node* readJsonNode(const skel::Json* object, engine::Node* node);
    engine::Node* createAndReadJsonNode(const skel::Json* object, int* type);
    engine::Node* readJsonNodeOptions(const skel::Json* object, engine::Node* node, int* type);
    virtual void readJsonNodeOptionsGeneral(const skel::Json* object, engine::Node* node, int type);
    virtual engine::Node* readJsonNodeOptionsLayer(const skel::Json* object, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsSprite(const skel::Json* object, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsImageView(const skel::Json* object, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsButton(const skel::Json* object, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsParticle(const skel::Json* object, const char* name);
    virtual engine::Node* readJsonNodeOptionsSpine(const skel::Json* object, const char* name);
    virtual engine::Node* readJsonNodeOptionsLabel(const skel::Json* object, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsBMFont(const skel::Json* object, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsScrollLayer(const skel::Json* object, const char* name,
                                                         int type);
    virtual engine::Node* readJsonNodeOptionsTMXTiledMap(const skel::Json* object, const char* name);
    virtual engine::Node* readJsonNodeOptionsLayerJson(const skel::Json* object, engine::Node* node);

    // --- the preloader's walk over this format (its worker threads; QZLayerJsonPreload) ---
    // Collects into `info` the pictures of the node tree ("ObjectData") and of the texture key
    // frames, the skeletons with their atlas pages and the nested layouts. Editor-only and
    // layout-only sprites and skeletons are passed over with their children. `flag` true skips
    // the picture paths of layers, sprites, image views and buttons (the preloader passes false).
    static void parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const skel::Json* tree);
    static void parseJsonPreloadNode(const skel::Json* node, PreloadJsonResourceInfo* info, bool flag);
    static void parseJsonPreloadNodeFilePath(const skel::Json* object, const char* key,
                                             PreloadJsonResourceInfo* info, bool flag);
    static void parseJsonPreloadNodeAnimations(const skel::Json* tracks, PreloadJsonResourceInfo* info);

  protected:
    // What the plays share: stops what runs (stopOthers), clones the template (tag
    // kTimelineActionTag), narrows the clone to `narrowTo` when given, runs it on `target` (its
    // animation target) or on this layer, and hands it to onStart. Null without a timeline.
    QZActionTimeline* startClone(bool stopOthers, engine::Node* target, const AnimationStartCallback& onStart,
                                 const char* narrowTo, bool framesOnly);
    // Forgets what an earlier file left on this layer: its timeline (stopped and released), the
    // clones it runs, the background pieces and the clip area.
    void clearEarlierContent();

    QZActionTimeline* _actionTimeline = nullptr;  // retained
};
