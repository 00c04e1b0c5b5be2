/*
 * Drives a skeletal animation node built from cached skeleton data, from data read for this node
 * alone, or from data lent by the caller; which of these applies decides what the node must
 * release and how clone makes its copy. On each update the base class steps first, then bound
 * nodes are moved to their bones and slot fades advance, so both work on the pose of that step.
 * Pictures put into slots at run time live in _replacements, and slots refer to them by plain
 * pointer, so an entry may go only when its slot is given another attachment or the node is
 * destroyed. Bone lookups that yield positions depend on a bone named "root".
 */
#include "framework/skeleton/QZSkeletonAnimation.h"

#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/math/AffineTransform.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/skeleton/QZSkeletonData.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "framework/utils/QZStringsInternal.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "skeleton/EngineTextureLoader.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SkeletonJson.h"
#include "skeleton/SlotTextureRegistry.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;
using qz::orEmpty;

namespace {
const char* const kTag = "QZUtils";

// Null and the empty string both count as missing; the creation and picture methods use this to
// refuse such names before loading.
bool hasText(const char* text) {
    return text && *text;
}

// Pixel coordinates from page-normalised ones: the product may land a hair below the whole
// number it stands for, which plain truncation would turn into the pixel before.
int toPixel(float pageSize, float normalised) {
    // A product of 299.9999 becomes 300, while 299.5 still gives 299: the small addition only
    // repairs float error and does not round to the nearest pixel.
    return static_cast<int>(pageSize * normalised + 1e-3f);
}
}  // namespace

// ---------------------------------------------------------------- creation

QZSkeletonAnimation* QZSkeletonAnimation::createWithFile(const char* name, float scale) {
    // One base name serves both files: "hero" asks for hero.json and hero.atlas.
    const std::string base = orEmpty(name);
    // The joined strings are temporaries that live until this call returns, so the pointers must
    // not be kept beyond it.
    return createWithFile((base + ".json").c_str(), (base + ".atlas").c_str(), scale);
}

// The unnamed scale has no effect, because the cache is asked by the two file names alone. The
// overload that takes an Atlas is the one that applies its scale.
QZSkeletonAnimation* QZSkeletonAnimation::createWithFile(const char* skeletonFile, const char* atlasFile,
                                                         float) {
    QZSkeletonData* data = QZSkeletonDataCache::getInstance()->addSkeletonData(skeletonFile, atlasFile);
    return data ? createWithData(data) : nullptr;
}

QZSkeletonAnimation* QZSkeletonAnimation::createWithData(QZSkeletonData* data) {
    if (!data) return nullptr;
    return engine::createWith<QZSkeletonAnimation>(
        [&](QZSkeletonAnimation* node) { return node->initWithCachedData(data); });
}

// The node takes no hold on this data, so the caller must keep it alive for as long as the node or
// a clone of it exists.
QZSkeletonAnimation* QZSkeletonAnimation::createWithData(const skel::SkeletonData* data) {
    if (!data) return nullptr;
    return engine::createWith<QZSkeletonAnimation>(
        [&](QZSkeletonAnimation* node) { return node->initWithRuntimeData(data); });
}

// Reads the skeleton afresh at the given scale, without the cache. The node becomes owner of the
// skeleton data, but the atlas stays with the caller.
QZSkeletonAnimation* QZSkeletonAnimation::createWithFile(const char* skeletonFile, const skel::Atlas* atlas,
                                                         float scale) {
    if (!atlas || !hasText(skeletonFile)) {
        engine::Log::print(kTag, "createWithFile: no atlas or skeleton file for %s", orEmpty(skeletonFile));
        return nullptr;
    }
    skel::SkeletonJson reader(atlas);
    reader.setScale(scale);
    std::unique_ptr<skel::SkeletonData> data = reader.readSkeletonDataFile(skeletonFile);
    if (!data) {
        engine::Log::print(kTag, "create spine data failed: %s", skeletonFile);
        return nullptr;
    }
    return engine::createWith<QZSkeletonAnimation>([&](QZSkeletonAnimation* node) {
        // The plain pointer is taken in a statement of its own: argument order is unspecified, so
        // calling data.get() next to std::move(data) could yield null.
        const skel::SkeletonData* raw = data.get();
        if (!node->initWithData(raw, std::move(data))) return false;
        // This path calls initWithData directly instead of one of the init methods below, so it
        // has to run the common finishing step itself.
        node->afterInit();
        return true;
    });
}

QZSkeletonAnimation::QZSkeletonAnimation() = default;

QZSkeletonAnimation::~QZSkeletonAnimation() {
    // Slots may still point at replacements; nothing reads them past this point.
    _replacements.clear();
    // Balances the retain in initWithCachedData, the only place that sets _cachedData.
    engine::safeRelease(_cachedData);
    _bindings.clear();
    _fades.clear();
    _trackNames.clear();
}

