#pragma once
// The layout layer of the UI editor's first dialect: root "widgetTree" (the node tree, whose root
// describes this layer), optional sprite sheets ("textures" with their pictures "texturesPng",
// relative to the layout file's folder) and "animation"/"actionlist" (named animations).
//
// Node objects carry "classname" and "options" (which repeats "classname", the kind the options
// reader goes by) and "children". Positions, also those of animation frames, count from the
// parent's anchor point. When the file lists sprite sheets (as many pictures as sheets, at least
// one), sprite and button pictures are sprite-frame names. Animations become engine actions held
// in QZJsonAnimation records, played, stopped and queried by name; they have no timeline, so the
// plays answer null.
//
// Damaged content is logged with the file name and read as far as it goes: a root other than a
// "Panel" is read as a plain root (its options ignored), unknown classes are skipped with their
// subtree, frames out of order last no time. Reading again starts from an empty layer: no node,
// registry entry, animation record or sprite-frame mode of the earlier file survives.
// Main thread only.

#include <map>
#include <memory>
#include <string>

#include "framework/layout/QZLayerJson.h"

namespace engine {
class FiniteTimeAction;
class ActionInterval;
}  // namespace engine

class PreloadJsonResourceInfo;
class QZJsonAnimation;

class QZLayerJson1x : public QZLayerJson {
  public:
    // Reads `file` (initFromJsonFile). Autoreleased; null with a log line when it cannot.
    static QZLayerJson1x* create(const char* file);
    // The dialect maker QZLayerJson::create uses for this dialect: a new, uninitialised layer.
    static QZLayerJson* makeDialect();

    QZLayerJson1x();
    ~QZLayerJson1x() override;

    // False when the file cannot be read or parsed, or initFromJson refuses it.
    virtual bool initFromJsonFile(const char* file);
    // Initialises the layer, runs the base step and reads the tree; false when the layer cannot
    // initialise or the tree has no "widgetTree".
    bool initFromJson(skel::Json* tree, const char* file) override;
    // Colour and opacity cascading on for every node made; the second dialect's kinds give null.
    engine::Node* createJsonNodeByType(const char* name, int type, const char* file1, const char* file2,
                                       bool horizontal) override;

    // --- animation (by name; an absent name plays and stops nothing, durations 0, flags false) ---
    // Plays the named animation; loop, target and onStart are not used (looping comes from the
    // file). Null.
    QZActionTimeline* playAnimation(const char* name, bool stopOthers, bool loop, engine::Node* target,
                                    const AnimationStartCallback& onStart) override;
    // Every animation, in name order. Null.
    QZActionTimeline* playAllAnimation(bool stopOthers, bool loop, engine::Node* target,
                                       const AnimationStartCallback& onStart) override;
    virtual void stopAnimation(const char* name);
    void stopAllAnimation() override;
    float getAnimationDuration(const char* name) override;
    virtual bool isAnimationLoop(const char* name);
    // True while any node of the animation runs an action with that node's action tag.
    virtual bool isAnimationPlaying(const char* name);
    bool isSpriteFrameMode() const { return _spriteFrameMode; }
    // The record of that name, or null.
    const QZJsonAnimation* getJsonAnimation(const char* name) const;

    // --- the file format ---
    // The kind of a node object by its "classname"; kJsonNodeNone for any other.
    static int getJsonNodeType(const skel::Json* object);
    // The "path" text of member `key` of the options, or null.
    static const char* getJsonOptionsPath(const skel::Json* options, const char* key);

    // --- reading steps (each gives the node kept for the object, or null to drop it) ---
    engine::Node* readJsonNode(const skel::Json* object, engine::Node* node);
    engine::Node* createAndReadJsonNode(const skel::Json* object);
    engine::Node* readJsonNodeOptions(const skel::Json* options, engine::Node* node, int* type);
    void readAllJsonAnimation(const skel::Json* animation);
    void readJsonAnimation(const skel::Json* animation);
    // The action of one animated node, or null; raises *longest to the entry's last frame time.
    engine::Action* readJsonNodeAnimation(engine::Node* node, const skel::Json* entry, bool loop,
                                          float unittime, float* longest);
    // One frame step lasting `seconds`: move, rotate, scale and fade together, eased by "tweenType".
    engine::FiniteTimeAction* readJsonNodeAnimationFrame(engine::Node* node, const skel::Json* frame,
                                                         float seconds);
    // The engine ease action of a "tweenType" (0 or unknown: `action` itself).
    static engine::ActionInterval* easeByTweenType(engine::ActionInterval* action, int tweenType);

    // --- the preloader's walk over this format (its worker threads; QZLayerJsonPreload) ---
    // Collects into `info` the sprite-sheet pictures (sprite-frame mode) or the pictures of the
    // sprites, buttons and bitmap-font labels, and in both modes the skeletons with their atlas
    // pages.
    static void parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const skel::Json* tree);
    static void parseJsonPreloadNode(const skel::Json* node, PreloadJsonResourceInfo* info,
                                     bool spriteFrameMode);

  private:
    bool _spriteFrameMode = false;
    std::map<std::string, std::unique_ptr<QZJsonAnimation>> _animations;
};
