/*
 * Builds a key-frame timeline from a layout's JSON, binds its tracks to nodes and edits its
 * position keys. Reading goes from the animation to its tracks to their key frames, where a table
 * picks the reader for each track's property. Starting the action walks the target's descendants
 * and matches their action tags with those of the tracks, without entering nested layouts. Edits
 * that look at a track's node have an effect only after that binding, while the others work on a
 * timeline that was never started.
 */
#include "framework/layout/QZActionTimeline.h"

#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/storage/FileUtils.h"
#include "framework/base/QZBase.h"
#include "framework/layout/QZInnerActionFrame.h"
#include "framework/layout/QZLayerJson2x.h"
#include "framework/layout/QZLayoutReading.h"
#include "framework/utils/QZStringsInternal.h"
#include "skeleton/Json.h"
#include "timeline/AlphaFrame.h"
#include "timeline/AnchorPointFrame.h"
#include "timeline/ColorFrame.h"
#include "timeline/EventFrame.h"
#include "timeline/PositionFrame.h"
#include "timeline/RotationSkewFrame.h"
#include "timeline/ScaleFrame.h"
#include "timeline/TextureFrame.h"
#include "timeline/Timeline.h"
#include "timeline/VisibleFrame.h"
#include "timeline/ZOrderFrame.h"

using engine::Node;
using engine::Vec2;
using engine::timeline::Frame;
using engine::timeline::PositionFrame;
using engine::timeline::Timeline;

namespace {

using qz::orEmpty;

const char* const kTag = "QZActionTimeline";

// The fallback passed for an absent member is 0, for scales as well as for positions.
float cut(const skel::Json* object, const char* key) {
    return QZLayerJson2x::Json_getFloatRound2(object, key, 0);
}

using FrameReader = Frame* (*)(const skel::Json*);

// The key-frame reader of a track's "Property" (compared exactly), or null.
FrameReader readerFor(const char* property) {
    // A new kind of track needs a reader and an entry here. A property that is not listed gives a
    // track without key frames, not an error.
    static const struct {
        const char* property;
        FrameReader reader;
    } readers[] = {
        {"VisibleForFrame", &QZActionTimeline::readVisibleFrame},
        {"Position", &QZActionTimeline::readPositionFrame},
        {"Scale", &QZActionTimeline::readScaleFrame},
        {"RotationSkew", &QZActionTimeline::readRotationSkewFrame},
        {"CColor", &QZActionTimeline::readColorFrame},
        {"FrameEvent", &QZActionTimeline::readEventFrame},
        {"FileData", &QZActionTimeline::readTextureFrame},
        {"Alpha", &QZActionTimeline::readAlphaFrame},
        {"AnchorPoint", &QZActionTimeline::readAnchorPointFrame},
        {"ZOrder", &QZActionTimeline::readZOrderFrame},
        {"ActionValue", &QZActionTimeline::readInnerActionFrame},
    };
    if (!property) return nullptr;
    for (const auto& entry : readers) {
        if (std::strcmp(entry.property, property) == 0) return entry.reader;
    }
    return nullptr;
}

}  // namespace

QZActionTimeline* QZActionTimeline::create() {
    return engine::createAndInit<QZActionTimeline>();
}

// --- reading ---

QZActionTimeline* QZActionTimeline::createActionTimeline(const skel::Json* content, const char* file) {
    const skel::Json* animation = QZLayoutReading::member(content, "Animation");
    const int duration = QZLayoutReading::getInt(animation, "Duration", 0);
    // A missing duration reads as 0, so a layout without an animation yields null and callers must
    // be ready for that.
    if (duration < 1) return nullptr;
    QZActionTimeline* timeline = create();
    if (!timeline) return nullptr;
    timeline->setDuration(duration);
    timeline->setTimeSpeed(QZLayoutReading::getFloat(animation, "Speed", 1.0f));

    if (const skel::Json* list = QZLayoutReading::member(content, "AnimationList")) {
        for (const skel::Json* item = list->child; item; item = item->next) {
            const char* name = orEmpty(QZLayoutReading::getString(item, "Name", ""));
            const int start = QZLayoutReading::getInt(item, "StartIndex", 0);
            const int end = QZLayoutReading::getInt(item, "EndIndex", 0);
            // Equal start and end make a valid range of one frame. A bad range costs only its own
            // entry; the rest of the list is still read.
            if (start < 0 || end < start) {
                engine::Log::print(kTag, "%s: animation \"%s\" has the frame range %d..%d; left out",
                                   orEmpty(file), name, start, end);
                continue;
            }
            timeline->addAnimationInfo(engine::timeline::AnimationInfo(name, start, end));
        }
    }
    if (const skel::Json* tracks = QZLayoutReading::member(animation, "Timelines")) {
        for (const skel::Json* item = tracks->child; item; item = item->next) {
            if (Timeline* track = readTimeline(item, file)) timeline->addTimeline(track);
        }
    }
    return timeline;
}