bool QZSkeletonAnimation::initWithFiles(const char* skeletonFile, const char* atlasFile, float scale) {
    if (!hasText(skeletonFile) || !hasText(atlasFile) || !initWithFile(skeletonFile, atlasFile, scale)) {
        engine::Log::print(kTag, "create spine data failed: %s, %s", orEmpty(skeletonFile),
                           orEmpty(atlasFile));
        return false;
    }
    // The names are kept because clone loads its copy from them when the node owns its data.
    _skeletonFile = skeletonFile;
    _atlasFile = atlasFile;
    _ownsSkeletonData = true;
    afterInit();
    return true;
}

bool QZSkeletonAnimation::initWithCachedData(QZSkeletonData* data) {
    if (!data || !initWithData(data->getSkeletonData())) return false;
    // The data is stored and retained only after the base has accepted it, so a failed init leaves
    // no reference behind for the destructor to release.
    _cachedData = data;
    _cachedData->retain();
    _ownsSkeletonData = false;
    afterInit();
    return true;
}

bool QZSkeletonAnimation::initWithRuntimeData(const skel::SkeletonData* data) {
    if (!data || !initWithData(data)) return false;
    _ownsSkeletonData = false;
    afterInit();
    return true;
}

// Common last step of the ways to create a node. Cascading lets the node's opacity and colour
// reach its children, and computing the world transform now gives bones usable positions before
// the first update.
void QZSkeletonAnimation::afterInit() {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    updateWorldTransform();
}

void QZSkeletonAnimation::onEnter() {
    doOnEnter();
    SkeletonNode::onEnter();
}

void QZSkeletonAnimation::onExit() {
    doOnExit();
    SkeletonNode::onExit();
}

// ---------------------------------------------------------------- per frame

void QZSkeletonAnimation::update(float dt) {
    // A listener or a bound node's parent may release this node during the step.
    engine::RefPtr<QZSkeletonAnimation> keepAlive(this);
    // The base step has to come first: bindings read the bone positions it leaves, and a fade's
    // alpha is written last so that it holds for this step.
    SkeletonNode::update(dt);
    if (!_bindings.empty()) updateBindings();
    // A step of 0 or less leaves the fades where they are. Bindings still run then, since this
    // node or a bound node's parent may have moved.
    if (!_fades.empty() && dt > 0) updateFades(dt);
}

// The bone's point goes from this node's space to the world and from there into the space of the
// bound node's parent, so the bound node may sit anywhere in the scene. Rotation and scale are
// combined by adding and multiplying along the parent chains, which takes no account of skew.
void QZSkeletonAnimation::updateBindings() {
    bool totalsKnown = false;
    float totalRotation = 0, totalScaleX = 1, totalScaleY = 1;
    for (const Binding& b : _bindings) {
        engine::Node* parent = b.node->getParent();
        // A bound node without a parent has no space to be placed in; its binding is kept and
        // takes effect once it gets one.
        if (!parent) continue;
        const Vec2 local(b.root->worldX + b.bone->worldX + b.offsetX,
                         b.root->worldY + b.bone->worldY + b.offsetY);
        b.node->setPosition(parent->convertToNodeSpace(convertToWorldSpace(local)));
        if (!b.followRotation && !b.followScale) continue;
        // These totals depend on this node and its ancestors only, so they are worked out at most
        // once per call, and not at all when no binding follows rotation or scale.
        if (!totalsKnown) {
            for (const engine::Node* n = this; n; n = n->getParent()) {
                totalRotation += n->getRotation();
                totalScaleX *= n->getScaleX();
                totalScaleY *= n->getScaleY();
            }
            totalsKnown = true;
        }
        float parentsRotation = 0, parentsScaleX = 1, parentsScaleY = 1;
        // Starts at the parent because the bound node's own rotation and scale are what is being
        // computed.
        for (const engine::Node* n = parent; n; n = n->getParent()) {
            parentsRotation += n->getRotation();
            parentsScaleX *= n->getScaleX();
            parentsScaleY *= n->getScaleY();
        }
        if (b.followRotation) {
            // Bone angles are negated because they turn the opposite way to node angles. Bone 30,
            // root 0, offset 10 and equal chains of 20 give -30 + 10 + 20 - 20 = -20. For a direct
            // child of this node the two chain sums cancel out.
            b.node->setRotation(-b.bone->getWorldRotationX() - b.root->getWorldRotationX() +
                                b.rotationOffset + totalRotation - parentsRotation);
        }
        if (b.followScale) {
            // Dividing by the parents' scale leaves the size the bone has on screen: bone 2, root
            // 1, total 0.5, parents 0.25 and factor 1 give 4, which the parents shrink back to 1.
            b.node->setScaleX(b.bone->getWorldScaleX() * b.root->getWorldScaleX() * totalScaleX /
                              parentsScaleX * b.scaleFactor);
            b.node->setScaleY(b.bone->getWorldScaleY() * b.root->getWorldScaleY() * totalScaleY /
                              parentsScaleY * b.scaleFactor);
        }
    }
}

