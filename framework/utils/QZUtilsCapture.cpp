// Screen capture: a node drawn into an off-screen picture that becomes the last screenshot, or a
// picture file adopted as it; saving it into the temporary folder or the device album.
#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Node.h"
#include "engine/render/Image.h"
#include "engine/render/ParallaxNode.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "framework/painting/QZGraphics.h"
#include "framework/utils/QZStringsInternal.h"
#include "framework/utils/QZUtils.h"

using qz::endsWith;

namespace {

constexpr const char* kTag = "QZUtils";
constexpr const char* kCaptureKey = "_K_QZ_SC";

struct LastScreenShot {
    engine::Image* image = nullptr;  // retained
    std::string fileName;
};

LastScreenShot& last() {
    static LastScreenShot s;
    return s;
}

engine::TextureCache* cache() {
    return engine::TextureCache::getInstance();
}

std::string fullPathOf(const std::string& file) {
    return engine::FileUtils::getInstance()->existingFullPath(file);
}

// The kept picture becomes the last screenshot; its texture replaces the one under the key.
engine::Texture2D* keep(engine::Image* image) {
    last().image = image;
    cache()->removeTextureForKey(kCaptureKey);
    return image ? cache()->addImage(image, kCaptureKey) : nullptr;
}

bool fileReadable(const std::string& path) {
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool saveImage(engine::Image* image, const std::string& path, bool jpg, bool unpremultiply) {
    if (!unpremultiply) return image->saveToFile(path, jpg);
    // A copy: saving the same picture twice must not divide its colours by alpha twice.
    engine::Image* straight = new engine::Image();
    bool ok = straight->initWithRawData(image->getData(), image->getWidth(), image->getHeight(), true);
    if (ok) {
        QZGraphics::unblendAlpha(straight);
        straight->setPremultipliedAlpha(false);
        ok = straight->saveToFile(path, jpg);
    }
    straight->release();
    return ok;
}

}  // namespace

engine::Texture2D* QZUtils::captureScreen(engine::Node* node, const engine::Rect& rect, bool nativeSize) {
    if (!node) {
        engine::Log::print(kTag, "captureScreen: no node");
        return nullptr;
    }
    engine::Director* director = engine::Director::getInstance();
    engine::Rect area = rect;
    if (area.size.width == 0) area = engine::Rect(director->getVisibleOrigin(), director->getVisibleSize());

    const float scaleX = node->getScaleX(), scaleY = node->getScaleY();
    const engine::Vec2 position = node->getPosition();
    const engine::Vec2 anchor = node->getAnchorPoint();

    const engine::GLView* view = director->getOpenGLView();
    const float sx = nativeSize && view ? view->getScaleX() : 1.0f;
    const float sy = nativeSize && view ? view->getScaleY() : 1.0f;
    area.size.width *= sx;
    area.size.height *= sy;
    node->setScaleX(scaleX * sx);
    node->setScaleY(scaleY * sy);
    node->setAnchorPoint(engine::Vec2(0, 0));
    node->setPosition(-area.origin.x * sx, -area.origin.y * sy);

    engine::RenderTexture* target =
        engine::RenderTexture::create(static_cast<int>(area.size.width), static_cast<int>(area.size.height),
                                      engine::RenderTexture::DepthStencil::Depth24Stencil8);
    if (target) target->retain();

    engine::Image* image = nullptr;
    if (target) {
        s_isCaptureScreen = true;
        s_isCaptureScreenFrameSize = nativeSize;
        s_isCaptureScreenOffset = node->getPosition();
        engine::ParallaxNode::setVisitOffset(
            engine::Vec2(-s_isCaptureScreenOffset.x, -s_isCaptureScreenOffset.y));

        engine::Renderer* renderer = director->getRenderer();
        renderer->render();  // whatever was queued before belongs to the screen, not the picture
        target->beginWithClear(0, 0, 0, 0);
        node->visit(renderer, renderer->getMatrix(engine::MatrixStack::ModelView),
                    engine::Node::FLAGS_TRANSFORM_DIRTY);
        target->end();
        renderer->render();
    }

    node->setAnchorPoint(anchor);
    node->setPosition(position);
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);

    releaseLastScreenShot();
    if (target) {
        image = target->newImage(true);
        target->release();
    }
    s_isCaptureScreen = false;
    engine::ParallaxNode::setVisitOffset(engine::Vec2(0, 0));

