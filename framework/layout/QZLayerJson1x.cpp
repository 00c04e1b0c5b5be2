/*
 * Turns a parsed JSON layout into a tree of nodes under this layer, plus a table of named
 * animations that can then be played, stopped and queried. Loading runs in a fixed order: sprite
 * sheets first, then the nodes under "widgetTree", then the animations, since nodes may name
 * frames of those sheets and animations find their nodes by the names registered while reading.
 * Reading is recursive: createAndReadJsonNode picks the kind, readJsonNodeOptions applies the
 * options, and readJsonNode attaches the children. Damaged entries are logged or skipped one by
 * one, so the rest of the layout still loads.
 */
#include "framework/layout/QZLayerJson1x.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/SpriteFrameCache.h"
#include "framework/layout/QZJsonAnimation.h"
#include "framework/layout/QZLayoutReading.h"
#include "framework/lists/QZScrollLayer.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZStringsInternal.h"
#include "framework/utils/QZUtils.h"
#include "skeleton/Json.h"

using engine::Node;
using engine::Vec2;

namespace {

using qz::orEmpty;

const char* const kTag = "QZLayerJson1x";

float number(const skel::Json* object, const char* key, float defaultValue) {
    return QZLayoutReading::getFloat(object, key, defaultValue);
}

// The clamp comes before the cast because a plain cast wraps: 300 would become 44, while here it
// gives 255, and -5 gives 0.
uint8_t byteOf(int value) {
    return static_cast<uint8_t>(std::min(255, std::max(0, value)));
}

// A missing channel counts as 255, so options without any colour keys give white, which leaves a
// picture untinted.
engine::Color3B colourOf(const skel::Json* options, const char* r, const char* g, const char* b) {
    return engine::Color3B(byteOf(QZLayoutReading::getInt(options, r, 255)),
                           byteOf(QZLayoutReading::getInt(options, g, 255)),
                           byteOf(QZLayoutReading::getInt(options, b, 255)));
}

// "hAlignment"/"vAlignment": 0 left or top, 1 centre, 2 right or bottom; other numbers are damaged
// and read as the default, the centre.
int alignmentOf(const skel::Json* options, const char* key, const char* file) {
    // A missing key reads as 1 and is not logged. The result indexes three-entry tables in
    // readJsonNodeOptions, so it must stay within 0 to 2.
    const int value = QZLayoutReading::getInt(options, key, 1);
    if (value >= 0 && value <= 2) return value;
    engine::Log::print(kTag, "%s: %s %d is no alignment; centred", file, key, value);
    return 1;
}

// Where a node's position counts from: its parent's anchor point.
Vec2 anchorOffsetOf(const Node* parent) {
    if (!parent) return Vec2(0, 0);
    const engine::Size size = parent->getContentSize();
    // A parent of 200 x 100 with its anchor at (0.5, 0.5) gives (100, 50). The size and anchor
    // must already be set on the parent when this is called.
    return Vec2(size.width * parent->getAnchorPoint().x, size.height * parent->getAnchorPoint().y);
}

}  // namespace

QZLayerJson1x* QZLayerJson1x::create(const char* file) {
    return createFromJsonFile<QZLayerJson1x>(file);
}

// Hands back an instance on which no init step has run yet, or null when the allocation fails,
// because of the nothrow form of new.
QZLayerJson* QZLayerJson1x::makeDialect() {
    return new (std::nothrow) QZLayerJson1x();
}

QZLayerJson1x::QZLayerJson1x() = default;
QZLayerJson1x::~QZLayerJson1x() = default;

bool QZLayerJson1x::initFromJsonFile(const char* file) {
    return readAndInitFromJsonFile(file);
}