void QZSkeletonAnimation::updateFades(float dt) {
    // Finished fades are collected first, since stopSlotFadeTo erases from _fades and would
    // invalidate the loop running over it.
    std::vector<skel::Slot*> finished;
    for (const Fade& f : _fades) {
        float a = f.step * dt + f.slot->a;
        // The sign of the step tells which side counts as past the target. Alpha 0.1 with step -2
        // and dt 0.1 would land on -0.1 and is set to the target 0 instead, so a long frame cannot
        // overshoot.
        if ((f.step > 0 && a >= f.target) || (f.step < 0 && a <= f.target)) {
            a = f.target;
            finished.push_back(f.slot);
        }
        f.slot->a = a;
    }
    for (skel::Slot* slot : finished) stopSlotFadeTo(slot);
}

void QZSkeletonAnimation::onAnimationStateEvent(int trackIndex, skel::EventType type,
                                                const skel::Event* event, int loopCount) {
    SkeletonNode::onAnimationStateEvent(trackIndex, type, event, loopCount);
    if (type != skel::EventType::Start) return;
    // The entry is read after the base has handled the event. A track without an entry or
    // animation at that point keeps the name recorded before.
    const skel::TrackEntry* entry = getCurrent(trackIndex);
    if (entry && entry->animation) _trackNames[trackIndex] = entry->animation->getName();
}

// ---------------------------------------------------------------- animation

skel::TrackEntry* QZSkeletonAnimation::playAnimation(const char* name, bool loop, int track) {
    // playAnimationReverse leaves the time scale at -1, so a negative scale is turned round here
    // at the same speed: -0.5 becomes 0.5. A scale of 0 stays 0, so a paused node remains paused
    // until resumeAllAnimation.
    if (getTimeScale() < 0) setTimeScale(-getTimeScale());
    return setAnimation(track, orEmpty(name), loop);
}

skel::TrackEntry* QZSkeletonAnimation::addAnimation(const char* name, bool loop, int track, float delay) {
    return SkeletonNode::addAnimation(track, orEmpty(name), loop, delay);
}

void QZSkeletonAnimation::stopAnimation(int track) {
    clearTrack(track);
}

void QZSkeletonAnimation::stopAllAnimation() {
    clearTracks();
}

const skel::Animation* QZSkeletonAnimation::getAnimation(const char* name) const {
    return name ? getSkeletonData()->findAnimation(name) : nullptr;
}

const skel::EventData* QZSkeletonAnimation::getEvent(const char* name) const {
    return name ? getSkeletonData()->findEvent(name) : nullptr;
}

// Runs the animation forward to just before its end in one large step, then lets time flow
// backwards from there. The negative time scale belongs to the node, so other tracks run backwards
// too until playAnimation or resumeAllAnimation sets it forward again.
skel::TrackEntry* QZSkeletonAnimation::playAnimationReverse(const char* name, bool loop) {
    skel::TrackEntry* entry = playAnimation(name, loop, 0);
    if (!entry) return nullptr;
    float duration = entry->animation->getDuration();
    // A loop played backwards needs rounds to use up: a 2 second animation starts from about 20000
    // seconds and so repeats about 10000 times before reaching 0.
    if (loop) duration *= 10000;
    // The scale must be 1 for the step below to count in full; with a paused node it would not
    // move the track at all.
    setTimeScale(1);
    // This is the complete update of this class, so bound nodes are placed and running fades
    // advance by the same span.
    update(duration - 0.01f);
    setTimeScale(-1);
    return entry;
}

// An empty track counts as completed. The time is compared with a single duration and not folded
// back for loops, so a 2 second loop whose entry stands at 2.5 is reported as completed.
bool QZSkeletonAnimation::isSkeletonAniCompleted(int track) const {
    const skel::TrackEntry* entry = getCurrent(track);
    if (!entry || !entry->animation) return true;
    return entry->time >= entry->animation->getDuration();
}

bool QZSkeletonAnimation::isAnimationLoop(int track) const {
    if (track < 0 || track >= getState()->getTrackCount()) return false;
    const skel::TrackEntry* entry = getCurrent(track);
    return entry && entry->loop;
}

std::string QZSkeletonAnimation::getPlayingAnimationName(int track) const {
    const skel::TrackEntry* entry = getCurrent(track);
    return entry && entry->animation ? entry->animation->getName() : std::string();
}

