// The layout preloader's walk over the second dialect: which files of a layout the preloader loads
// before the layout is read. Runs on the preloader's worker threads: it reads the tree, asks the
// file utilities whether files exist and reads the particle plists the layout names (kept by the
// particle system for the build, which then reads no plist on the main thread).
#include <string>

#include "engine/base/Log.h"
#include "framework/layout/PreloadJsonResourceInfo.h"
#include "framework/layout/QZLayerJson2x.h"
#include "framework/layout/QZLayoutReading.h"
#include "framework/utils/QZUtils.h"
#include "skeleton/Json.h"

namespace {

const char* const kTag = "QZUtils";

}  // namespace

void QZLayerJson2x::parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const skel::Json* tree) {
    const skel::Json* content = QZLayoutReading::member(QZLayoutReading::member(tree, "Content"), "Content");
    if (!content || !content->isObject()) {
        engine::Log::print(kTag,
                           "%s: not a layout of either dialect (no \"Content\"/\"Content\" object); "
                           "nothing preloaded",
                           info->request->file.c_str());
        return;
    }
    if (const skel::Json* root = QZLayoutReading::member(content, "ObjectData"))
        parseJsonPreloadNode(root, info, false);
    const skel::Json* timelines =
        QZLayoutReading::member(QZLayoutReading::member(content, "Animation"), "Timelines");
    if (timelines) parseJsonPreloadNodeAnimations(timelines, info);
}

void QZLayerJson2x::parseJsonPreloadNode(const skel::Json* node, PreloadJsonResourceInfo* info, bool flag) {
    if (!node || !node->isObject()) return;
    QZLayoutReading::MemberIndex members(node);
    const int kind = getJsonNodeType(node);
    if ((kind == kJsonNodeSprite || kind == kJsonNodeSkeleton) &&
        (Json_getBool(node, "EditorOnly", false) || Json_getBool(node, "LayoutOnly", false)))
        return;  // nor its children: they load when the scene is read
    switch (kind) {
        case kJsonNodeLayer:
        case kJsonNodeSprite:
        case kJsonNodeImageView:
            parseJsonPreloadNodeFilePath(node, "FileData", info, flag);
            break;
        case kJsonNodeButton:
            parseJsonPreloadNodeFilePath(node, "NormalFileData", info, flag);
            parseJsonPreloadNodeFilePath(node, "PressedFileData", info, flag);
            parseJsonPreloadNodeFilePath(node, "DisabledFileData", info, flag);
            break;
        case kJsonNodeSkeleton:
            if (const char* skeleton = parseJsonFilePath(node, "JsonFile"))
                info->addSkeletonWithPages(skeleton, QZUtils::replace(skeleton, ".json", ".atlas"));
            break;
        case kJsonNodeLabelBMFont:
            info->addBitmapFontPage(parseJsonFilePath(node, "LabelBMFontFile_CNB"));
            break;
        case kJsonNodeParticle:
            info->addParticle(parseJsonFilePath(node, "FileData"));
            break;
        case kJsonNodeLayout:
            if (const char* nested = parseJsonFilePath(node, "FileData")) info->addLayout(nested);
            break;
        default:
            break;  // labels, lists and maps load their files when the scene is read
    }
    if (const skel::Json* children = QZLayoutReading::member(node, "Children")) {
        for (const skel::Json* child = children->child; child; child = child->next)
            parseJsonPreloadNode(child, info, flag);
    }
}

void QZLayerJson2x::parseJsonPreloadNodeFilePath(const skel::Json* object, const char* key,
                                                 PreloadJsonResourceInfo* info, bool flag) {
    if (!flag) info->addNamedImage(parseJsonFilePath(object, key), key);
}

void QZLayerJson2x::parseJsonPreloadNodeAnimations(const skel::Json* tracks, PreloadJsonResourceInfo* info) {
    if (!tracks) return;
    for (const skel::Json* track = tracks->child; track; track = track->next) {
        const char* property = QZLayoutReading::getString(track, "Property", nullptr);
        if (!property || std::string(property) != "FileData") continue;
        const skel::Json* frames = QZLayoutReading::member(track, "Frames");
        if (!frames) continue;
        for (const skel::Json* frame = frames->child; frame; frame = frame->next)
            info->addNamedImage(parseJsonFilePath(frame, "TextureFile"), "TextureFile");
    }
}
