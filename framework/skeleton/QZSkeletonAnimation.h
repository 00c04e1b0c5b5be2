#pragma once
// The framework's skeletal-animation node: the skeleton runtime's node plus the interaction
// mix-in. Nodes made through the cache share one parsed skeleton per file. On top of the runtime
// node: animation helpers per track (play, queue, reverse play, recorded names, event times),
// slot pictures replaced by an image or rewritten in the atlas page, nodes bound to bones, slot
// opacity and timed slot fades, slot and bone positions, a touch rectangle and clones.
//
// Positions are in the node's own space unless a name says world. Bone-based positions add the
// root bone's world position to the bone's (skeletons keep their root at (0, 0)).
// Operations by slot, bone or animation name do nothing, or give a neutral answer, for a name
// the skeleton lacks. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "framework/base/QZBase.h"
#include "skeleton/SkeletonNode.h"

namespace engine {
class Image;
class Texture2D;
}  // namespace engine

namespace skel {
class RegionAttachment;
struct EventData;
}  // namespace skel

class QZSkeletonData;

class QZSkeletonAnimation : public skel::SkeletonNode, public QZBase {
  public:
    // Registry key under which setSlotTexture(slot, texture, flip) shows a texture for the
    // duration of the call.
    static constexpr const char* kSlotTextureKey = "_slotTextureKey_";

    // --- creation (autoreleased) ---
    // name + ".json" with name + ".atlas" through the cache. `scale` is accepted and not applied:
    // the shared data is read at scale 1. Null when the cache cannot load the files (it logs why).
    static QZSkeletonAnimation* createWithFile(const char* name, float scale);
    static QZSkeletonAnimation* createWithFile(const char* skeletonFile, const char* atlasFile, float scale);
    // On cached data, which the node retains. Null only for null data.
    static QZSkeletonAnimation* createWithData(QZSkeletonData* data);
    // On runtime data as it is, unretained: the data (and its atlas) must outlive the node.
    static QZSkeletonAnimation* createWithData(const skel::SkeletonData* data);
    // Reads the skeleton file itself on `atlas` (which must outlive the node) at `scale`, outside
    // the cache. Null with a log line when the file cannot be read.
    static QZSkeletonAnimation* createWithFile(const char* skeletonFile, const skel::Atlas* atlas,
                                               float scale);

    QZSkeletonAnimation();
    ~QZSkeletonAnimation() override;
    // Reads both files itself (no cache) and records their names; false with a log line on failure.
    bool initWithFiles(const char* skeletonFile, const char* atlasFile, float scale);

    int getQZInstanceType() const override { return kInstanceSkeletonAnimation; }
    void onEnter() override;
    void onExit() override;
    // Advances the animation, then moves the bound nodes, then steps the slot fades (by dt itself,
    // not scaled by the time scale).
    void update(float dt) override;
    // The runtime's box (parent space) while the X rotation skew is 0, else the node-space content
    // rectangle mapped to the parent.
    engine::Rect getBoundingBox() const override;

    // --- animation ---
    // Makes a negative time scale positive, then replaces what plays on the track. Null (the
    // runtime's answer) for an unknown name.
    skel::TrackEntry* playAnimation(const char* name, bool loop, int track = 0);
    skel::TrackEntry* addAnimation(const char* name, bool loop, int track = 0, float delay = 0);
    void stopAnimation(int track = 0);
    void stopAllAnimation();
    const skel::Animation* getAnimation(const char* name) const;
    const skel::EventData* getEvent(const char* name) const;
    // Plays the animation on track 0 backwards from just before its end (a looping one from just
    // before its 10000th lap): the node's time scale ends at -1. Null for an unknown name.
    skel::TrackEntry* playAnimationReverse(const char* name, bool loop);
    // True for an empty track or when the entry's time has reached its animation's duration.
    bool isSkeletonAniCompleted(int track = 0) const;
    bool isAnimationLoop(int track = 0) const;
    // The animation on the track now; "" when none.
    std::string getPlayingAnimationName(int track = 0) const;
    // The animation that last started on the track; "" when none has.
    std::string getAnimationName(int track = 0) const;
    // The trailing integer is accepted and unused.
    void setAnimationMix(const char* from, const char* to, float duration, int unused = 0);
    // Every ordered pair of two different names of the list.
    void setAnimationMix(const char** names, int count, float duration, int unused = 0);
    void pauseAllAnimation();
    void resumeAllAnimation(float scale = 1);
    void pauseAnimation(skel::TrackEntry* entry);
    void resumeAnimation(skel::TrackEntry* entry, float scale = 1);
    void seekAnimation(skel::TrackEntry* entry, float time);
    // Seconds into the animation of the first key of `event` (with that string when `text` is
    // given) on the event timeline of that index, or on every timeline for -1. -1.0 when the
    // animation, the event or the timeline index is not found.
    float getAnimationEventTime(const char* animation, const char* event, const char* text = nullptr,
                                int timeline = -1) const;

