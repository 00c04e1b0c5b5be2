// The layout preloader's walk over the first dialect: which files of a layout the preloader loads
// before the layout is read. Runs on the preloader's worker threads: it only reads the tree and
// asks the file utilities whether files exist.
#include <string>

#include "engine/base/Log.h"
#include "framework/layout/PreloadJsonResourceInfo.h"
#include "framework/layout/QZLayerJson1x.h"
#include "framework/layout/QZLayoutReading.h"
#include "framework/utils/QZUtils.h"
#include "skeleton/Json.h"

namespace {

const char* const kTag = "QZUtils";

}  // namespace

void QZLayerJson1x::parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const skel::Json* tree) {
    const skel::Json* textures = QZLayoutReading::member(tree, "textures");
    const skel::Json* pictures = QZLayoutReading::member(tree, "texturesPng");
    // The counts must match and not be zero: two sheets with two pictures switch the mode on. Two
    // sheets with one picture leave it off, and the nodes' own pictures are collected instead.
    const bool spriteFrameMode =
        textures && pictures && textures->size > 0 && pictures->size == textures->size;
    if (spriteFrameMode) {
        // The sheets' pictures lie beside the layout file.
        const std::string folder = QZUtils::getFilePath(info->request->file.c_str());
        for (const skel::Json* picture = pictures->child; picture; picture = picture->next) {
            // An entry that is not text has no valueString and must not reach the string addition.
            // No separator is inserted, so the folder has to end with its own.
            if (picture->valueString)
                info->addNamedImage((folder + picture->valueString).c_str(), "texturesPng");
        }
    }
    const skel::Json* root = QZLayoutReading::member(tree, "widgetTree");
    if (!root || !root->isObject()) {
        engine::Log::print(kTag, "%s: no \"widgetTree\" object; nothing preloaded",
                           info->request->file.c_str());
        return;
    }
    parseJsonPreloadNode(root, info, spriteFrameMode);
}

void QZLayerJson1x::parseJsonPreloadNode(const skel::Json* node, PreloadJsonResourceInfo* info,
                                         bool spriteFrameMode) {
    // Stops at array entries that are not objects, which therefore add nothing and have no
    // children walked.
    if (!node || !node->isObject()) return;
    const int kind = getJsonNodeType(node);
    const skel::Json* options = QZLayoutReading::member(node, "options");
    {
        // The block ends the index before the walk descends, so each level of the recursion has
        // dropped its own index by then.
        QZLayoutReading::MemberIndex members(options);
        // With sprite sheets these members name frames, not files, so they must not be queued as
        // pictures.
        if (!spriteFrameMode) {
            switch (kind) {
                case kJsonNodeSprite:
                    info->addNamedImage(getJsonOptionsPath(options, "fileNameData"), "fileNameData");
                    break;
                case kJsonNodeLabelBMFont:
                    info->addBitmapFontPage(getJsonOptionsPath(options, "fileNameData"));
                    break;
                case kJsonNodeButton:
                    info->addNamedImage(getJsonOptionsPath(options, "normalData"), "normalData");
                    info->addNamedImage(getJsonOptionsPath(options, "pressedData"), "pressedData");
                    info->addNamedImage(getJsonOptionsPath(options, "disabledData"), "disabledData");
                    break;
                default:
                    break;
            }
        }
        if (kind == kJsonNodeSkeleton) {
            const char* property = QZLayoutReading::getString(options, "customProperty", nullptr);
            // The property is text that is itself JSON, such as
            // {"JsonFile":"a.json","AtlasFile":"a.atlas"}, and needs a second parse. The parsed
            // tree is freed at the end of this block, so both names are used inside it.
            skel::JsonPtr custom(property ? skel::Json::parse(property) : nullptr);
            const char* skeleton = QZLayoutReading::getString(custom.get(), "JsonFile", nullptr);
            const char* atlas = QZLayoutReading::getString(custom.get(), "AtlasFile", nullptr);
            // A skeleton is of no use without its atlas, so half a pair collects nothing.
            if (skeleton && *skeleton && atlas && *atlas) info->addSkeletonWithPages(skeleton, atlas);
        }
    }
    // Descends whatever the kind, so pictures below a node of unknown class are collected too.
    if (const skel::Json* children = QZLayoutReading::member(node, "children")) {
        for (const skel::Json* child = children->child; child; child = child->next)
            parseJsonPreloadNode(child, info, spriteFrameMode);
    }
}
