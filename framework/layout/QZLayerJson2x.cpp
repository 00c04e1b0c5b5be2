/*
 * Builds a tree of engine nodes from a parsed layout and plays the key-frame timeline stored with
 * it. After initFromJson has cleared earlier content, readJsonNode and createAndReadJsonNode call
 * each other down the tree: a node's options come first, then its children, and a child is
 * attached to its parent once its own subtree is complete. The timeline is made last, because
 * showing its frame 0 needs the finished nodes. The plays run clones, so the retained template
 * keeps all its tracks, and one shared action tag lets the layer stop template and clones
 * together.
 */
#include "framework/layout/QZLayerJson2x.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZActionTimeline.h"
#include "framework/layout/QZLayoutReading.h"
#include "framework/lists/QZScrollLayer.h"
#include "framework/utils/QZStringsInternal.h"
#include "skeleton/Json.h"

using engine::Node;
using engine::Vec2;

namespace {

using qz::orEmpty;

const char* const kTag = "QZLayerJson2x";

}  // namespace

QZLayerJson2x* QZLayerJson2x::create(const char* file) {
    return createFromJsonFile<QZLayerJson2x>(file);
}

QZLayerJson* QZLayerJson2x::makeDialect() {
    return new (std::nothrow) QZLayerJson2x();
}

QZLayerJson2x::QZLayerJson2x() = default;

QZLayerJson2x::~QZLayerJson2x() {
    // Balances the retain in initFromJson.
    engine::safeRelease(_actionTimeline);
}

bool QZLayerJson2x::initFromJsonFile(const char* file) {
    return readAndInitFromJsonFile(file);
}

void QZLayerJson2x::clearEarlierContent() {
    if (_actionTimeline) {
        // The template and its clones hold the earlier nodes; none may run on after them.
        stopAllAnimation();
        engine::safeRelease(_actionTimeline);
    }
    if (hasProtectedNode()) {
        // Several pieces can share the tag, and each lookup gives one of them, so the loop removes
        // and asks again: with a colour and a picture the third lookup ends it.
        Node* pieces = getProtectedNode();
        while (Node* piece = pieces->getChildByTag(kBackgroundTag)) piece->removeFromParentAndCleanup(true);
    }
    setClipEnabled(false);
}

bool QZLayerJson2x::initFromJson(skel::Json* tree, const char* file) {
    if (!tree) {
        engine::Log::print(kTag, "%s: no layout tree to read", orEmpty(file));
        return false;
    }
    if (!QZLayer::init()) return false;
    // Comes before the base step, so that running clones are stopped while the nodes they drive
    // still exist.
    clearEarlierContent();
    QZLayerJson::initFromJson(tree, file);
    const skel::Json* outer = QZLayoutReading::member(tree, "Content");
    const skel::Json* content = QZLayoutReading::member(outer, "Content");
    // By now the earlier content is gone, so a refused tree leaves the layer empty and not as it
    // was before the call.
    if (!content || !content->isObject()) {
        engine::Log::print(kTag, "%s: not a layout of either dialect (no \"Content\"/\"Content\" object)",
                           orEmpty(file));
        return false;
    }
    // Stays in scope until the function returns, so it is in place while nested layouts are read
    // inside readJsonNode.
    QZLayoutReading::FileGuard reading(file);
    if (const skel::Json* root = QZLayoutReading::member(content, "ObjectData")) {
        // Passing this layer as the node makes the root object describe the layer itself; no extra
        // node is put between it and the children.
        readJsonNode(root, this);
    } else {
        engine::Log::print(kTag, "%s: the layout has no \"ObjectData\"; it stays empty", orEmpty(file));
    }
    _actionTimeline = QZActionTimeline::createActionTimeline(content, file);
    // The tag is set before the timeline starts, so that stopAllAnimation can find it. The retain
    // matters as soon as a play stops the others: that also stops the template by its tag, and the
    // same template is cloned right afterwards.
    if (_actionTimeline) {
        _actionTimeline->setTag(kTimelineActionTag);
        _actionTimeline->retain();
        _actionTimeline->gotoFrame(this, 0);
    }
    return true;
}