    if (!image) {
        engine::Log::print(kTag, "captureScreen: empty picture (%.0f x %.0f)", area.size.width,
                           area.size.height);
        return nullptr;
    }
    return keep(image);
}

engine::Texture2D* QZUtils::captureScreen(engine::Node* node, bool nativeSize) {
    return captureScreen(node, engine::Rect(), nativeSize);
}

engine::Texture2D* QZUtils::captureScreenFromRender(engine::RenderTexture* texture) {
    releaseLastScreenShot();
    engine::Image* image = texture ? texture->newImage(true) : nullptr;
    if (!image) {
        engine::Log::print(kTag, "captureScreenFromRender: nothing read back");
        return nullptr;
    }
    return keep(image);
}

engine::Texture2D* QZUtils::captureScreenFromFile(const char* path) {
    releaseLastScreenShot();
    last().fileName = path ? path : "";
    if (last().fileName.empty()) return nullptr;
    return cache()->addImage(last().fileName);
}

engine::Texture2D* QZUtils::getLastScreenShotTexture() {
    if (last().image) {
        // A release of unused textures may have dropped the capture's texture; the picture is kept.
        engine::Texture2D* texture = cache()->getTextureForKey(kCaptureKey);
        return texture ? texture : cache()->addImage(last().image, kCaptureKey);
    }
    if (!last().fileName.empty()) return cache()->addImage(last().fileName);
    return nullptr;
}

engine::Image* QZUtils::getLastScreenShotImage() {
    return last().image;
}

void QZUtils::releaseLastScreenShot() {
    LastScreenShot& s = last();
    if (s.image) {
        s.image->release();
        s.image = nullptr;
    }
    cache()->removeTextureForKey(kCaptureKey);
    if (!s.fileName.empty()) {
        const std::string full = fullPathOf(s.fileName);
        if (!full.empty()) cache()->removeTextureForKey(full);
        s.fileName.clear();
    }
}

bool QZUtils::saveLastScreenShot(const char* path, bool jpg, bool unpremultiply) {
    const std::string target = path ? path : "";
    if (target.empty()) {
        engine::Log::print(kTag, "saveLastScreenShot: no target path");
        return false;
    }
    LastScreenShot& s = last();
    if (s.image) return saveImage(s.image, target, jpg, unpremultiply);
    if (s.fileName.empty()) {
        engine::Log::print(kTag, "saveLastScreenShot: no screenshot to save");
        return false;
    }
    const std::string source = fullPathOf(s.fileName);
    if (jpg && endsWith(s.fileName, ".png")) {
        engine::Image* image = new engine::Image();
        const bool ok =
            !source.empty() && image->initWithImageFile(source) && image->saveToFile(target, true);
        image->release();
        if (!ok)
            engine::Log::print(kTag, "saveLastScreenShot: %s not converted to %s", s.fileName.c_str(),
                               target.c_str());
        return ok;
    }
    if (!fileReadable(source)) {
        engine::Log::print(kTag, "saveLastScreenShot: cannot read %s", s.fileName.c_str());
        return false;
    }
    copyFile(source.c_str(), target.c_str());
    return fileReadable(target);
}

std::string QZUtils::saveLastScreenShot(bool jpg, bool unpremultiply) {
    const std::string folder = getTemporaryFolderPath();
    if (folder.empty()) return std::string();
    const std::string path = folder + (jpg ? "screenshot.jpg" : "screenshot.png");
    return saveLastScreenShot(path.c_str(), jpg, unpremultiply) ? path : std::string();
}

void QZUtils::saveLastScreenShotToSystemAlbum(const char* albumName, bool jpg, bool unpremultiply) {
    std::string path = callaction_retstr(5, albumName ? albumName : "");
    if (path.empty()) {
        engine::Log::print(kTag, "saveLastScreenShotToSystemAlbum: the Java side gave no album folder");
        return;
    }
    if (path.back() != '/') path += '/';
    if (albumName) path += replaceAll(albumName, "/", "");
    path += getSystemYMDHMS();
    path += jpg ? ".jpg" : ".png";
    // The Java side adds the file to the gallery: tell it only about a file that exists.
    if (!saveLastScreenShot(path.c_str(), jpg, unpremultiply)) return;
    callaction_void(17, path.c_str());
    callaction_void(34, "");
}