// Gives the name noted at the track's latest Start event, so it is still there after the track has
// been cleared. getPlayingAnimationName asks the current entry instead and is empty then.
std::string QZSkeletonAnimation::getAnimationName(int track) const {
    auto it = _trackNames.find(track);
    return it == _trackNames.end() ? std::string() : it->second;
}

void QZSkeletonAnimation::setAnimationMix(const char* from, const char* to, float duration, int) {
    if (!from || !to || !setMix(from, to, duration)) {
        engine::Log::print(kTag, "setAnimationMix: unknown animation %s or %s", orEmpty(from), orEmpty(to));
    }
}

// A mix has a direction, so each ordered pair is set: three names make six calls. An unknown name
// is logged for each pair it appears in, and the remaining pairs are still set.
void QZSkeletonAnimation::setAnimationMix(const char** names, int count, float duration, int unused) {
    if (!names) return;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            if (i != j) setAnimationMix(names[i], names[j], duration, unused);
        }
    }
}

// The previous scale is not remembered, so resumeAllAnimation must be told which one to use.
void QZSkeletonAnimation::pauseAllAnimation() {
    setTimeScale(0);
}

void QZSkeletonAnimation::resumeAllAnimation(float scale) {
    setTimeScale(scale);
}

// Stops one entry only, while other tracks go on. The node's own time scale is separate, so
// resuming an entry does not wake a node that was paused as a whole.
void QZSkeletonAnimation::pauseAnimation(skel::TrackEntry* entry) {
    if (entry) entry->timeScale = 0;
}

void QZSkeletonAnimation::resumeAnimation(skel::TrackEntry* entry, float scale) {
    if (entry) entry->timeScale = scale;
}

// Only the entry's time changes here, without a range check; the pose follows when the skeleton is
// next updated.
void QZSkeletonAnimation::seekAnimation(skel::TrackEntry* entry, float time) {
    if (entry) entry->time = time;
}

// Returns the time of the first matching key, going through timelines in their stored order. A
// null text accepts any string value. A key at the very start gives 0, so callers must test for a
// negative result to detect a miss.
float QZSkeletonAnimation::getAnimationEventTime(const char* animation, const char* event, const char* text,
                                                 int timeline) const {
    const skel::Animation* anim = getAnimation(animation);
    if (!anim || !event) return -1.0f;
    const auto& timelines = anim->getTimelines();
    const int count = static_cast<int>(timelines.size());
    if (timeline != -1 && (timeline < 0 || timeline >= count)) return -1.0f;
    // The index counts timelines of every kind, not just event ones: with four timelines, -1
    // searches 0 to 3 and 2 searches only the third. Without timelines, last becomes -1 and the
    // loop does not run.
    const int first = timeline == -1 ? 0 : timeline;
    const int last = timeline == -1 ? count - 1 : timeline;
    for (int i = first; i <= last; ++i) {
        const auto* events =
            dynamic_cast<const skel::EventTimeline*>(timelines[static_cast<size_t>(i)].get());
        if (!events) continue;
        for (const auto& key : events->events) {
            if (!key->data || key->data->name != event) continue;
            if (text && key->stringValue != text) continue;
            return key->time;
        }
    }
    return -1.0f;
}

// ---------------------------------------------------------------- slots and bones

skel::Bone* QZSkeletonAnimation::rootBone() const {
    // The lookup is by name, not by hierarchy. In a skeleton without a bone called "root", bone
    // positions come out as zero and bindNodeToBone and getSlotInfo fail.
    return findBone("root");
}

// Uses the same sum of root and bone coordinates as updateBindings and getSlotInfo, so the three
// must be changed together. A missing bone gives (0, 0), which cannot be told from a bone at the
// origin.
Vec2 QZSkeletonAnimation::getBonePosition(const skel::Bone* bone) const {
    const skel::Bone* root = rootBone();
    if (!bone || !root) return Vec2();
    return Vec2(root->worldX + bone->worldX, root->worldY + bone->worldY);
}

Vec2 QZSkeletonAnimation::getBonePosition(const char* boneName) const {
    return getBonePosition(boneName ? findBone(boneName) : nullptr);
}

// For an unknown bone this is the world position of the node's own origin.
Vec2 QZSkeletonAnimation::getBoneWorldPosition(const char* boneName) const {
    return convertToWorldSpace(getBonePosition(boneName));
}

Vec2 QZSkeletonAnimation::getSlotPosition(const skel::Slot* slot) const {
    return slot ? getBonePosition(&slot->bone) : Vec2();
}

Vec2 QZSkeletonAnimation::getSlotPosition(const char* slotName) const {
    return getSlotPosition(slotName ? findSlot(slotName) : nullptr);
}

Vec2 QZSkeletonAnimation::getSlotWorldPosition(const char* slotName) const {
    return convertToWorldSpace(getSlotPosition(slotName));
}