// Can be called again on a layer that already holds a layout. False means no tree, a failed layer
// init or no "widgetTree" object; in the last case the earlier animations are already gone. Single
// nodes that fail to load do not change the result, which is then still true.
bool QZLayerJson1x::initFromJson(skel::Json* tree, const char* file) {
    if (!tree) {
        engine::Log::print(kTag, "%s: no layout tree to read", orEmpty(file));
        return false;
    }
    if (!QZLayer::init()) return false;
    // The records point at the earlier file's nodes, which the base step removes.
    _animations.clear();
    // Reset for each load, otherwise a layout without sprite sheets would inherit the mode of the
    // one before and take its picture files for frame names.
    _spriteFrameMode = false;
    setClipEnabled(false);
    QZLayerJson::initFromJson(tree, file);
    const skel::Json* root = QZLayoutReading::member(tree, "widgetTree");
    if (!root || !root->isObject()) {
        engine::Log::print(kTag, "%s: not a layout of the first dialect (no \"widgetTree\" object)",
                           orEmpty(file));
        return false;
    }
    QZLayoutReading::FileGuard reading(file);

    const skel::Json* textures = QZLayoutReading::member(tree, "textures");
    const skel::Json* pictures = QZLayoutReading::member(tree, "texturesPng");
    const int sheets = textures ? textures->size : 0;
    // Sheets and pictures are matched by position, so both lists need the same length. Two sheets
    // with two pictures pair first with first and second with second; two sheets with one picture
    // leave the mode off, and picture options are then loaded as files.
    if (sheets > 0 && pictures && pictures->size == sheets) {
        _spriteFrameMode = true;
        const std::string folder = QZUtils::getFilePath(file);
        engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
        const skel::Json* picture = pictures->child;
        for (const skel::Json* sheet = textures->child; sheet && picture;
             sheet = sheet->next, picture = picture->next) {
            if (!sheet->valueString || !picture->valueString) {
                engine::Log::print(kTag, "%s: a sprite sheet entry is not a text; skipped", orEmpty(file));
                continue;
            }
            // Both names are appended directly to the folder derived from the layout's own path,
            // with no separator added in between.
            cache->addSpriteFramesWithFile(folder + sheet->valueString, folder + picture->valueString);
        }
    }
    // The root object is read into this layer itself instead of a new node. The sheets must be in
    // the cache by now, because sprites and buttons look up their frames during this call.
    readJsonNode(root, this);
    // Has to follow the node reading: an animation finds its targets through getSubNode, which
    // depends on the names registered there.
    readAllJsonAnimation(QZLayoutReading::member(tree, "animation"));
    return true;
}