Timeline* QZActionTimeline::readTimeline(const skel::Json* object, const char* file) {
    Timeline* track = Timeline::create();
    if (!track) return nullptr;
    // The tag is set before the track is handed to the timeline, because startWithTarget and
    // stopAllNodeAction find tracks by tag.
    track->setActionTag(QZLayoutReading::getInt(object, "ActionTag", 0));
    FrameReader reader = readerFor(QZLayoutReading::getString(object, "Property", nullptr));
    const skel::Json* frames = QZLayoutReading::member(object, "Frames");
    // A track with an unknown property or no frames is still returned, empty, so the timeline
    // keeps it; later code must cope with tracks that hold no frames.
    if (!reader || !frames) return track;
    for (const skel::Json* item = frames->child; item; item = item->next) {
        const int index = QZLayoutReading::getInt(item, "FrameIndex", 0);
        if (index < 0) {
            engine::Log::print(kTag, "%s: a key frame of tag %d at frame %d; left out", orEmpty(file),
                               track->getActionTag(), index);
            continue;
        }
        // The reader fills in only the value of its kind. Index, tween flag and easing are common
        // to the kinds and are set here, before the track receives the frame.
        Frame* frame = reader(item);
        if (!frame) continue;
        frame->setFrameIndex(index);
        frame->setTween(QZLayerJson::Json_getBool(item, "Tween", true));
        readFrameEasingData(frame, item);
        track->addFrame(frame);
    }
    return track;
}

Frame* QZActionTimeline::readVisibleFrame(const skel::Json* object) {
    auto* frame = engine::timeline::VisibleFrame::create();
    // A key frame without a value shows the node.
    frame->setVisible(QZLayerJson::Json_getBool(object, "Value", true));
    return frame;
}

Frame* QZActionTimeline::readPositionFrame(const skel::Json* object) {
    auto* frame = PositionFrame::create();
    frame->setPosition(Vec2(cut(object, "X"), cut(object, "Y")));
    return frame;
}

Frame* QZActionTimeline::readScaleFrame(const skel::Json* object) {
    auto* frame = engine::timeline::ScaleFrame::create();
    frame->setScaleX(cut(object, "X"));
    frame->setScaleY(cut(object, "Y"));
    return frame;
}

Frame* QZActionTimeline::readRotationSkewFrame(const skel::Json* object) {
    auto* frame = engine::timeline::RotationSkewFrame::create();
    frame->setSkewX(cut(object, "X"));
    frame->setSkewY(cut(object, "Y"));
    return frame;
}

Frame* QZActionTimeline::readColorFrame(const skel::Json* object) {
    auto* frame = engine::timeline::ColorFrame::create();
    frame->setColor(QZLayerJson2x::parseJsonColor(object, "Color"));
    return frame;
}

Frame* QZActionTimeline::readTextureFrame(const skel::Json* object) {
    auto* frame = engine::timeline::TextureFrame::create();
    const skel::Json* texture = QZLayoutReading::member(object, "TextureFile");
    const char* type = orEmpty(QZLayoutReading::getString(texture, "Type", ""));
    // Only "Normal" takes the picture's own path and resolves it to a full one. Other types, and a
    // missing type, take the name from "Plist" unresolved.
    if (std::strcmp(type, "Normal") == 0) {
        const std::string path = orEmpty(QZLayoutReading::getString(texture, "Path", ""));
        const std::string full = engine::FileUtils::getInstance()->fullPathForFilename(path);
        // A picture that is not found keeps its name, so that the key frame's log line names it.
        frame->setTextureName(full.empty() ? path : full);
    } else {
        frame->setTextureName(orEmpty(QZLayoutReading::getString(texture, "Plist", "")));
    }
    return frame;
}