// Finds where the bone's origin lies within the region picture, as a fraction of its size. The
// region's offset is reversed, turned back by its rotation and divided by the scaled size; 0.5 is
// added because the offset leads to the centre. With rotation 0, x 10, width 40 and scale 1, the
// result is -10 / 40 + 0.5 = 0.25.
void QZSkeletonAnimation::getSlotAnchorPoint(const skel::Slot* slot, Vec2& out) const {
    const skel::Attachment* attachment = slot ? slot->getAttachment() : nullptr;
    if (!attachment || attachment->getType() != skel::Attachment::Type::Region) {
        out = Vec2();
        return;
    }
    const auto* region = static_cast<const skel::RegionAttachment*>(attachment);
    const double r = region->rotation * (3.1415926 / 180);
    const double c = std::cos(r), s = std::sin(r);
    const double x = region->x, y = region->y;
    out.x = static_cast<float>(((-x) * c + (-y) * s) / (region->width * region->scaleX) + 0.5);
    out.y = static_cast<float>(((-y) * c - (-x) * s) / (region->height * region->scaleY) + 0.5);
}

Vec2 QZSkeletonAnimation::getSlotAnchorPoint(const char* slotName) const {
    Vec2 out;
    getSlotAnchorPoint(slotName ? findSlot(slotName) : nullptr, out);
    return out;
}

bool QZSkeletonAnimation::getSlotInfo(const skel::Slot* slot, Vec2& anchor, Vec2& position, Size& size,
                                      float& rotation) const {
    const skel::Attachment* attachment = slot ? slot->getAttachment() : nullptr;
    const skel::Bone* root = rootBone();
    // Checked before anything is written, so the output arguments keep their old values when the
    // method returns false.
    if (!attachment || attachment->getType() != skel::Attachment::Type::Region || !root) return false;
    const auto* region = static_cast<const skel::RegionAttachment*>(attachment);
    getSlotAnchorPoint(slot, anchor);
    size = Size(region->width, region->height);
    // The position lies in the space of this node's parent, but the node's own scale and rotation
    // are not applied to it. Likewise the size is the region's unscaled one, and the rotation is
    // the bone's own, relative to its parent bone.
    position = Vec2(getPositionX() + root->worldX + slot->bone.worldX,
                    getPositionY() + root->worldY + slot->bone.worldY);
    rotation = slot->bone.rotation;
    return true;
}

bool QZSkeletonAnimation::getSlotInfo(const char* slotName, Vec2& anchor, Vec2& position, Size& size,
                                      float& rotation) const {
    return getSlotInfo(slotName ? findSlot(slotName) : nullptr, anchor, position, size, rotation);
}

// A running fade is not stopped by this: its next step goes on from the alpha set here.
void QZSkeletonAnimation::setSlotOpacity(const char* slotName, unsigned char opacity) {
    if (skel::Slot* slot = slotName ? findSlot(slotName) : nullptr) slot->a = opacity / 255.0f;
}

unsigned char QZSkeletonAnimation::getSlotOpacity(const char* slotName) const {
    const skel::Slot* slot = slotName ? findSlot(slotName) : nullptr;
    // An unknown slot reads as fully opaque.
    return slot ? static_cast<unsigned char>(slot->a * 255) : 255;
}

// A duration of 0 or less does nothing at all; setSlotOpacity is the way to change a slot at once.
void QZSkeletonAnimation::slotFadeTo(const char* slotName, float duration, unsigned char opacity) {
    skel::Slot* slot = slotName ? findSlot(slotName) : nullptr;
    if (!slot || duration <= 0) return;
    if (static_cast<unsigned char>(slot->a * 255) == opacity) return;
    // Keeps at most one fade per slot. Two of them would both add their step to the same alpha in
    // each update.
    stopSlotFadeTo(slot);
    const float target = opacity / 255.0f;
    // The step is alpha per second: going from 1 to 0 in 2 seconds gives -0.5, and a frame of 0.1
    // seconds then takes off 0.05.
    _fades.push_back(Fade{slot, (target - slot->a) / duration, target});
}

void QZSkeletonAnimation::stopSlotFadeTo(const char* slotName) {
    if (const skel::Slot* slot = slotName ? findSlot(slotName) : nullptr) stopSlotFadeTo(slot);
}

// Stopping at the first match is enough, because slotFadeTo removes an old fade before adding a
// new one. The slot keeps the alpha it has reached.
void QZSkeletonAnimation::stopSlotFadeTo(const skel::Slot* slot) {
    for (auto it = _fades.begin(); it != _fades.end(); ++it) {
        if (it->slot == slot) {
            _fades.erase(it);
            return;
        }
    }
}

void QZSkeletonAnimation::clearSlotFadeTo() {
    _fades.clear();
}

