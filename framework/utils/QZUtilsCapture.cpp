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
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "framework/painting/QZGraphics.h"
#include "framework/utils/QZRenderTargetPool.h"
#include "framework/utils/QZStringsInternal.h"
#include "framework/utils/QZUtils.h"

using qz::endsWith;

namespace {

constexpr const char* kTag = "QZUtils";
constexpr const char* kCaptureKey = "_K_QZ_SC";

struct LastScreenShot {
    engine::Image* image = nullptr;  // retained; a capture's is read back when first asked for
    // Retained: the capture's picture, whose own texture is the one cached. Kept for the next
    // capture of its size while nothing but this holds that texture.
    engine::RenderTexture* target = nullptr;
    unsigned textureHolders = 0;  // the texture's reference count once cached here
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

// The drawn target (retained by the caller for this) becomes the last screenshot: its texture is
// cached as it stands, and its pixels are read only when they are asked for.
engine::Texture2D* keep(engine::RenderTexture* target) {
    LastScreenShot& s = last();
    s.target = target;
    cache()->removeTextureForKey(kCaptureKey);
    engine::Texture2D* texture = cache()->addTexture(target->getTexture(), kCaptureKey);
    s.textureHolders = texture ? texture->getReferenceCount() : 0;
    return texture;
}

// A target of w x h with depth and stencil, to be cleared: the last capture's when it has that
// size and its picture is shown nowhere, else one the pool keeps (made ahead, or made now; null
// logged on failure). The caller owns a reference.
engine::RenderTexture* captureTarget(int width, int height) {
    LastScreenShot& s = last();
    engine::RenderTexture* target = nullptr;
    if (s.target && s.target->getPixelsWide() == width && s.target->getPixelsHigh() == height &&
        s.target->getTexture() && s.target->getTexture()->getReferenceCount() == s.textureHolders &&
        cache()->getTextureForKey(kCaptureKey) == s.target->getTexture()) {
        target = s.target;
        target->retain();
    } else {
        target = QZRenderTargetPool::take(width, height, true);
    }
    return target;
}

// Scales and places a node for a capture of `area` (design units) at `sx` x `sy` pixels per
// point, with the capture statics set; the destructor puts everything back.
class CapturePose {
  public:
    CapturePose(engine::Node* node, const engine::Rect& area, float sx, float sy, bool nativeSize)
        : _node(node),
          _scaleX(node->getScaleX()),
          _scaleY(node->getScaleY()),
          _position(node->getPosition()),
          _anchor(node->getAnchorPoint()) {
        node->setScaleX(_scaleX * sx);
        node->setScaleY(_scaleY * sy);
        node->setAnchorPoint(engine::Vec2(0, 0));
        node->setPosition(-area.origin.x * sx, -area.origin.y * sy);
        QZUtils::s_isCaptureScreen = true;
        QZUtils::s_isCaptureScreenFrameSize = nativeSize;
        QZUtils::s_isCaptureScreenOffset = node->getPosition();
        engine::ParallaxNode::setVisitOffset(
            engine::Vec2(-QZUtils::s_isCaptureScreenOffset.x, -QZUtils::s_isCaptureScreenOffset.y));
    }
    ~CapturePose() {
        _node->setAnchorPoint(_anchor);
        _node->setPosition(_position);
        _node->setScaleX(_scaleX);
        _node->setScaleY(_scaleY);
        QZUtils::s_isCaptureScreen = false;
        engine::ParallaxNode::setVisitOffset(engine::Vec2(0, 0));
    }