Frame* QZActionTimeline::readEventFrame(const skel::Json* object) {
    auto* frame = engine::timeline::EventFrame::create();
    frame->setEvent(orEmpty(QZLayoutReading::getString(object, "Value", "")));
    return frame;
}

Frame* QZActionTimeline::readAlphaFrame(const skel::Json* object) {
    auto* frame = engine::timeline::AlphaFrame::create();
    // The value wraps and is not clamped: only the low eight bits stay, so 256 becomes 0, 300
    // becomes 44 and -1 becomes 255.
    frame->setAlpha(static_cast<uint8_t>(QZLayoutReading::getInt(object, "Value", 255) & 0xff));
    return frame;
}

Frame* QZActionTimeline::readAnchorPointFrame(const skel::Json* object) {
    auto* frame = engine::timeline::AnchorPointFrame::create();
    frame->setAnchorPoint(Vec2(cut(object, "X"), cut(object, "Y")));
    return frame;
}

Frame* QZActionTimeline::readZOrderFrame(const skel::Json* object) {
    auto* frame = engine::timeline::ZOrderFrame::create();
    frame->setZOrder(QZLayoutReading::getInt(object, "Value", 0));
    return frame;
}

Frame* QZActionTimeline::readInnerActionFrame(const skel::Json* object) {
    QZInnerActionFrame* frame = QZInnerActionFrame::create();
    const char* type = orEmpty(QZLayoutReading::getString(object, "InnerActionType", ""));
    if (std::strcmp(type, "LoopAction") == 0) {
        frame->setInnerActionType(QZInnerActionFrame::kLoopAction);
    } else if (std::strcmp(type, "NoLoopAction") == 0) {
        frame->setInnerActionType(QZInnerActionFrame::kNoLoopAction);
    } else {
        // An unknown or missing type falls back to showing a single frame, by default frame 0.
        frame->setInnerActionType(QZInnerActionFrame::kSingleFrame);
    }
    frame->setSingleFrameIndex(QZLayoutReading::getInt(object, "SingleFrameIndex", 0));
    // The editor writes the member with this spelling.
    frame->setAnimationName(orEmpty(
        QZLayoutReading::getString(object, "CurrentAniamtionName", QZInnerActionFrame::kAllAnimationsName)));
    return frame;
}

void QZActionTimeline::readFrameEasingData(Frame* frame, const skel::Json* object) {
    const skel::Json* easing = QZLayoutReading::member(object, "EasingData");
    if (!easing) return;
    // The type is set before the points are looked for, so easing without points still takes
    // effect with its type alone.
    frame->setTweenType(QZLayoutReading::getInt(easing, "Type", 0));
    const skel::Json* points = QZLayoutReading::member(object, "Points");
    if (!points) return;
    // The points are flattened into x, y pairs in file order: (0.2, 0) and (0.5, 1) become 0.2, 0,
    // 0.5, 1.
    std::vector<float> params;
    for (const skel::Json* point = points->child; point; point = point->next) {
        params.push_back(QZLayoutReading::getFloat(point, "X", 0));
        params.push_back(QZLayoutReading::getFloat(point, "Y", 0));
    }
    frame->setEasingParams(params);
}

// --- binding ---

void QZActionTimeline::foreachNodeDescendant(Node* node, const std::function<void(Node*)>& visit) {
    if (!node) return;
    // Parents are visited before their children, and the start node itself is not visited. A
    // nested layout is visited, but its inside is left out, so equal tags in there are not mixed
    // up with this timeline's. The child list is walked live: the callback must not add or remove
    // children.
    for (Node* child : node->getChildren()) {
        visit(child);
        // A leaf has nothing to enter; testing for a layout first would cost a cast per node.
        if (!child->getChildren().empty() && !dynamic_cast<QZLayerJson*>(child))
            foreachNodeDescendant(child, visit);
    }
}