// Only records the link: the node is not added as a child here and gets its place at the next
// update. Binding the same node again adds a second entry, and as the later one is applied last,
// it decides the position.
bool QZSkeletonAnimation::bindNodeToBone(engine::Node* node, const std::string& boneName, const Vec2& offset,
                                         bool followRotation, float rotationOffset, bool followScale,
                                         float scaleFactor) {
    skel::Bone* bone = findBone(boneName);
    skel::Bone* root = rootBone();
    if (!node || !bone || !root) return false;
    _bindings.push_back(Binding{node, root, bone, offset.x, offset.y, followRotation, rotationOffset,
                                followScale, scaleFactor});
    return true;
}

// Takes away one entry per call, the oldest one for this node.
void QZSkeletonAnimation::removeBindNode(engine::Node* node) {
    for (auto it = _bindings.begin(); it != _bindings.end(); ++it) {
        if (it->node == node) {
            _bindings.erase(it);
            return;
        }
    }
}

// ---------------------------------------------------------------- slot pictures

void QZSkeletonAnimation::dropReplacementShownBy(skel::Slot* slot) {
    // The match is by address, so attachments belonging to the skeleton itself are never freed
    // here. After a match the slot's pointer dangles, so the caller must set another attachment
    // straight away.
    const skel::Attachment* shown = slot->getAttachment();
    if (!shown) return;
    for (auto it = _replacements.begin(); it != _replacements.end(); ++it) {
        if (it->attachment.get() == shown) {
            _replacements.erase(it);
            return;
        }
    }
}

// Builds a one-region atlas for the picture and an attachment that takes over the old geometry.
// The steps that can fail come before the slot is touched, so on false it still shows what it did
// before.
bool QZSkeletonAnimation::setSlotTexture(const char* slotName, const char* imageFile, const char* format,
                                         bool flip) {
    skel::Slot* slot = slotName ? findSlot(slotName) : nullptr;
    if (!slot) return false;
    if (!hasText(imageFile)) {
        engine::Log::print(kTag, "setSlotTexture: no picture for slot %s", slotName);
        return false;
    }
    // The picture's size goes into the atlas text; without a picture the slot stays as it is.
    engine::Texture2D* texture = skel::SlotTextureRegistry::getInstance().get(imageFile);
    // The registry goes first because the overload taking a texture passes a registered key here,
    // not a path that could be loaded.
    if (!texture) texture = engine::TextureCache::getInstance()->addImage(imageFile);
    if (!texture) {
        engine::Log::print(kTag, "setSlotTexture: cannot load %s for slot %s", imageFile, slotName);
        return false;
    }

    // The geometry template: the slot's setup picture, else what it shows now (possibly this
    // node's earlier replacement, which is read here before it is freed below).
    const skel::Attachment* templ = nullptr;
    // Preferring the setup picture makes repeated replacements use the same geometry, whatever the
    // slot happens to show at the time.
    if (!slot->data.attachmentName.empty()) templ = getAttachment(slot->data.name, slot->data.attachmentName);
    if (!templ) templ = slot->getAttachment();
    if (!templ || templ->getType() != skel::Attachment::Type::Region) {
        engine::Log::print(kTag, "setSlotTexture: slot %s has no region picture to take the place of",
                           slotName);
        return false;
    }
    const auto* geometry = static_cast<const skel::RegionAttachment*>(templ);

    const Size picture = texture->getContentSize();
    const std::string text = QZSkeletonDataCache::oneRegionAtlasText(
        imageFile, hasText(format) ? format : "RGBA8888", picture.width, picture.height, flip);
    Replacement replacement;
    // Atlas and attachment are kept together in one Replacement because the attachment draws from
    // a region that belongs to this atlas.
    replacement.atlas = skel::Atlas::createFromText(text, "", skel::EngineTextureLoader::create());
    if (!replacement.atlas) {
        engine::Log::print(kTag, "setSlotTexture: cannot build the atlas of %s", imageFile);
        return false;
    }
    skel::AtlasAttachmentLoader loader(replacement.atlas.get());
    replacement.attachment = loader.newRegionAttachment("qzattachment", "qzattachment");
    if (!replacement.attachment) {
        engine::Log::print(kTag, "setSlotTexture: no region in the atlas of %s", imageFile);
        return false;
    }
    skel::RegionAttachment& a = *replacement.attachment;
    a.x = geometry->x;
    a.y = geometry->y;
    a.scaleX = geometry->scaleX;
    a.scaleY = geometry->scaleY;
    a.rotation = geometry->rotation;
    // Size is taken from the old picture, not the new one, so a picture of other proportions is
    // stretched to fit.
    a.width = geometry->width;
    a.height = geometry->height;
    // Has to follow the assignments above, since it derives the corner offsets from them.
    a.updateOffset();

    dropReplacementShownBy(slot);  // `geometry` may dangle from here on
    // Must come before the move below, which empties the local Replacement. The attachment itself
    // stays at its address when its owner moves, so the slot's pointer remains valid even when the
    // vector grows.
    slot->setAttachment(replacement.attachment.get());
    _replacements.push_back(std::move(replacement));
    return true;
}