    // --- slots and bones ---
    engine::Vec2 getSlotPosition(const skel::Slot* slot) const;
    engine::Vec2 getSlotPosition(const char* slotName) const;
    engine::Vec2 getSlotWorldPosition(const char* slotName) const;
    engine::Vec2 getBonePosition(const skel::Bone* bone) const;
    engine::Vec2 getBonePosition(const char* boneName) const;
    engine::Vec2 getBoneWorldPosition(const char* boneName) const;
    // Where the bone's origin lies in the slot's region picture, as a fraction of its size (the
    // anchor that puts the picture on the bone). (0, 0) for a slot without a region attachment.
    void getSlotAnchorPoint(const skel::Slot* slot, engine::Vec2& out) const;
    engine::Vec2 getSlotAnchorPoint(const char* slotName) const;
    // Anchor as above, position in the parent's space without the node's scale or rotation, the
    // attachment's size and the slot bone's own rotation. False (outputs untouched) for a null
    // slot or a slot without a region attachment.
    bool getSlotInfo(const skel::Slot* slot, engine::Vec2& anchor, engine::Vec2& position, engine::Size& size,
                     float& rotation) const;
    bool getSlotInfo(const char* slotName, engine::Vec2& anchor, engine::Vec2& position, engine::Size& size,
                     float& rotation) const;
    void setSlotOpacity(const char* slotName, unsigned char opacity);
    // Alpha x 255, truncated; 255 for an unknown slot.
    unsigned char getSlotOpacity(const char* slotName) const;
    // Changes the slot's alpha linearly to opacity over `duration` seconds of frames, replacing a
    // running fade of the slot. Nothing for a duration <= 0 or when the opacity is already there.
    void slotFadeTo(const char* slotName, float duration, unsigned char opacity);
    void slotFadeIn(const char* slotName, float duration) { slotFadeTo(slotName, duration, 255); }
    void slotFadeOut(const char* slotName, float duration) { slotFadeTo(slotName, duration, 0); }
    // The slot keeps the alpha it has.
    void stopSlotFadeTo(const char* slotName);
    void stopSlotFadeTo(const skel::Slot* slot);
    void clearSlotFadeTo();
    // `node` follows the bone every frame while it has a parent: position (plus offset, skeleton
    // units), optionally rotation (plus rotationOffset degrees) and scale (times scaleFactor).
    // Not retained: unbind a node before it is destroyed. False for an unknown bone.
    bool bindNodeToBone(engine::Node* node, const std::string& boneName,
                        const engine::Vec2& offset = engine::Vec2(), bool followRotation = false,
                        float rotationOffset = 0, bool followScale = false, float scaleFactor = 1);
    // Removes the first binding of the node.
    void removeBindNode(engine::Node* node);