  private:
    engine::Node* _node;
    float _scaleX, _scaleY;
    engine::Vec2 _position, _anchor;
};

// The capture's area and its pixels per point.
struct CaptureArea {
    engine::Rect area;
    float sx = 1, sy = 1;
    int width() const { return static_cast<int>(area.size.width); }
    int height() const { return static_cast<int>(area.size.height); }
};

CaptureArea captureArea(const engine::Rect& rect, bool nativeSize) {
    engine::Director* director = engine::Director::getInstance();
    CaptureArea a;
    a.area = rect;
    if (a.area.size.width == 0)
        a.area = engine::Rect(director->getVisibleOrigin(), director->getVisibleSize());
    const engine::GLView* view = director->getOpenGLView();
    a.sx = nativeSize && view ? view->getScaleX() : 1.0f;
    a.sy = nativeSize && view ? view->getScaleY() : 1.0f;
    a.area.size.width *= a.sx;
    a.area.size.height *= a.sy;
    return a;
}

// Whether `top`, a child of `node`, is drawn over everything of `node` it overlaps: any child
// drawn after it is hidden or a childless node beside it.
bool drawnOnTop(engine::Node* node, engine::Node* top) {
    if (!top || top->getParent() != node || !top->isVisible()) return false;
    node->sortAllChildren();
    const std::vector<engine::Node*>& children = node->getChildren();
    bool after = false;
    const engine::Rect box = top->getBoundingBox();
    for (engine::Node* child : children) {
        if (child == top) {
            after = true;
            continue;
        }
        if (!after || !child->isVisible()) continue;
        if (!child->getChildren().empty() || child->getBoundingBox().intersectsRect(box)) return false;
    }
    return after;
}

engine::Texture2D* emptyCapture(const CaptureArea& a) {
    engine::Log::print(kTag, "captureScreen: empty picture (%.0f x %.0f)", a.area.size.width,
                       a.area.size.height);
    return nullptr;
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
    const CaptureArea a = captureArea(rect, nativeSize);
    engine::RenderTexture* target = captureTarget(a.width(), a.height());
    if (target) {
        CapturePose pose(node, a.area, a.sx, a.sy, nativeSize);
        engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
        renderer->render();  // whatever was queued before belongs to the screen, not the picture
        target->beginWithClear(0, 0, 0, 0);
        node->visit(renderer, renderer->getMatrix(engine::MatrixStack::ModelView),
                    engine::Node::FLAGS_TRANSFORM_DIRTY);
        target->end();
        renderer->render();
    }
    releaseLastScreenShot();
    return target ? keep(target) : emptyCapture(a);
}

engine::Texture2D* QZUtils::captureScreenOver(engine::Node* node, engine::Texture2D* composed,
                                              engine::Node* top, bool nativeSize) {
    if (!node) {
        engine::Log::print(kTag, "captureScreenOver: no node");
        return nullptr;
    }
    const CaptureArea a = captureArea(engine::Rect(), nativeSize);
    if (!composed || composed->getPixelsWide() != a.width() || composed->getPixelsHigh() != a.height() ||
        !drawnOnTop(node, top))
        return captureScreen(node, nativeSize);
    engine::RenderTexture* target = captureTarget(a.width(), a.height());
    engine::Sprite* copy = target ? engine::Sprite::createWithTexture(composed) : nullptr;
    if (copy) {
        // Render-texture rows run bottom-up: flipped, the copy lands pixel for pixel, and without
        // blending it is the composition's own pixels.
        copy->setFlippedY(true);
        copy->setAnchorPoint(engine::Vec2(0, 0));
        copy->setPosition(engine::Vec2(0, 0));
        copy->setBlendFunc(engine::BlendFunc::disable());
        CapturePose pose(node, a.area, a.sx, a.sy, nativeSize);
        engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
        renderer->render();  // whatever was queued before belongs to the screen, not the picture
        target->beginWithClear(0, 0, 0, 0);
        const engine::Mat4 base = renderer->getMatrix(engine::MatrixStack::ModelView);
        copy->visit(renderer, base, engine::Node::FLAGS_TRANSFORM_DIRTY);
        top->visit(renderer, base * node->getNodeToParentTransform(), engine::Node::FLAGS_TRANSFORM_DIRTY);
        target->end();
        renderer->render();
    }
    releaseLastScreenShot();
    if (target && !copy) {
        target->release();
        target = nullptr;
    }
    return target ? keep(target) : emptyCapture(a);
}

bool QZUtils::prepareCaptureTarget(bool nativeSize, size_t free) {
    const CaptureArea a = captureArea(engine::Rect(), nativeSize);
    if (a.width() <= 0 || a.height() <= 0) return false;
    return QZRenderTargetPool::prepare(a.width(), a.height(), true, free);
}

void QZUtils::drawPosedForCapture(engine::Node* node, bool nativeSize, const std::function<void()>& draw) {
    if (!node || !draw) return;
    const CaptureArea a = captureArea(engine::Rect(), nativeSize);
    CapturePose pose(node, a.area, a.sx, a.sy, nativeSize);
    draw();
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
    if (last().target) {
        engine::Texture2D* texture = cache()->getTextureForKey(kCaptureKey);
        return texture ? texture : cache()->addTexture(last().target->getTexture(), kCaptureKey);
    }
    if (last().image) {
        // A release of unused textures may have dropped the capture's texture; the picture is kept.
        engine::Texture2D* texture = cache()->getTextureForKey(kCaptureKey);
        return texture ? texture : cache()->addImage(last().image, kCaptureKey);
    }
    if (!last().fileName.empty()) return cache()->addImage(last().fileName);
    return nullptr;
}

engine::Image* QZUtils::getLastScreenShotImage() {
    LastScreenShot& s = last();
    if (!s.image && s.target) {
        s.image = s.target->newImage(true);
        if (!s.image) engine::Log::print(kTag, "the screenshot's picture could not be read back");
    }
    return s.image;
}

void QZUtils::releaseLastScreenShot() {
    LastScreenShot& s = last();
    if (s.image) {
        s.image->release();
        s.image = nullptr;
    }
    cache()->removeTextureForKey(kCaptureKey);
    if (s.target) {
        s.target->release();
        s.target = nullptr;
    }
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
    if (engine::Image* image = getLastScreenShotImage()) return saveImage(image, target, jpg, unpremultiply);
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