// Lends the texture to the file-based overload under a fixed key. The result is held in a variable
// so that the key is removed after success and failure alike.
bool QZSkeletonAnimation::setSlotTexture(const char* slotName, engine::Texture2D* texture, bool flip) {
    if (!texture) {
        engine::Log::print(kTag, "setSlotTexture: null texture for slot %s", orEmpty(slotName));
        return false;
    }
    skel::SlotTextureRegistry& registry = skel::SlotTextureRegistry::getInstance();
    registry.add(kSlotTextureKey, texture);
    const bool done = setSlotTexture(slotName, kSlotTextureKey, "RGBA8888", flip);
    registry.remove(kSlotTextureKey);
    return done;
}

// Leaves the slot showing nothing; the setup picture is not put back.
void QZSkeletonAnimation::clearSlotTexture(const char* slotName) {
    skel::Slot* slot = slotName ? findSlot(slotName) : nullptr;
    if (!slot) return;
    dropReplacementShownBy(slot);
    slot->setAttachment(nullptr);
}

// Overwrites the region's pixels in the atlas page itself, or clears them when the image is null.
// Whatever else draws that region of the page changes as well, including other nodes that share
// it, and clearSlotTexture does not bring the old pixels back.
bool QZSkeletonAnimation::setSlotAttachmentTexture(const char* slotName, const char* attachmentName,
                                                   engine::Image* image) {
    skel::Slot* slot = slotName ? findSlot(slotName) : nullptr;
    if (!slot) return false;
    const skel::Attachment* attachment = nullptr;
    if (hasText(attachmentName)) attachment = getAttachment(slot->data.name, attachmentName);
    // The order is the named attachment, then the one shown, then the setup one. An unknown name
    // therefore falls through to the shown attachment without an error.
    if (!attachment) attachment = slot->getAttachment();
    if (!attachment && !slot->data.attachmentName.empty()) {
        attachment = getAttachment(slot->data.name, slot->data.attachmentName);
    }
    if (!attachment) {
        engine::Log::print(kTag, "setSlotAttachmentTexture: slot %s shows no attachment", slotName);
        return false;
    }

    const skel::AtlasRegion* region = nullptr;
    int x = 0, y = 0;
    if (attachment->getType() == skel::Attachment::Type::Region) {
        const auto* r = static_cast<const skel::RegionAttachment*>(attachment);
        region = r->rendererObject;
        if (region && region->page) {
            // For an upright region these two values are its left and top edges. On a page 512
            // wide, 0.25 gives x = 128.
            x = toPixel(static_cast<float>(region->page->width), r->uvs[0]);
            y = toPixel(static_cast<float>(region->page->height), r->uvs[3]);
        }
    } else if (attachment->getType() == skel::Attachment::Type::Mesh) {
        const auto* m = static_cast<const skel::MeshAttachment*>(attachment);
        region = m->rendererObject;
        if (region && region->page) {
            x = toPixel(static_cast<float>(region->page->width), m->regionU);
            y = toPixel(static_cast<float>(region->page->height), m->regionV);
        }
    }
    if (!region || !region->page || !region->page->rendererObject) {
        engine::Log::print(kTag, "setSlotAttachmentTexture: %s of slot %s has no page texture",
                           attachment->getName().c_str(), slotName);
        return false;
    }
    // The place is computed for upright regions only; a rotated one would be written askew.
    if (region->rotate) {
        engine::Log::print(kTag, "setSlotAttachmentTexture: region %s is rotated in its atlas",
                           region->name.c_str());
        return false;
    }
    const int width = region->width, height = region->height;
    // The size must match exactly because the upload below reads width times height pixels from
    // the image's buffer.
    if (image && (image->getWidth() != width || image->getHeight() != height || !image->getData())) {
        engine::Log::print(kTag, "setSlotAttachmentTexture: picture of %dx%d for region %s of %dx%d",
                           image->getWidth(), image->getHeight(), region->name.c_str(), width, height);
        return false;
    }
    auto* page = static_cast<engine::Texture2D*>(region->page->rendererObject);
    // Declared outside the branch so that the buffer is still alive when updateWithData reads it
    // through `pixels`.
    std::vector<unsigned char> clear;
    const unsigned char* pixels = nullptr;
    if (image) {
        pixels = image->getData();
    } else {
        // Four zero bytes per pixel make transparent black; a region of 32 by 16 needs 2048 bytes.
        clear.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
        pixels = clear.data();
    }
    if (!page->updateWithData(pixels, x, y, width, height)) {
        engine::Log::print(kTag, "setSlotAttachmentTexture: region %s lies outside its page",
                           region->name.c_str());
        return false;
    }
    return true;
}

