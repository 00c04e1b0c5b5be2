// The per-kind option readers of the second dialect: which members each kind reads, which node it
// makes or keeps, and what it does with it.
#include <cstring>

#include "engine/base/Log.h"
#include "engine/math/Rect.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/LayerGradient.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "framework/layout/QZLayerJson2x.h"
#include "framework/layout/QZLayoutReading.h"
#include "framework/lists/QZScrollLayer.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/nodes/QZSpriteImageView.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZStringsInternal.h"
#include "framework/utils/QZUtils.h"
#include "skeleton/Json.h"

using engine::Node;
using engine::Rect;
using engine::Size;

namespace {

using qz::orEmpty;

// Marks the log lines written by the option readers here.
const char* const kTag = "QZLayerJson2x";

// Layout colours are read as three channels, so alpha comes separately: label colours take the
// default 255, and layer backgrounds pass "BackColorAlpha".
engine::Color4B opaque(const engine::Color3B& c, uint8_t alpha = 255) {
    return engine::Color4B(c.r, c.g, c.b, alpha);
}

// The plain node that stands in for a sprite or skeleton that only shapes the editor's layout.
Node* layoutOnlyNode() {
    Node* node = Node::create();
    if (node) {
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

// A member that is missing counts as 0, so an object with none of the four gives an empty
// rectangle at the origin.
Rect capInsets(const skel::Json* object) {
    return Rect(QZLayoutReading::getFloat(object, "Scale9OriginX", 0),
                QZLayoutReading::getFloat(object, "Scale9OriginY", 0),
                QZLayoutReading::getFloat(object, "Scale9Width", 0),
                QZLayoutReading::getFloat(object, "Scale9Height", 0));
}

// Backgrounds sit in the middle of the layer, below its children, in its protected node.
void addBackground(QZLayer* layer, Node* piece, const Size& size) {
    // A middle anchor placed at half the size centres the piece: in a 200 by 100 layer it lands at
    // (100, 50). The anchor has to count for the position, or the piece's corner would land there
    // instead.
    piece->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    piece->setIgnoreAnchorPointForPosition(false);
    piece->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    // The colour and the picture of one layer both use this order and tag, so a lookup by tag
    // alone cannot tell them apart.
    layer->getProtectedNode()->addChild(piece, 0, QZLayerJson2x::kBackgroundTag);
}

}  // namespace

// Returns the node it was given on every path; a node that is no QZLayer passes through unread.
// The size comes first because the clip area and both backgrounds are measured from it.
Node* QZLayerJson2x::readJsonNodeOptionsLayer(const skel::Json* object, Node* node) {
    auto* layer = dynamic_cast<QZLayer*>(node);
    if (!layer) return node;
    bool hasSize = false;
    const Size given = parseJsonSize(object, "Size", &hasSize);
    if (hasSize) layer->setContentSize(given);
    // Read back from the layer rather than taken from the parsed value, so a layout without "Size"
    // clips and fills the size the layer already has.
    const Size size = layer->getContentSize();
    if (Json_getBool(object, "ClipAble", false)) layer->setClipArea(Rect(0, 0, size.width, size.height));

    // Only the low byte counts: 128 stays 128, while 256 wraps to 0 and -1 to 255.
    const uint8_t alpha = static_cast<uint8_t>(QZLayoutReading::getInt(object, "BackColorAlpha", 255) & 0xff);
    const int background = QZLayoutReading::getInt(object, "ComboBoxIndex", 0);
    Node* colour = nullptr;
    // 1 makes a plain colour and 2 a gradient; any other value, the default 0 included, makes no
    // colour node.
    if (background == 1) {
        colour = engine::LayerColor::create(opaque(parseJsonColor(object, "SingleColor"), alpha), size.width,
                                            size.height);
    } else if (background == 2) {
        auto* gradient = engine::LayerGradient::create(opaque(parseJsonColor(object, "FirstColor"), alpha),
                                                       opaque(parseJsonColor(object, "EndColor"), alpha),
                                                       parseJsonScale(object, "ColorVector"));
        // The gradient is created without a size, unlike the plain colour above, so it gets the
        // layer's size here.
        if (gradient) gradient->setContentSize(size);
        colour = gradient;
    }
    // The colour is added before the picture at the same local order, so the picture is drawn over
    // it. Swapping the two steps would hide the picture behind an opaque colour.
    if (colour) addBackground(layer, colour, size);

    // Read whatever "ComboBoxIndex" says, so a layer can have a colour and a picture together.
    // Only the nine-slice picture is given the layer's size; a plain sprite keeps its own and is
    // just centred.
    if (const char* file = parseJsonFilePath(object, "FileData")) {
        Node* picture = nullptr;
        if (Json_getBool(object, "Scale9Enable", false)) {
            engine::Scale9Sprite* nine = engine::Scale9Sprite::create(file);
            if (nine) {
                nine->setScale9Enabled(true);
                nine->setContentSize(size);
                nine->setCapInsets(capInsets(object));
            }
            picture = nine;
        } else {
            picture = engine::Sprite::create(file);
        }
        if (picture) {
            addBackground(layer, picture, size);
        } else {
            engine::Log::print(kTag, "%s: background picture %s of \"%s\" not loaded", _jsonFileName.c_str(),
                               file, node->getName().c_str());
        }
    }
    return node;
}

Node* QZLayerJson2x::readJsonNodeOptionsSprite(const skel::Json* object, Node* node) {
    if (Json_getBool(object, "EditorOnly", false)) return nullptr;
    if (Json_getBool(object, "LayoutOnly", false)) return layoutOnlyNode();
    auto* sprite = dynamic_cast<QZSprite*>(node);
    if (!sprite) return node;
    if (const char* file = parseJsonFilePath(object, "FileData")) {
        // A picture that fails to load is only logged. The node stays in the layout and still gets
        // its flips and blend function.
        if (!sprite->initWithFile(file, true)) {
            engine::Log::print(kTag, "%s: picture %s of \"%s\" not loaded", _jsonFileName.c_str(), file,
                               orEmpty(QZLayoutReading::getString(object, "Name", "")));
        }
    }
    sprite->setFlippedX(Json_getBool(object, "FlipX", false));
    sprite->setFlippedY(Json_getBool(object, "FlipY", false));
    sprite->setBlendFunc(parseJsonBlendFunc(object, "BlendFunc"));
    return node;
}

Node* QZLayerJson2x::readJsonNodeOptionsImageView(const skel::Json* object, Node* node) {
    Node* result = readJsonNodeOptionsSprite(object, node);
    auto* view = dynamic_cast<QZSpriteImageView*>(result);
    if (!view) return result;
    bool hasSize = false;
    const Size size = parseJsonSize(object, "Size", &hasSize);
    // Set after the sprite reader has loaded the picture, so the layout's size is applied last.
    if (hasSize) view->setContentSize(size);
    if (Json_getBool(object, "Scale9Enable", false)) {
        view->setCapInsets(capInsets(object));
        view->setScale9Enabled(true);
    }
    return result;
}

// The readers stack: button, then image view, then sprite. A button therefore takes "FileData",
// flips, blending, size and nine-slice settings before its own members are read, and a change in
// either lower reader changes buttons too.
Node* QZLayerJson2x::readJsonNodeOptionsButton(const skel::Json* object, Node* node) {
    Node* result = readJsonNodeOptionsImageView(object, node);
    auto* button = dynamic_cast<QZButton*>(result);
    if (!button) return result;
    // Kept for the whole function, because the pressed picture below is compared with it.
    const char* normal = parseJsonFilePath(object, "NormalFileData");
    if (normal) {
        if (!button->initWithFile(normal, true)) {
            engine::Log::print(kTag, "%s: picture %s of button \"%s\" not loaded", _jsonFileName.c_str(),
                               normal, orEmpty(QZLayoutReading::getString(object, "Name", "")));
        }
        button->setNormalFileName(normal);
    }
    if (const char* disabled = parseJsonFilePath(object, "DisabledFileData"))
        button->setDisabledFileName(disabled);
    if (const char* pressed = parseJsonFilePath(object, "PressedFileData")) {
        button->setSelectedFileName(pressed);
        // A pressed picture of its own shows the press; the default press effect would double it.
        if (normal && std::strcmp(normal, pressed) != 0) button->noClickMoveEffect();
    }
    const char* text = orEmpty(QZLayoutReading::getString(object, "ButtonText", ""));
    const int fontSize = QZLayoutReading::getInt(object, "FontSize", 14);
    const engine::Color3B colour = parseJsonColor(object, "TextColor");
    // A named font goes in with text, size and colour in one call. Without one, the three are set
    // separately and no font is chosen here.
    if (const char* font = parseJsonFilePath(object, "FontResource")) {
        button->setTitle(text, font, static_cast<float>(fontSize), colour);
    } else {
        button->setTitle(text);
        button->setTitleFontSize(static_cast<float>(fontSize));
        button->setTitleColor(colour);
    }
    // A button without "DisplayState" is enabled.
    button->setEnabled(Json_getBool(object, "DisplayState", true), true);
    return result;
}

// Fills the label in stages: box and alignment, then font and outline, then shadow and colour, and
// the text last, when everything that shapes it is in place.
Node* QZLayerJson2x::readJsonNodeOptionsLabel(const skel::Json* object, Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    if (!label) return node;
    bool hasSize = false;
    const Size size = parseJsonSize(object, "Size", &hasSize);
    // "Size" alone does not fix the text box. Without "IsCustomSize" the label keeps the
    // dimensions it was made with.
    if (Json_getBool(object, "IsCustomSize", false) && hasSize) label->setDimensions(size.width, size.height);
    label->setHorizontalAlignment(parseJsonTextHAlignment(object));
    label->setVerticalAlignment(parseJsonTextVAlignment(object));
    const int fontSize = QZLayoutReading::getInt(object, "FontSize", 14);
    bool ttf = false;
    if (const char* font = parseJsonFilePath(object, "FontResource")) {
        // Starts from a copy of the label's own configuration, so the fields not set here keep
        // their values.
        engine::TTFConfig config = label->getTTFConfig();
        config.fontFilePath = font;
        config.fontSize = static_cast<float>(fontSize);
        ttf = label->setTTFConfig(config);
        if (!ttf) {
            engine::Log::print(kTag, "%s: font %s of \"%s\" not loaded; the system font draws it",
                               _jsonFileName.c_str(), font, label->getName().c_str());
        } else if (Json_getBool(object, "OutlineEnabled", false)) {
            // Asked for only once the font file has loaded; text drawn by the system font gets no
            // outline, even when the layout wants one.
            label->enableOutline(opaque(parseJsonColor(object, "OutlineColor")),
                                 QZLayoutReading::getInt(object, "OutlineSize", 1));
        }
    }
    // Reached in two ways: the layout names no font file, or the named one failed to load. Either
    // way "FontSize" still takes effect.
    if (!ttf) {
        // An empty label has no font; the system font draws text that names none.
        if (label->getFontType() == engine::Label::FontType::None) label->setSystemFontName("");
        label->setSystemFontSize(static_cast<float>(fontSize));
    }
    if (Json_getBool(object, "ShadowEnabled", false)) {
        // Missing offsets fall back to 2 across and -2 up.
        label->enableShadow(opaque(parseJsonColor(object, "ShadowColor")),
                            Size(static_cast<float>(QZLayoutReading::getInt(object, "ShadowOffsetX", 2)),
                                 static_cast<float>(QZLayoutReading::getInt(object, "ShadowOffsetY", -2))),
                            0);
    }
    label->setTextColor(opaque(parseJsonColor(object, "CColor")));
    const skel::Json* text = QZLayoutReading::member(object, "LabelText");
    // Without a string value the label's present text stays; an empty string does replace it.
    if (text && text->valueString) label->setString(text->valueString);
    return node;
}

// Takes only the font file and the text. The text is set even when the font did not load, so the
// log line is the one sign of the failure.
Node* QZLayerJson2x::readJsonNodeOptionsBMFont(const skel::Json* object, Node* node) {
    auto* label = dynamic_cast<engine::Label*>(node);
    if (!label) return node;
    if (const char* file = parseJsonFilePath(object, "LabelBMFontFile_CNB")) {
        if (!label->setBMFontFilePath(file)) {
            engine::Log::print(kTag, "%s: bitmap font %s of \"%s\" not loaded", _jsonFileName.c_str(), file,
                               orEmpty(QZLayoutReading::getString(object, "Name", "")));
        }
    }
    const skel::Json* text = QZLayoutReading::member(object, "LabelText");
    if (text && text->valueString) label->setString(text->valueString);
    return node;
}

// Makes the node itself instead of receiving one, so the two flags are tested before any skeleton
// file is touched. Null means that the skeleton is left out.
Node* QZLayerJson2x::readJsonNodeOptionsSpine(const skel::Json* object, const char* name) {
    if (Json_getBool(object, "EditorOnly", false)) return nullptr;
    if (Json_getBool(object, "LayoutOnly", false)) return layoutOnlyNode();
    const char* file = parseJsonFilePath(object, "JsonFile");
    if (!file) {
        engine::Log::print(kTag, "%s: skeleton \"%s\" names no \"JsonFile\"; dropped", _jsonFileName.c_str(),
                           orEmpty(name));
        return nullptr;
    }
    // The atlas is expected beside the skeleton: "ui/hero.json" gives "ui/hero.atlas". The preload
    // walk derives the name in the same way; change both together, or it would prepare a different
    // pair from the one built here.
    const std::string atlas = QZUtils::replace(file, ".json", ".atlas");
    Node* node = createJsonNodeByType(name, kJsonNodeSkeleton, file, atlas.c_str(), false);
    auto* skeleton = dynamic_cast<QZSkeletonAnimation*>(node);
    // Catches a failed creation as well as a node of another type, since casting null also gives
    // null.
    if (!skeleton) {
        engine::Log::print(kTag, "%s: skeleton \"%s\" (%s) not loaded; dropped", _jsonFileName.c_str(),
                           orEmpty(name), file);
        return nullptr;
    }
    const char* skin = QZLayoutReading::getString(object, "Skin", nullptr);
    // A missing or empty name leaves the skeleton's skin alone. An unknown skin is logged and the
    // skeleton is kept.
    if (skin && *skin && !skeleton->setSkin(skin)) {
        engine::Log::print(kTag, "%s: skeleton \"%s\" has no skin \"%s\"", _jsonFileName.c_str(),
                           orEmpty(name), skin);
    }
    const char* animation = QZLayoutReading::getString(object, "Animation", nullptr);
    // "AutoPlay" and "Loop" both default to true, so a layout that gives only an animation name
    // gets it playing in a loop.
    if (Json_getBool(object, "AutoPlay", true) && animation && *animation) {
        if (!skeleton->playAnimation(animation, Json_getBool(object, "Loop", true), 0)) {
            engine::Log::print(kTag, "%s: skeleton \"%s\" has no animation \"%s\"", _jsonFileName.c_str(),
                               orEmpty(name), animation);
        }
    }
    return node;
}

// Scroll views keep their direction under another member name than the other list kinds. Only the
// exact word "Vertical" makes a vertical list; a missing or different value makes a horizontal
// one. The direction is passed at creation, so it has to be read before the node exists.
Node* QZLayerJson2x::readJsonNodeOptionsScrollLayer(const skel::Json* object, const char* name, int type) {
    const char* direction = QZLayoutReading::getString(
        object, type == kJsonNodeScrollView ? "ScrollDirectionType" : "DirectionType", "");
    const bool vertical = direction && std::strcmp(direction, "Vertical") == 0;
    Node* node = createJsonNodeByType(name, type, nullptr, nullptr, !vertical);
    if (!node) return nullptr;
    // The result can be ignored because the layer reader returns the node it was given. Lists get
    // their size, clipping and backgrounds from it.
    readJsonNodeOptionsLayer(object, node);
    if (auto* list = dynamic_cast<QZScrollLayer*>(node)) {
        // Has to follow the layer reader, which is what puts the backgrounds into the protected
        // node.
        if (list->hasProtectedNode()) list->lockLayerJsonBackground();
        // Assigned for each list kind, so paging is on for page views and off for the rest.
        list->pageMode = type == kJsonNodePageView;
    }
    return node;
}

Node* QZLayerJson2x::readJsonNodeOptionsParticle(const skel::Json* object, const char* name) {
    const char* file = parseJsonFilePath(object, "FileData");
    Node* node = file ? createJsonNodeByType(name, kJsonNodeParticle, file, nullptr, false) : nullptr;
    auto* particles = dynamic_cast<engine::ParticleSystem*>(node);
    // One test covers a missing file name, a failed creation and a node of another type. When no
    // file was named, the brackets in the log line are empty.
    if (!particles) {
        engine::Log::print(kTag, "%s: particle system \"%s\" (%s) not loaded; dropped", _jsonFileName.c_str(),
                           orEmpty(name), orEmpty(file));
        return nullptr;
    }
    particles->setBlendFunc(parseJsonBlendFunc(object, "BlendFunc"));
    return node;
}

// Returns whatever node was created, without checking its type; null, which is logged, leaves the
// map out.
Node* QZLayerJson2x::readJsonNodeOptionsTMXTiledMap(const skel::Json* object, const char* name) {
    const char* file = parseJsonFilePath(object, "FileData");
    Node* node = file ? createJsonNodeByType(name, kJsonNodeTMXTiledMap, file, nullptr, false) : nullptr;
    if (!node) {
        engine::Log::print(kTag, "%s: tiled map \"%s\" (%s) not loaded; dropped", _jsonFileName.c_str(),
                           orEmpty(name), orEmpty(file));
    }
    return node;
}

// The node is returned on every path, so a nested layout that is refused or unreadable still keeps
// its place in the outer one. Both guards have to run before the nested read starts.
Node* QZLayerJson2x::readJsonNodeOptionsLayerJson(const skel::Json* object, Node* node) {
    auto* nested = dynamic_cast<QZLayerJson2x*>(node);
    const char* file = parseJsonFilePath(object, "FileData");
    if (!nested || !file) return node;
    // A layout that includes itself, directly or through others, would be read without end.
    if (QZLayoutReading::isBeingRead(file)) {
        engine::Log::print(kTag, "%s: nested layout %s includes itself; left empty", _jsonFileName.c_str(),
                           file);
        return node;
    }
    // A chain of different files is no cycle but could still go very deep, so depth has its own
    // limit. Once the count of layouts being read equals the limit, the next one is refused.
    if (QZLayoutReading::depth() >= kMaxNestingDepth) {
        engine::Log::print(kTag, "%s: nested layout %s lies deeper than %d layouts; left empty",
                           _jsonFileName.c_str(), file, kMaxNestingDepth);
        return node;
    }
    if (!nested->initFromJsonFile(file)) {
        engine::Log::print(kTag, "%s: nested layout %s could not be read; left empty", _jsonFileName.c_str(),
                           file);
    }
    return node;
}