    // --- slot pictures ---
    // The slot shows the picture `imageFile` (a registry name first, else a file through the
    // texture cache) stretched over the place and size of the slot's own picture (its setup
    // attachment, else what it shows now). Replaces this node's earlier replacement in the slot.
    // False with a log line, the slot unchanged, when the picture cannot be loaded or the slot has
    // no region picture to take the geometry from; false silently for an unknown slot.
    bool setSlotTexture(const char* slotName, const char* imageFile, const char* format = "RGBA8888",
                        bool flip = false);
    bool setSlotTexture(const char* slotName, engine::Texture2D* texture, bool flip = false);
    // The slot shows nothing; this node's replacement there is freed.
    void clearSlotTexture(const char* slotName);
    // Rewrites the pixels of an attachment's region in its atlas page texture (every node on that
    // page shows it): with the image, which must be RGBA of exactly the region's size, or with
    // transparent pixels when image is null. The attachment is `attachmentName` when given and
    // found, else the one the slot shows, else its setup attachment. False with a log line for an
    // unknown slot or attachment, a rotated region, a page without texture or an image of another
    // size.
    bool setSlotAttachmentTexture(const char* slotName, const char* attachmentName, engine::Image* image);
    bool setSlotAttachmentTexture(const char* slotName, const char* attachmentName,
                                  const std::string& imageFile);

    // --- touch and bounds ---
    // Custom touch rectangle of `size` around the anchor point, node space.
    void setTouchAbleSize(const engine::Size& size);
    bool containsTouchLocation(engine::Touch* touch) override;
    // The runtime's bounding box brought into node space (scale and position undone).
    engine::Rect getSpContentRectInNode() const;

    // --- mix-in host operations ---
    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    engine::Size getContentScaleSize() override { return getBoundingBox().size; }
    // The bounding box in world space (as is without a parent).
    engine::Rect getContentRectInWorld() override;
    engine::Rect getContentRectInNode() override { return getSpContentRectInNode(); }
    // A node on the same data (cached data retained), file names, properties, opacity, colour and
    // cloned children. Null with a log line when an own-data node's files cannot be loaded.
    QZBase* clone(bool withEvents, bool deep) override;
    // A node on this node's runtime data, holding no reference on the cached data: keep another
    // holder alive as long as the clone lives. No children are copied.
    virtual QZSkeletonAnimation* cloneWithSkeletonData(bool withProperties, bool withEvents);
    void loadSpriteTextureAddSuffix(const char*, const char*, bool) override {}
    void loadSpriteTextureRemoveSuffix(const char*, bool) override {}

    // --- file names ---
    const std::string& getSkeletonDataFile() const { return _skeletonFile; }
    void setSkeletonDataFile(const char* file) { _skeletonFile = file ? file : ""; }
    const std::string& getAtlasFile() const { return _atlasFile; }
    void setAtlasFile(const char* file) { _atlasFile = file ? file : ""; }
    bool isOwnsSkeletonData() const { return _ownsSkeletonData; }
    QZSkeletonData* getCachedData() const { return _cachedData; }

  protected:
    bool initWithCachedData(QZSkeletonData* data);
    bool initWithRuntimeData(const skel::SkeletonData* data);
    void onAnimationStateEvent(int trackIndex, skel::EventType type, const skel::Event* event,
                               int loopCount) override;

  private:
    struct Replacement {
        std::unique_ptr<skel::Atlas> atlas;
        std::unique_ptr<skel::RegionAttachment> attachment;
    };
    struct Binding {
        engine::Node* node;  // not retained
        skel::Bone* root;
        skel::Bone* bone;
        float offsetX, offsetY;
        bool followRotation;
        float rotationOffset;
        bool followScale;
        float scaleFactor;
    };
    struct Fade {
        skel::Slot* slot;
        float step;    // alpha per second
        float target;  // 0..1
    };

    void afterInit();
    // Frees this node's replacement that the slot shows (if it shows one).
    void dropReplacementShownBy(skel::Slot* slot);
    void updateBindings();
    void updateFades(float dt);
    skel::Bone* rootBone() const;

    std::string _skeletonFile;
    std::string _atlasFile;
    bool _ownsSkeletonData = true;
    QZSkeletonData* _cachedData = nullptr;  // retained
    std::vector<Replacement> _replacements;
    std::vector<Binding> _bindings;
    std::vector<Fade> _fades;
    std::map<int, std::string> _trackNames;
};
