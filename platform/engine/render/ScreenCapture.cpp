/*
 * Renders a node tree into an off-screen target and reads it back as an image. captureSceneToFile
 * builds on captureScene, which passes the running scene to captureNode, where the checks and the
 * drawing happen. Failures travel back up as null or false.
 */
#include "engine/render/ScreenCapture.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/GLContext.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"

namespace engine {

Image* ScreenCapture::captureNode(Node* node) {
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    if (!node || !renderer || !GLContext::current()) {
        Log::print("render", "capture: nothing to capture (no node, renderer or GL context)");
        return nullptr;
    }
    Size visible = director->getVisibleSize();
    // Rounded to the nearest whole pixel, since the target needs integer sizes: 480.6 becomes 481.
    int w = static_cast<int>(std::lround(visible.width)), h = static_cast<int>(std::lround(visible.height));
    RenderTexture* rt = RenderTexture::create(w, h, RenderTexture::DepthStencil::Depth24Stencil8);
    if (!rt) return nullptr;
    // Flushes commands queued earlier, so they do not end up mixed with the captured node's.
    renderer->render();
    rt->beginWithClear(0, 0, 0, 0);
    node->visit(renderer, renderer->getMatrix(MatrixStack::ModelView), Node::FLAGS_TRANSFORM_DIRTY);
    rt->end();
    // Visiting only queues draw commands, as Sprite::draw does; they must be executed before the
    // pixels are read back.
    renderer->render();
    return rt->newImage(true);
}

Image* ScreenCapture::captureScene() {
    // Without a running scene this passes null, which captureNode logs and rejects.
    return captureNode(Director::getInstance()->getRunningScene());
}

bool ScreenCapture::captureSceneToFile(const std::string& path) {
    Image* image = captureScene();
    if (!image) return false;
    bool ok = image->saveToFile(path, false);
    // Drops the one reference the capture handed over, whether or not saving worked.
    image->release();
    return ok;
}

}  // namespace engine