int QZActionTimeline::actionTagOf(Node* node) const {
    // A tag of 0 means "not animated" to both callers.
    if (!node) return 0;
    if (QZBase* base = QZBase::convertToQZBase(node)) return base->getAnimationActionTag();
    // Nodes that are not a QZBase carry the tag as an integer in their user data, so other uses of
    // that field on such a node would be taken for a tag.
    return static_cast<int>(node->getUserData());
}

void QZActionTimeline::startWithTarget(Node* target) {
    // The base action step only: this timeline binds by its own walk, not the runtime's.
    engine::ActionInterval::startWithTarget(target);
    ++_playGeneration;
    // Old bindings go first. Otherwise a track whose tag is absent below the new target would go
    // on driving the node of an earlier run.
    for (Timeline* track : _timelines) track->setNode(nullptr);
    // A set animation target receives the whole timeline, whatever tags the tracks have; no tree
    // walk takes place.
    if (_animationTarget) {
        for (Timeline* track : _timelines) track->setNode(_animationTarget);
    } else {
        // The walk starts at the target's children, so a track carrying the target's own tag is
        // not bound to the target.
        foreachNodeDescendant(target, [this](Node* node) {
            const int tag = actionTagOf(node);
            if (tag == 0) return;
            auto found = _timelinesByTag.find(tag);
            if (found == _timelinesByTag.end()) return;
            // One node can have several tracks, such as position and scale. If two nodes share a
            // tag, the one visited later is the last to be set.
            for (Timeline* track : found->second) track->setNode(node);
        });
    }
    // The pass starts only after the tracks have their nodes.
    startPass();
}

void QZActionTimeline::gotoFrame(Node* node, int frame) {
    if (!node) return;
    // Running the action must come first: it starts the timeline on the node, which binds the
    // tracks. Going to the frame before that would find them unbound or bound to an earlier
    // target.
    node->runAction(this);
    gotoFrameAndPause(frame);
}

void QZActionTimeline::stopAllNodeAction(Node* node) {
    // The references keep the collected nodes alive while the stopping of one may remove another
    // from the tree.
    std::vector<engine::RefPtr<Node>> animated;
    foreachNodeDescendant(node, [&](Node* child) {
        const int tag = actionTagOf(child);
        // Only nodes that a track of this timeline names are collected, but they lose all their
        // actions, including those started elsewhere.
        if (tag != 0 && _timelinesByTag.count(tag)) animated.emplace_back(child);
    });
    // Stopping may run callbacks that change the tree: stop after the walk.
    for (auto& child : animated) child->stopAllActions();
}

QZActionTimeline* QZActionTimeline::clone() const {
    QZActionTimeline* copy = create();
    if (!copy) return nullptr;
    copy->setDuration(getDuration());
    copy->setTimeSpeed(getTimeSpeed());
    // Tracks are cloned, so editing key frames of the copy leaves this timeline alone. The
    // animation target is not passed on: the copy binds by tags when it is started, unless it is
    // given a target of its own.
    for (const auto& byTag : _timelinesByTag) {
        for (Timeline* track : byTag.second) copy->addTimeline(track->clone());
    }
    for (const auto& info : _animationInfos) copy->addAnimationInfo(info);
    return copy;
}

// --- ranges ---

float QZActionTimeline::getAnimationDuration(const char* name) const {
    int frames = getDuration();
    // A null or empty name asks for the whole timeline; an unknown name gives 0.
    if (name && *name) {
        const engine::timeline::AnimationInfo* info = getAnimationInfo(name);
        if (!info) return 0;
        frames = info->endIndex - info->startIndex;
    }
    // A speed of 0 holds the timeline: it never ends, and an endless wait would stall callers
    // that chain on the duration.
    if (getTimeSpeed() <= 0) return 0;
    // Frames are counted at 60 per second, then scaled by the speed: a range of 30..90 is 60
    // frames, which lasts 1 second at speed 1 and 0.5 seconds at speed 2.
    return static_cast<float>(frames) / (getTimeSpeed() * 60.0f);
}