bool QZSkeletonAnimation::setSlotAttachmentTexture(const char* slotName, const char* attachmentName,
                                                   const std::string& imageFile) {
    auto* image = new engine::Image();
    const bool done = image->initWithImageFile(imageFile) &&  // the image logs why it cannot
                      setSlotAttachmentTexture(slotName, attachmentName, image);
    // Gives up the one reference that came with `new`. It is reached on success and on failure,
    // and the image is not needed once its pixels have been uploaded.
    image->release();
    return done;
}

// ---------------------------------------------------------------- touch and bounds

void QZSkeletonAnimation::setTouchAbleSize(const Size& size) {
    // The rectangle is laid out around the anchor as it is now: size 100 by 50 with anchor (0.5,
    // 0) starts at (-50, 0). A later change of anchor does not move it.
    const Vec2 anchor = getAnchorPoint();
    setCustomizeTouchRect(Rect(-size.width * anchor.x, -size.height * anchor.y, size.width, size.height),
                          true);
}

// A custom rectangle is left to QZBase; otherwise the touch is brought into node space and tested
// against the content rectangle there.
bool QZSkeletonAnimation::containsTouchLocation(engine::Touch* touch) {
    if (isCustomizeTouchRect()) return QZBase::containsTouchLocation(touch);
    if (!touch) return false;
    return getContentRectInNode().containsPoint(convertToNodeSpace(touch->getLocation()));
}

Rect QZSkeletonAnimation::getSpContentRectInNode() const {
    Rect box = SkeletonNode::getBoundingBox();
    const float sx = getScaleX(), sy = getScaleY();
    if (sx == 0 || sy == 0) return Rect(0, 0, 0, 0);  // nothing to undo a zero scale with
    // With a mirrored axis the box's far edge is the near one in node space. Scale -2, position
    // 100 and a box from 60 of width 80 give 140, then 40, then -40 and finally -20, with width
    // 40.
    if (sx < 0) box.origin.x += box.size.width;
    if (sy < 0) box.origin.y += box.size.height;
    box.origin.x -= getPositionX();
    box.origin.y -= getPositionY();
    if (sx < 0) box.origin.x = -box.origin.x;
    if (sy < 0) box.origin.y = -box.origin.y;
    box.origin.x /= std::fabs(sx);
    box.size.width /= std::fabs(sx);
    box.origin.y /= std::fabs(sy);
    box.size.height /= std::fabs(sy);
    return box;
}

// A turned node sends its node-space rectangle through the whole parent transform, giving the
// upright box around the turned one.
Rect QZSkeletonAnimation::getBoundingBox() const {
    if (getRotationSkewX() == 0) return SkeletonNode::getBoundingBox();
    return getNodeToParentAffineTransform().applyToRect(getSpContentRectInNode());
}

Rect QZSkeletonAnimation::getContentRectInWorld() {
    engine::Node* parent = getParent();
    return parent ? parent->getNodeToWorldAffineTransform().applyToRect(getBoundingBox()) : getBoundingBox();
}

// ---------------------------------------------------------------- clones

QZBase* QZSkeletonAnimation::clone(bool withEvents, bool deep) {
    // Cached data is shared and retained by the copy. A node that owns its data has the copy load
    // from the files through the cache, so the copy does not depend on this node's lifetime.
    // Otherwise the copy borrows the same data.
    QZSkeletonAnimation* copy = nullptr;
    if (_cachedData) {
        copy = createWithData(_cachedData);
    } else if (_ownsSkeletonData) {
        copy = createWithFile(_skeletonFile.c_str(), _atlasFile.c_str(), 1.0f);
    } else {
        copy = createWithData(getSkeletonData());
    }
    if (!copy) {
        engine::Log::print(kTag, "clone: cannot load %s, %s", _skeletonFile.c_str(), _atlasFile.c_str());
        return nullptr;
    }
    copy->_skeletonFile = _skeletonFile;
    copy->_atlasFile = _atlasFile;
    copyProperties(this, copy, withEvents);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    cloneSubNodes(this, copy, withEvents, deep);
    return copy;
}

// Borrows this node's skeleton data even when it is cached, without retaining it, so that data
// must outlive the copy. Child nodes are not cloned here, unlike in clone.
QZSkeletonAnimation* QZSkeletonAnimation::cloneWithSkeletonData(bool withProperties, bool withEvents) {
    QZSkeletonAnimation* copy = createWithData(getSkeletonData());
    if (!copy) return nullptr;
    copy->_skeletonFile = _skeletonFile;
    copy->_atlasFile = _atlasFile;
    if (withProperties) {
        copyProperties(this, copy, withEvents);
        copy->setOpacity(getOpacity());
        copy->setColor(getColor());
    }
    return copy;
}