Node* QZLayerJson2x::createJsonNodeByType(const char* name, int type, const char* file1, const char* file2,
                                          bool horizontal) {
    Node* node = nullptr;
    if (type == kJsonNodeLayout) {
        // Nested layouts are always of this dialect, whatever reader QZLayerJson::create installs.
        auto* nested = new (std::nothrow) QZLayerJson2x();
        if (nested && nested->init()) {
            nested->autorelease();
            node = nested;
        } else if (nested) {
            // A layer whose init failed was not autoreleased, so the reference from new is given
            // back here and the result stays null.
            nested->release();
        }
    } else {
        node = QZLayerJson::createJsonNodeByType(name, type, file1, file2, horizontal);
    }
    if (node) {
        // Without cascading, fading or tinting a parent would leave its children as they were.
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

// --- animation ---

QZActionTimeline* QZLayerJson2x::startClone(bool stopOthers, Node* target,
                                            const AnimationStartCallback& onStart, const char* narrowTo,
                                            bool framesOnly) {
    // The caller must still choose a range on the clone returned, with play or gotoFrameAndPlay;
    // this step only starts it on its node.
    if (!_actionTimeline) return nullptr;
    if (stopOthers) {
        stopAllAnimation();
        _actionTimeline->stopAllNodeAction(this);
    }
    QZActionTimeline* clone = _actionTimeline->clone();
    if (!clone) return nullptr;
    clone->setTag(kTimelineActionTag);
    // Narrowing removes tracks for good, which is one reason to work on a clone: done on the
    // template, it would take those tracks from every later play. framesOnly has an effect only
    // together with a name.
    if (narrowTo) clone->removeOtherAnimationTimeline(narrowTo, framesOnly);
    if (target) {
        clone->setAnimationTarget(target);
        target->runAction(clone);
    } else {
        runAction(clone);
    }
    // The caller picks the range after this, so a frame or range that the callback chooses on the
    // clone is replaced; other settings are for the callback to make here.
    if (onStart) onStart(clone);
    return clone;
}

QZActionTimeline* QZLayerJson2x::playAllAnimation(bool stopOthers, bool loop, Node* target,
                                                  const AnimationStartCallback& onStart) {
    QZActionTimeline* clone = startClone(stopOthers, target, onStart, nullptr, false);
    if (clone) clone->gotoFrameAndPlay(0, loop);
    return clone;
}

QZActionTimeline* QZLayerJson2x::playAnimation(const char* name, bool stopOthers, bool loop, Node* target,
                                               const AnimationStartCallback& onStart) {
    if (!name || !*name) return playAllAnimation(stopOthers, loop, target, nullptr);
    // No name is given to narrow to, so the clone keeps the tracks of the other animations as
    // well; playAnimationOnly is the variant that drops them.
    QZActionTimeline* clone = startClone(stopOthers, target, onStart, nullptr, false);
    if (clone) clone->play(name, loop);
    return clone;
}

QZActionTimeline* QZLayerJson2x::playAnimationOnly(const char* name, bool stopOthers, bool loop, Node* target,
                                                   const AnimationStartCallback& onStart) {
    return playAnimationFramesOnly(name, stopOthers, loop, target, onStart, false);
}

QZActionTimeline* QZLayerJson2x::playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
                                                         Node* target,
                                                         const AnimationStartCallback& onStart) {
    // The last argument selects the six-argument overload; without it this method would call
    // itself without end.
    return playAnimationFramesOnly(name, stopOthers, loop, target, onStart, true);
}

QZActionTimeline* QZLayerJson2x::playAnimationFramesOnly(const char* name, bool stopOthers, bool loop,
                                                         Node* target, const AnimationStartCallback& onStart,
                                                         bool framesOnly) {
    // The name is made non-null first, so startClone narrows the clone even for a null name; there
    // is no fallback to the whole timeline as in playAnimation.
    QZActionTimeline* clone = startClone(stopOthers, target, onStart, orEmpty(name), framesOnly);
    if (clone) clone->play(orEmpty(name), loop);
    return clone;
}

// Does not use startClone, because it stops the target's actions in place of the layer's and has
// to shift the clone's position frames before the clone runs.
QZActionTimeline* QZLayerJson2x::playAnimationRelative(Node* target, const char* name, bool stopOthers,
                                                       bool loop, const AnimationStartCallback& onStart) {
    if (!_actionTimeline) return nullptr;
    if (!target) {
        engine::Log::print(kTag, "%s: a relative animation needs a target node", _jsonFileName.c_str());
        return nullptr;
    }
    // Goes by node and not by tag, so actions that have nothing to do with layouts, such as a move
    // started by game code, end too.
    if (stopOthers) target->stopAllActions();
    QZActionTimeline* clone = _actionTimeline->clone();
    if (!clone) return nullptr;
    clone->setTag(kTimelineActionTag);
    const bool named = name && *name;
    if (named) clone->removeOtherAnimationTimeline(name, true);
    clone->setAnimationTarget(target);
    // Must come before the clone runs, since a first frame applied earlier would already have
    // moved the target away from the place to count from.
    clone->setPositionFrameRelative(target);
    target->runAction(clone);
    if (onStart) onStart(clone);
    if (named) {
        clone->play(name, loop);
    } else {
        clone->gotoFrameAndPlay(0, loop);
    }
    return clone;
}

void QZLayerJson2x::stopAllAnimation() {
    // The template carries this tag as well and is detached with the clones; the reference held in
    // _actionTimeline keeps it available for later clones.
    stopAllActionsByTag(kTimelineActionTag);
}

float QZLayerJson2x::getAnimationDuration(const char* name) {
    return _actionTimeline ? _actionTimeline->getAnimationDuration(name) : 0.0f;
}

// --- the file format ---

int QZLayerJson2x::getJsonNodeType(const skel::Json* object) {
    // Matching is exact, including case, and several names may share a kind. A kind added here
    // also needs a case in readJsonNodeOptions, or its objects are dropped there, and an entry in
    // makesOwnNode of createAndReadJsonNode if its reader creates the node.
    static const struct {
        const char* ctype;
        int type;
    } kinds[] = {
        {"SpriteObjectData", kJsonNodeSprite},       {"YQSpriteObjectData", kJsonNodeSprite},
        {"ImageViewObjectData", kJsonNodeImageView}, {"PanelObjectData", kJsonNodeLayer},
        {"LayerObjectData", kJsonNodeLayer},         {"SingleNodeObjectData", kJsonNodeLayer},
        {"YQSpineObjectData", kJsonNodeSkeleton},    {"ButtonObjectData", kJsonNodeButton},
        {"TextObjectData", kJsonNodeLabel},          {"TextBMFontObjectData", kJsonNodeLabelBMFont},
        {"ListViewObjectData", kJsonNodeListView},   {"ScrollViewObjectData", kJsonNodeScrollView},
        {"PageViewObjectData", kJsonNodePageView},   {"ParticleObjectData", kJsonNodeParticle},
        {"ProjectNodeObjectData", kJsonNodeLayout},  {"GameMapObjectData", kJsonNodeTMXTiledMap},
    };
    const char* ctype = QZLayoutReading::getString(object, "ctype", nullptr);
    if (!ctype) return kJsonNodeNone;
    for (const auto& kind : kinds) {
        if (std::strcmp(kind.ctype, ctype) == 0) return kind.type;
    }
    return kJsonNodeNone;
}

float QZLayerJson2x::Json_getFloatRound2(const skel::Json* object, const char* key, float defaultValue) {
    const float value = QZLayoutReading::getFloat(object, key, defaultValue);
    // Truncation moves negative numbers toward zero too: -1.239 becomes -123.9, then -123, then
    // -1.23, where rounding down would give -1.24. The default takes the same path, which leaves 0
    // and 1 unchanged.
    return std::trunc(value * 100.0f) / 100.0f;
}

Vec2 QZLayerJson2x::parseJsonPosition(const skel::Json* object, const char* key) {
    const skel::Json* value = QZLayoutReading::member(object, key);
    if (!value) return Vec2(0, 0);
    return Vec2(Json_getFloatRound2(value, "X", 0), Json_getFloatRound2(value, "Y", 0));
}

engine::Size QZLayerJson2x::parseJsonSize(const skel::Json* object, const char* key, bool* found) {
    const skel::Json* value = QZLayoutReading::member(object, key);
    // Reports that the object is there, not that it is useful: a size of 0 by 0 still counts as
    // found, so the caller can tell it from a missing one. Callers that do not care pass null.
    if (found) *found = value != nullptr;
    if (!value) return engine::Size(0, 0);
    return engine::Size(Json_getFloatRound2(value, "X", 0), Json_getFloatRound2(value, "Y", 0));
}

Vec2 QZLayerJson2x::parseJsonScale(const skel::Json* object, const char* key) {
    const skel::Json* value = QZLayoutReading::member(object, key);
    if (!value) return Vec2(1, 1);
    return Vec2(Json_getFloatRound2(value, "ScaleX", 1), Json_getFloatRound2(value, "ScaleY", 1));
}

Vec2 QZLayerJson2x::parseJsonAnchorPoint(const skel::Json* object, const char* key) {
    const skel::Json* value = QZLayoutReading::member(object, key);
    if (!value) return Vec2(0, 0);
    // The member names are those of a scale pair, but a missing one counts as 0: {"ScaleX":0.5}
    // gives (0.5, 0) here and (0.5, 1) in parseJsonScale.
    return Vec2(Json_getFloatRound2(value, "ScaleX", 0), Json_getFloatRound2(value, "ScaleY", 0));
}

engine::Color3B QZLayerJson2x::parseJsonColor(const skel::Json* object, const char* key) {
    const skel::Json* value = QZLayoutReading::member(object, key);
    if (!value) return engine::Color3B(255, 255, 255);
    auto channel = [value](const char* name) {
        // Out-of-range values wrap and are not clamped: 300 gives 44, 256 gives 0 and -1 gives
        // 255.
        return static_cast<uint8_t>(QZLayoutReading::getInt(value, name, 255) & 0xff);
    };
    return engine::Color3B(channel("R"), channel("G"), channel("B"));
}

const char* QZLayerJson2x::parseJsonFilePath(const skel::Json* object, const char* key) {
    const skel::Json* value = QZLayoutReading::member(object, key);
    const char* path = QZLayoutReading::getString(value, "Path", nullptr);
    return path && *path ? path : nullptr;
}

engine::BlendFunc QZLayerJson2x::parseJsonBlendFunc(const skel::Json* object, const char* key) {
    const skel::Json* value = QZLayoutReading::member(object, key);
    engine::BlendFunc blend;
    blend.src = static_cast<uint32_t>(QZLayoutReading::getInt(value, "Src", 1));
    blend.dst = static_cast<uint32_t>(QZLayoutReading::getInt(value, "Dst", 771));
    return blend;
}

engine::TextHAlignment QZLayerJson2x::parseJsonTextHAlignment(const skel::Json* object) {
    const skel::Json* value = QZLayoutReading::member(object, "HorizontalAlignmentType");
    if (!value) return engine::TextHAlignment::LEFT;
    // A value that is not text has no string, and strcmp must not get null; such a value matches
    // nothing and ends up as right alignment.
    const char* text = orEmpty(value->valueString);
    return std::strcmp(text, "HT_Center") == 0 ? engine::TextHAlignment::CENTER
                                               : engine::TextHAlignment::RIGHT;
}

engine::TextVAlignment QZLayerJson2x::parseJsonTextVAlignment(const skel::Json* object) {
    const skel::Json* value = QZLayoutReading::member(object, "VerticalAlignmentType");
    if (!value) return engine::TextVAlignment::TOP;
    const char* text = orEmpty(value->valueString);
    return std::strcmp(text, "VT_Center") == 0 ? engine::TextVAlignment::CENTER
                                               : engine::TextVAlignment::BOTTOM;
}

// --- reading ---

Node* QZLayerJson2x::readJsonNode(const skel::Json* object, Node* node) {
    QZLayoutReading::MemberIndex members(object);
    int type = kJsonNodeNone;
    // The kind is taken from here and not worked out again, because the options step may change
    // it: a root that says it is a list view comes back as kJsonNodeNone and skips the list
    // alignment at the end.
    Node* result = readJsonNodeOptions(object, node, &type);
    // A dropped object takes its whole subtree with it, since the children are read only below.
    if (!result) return nullptr;
    if (const skel::Json* children = QZLayoutReading::member(object, "Children")) {
        int z = 10;
        for (const skel::Json* item = children->child; item; item = item->next) {
            int childType = kJsonNodeNone;
            Node* child = createAndReadJsonNode(item, &childType);
            // Skipped before z moves on, so dropped children leave no gap: of three objects whose
            // second is dropped, the others get 10 and 20.
            if (!child) continue;
            result->addChild(child, z);
            z += 10;
            // Saved once the child has its options, its subtree and its parent, but before the
            // timeline applies frame 0, so the values kept are those of the node tree.
            if (QZBase* base = QZBase::convertToQZBase(child)) base->saveCurrentProperties();
            // A scrolling node can take over its sub nodes only when they exist, which is the case
            // now that its own readJsonNode has returned. Its current clip setting is passed back
            // in so that this call does not alter it. The cast guards against a reader that
            // returned some other type of node.
            if (childType == kJsonNodeScrollView || childType == kJsonNodeListView ||
                childType == kJsonNodePageView) {
                if (auto* list = dynamic_cast<QZScrollLayer*>(child))
                    list->initWithSubNodes(list->isClipAreaEnabled());
            }
        }
    }
    // Needs all the children in place. For a nested list this runs before the parent's loop calls
    // initWithSubNodes on it, so the scroll set-up sees the aligned positions.
    if (type == kJsonNodeListView) QZLayoutReading::alignVerticalList(result);
    return result;
}

Node* QZLayerJson2x::createAndReadJsonNode(const skel::Json* object, int* type) {
    const int kind = getJsonNodeType(object);
    if (type) *type = kind;
    const char* name = orEmpty(QZLayoutReading::getString(object, "Name", ""));
    if (kind == kJsonNodeNone) {
        const char* ctype = QZLayoutReading::getString(object, "ctype", nullptr);
        engine::Log::print(kTag, "%s: node \"%s\" of unknown kind \"%s\" skipped with its children",
                           _jsonFileName.c_str(), name, ctype ? ctype : "(none)");
        return nullptr;
    }
    Node* node = nullptr;
    // The readers of these kinds take a name and no node and create the node themselves, so null
    // is passed on for them. The list must agree with the calls in readJsonNodeOptions: a kind
    // missing here would get a node that its reader never sees.
    const bool makesOwnNode = kind == kJsonNodeSkeleton || kind == kJsonNodeScrollView ||
                              kind == kJsonNodeListView || kind == kJsonNodePageView ||
                              kind == kJsonNodeParticle || kind == kJsonNodeTMXTiledMap;
    if (!makesOwnNode) {
        node = createJsonNodeByType(name, kind, nullptr, nullptr, false);
        if (!node) {
            engine::Log::print(kTag, "%s: node \"%s\" could not be made; skipped", _jsonFileName.c_str(),
                               name);
            return nullptr;
        }
    }
    Node* result = readJsonNode(object, node);
    // Runs after the whole subtree has been read but before the parent adds the node, so an
    // override cannot count on getParent yet.
    if (result) readJsonNodeCompleted(name, result);
    return result;
}

Node* QZLayerJson2x::readJsonNodeOptions(const skel::Json* object, Node* node, int* type) {
    int kind = getJsonNodeType(object);
    const char* name = orEmpty(QZLayoutReading::getString(object, "Name", ""));
    if (node == this && kind != kJsonNodeNone && kind != kJsonNodeLayer) {
        // The readers of the other kinds expect a node of their own type, which this layer is not.
        engine::Log::print(kTag,
                           "%s: the root \"%s\" is of kind %d, not a layer; its own members are ignored",
                           _jsonFileName.c_str(), name, kind);
        kind = kJsonNodeNone;
    }
    if (type) *type = kind;
    // Children without a kind were already turned away in createAndReadJsonNode, so this serves
    // the root: giving the node back unchanged lets its children still be read.
    if (kind == kJsonNodeNone) return node;

    Node* result = nullptr;
    switch (kind) {
        case kJsonNodeLayer:
            result = readJsonNodeOptionsLayer(object, node);
            break;
        case kJsonNodeSprite:
            result = readJsonNodeOptionsSprite(object, node);
            break;
        case kJsonNodeImageView:
            result = readJsonNodeOptionsImageView(object, node);
            break;
        case kJsonNodeButton:
            result = readJsonNodeOptionsButton(object, node);
            break;
        case kJsonNodeLabel:
            result = readJsonNodeOptionsLabel(object, node);
            break;
        case kJsonNodeLabelBMFont:
            result = readJsonNodeOptionsBMFont(object, node);
            break;
        case kJsonNodeLayout:
            result = readJsonNodeOptionsLayerJson(object, node);
            break;
        case kJsonNodeSkeleton:
            result = readJsonNodeOptionsSpine(object, name);
            break;
        case kJsonNodeParticle:
            result = readJsonNodeOptionsParticle(object, name);
            break;
        case kJsonNodeTMXTiledMap:
            result = readJsonNodeOptionsTMXTiledMap(object, name);
            break;
        case kJsonNodeScrollView:
        case kJsonNodeListView:
        case kJsonNodePageView:
            result = readJsonNodeOptionsScrollLayer(object, name, kind);
            break;
        default:
            break;
    }
    if (!result) return nullptr;
    // From here on the work is on result and not on node, because a reader may have made the node
    // itself or returned a different one.
    result->setName(name);
    readJsonNodeOptionsGeneral(object, result, kind);
    // The root is this layer, which holds the registry and is not listed in it. Other nodes are
    // registered before their children are read.
    if (result != this) addSubNode(name, result);
    return result;
}

void QZLayerJson2x::readJsonNodeOptionsGeneral(const skel::Json* object, Node* node, int type) {
    node->setTag(QZLayoutReading::getInt(object, "Tag", -1));
    const Vec2 anchor = parseJsonAnchorPoint(object, "AnchorPoint");
    node->setAnchorPoint(anchor);
    // A layer by default ignores its anchor when placed, so its lower left corner lands on the
    // position. With this off the anchor lands there: a 200 by 100 layer with anchor (0.5, 0.5) at
    // (300, 200) has its corner at (200, 150).
    if (type == kJsonNodeLayer && (anchor.x != 0 || anchor.y != 0))
        node->setIgnoreAnchorPointForPosition(false);
    node->setPosition(parseJsonPosition(object, "Position"));
    const Vec2 scale = parseJsonScale(object, "Scale");
    node->setScaleX(scale.x);
    node->setScaleY(scale.y);
    // A rotation is the pair of equal skews, so the skews that follow replace it.
    node->setRotation(Json_getFloatRound2(object, "Rotation", 0));
    const float skewX = Json_getFloatRound2(object, "RotationSkewX", 0);
    const float skewY = Json_getFloatRound2(object, "RotationSkewY", 0);
    node->setRotationSkewX(skewX);
    // Skews that differ by less than a quarter degree are made equal, so that small editor
    // differences give a pure rotation and no slight shear: 30 and 30.2 both become 30, while 30
    // and 30.5 stay as they are.
    node->setRotationSkewY(std::fabs(skewX - skewY) < 0.25f ? skewX : skewY);
    // Labels are left out, so the general step does not overwrite a colour set by their own
    // reader.
    if (type != kJsonNodeLabel) node->setColor(parseJsonColor(object, "CColor"));
    node->setVisible(Json_getBool(object, "VisibleForFrame", true));
    node->setOpacity(static_cast<uint8_t>(QZLayoutReading::getInt(object, "Alpha", 255) & 0xff));

    QZBase* base = QZBase::convertToQZBase(node);
    const int actionTag = QZLayoutReading::getInt(object, "ActionTag", 0);
    // A plain engine node keeps only the action tag, in its user data, and its "UserData" text is
    // not read. Code that looks up action tags has to make the same distinction.
    if (base) {
        base->setUserString(orEmpty(QZLayoutReading::getString(object, "UserData", "")));
        base->setAnimationActionTag(actionTag);
    } else {
        node->setUserData(actionTag);
    }
    const skel::Json* callBack = QZLayoutReading::member(object, "CallBackName");
    // Only the presence of a text matters; the name itself is not stored here. A null or numeric
    // member leaves the node without click handling.
    if (base && callBack && callBack->isString()) {
        base->setTouchSwallowsTouches(true);
        base->setClickAble(true);
        base->noClickMoveEffect();
        // This is the size the kind's reader has set, which is why the click set-up comes after
        // that reader. The rectangle starts at (0, 0), in the node's own coordinates, so the
        // position does not enter into it.
        const engine::Size size = node->getContentSize();
        base->setCustomizeTouchRect(engine::Rect(0, 0, size.width, size.height), true);
    }
}