Node* QZLayerJson1x::createJsonNodeByType(const char* name, int type, const char* file1, const char* file2,
                                          bool horizontal) {
    if (type >= kJsonNodeImageView) return nullptr;  // kinds of the second dialect only
    Node* node = QZLayerJson::createJsonNodeByType(name, type, file1, file2, horizontal);
    if (node) {
        // With both cascades on, a colour or opacity set on a parent also reaches its children, so
        // an animation that fades a panel fades what is inside it too.
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

// --- the file format ---

int QZLayerJson1x::getJsonNodeType(const skel::Json* object) {
    // The names are matched exactly, including case. Note that "ImageView" maps to the sprite
    // kind, not to kJsonNodeImageView, which createJsonNodeByType refuses. A missing and an
    // unknown class both end as kJsonNodeNone.
    static const struct {
        const char* classname;
        int type;
    } kinds[] = {
        {"Panel", kJsonNodeLayer},           {"ImageView", kJsonNodeSprite},
        {"Button", kJsonNodeButton},         {"Label", kJsonNodeLabel},
        {"YQSpineView", kJsonNodeSkeleton},  {"LabelBMFont", kJsonNodeLabelBMFont},
        {"ScrollView", kJsonNodeScrollView}, {"ListView", kJsonNodeListView},
        {"PageView", kJsonNodePageView},
    };
    const char* classname = QZLayoutReading::getString(object, "classname", nullptr);
    if (!classname) return kJsonNodeNone;
    for (const auto& kind : kinds) {
        if (std::strcmp(kind.classname, classname) == 0) return kind.type;
    }
    return kJsonNodeNone;
}

const char* QZLayerJson1x::getJsonOptionsPath(const skel::Json* options, const char* key) {
    // The path sits one level down: with "fileNameData": {"path": "a.png"} the key "fileNameData"
    // yields a.png. Callers test for null and then leave the picture or font as it is.
    const skel::Json* member = QZLayoutReading::member(options, key);
    return QZLayoutReading::getString(member, "path", nullptr);
}

// --- reading ---

Node* QZLayerJson1x::readJsonNode(const skel::Json* object, Node* node) {
    int type = kJsonNodeNone;
    Node* result = nullptr;
    {
        // The inner block ends the index over this node's options before the children are read,
        // since each child opens an index over its own options further down the recursion.
        const skel::Json* options = QZLayoutReading::member(object, "options");
        QZLayoutReading::MemberIndex members(options);
        // The result replaces the node passed in: for skeletons and lists that argument is null
        // and the node is made inside this call. A null result ends the reading here, so the
        // children are dropped as well.
        result = readJsonNodeOptions(options, node, &type);
    }
    if (!result) return nullptr;
    if (const skel::Json* children = QZLayoutReading::member(object, "children")) {
        for (const skel::Json* item = children->child; item; item = item->next) {
            // The child comes back complete with its own subtree before it is attached, so the
            // tree is built from the leaves upwards.
            Node* child = createAndReadJsonNode(item);
            if (!child) continue;
            result->addChild(child, child->getLocalZOrder());
            // The file counts positions from the parent's anchor point, the engine from the
            // parent's lower left corner. In a 200 x 100 parent anchored at its centre, a child at
            // (-30, 10) moves to (70, 60).
            child->setPosition(child->getPosition() + anchorOffsetOf(result));
            QZBase* base = QZBase::convertToQZBase(child);
            if (!base) continue;
            // readJsonNodeOptions saved the position before the shift above, so it is saved again;
            // otherwise the stored position would be off by the parent's anchor offset.
            base->saveCurrentPosition();
            // Lists are layers; the instance type spares the cast for every other node.
            if (base->getQZInstanceType() != QZBase::kInstanceLayer) continue;
            // The cells are built only now because the list needs its final position and its full
            // set of children first. The clip setting made while reading the options is passed
            // through unchanged.
            if (auto* list = dynamic_cast<QZScrollLayer*>(child))
                list->initWithSubNodes(list->isClipAreaEnabled());
        }
    }
    // Runs at the end of the list view's own read, before the parent's loop builds the cells from
    // these children. Scroll views and page views keep the positions given in the file.
    if (type == kJsonNodeListView) QZLayoutReading::alignVerticalList(result);
    return result;
}

// Reads one child object. The class name is looked up on the object here and on its "options" in
// readJsonNodeOptions, and the two must agree: an object marked "ListView" whose options say
// "Label" gets no node and is skipped.
Node* QZLayerJson1x::createAndReadJsonNode(const skel::Json* object) {
    const int kind = getJsonNodeType(object);
    const skel::Json* options = QZLayoutReading::member(object, "options");
    const char* name = orEmpty(QZLayoutReading::getString(options, "name", ""));
    if (kind == kJsonNodeNone) {
        const char* classname = QZLayoutReading::getString(object, "classname", nullptr);
        engine::Log::print(kTag, "%s: node \"%s\" of unknown class \"%s\" skipped with its children",
                           _jsonFileName.c_str(), name, classname ? classname : "(none)");
        // The completion call is made for skipped nodes too, with null as the node, so it happens
        // once for each child object whatever the outcome.
        readJsonNodeCompleted(name, nullptr);
        return nullptr;
    }
    Node* node = nullptr;
    // These kinds cannot be made from the class alone: a skeleton needs its two file names and a
    // list its direction, and both stand in the options. Their node stays null here and
    // readJsonNodeOptions makes it.
    const bool makesOwnNode = kind == kJsonNodeSkeleton || kind == kJsonNodeScrollView ||
                              kind == kJsonNodeListView || kind == kJsonNodePageView;
    if (!makesOwnNode) node = createJsonNodeByType(name, kind, nullptr, nullptr, false);
    // A null node is passed on deliberately for the kinds that make their own; for the others it
    // means creation failed, and the object is not read any further.
    Node* result = node || makesOwnNode ? readJsonNode(object, node) : nullptr;
    readJsonNodeCompleted(name, result);
    return result;
}

// Applies the options in two stages: first those of the node's kind in the switch, then the ones
// shared by all kinds. Null tells the caller to drop the node with its children. The kind found is
// handed back through type, which may be null.
Node* QZLayerJson1x::readJsonNodeOptions(const skel::Json* options, Node* node, int* type) {
    int kind = getJsonNodeType(options);
    const char* name = orEmpty(QZLayoutReading::getString(options, "name", ""));
    if (node == this && kind != kJsonNodeLayer) {
        // The readers of the other kinds expect a node of their own type, which this layer is not.
        engine::Log::print(kTag, "%s: the root \"%s\" is not a \"Panel\"; its options are ignored",
                           _jsonFileName.c_str(), name);
        // Giving back the layer instead of null lets readJsonNode still attach the children, and
        // the kind "none" keeps it from aligning them as a list.
        if (type) *type = kJsonNodeNone;
        return node;
    }
    if (type) *type = kind;
    const bool flipX = Json_getBool(options, "flipX", false);
    const bool flipY = Json_getBool(options, "flipY", false);
    // When true, which is the default, width and height are not used for sprites, buttons, bitmap
    // labels and skeletons. Panels and lists take them regardless.
    const bool ignoreSize = Json_getBool(options, "ignoreSize", true);
    const float width = number(options, "width", 0);
    const float height = number(options, "height", 0);
    const engine::Color3B colour = colourOf(options, "colorR", "colorG", "colorB");
    const uint8_t opacity = byteOf(QZLayoutReading::getInt(options, "opacity", 255));

    // Sprites and buttons: their picture is a sprite-frame name in sprite-frame mode.
    auto loadPicture = [&](QZSprite* sprite, const char* path) {
        const bool ok =
            _spriteFrameMode ? sprite->initWithSpriteFrameName(path) : sprite->initWithFile(path, true);
        // A failed picture is only logged. The node stays, so its name, children and animations
        // still work.
        if (!ok)
            engine::Log::print(kTag, "%s: picture %s of \"%s\" not loaded", _jsonFileName.c_str(), path,
                               name);
    };
    // Called after loadPicture, so that an explicit size from the file is set last and replaces
    // whatever size loading the picture gave.
    auto spriteLook = [&](QZSprite* sprite) {
        sprite->setColor(colour);
        sprite->setOpacity(opacity);
        sprite->setFlippedX(flipX);
        sprite->setFlippedY(flipY);
        if (!ignoreSize) sprite->setContentSize(engine::Size(width, height));
    };

    switch (kind) {
        case kJsonNodeSprite:
            if (auto* sprite = dynamic_cast<QZSprite*>(node)) {
                if (const char* path = getJsonOptionsPath(options, "fileNameData")) loadPicture(sprite, path);
                spriteLook(sprite);
            }
            break;
        case kJsonNodeButton:
            if (auto* button = dynamic_cast<QZButton*>(node)) {
                if (const char* path = getJsonOptionsPath(options, "normalData")) {
                    button->setNormalFileName(path);
                    loadPicture(button, path);
                }
                if (const char* path = getJsonOptionsPath(options, "pressedData")) {
                    button->setSelectedFileName(path);
                    button->noClickMoveEffect();
                }
                if (const char* path = getJsonOptionsPath(options, "disabledData"))
                    button->setDisabledFileName(path);
                const char* text = QZLayoutReading::getString(options, "text", nullptr);
                const char* font = QZLayoutReading::getString(options, "fontName", nullptr);
                // A title needs both the text and the font name; if either is missing the button
                // gets none. The size falls back to 20.
                if (text && font) {
                    button->setTitle(text, font, number(options, "fontSize", 20),
                                     colourOf(options, "textColorR", "textColorG", "textColorB"));
                }
                spriteLook(button);
            }
            break;
        case kJsonNodeLayer:
            if (auto* layer = dynamic_cast<QZLayer*>(node)) {
                // The size must be set before the children are attached, because readJsonNode
                // computes their offsets from it.
                layer->setContentSize(engine::Size(width, height));
                if (Json_getBool(options, "clipAble", false))
                    layer->setClipArea(engine::Rect(0, 0, width, height));
            }
            break;
        case kJsonNodeScrollView:
        case kJsonNodeListView:
        case kJsonNodePageView: {
            // Only 1 makes the list vertical. The value 2, a missing key and any other number make
            // it horizontal.
            const bool horizontal = QZLayoutReading::getInt(options, "direction", 2) != 1;
            node = createJsonNodeByType(name, kind, nullptr, nullptr, horizontal);
            auto* list = dynamic_cast<QZScrollLayer*>(node);
            if (!list) break;
            list->setContentSize(engine::Size(width, height));
            // The clip rectangle becomes the list's bounding box when its cells are built.
            if (Json_getBool(options, "editorClipAble", false)) list->setClipEnabled(true);
            list->pageMode = kind == kJsonNodePageView;
            break;
        }
        case kJsonNodeLabel:
            if (auto* label = dynamic_cast<engine::Label*>(node)) {
                const float areaWidth = number(options, "areaWidth", 0);
                const float areaHeight = number(options, "areaHeight", 0);
                // A fixed text area needs both sides to be non-zero; with one of them 0 the label
                // keeps sizing itself to its text. Fractions are cut off, so 120.7 becomes 120.
                if (areaWidth != 0 && areaHeight != 0)
                    label->setDimensions(std::trunc(areaWidth), std::trunc(areaHeight));
                // The alpha stays at 255 here because the file's opacity is applied separately by
                // the next call.
                label->setTextColor(engine::Color4B(colour.r, colour.g, colour.b, 255));
                label->setOpacity(opacity);
                // Starts from the label's current settings, so that only the size and the font
                // file are changed and the other fields survive.
                engine::TTFConfig config = label->getTTFConfig();
                config.fontSize = std::trunc(number(options, "fontSize", 20));
                const char* font = QZLayoutReading::getString(options, "fontName", nullptr);
                if (font) config.fontFilePath = font;
                static const engine::TextHAlignment horizontal[] = {engine::TextHAlignment::LEFT,
                                                                    engine::TextHAlignment::CENTER,
                                                                    engine::TextHAlignment::RIGHT};
                static const engine::TextVAlignment vertical[] = {engine::TextVAlignment::TOP,
                                                                  engine::TextVAlignment::CENTER,
                                                                  engine::TextVAlignment::BOTTOM};
                label->setHorizontalAlignment(
                    horizontal[alignmentOf(options, "hAlignment", _jsonFileName.c_str())]);
                label->setVerticalAlignment(
                    vertical[alignmentOf(options, "vAlignment", _jsonFileName.c_str())]);
                if (const char* text = QZLayoutReading::getString(options, "text", nullptr))
                    label->setString(text);
                // Without a font name the system font is used straight away. With one, the name is
                // first tried as a font file. Both system font paths use the same truncated size,
                // for example 23 for 23.6.
                if (!font) {
                    label->setSystemFontName("");
                    label->setSystemFontSize(config.fontSize);
                } else if (!label->setTTFConfig(config)) {
                    // A font name that is no font file (or none): the system font of that name draws it.
                    engine::Log::print(kTag,
                                       "%s: font \"%s\" of \"%s\" is no font file; the system font draws it",
                                       _jsonFileName.c_str(), font, name);
                    label->setSystemFontName(font);
                    label->setSystemFontSize(config.fontSize);
                }
            }
            break;
        case kJsonNodeSkeleton: {
            const char* property = QZLayoutReading::getString(options, "customProperty", nullptr);
            // The property is a text that holds JSON of its own, such as {"JsonFile": "hero.json",
            // "AtlasFile": "hero.atlas", "Skin": "red"}, so it is parsed a second time. The tree
            // is kept for the whole case, as the skin and the animation are read from it after the
            // skeleton is made.
            skel::JsonPtr custom(property ? skel::Json::parse(property) : nullptr);
            const char* json = QZLayoutReading::getString(custom.get(), "JsonFile", nullptr);
            const char* atlas = QZLayoutReading::getString(custom.get(), "AtlasFile", nullptr);
            if (!json || !atlas) {
                engine::Log::print(kTag,
                                   "%s: skeleton \"%s\" has no readable \"customProperty\" with both files; "
                                   "dropped",
                                   _jsonFileName.c_str(), name);
                return nullptr;
            }
            node = createJsonNodeByType(name, kind, json, atlas, false);
            auto* skeleton = dynamic_cast<QZSkeletonAnimation*>(node);
            if (!skeleton) {
                engine::Log::print(kTag, "%s: skeleton \"%s\" (%s) not loaded; dropped",
                                   _jsonFileName.c_str(), name, json);
                return nullptr;
            }
            if (const char* skin = QZLayoutReading::getString(custom.get(), "Skin", nullptr)) {
                // An empty name means no choice and is passed over silently. An unknown one is
                // logged and the skeleton is kept; the animation below follows the same rule.
                if (*skin && !skeleton->setSkin(skin))
                    engine::Log::print(kTag, "%s: skeleton \"%s\" has no skin \"%s\"", _jsonFileName.c_str(),
                                       name, skin);
            }
            if (const char* animation = QZLayoutReading::getString(custom.get(), "Animation", nullptr)) {
                if (*animation &&
                    !skeleton->playAnimation(animation, Json_getBool(custom.get(), "AniLoop", false), 0))
                    engine::Log::print(kTag, "%s: skeleton \"%s\" has no animation \"%s\"",
                                       _jsonFileName.c_str(), name, animation);
            }
            break;
        }
        case kJsonNodeLabelBMFont:
            if (auto* label = dynamic_cast<engine::Label*>(node)) {
                label->setColor(colour);
                label->setOpacity(opacity);
                if (const char* path = getJsonOptionsPath(options, "fileNameData")) {
                    if (!label->setBMFontFilePath(path))
                        engine::Log::print(kTag, "%s: bitmap font %s of \"%s\" not loaded",
                                           _jsonFileName.c_str(), path, name);
                }
                if (const char* text = QZLayoutReading::getString(options, "text", nullptr))
                    label->setString(text);
                if (!ignoreSize) label->setContentSize(engine::Size(width, height));
            }
            break;
        default:
            break;
    }
    if (!node) {
        engine::Log::print(kTag, "%s: node \"%s\" could not be made; skipped", _jsonFileName.c_str(), name);
        return nullptr;
    }

    node->setLocalZOrder(QZLayoutReading::getInt(options, "ZOrder", 0));
    // This is the raw position from the file. For a child, readJsonNode adds the parent's anchor
    // offset once the parent is known; the root keeps the raw value.
    node->setPosition(Vec2(number(options, "x", 0), number(options, "y", 0)));
    node->setScaleX(number(options, "scaleX", 1));
    node->setScaleY(number(options, "scaleY", 1));
    node->setAnchorPoint(Vec2(number(options, "anchorPointX", 0.5f), number(options, "anchorPointY", 0.5f)));
    node->setRotation(number(options, "rotation", 0));
    node->setTag(QZLayoutReading::getInt(options, "tag", 0));
    node->setVisible(Json_getBool(options, "visible", true));
    // For a skeleton, width and height set the touch size and not the content size.
    if (kind == kJsonNodeSkeleton && !ignoreSize) {
        if (auto* skeleton = dynamic_cast<QZSkeletonAnimation*>(node))
            skeleton->setTouchAbleSize(engine::Size(width, height));
    }
    // Comes after all the setters above, so that the saved properties are those of the finished
    // node.
    if (QZBase* base = QZBase::convertToQZBase(node)) base->saveCurrentProperties();
    if (node != this) {
        // Registering the name is what lets getSubNode find this node when the animations are
        // read. The root is left out, being the layer that holds the register.
        addSubNode(name, node);
        node->setName(name);
    }
    return node;
}

// --- animations ---

void QZLayerJson1x::readAllJsonAnimation(const skel::Json* animation) {
    const skel::Json* list = QZLayoutReading::member(animation, "actionlist");
    if (!list) return;
    for (const skel::Json* item = list->child; item; item = item->next) readJsonAnimation(item);
}

void QZLayerJson1x::readJsonAnimation(const skel::Json* animation) {
    const char* name = QZLayoutReading::getString(animation, "name", nullptr);
    const skel::Json* entries = QZLayoutReading::member(animation, "actionnodelist");
    // An animation without a name or without entries is passed over without a log line.
    if (!name || !entries || entries->size == 0) return;
    auto record = std::make_unique<QZJsonAnimation>(Json_getBool(animation, "loop", false));
    // The time one frame number stands for, in seconds. With the default of 0.1, frame 30 lies at
    // 3 seconds.
    const float unittime = number(animation, "unittime", 0.1f);
    float longest = 0;
    for (const skel::Json* entry = entries->child; entry; entry = entry->next) {
        const char* nodeName = QZLayoutReading::getString(entry, "name", nullptr);
        // An entry whose node is missing is logged and left out, while the animation's other
        // entries are still read.
        Node* node = nodeName ? getSubNode(nodeName) : nullptr;
        if (!node) {
            engine::Log::print(kTag, "%s: animation \"%s\" names node \"%s\", which the layout lacks",
                               _jsonFileName.c_str(), name, orEmpty(nodeName));
            continue;
        }
        if (engine::Action* action = readJsonNodeAnimation(node, entry, record->isLoop(), unittime, &longest))
            record->addNodeAction(node, action);
    }
    // The animation lasts as long as its longest node: if the last frames of two nodes are 10 and
    // 25, at 0.1 seconds each, the duration is 2.5.
    record->setDuration(longest);
    // The table owns the record. A later animation of the same name replaces the earlier one,
    // which is destroyed.
    _animations[name] = std::move(record);
}

// Chains one node's frames into a single action, repeated for ever if loop is set. Null means
// there was nothing to play, and longest is then left as it was.
engine::Action* QZLayerJson1x::readJsonNodeAnimation(Node* node, const skel::Json* entry, bool loop,
                                                     float unittime, float* longest) {
    const skel::Json* frames = QZLayoutReading::member(entry, "actionframelist");
    if (!frames || frames->size == 0) return nullptr;
    std::vector<engine::FiniteTimeAction*> steps;
    int previous = 0;
    float last = 0;
    for (const skel::Json* frame = frames->child; frame; frame = frame->next) {
        const int id = QZLayoutReading::getInt(frame, "frameid", 0);
        if (id < previous) {
            engine::Log::print(kTag, "%s: frame %d of \"%s\" comes after frame %d; it takes no time",
                               _jsonFileName.c_str(), id, node->getName().c_str(), previous);
        }
        // Frame ids are points in time, so each step lasts for the distance to the one before. Ids
        // 0, 5 and 12 at 0.1 seconds give steps of 0, 0.5 and 0.7; the first one sets the starting
        // pose at once.
        const float seconds = std::max(0, id - previous) * unittime;
        if (engine::FiniteTimeAction* step = readJsonNodeAnimationFrame(node, frame, seconds))
            steps.push_back(step);
        // Keeps the highest id so far, so that an out-of-order frame does not stretch the next
        // step. With ids 10, 4, 12 the middle step takes no time and the last one two units, which
        // still ends at 12.
        previous = std::max(previous, id);
        last = static_cast<float>(previous) * unittime;
    }
    if (steps.empty()) return nullptr;
    engine::Action* action = engine::Sequence::create(steps);
    // Each node repeats its own sequence, so nodes of different lengths restart at different
    // moments. The cast is valid because action was created as a Sequence just above.
    if (action && loop) action = engine::RepeatForever::create(static_cast<engine::Sequence*>(action));
    if (!action) return nullptr;
    // Set after the wrapping, so that the tag lands on the outer action, the one that is returned.
    action->setTag(QZLayoutReading::getInt(entry, "ActionTag", 0));
    if (longest && last > *longest) *longest = last;
    return action;
}

engine::FiniteTimeAction* QZLayerJson1x::readJsonNodeAnimationFrame(Node* node, const skel::Json* frame,
                                                                    float seconds) {
    // Frame positions count from the parent's anchor like those of the layout, so they need the
    // same shift. The parent's size is read now and fixed into the action; resizing the parent
    // later does not move the targets.
    const Vec2 position = Vec2(number(frame, "positionx", 0), number(frame, "positiony", 0)) +
                          anchorOffsetOf(node->getParent());
    // The four changes run side by side for the same time. Values left out of a frame fall back to
    // fixed defaults, not to the previous frame: no "scalex" means scale 1, no "opacity" means
    // 255.
    engine::Spawn* spawn = engine::Spawn::create(
        engine::MoveTo::create(seconds, position),
        engine::RotateTo::create(seconds, number(frame, "rotation", 0)),
        engine::ScaleTo::create(seconds, number(frame, "scalex", 1), number(frame, "scaley", 1)),
        engine::FadeTo::create(seconds, byteOf(QZLayoutReading::getInt(frame, "opacity", 255))));
    if (!spawn) return nullptr;
    // The easing wraps the whole group, so movement, rotation, scale and fade follow one curve. A
    // frame's tween type shapes the way towards that frame, not away from it.
    return easeByTweenType(spawn, QZLayoutReading::getInt(frame, "tweenType", 0));
}

// The numbers belong to the file format and must not be reordered. From 1 to 21 they run in threes
// of in, out and in-out: 11 is the second of the fourth group, quart out. From 22 on that pattern
// no longer holds.
engine::ActionInterval* QZLayerJson1x::easeByTweenType(engine::ActionInterval* action, int tweenType) {
    using namespace engine;
    switch (tweenType) {
        case 1:
            return EaseSineIn::create(action);
        case 2:
            return EaseSineOut::create(action);
        case 3:
            return EaseSineInOut::create(action);
        case 4:
            return EaseQuadIn::create(action);
        case 5:
            return EaseQuadOut::create(action);
        case 6:
            return EaseQuadInOut::create(action);
        case 7:
            return EaseCubicIn::create(action);
        case 8:
            return EaseCubicOut::create(action);
        case 9:
            return EaseCubicInOut::create(action);
        case 10:
            return EaseQuartIn::create(action);
        case 11:
            return EaseQuartOut::create(action);
        case 12:
            return EaseQuartInOut::create(action);
        case 13:
            return EaseQuintIn::create(action);
        case 14:
            return EaseQuintOut::create(action);
        case 15:
            return EaseQuintInOut::create(action);
        case 16:
            return EaseExponentialIn::create(action);
        case 17:
            return EaseExponentialOut::create(action);
        case 18:
            return EaseExponentialInOut::create(action);
        case 19:
            return EaseCircIn::create(action);
        case 20:
            return EaseCircOut::create(action);
        case 21:
            return EaseCircInOut::create(action);
        // The editor's table has no elastic out, elastic in-out or back in.
        case 22:
            return EaseElasticIn::create(action);
        case 23:
            return EaseBackOut::create(action);
        case 24:
            return EaseBackInOut::create(action);
        case 25:
            return EaseBounceIn::create(action);
        case 26:
            return EaseBounceOut::create(action);
        case 27:
            return EaseBounceInOut::create(action);
        default:
            // Type 0, a missing type and unknown numbers leave the action unwrapped, so it runs at
            // constant speed.
            return action;
    }
}

// --- playing ---

const QZJsonAnimation* QZLayerJson1x::getJsonAnimation(const char* name) const {
    if (!name) return nullptr;
    auto found = _animations.find(name);
    // The table keeps ownership of the record. The pointer holds until the layer loads another
    // layout or is destroyed, so callers should not store it.
    return found == _animations.end() ? nullptr : found->second.get();
}

// The result is null whether or not the animation was found, so it says nothing about success;
// getJsonAnimation tells whether a name exists. Of the options only stopOthers has an effect here,
// and the start callback is not called.
QZActionTimeline* QZLayerJson1x::playAnimation(const char* name, bool stopOthers, bool, Node*,
                                               const AnimationStartCallback&) {
    if (!name) return nullptr;
    auto found = _animations.find(name);
    if (found != _animations.end()) found->second->playAnimation(stopOthers);
    return nullptr;
}

QZActionTimeline* QZLayerJson1x::playAllAnimation(bool stopOthers, bool, Node*,
                                                  const AnimationStartCallback&) {
    for (auto& entry : _animations) playAnimation(entry.first.c_str(), stopOthers, true, nullptr, nullptr);
    return nullptr;
}

void QZLayerJson1x::stopAnimation(const char* name) {
    if (!name) return;
    auto found = _animations.find(name);
    // Stopping an unknown name does nothing, so callers need not check first.
    if (found != _animations.end()) found->second->stopAnimation();
}

void QZLayerJson1x::stopAllAnimation() {
    for (auto& entry : _animations) entry.second->stopAnimation();
}

float QZLayerJson1x::getAnimationDuration(const char* name) {
    const QZJsonAnimation* record = getJsonAnimation(name);
    // For a looping animation this is the length of one pass of its longest node. An unknown name
    // gives 0, but so does an animation whose frames all have id 0, so 0 does not prove that the
    // name is missing.
    return record ? record->getDuration() : 0.0f;
}

bool QZLayerJson1x::isAnimationLoop(const char* name) {
    const QZJsonAnimation* record = getJsonAnimation(name);
    return record && record->isLoop();
}

bool QZLayerJson1x::isAnimationPlaying(const char* name) {
    const QZJsonAnimation* record = getJsonAnimation(name);
    // False can mean either a stopped animation or an unknown name.
    return record && record->isAnimationPlaying();
}