void QZActionTimeline::removeOtherAnimationTimeline(const char* name, bool dropFrames) {
    const engine::timeline::AnimationInfo* info = name ? getAnimationInfo(name) : nullptr;
    // With an unknown name nothing is removed.
    if (!info) return;
    const int start = info->startIndex;
    const int end = info->endIndex;
    // Removing releases tracks and frames: work on retained copies of the lists.
    std::vector<engine::RefPtr<Timeline>> tracks(_timelines.begin(), _timelines.end());
    for (auto& track : tracks) {
        const auto& frames = track->getFrames();
        if (frames.empty()) continue;
        // This relies on the frames being in ascending order. For a range of 20..40, a track with
        // keys at 0 and 10 is removed. One with keys at 10 and 50 stays, although no key lies
        // inside, because its value may change across the range.
        if (frames.back()->getFrameIndex() < start || frames.front()->getFrameIndex() > end) {
            removeTimeline(track.get());
            continue;
        }
        // Dropping frames is the stricter mode: it also removes the outer keys that a tween into
        // or out of the range would start from or end at. In the example above, the track with
        // keys at 10 and 50 ends up empty but stays in the timeline.
        if (!dropFrames) continue;
        std::vector<engine::RefPtr<Frame>> copy(frames.begin(), frames.end());
        for (auto& frame : copy) {
            if (frame->getFrameIndex() < start || frame->getFrameIndex() > end)
                track->removeFrame(frame.get());
        }
    }
}

// --- position key frames ---

template <class F>
void QZActionTimeline::forEachPositionFrame(F&& apply) {
    for (Timeline* track : _timelines) {
        for (Frame* frame : track->getFrames()) {
            // The cast picks out position keys by frame type, so tracks of other kinds pass
            // through untouched.
            if (auto* position = dynamic_cast<PositionFrame*>(frame)) apply(track, position);
        }
    }
}

void QZActionTimeline::setPositionFrameRelative(Node* node) {
    if (!node) return;
    // Treats the stored positions as relative to where the node stands now. The shift is written
    // into the keys and adds up: a second call moves them again.
    setPositionFrameOffset(node->getPosition());
}

void QZActionTimeline::setPositionFrameOffset(const Vec2& offset) {
    forEachPositionFrame(
        [&](Timeline*, PositionFrame* frame) { frame->setPosition(frame->getPosition() + offset); });
}

void QZActionTimeline::setPositionFrameOffset(const char* name, const Vec2& offset) {
    const std::string wanted = orEmpty(name);
    forEachPositionFrame([&](Timeline* track, PositionFrame* frame) {
        // The name is that of the bound node, so tracks without a node are skipped and a call
        // before the timeline has started changes nothing. A null name is treated as empty and
        // matches nodes with an empty name.
        if (track->getNode() && track->getNode()->getName() == wanted)
            frame->setPosition(frame->getPosition() + offset);
    });
}

void QZActionTimeline::setFirstKeyframePosition() {
    for (Timeline* track : _timelines) {
        // Only bound tracks can be changed, as the new value is the node's present position. The
        // motion then begins where the node stands instead of jumping to the stored start.
        if (!track->getNode()) continue;
        for (Frame* frame : track->getFrames()) {
            if (auto* position = dynamic_cast<PositionFrame*>(frame)) {
                position->setPosition(track->getNode()->getPosition());
                break;
            }
        }
    }
}

void QZActionTimeline::setLastKeyframePosition(const Vec2& position) {
    for (Timeline* track : _timelines) {
        const auto& frames = track->getFrames();
        // Searching from the back finds the last position key. Each track that has one gets the
        // same position, whether or not it is bound to a node.
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
            if (auto* frame = dynamic_cast<PositionFrame*>(*it)) {
                frame->setPosition(position);
                break;
            }
        }
    }
}

void QZActionTimeline::setKeyframePosition(int index, const Vec2& position) {
    for (Timeline* track : _timelines) {
        int seen = 0;
        for (Frame* frame : track->getFrames()) {
            auto* positionFrame = dynamic_cast<PositionFrame*>(frame);
            if (!positionFrame) continue;
            // The index counts position keys only, from 0, separately for each track. With index 1
            // the second position key changes; a negative index, or one past the last key, leaves
            // the track as it is.
            if (seen++ == index) {
                positionFrame->setPosition(position);
                break;
            }
        }
    }
}
