#include "game/widgets/LineSheet.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "game/widgets/PaintComposer.h"

using namespace engine;

LineSheet* LineSheet::create(const std::vector<Size>& sizes) {
    return createAndInit<LineSheet>(sizes);
}

LineSheet::~LineSheet() {
    safeRelease(_target);
}

bool LineSheet::init(const std::vector<Size>& sizes) {
    if (!Node::init()) return false;
    // One row: the lines of a figure are few and narrow.
    int x = 0, height = 0;
    for (const Size& size : sizes) {
        const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
        if (w <= 0 || h <= 0) {
            Log::print("QZUtils", "%s: %s %d", "LineSheet::init", "empty picture size, region",
                       static_cast<int>(_regions.size()));
            return false;
        }
        _regions.emplace_back(static_cast<float>(x), 0.0f, static_cast<float>(w), static_cast<float>(h));
        x = (x + w + kAlign - 1) / kAlign * kAlign;
        height = std::max(height, h);
    }
    if (_regions.empty()) {
        Log::print("QZUtils", "%s: %s", "LineSheet::init", "no pictures");
        return false;
    }
    const Rect& last = _regions.back();
    const float width = last.origin.x + last.size.width;
    _target = PaintComposer::createTexture(Size(width, static_cast<float>(height)));
    if (!_target) return false;
    _target->retain();
    // The first pass of this kind (a clear limited to a region, the rasteriser's code for it made
    // on first use, and the first copy out of the new target) cost the first line drawn some
    // 3 ms of the frame thread: made here, where the sheet is made, on the first region.
    _queued.push_back(Request{0, {}, {}});
    drawQueued();
    scheduleUpdateWithPriority(kUpdatePriority);
    return true;
}

Rect LineSheet::getRegion(size_t index) const {
    return index < _regions.size() ? _regions[index] : Rect();
}

void LineSheet::queue(size_t index, const std::vector<Node*>& nodes, RenderTexture* shownIn) {
    if (index >= _regions.size() || !shownIn) return;
    Request request{index, {}, RefPtr<RenderTexture>(shownIn)};
    for (Node* node : nodes)
        if (node) request.nodes.emplace_back(node);
    auto same =
        std::find_if(_queued.begin(), _queued.end(), [index](const Request& r) { return r.index == index; });
    if (same != _queued.end())
        *same = std::move(request);
    else
        _queued.push_back(std::move(request));
}

void LineSheet::drawQueued() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (_queued.empty() || !_target || !renderer) return;
    std::vector<Request> queued;
    queued.swap(_queued);
    _target->setImmediateMode(true);
    _target->begin();
    const bool wasOn = renderer->isScissorEnabled();
    int was[4];
    renderer->getScissorBox(was);
    renderer->setScissorEnabled(true);
    for (const Request& request : queued) {
        const Rect& region = _regions[request.index];
        const int x = static_cast<int>(region.origin.x), y = static_cast<int>(region.origin.y);
        const int w = static_cast<int>(region.size.width), h = static_cast<int>(region.size.height);
        // Viewport, scissor and projection are read when the queue runs: each region's drawing
        // runs before the next region's are set.
        renderer->setViewport(x, y, w, h);
        renderer->setScissorBox(x, y, w, h);
        renderer->pushMatrix(MatrixStack::Projection);
        renderer->loadMatrix(MatrixStack::Projection,
                             Renderer::projection2D(static_cast<float>(w), static_cast<float>(h)));
        _target->getFrameBuffer()->clear(Color4F(0, 0, 0, 0));
        for (const RefPtr<Node>& node : request.nodes) PaintComposer::visitNode(node.get());
        renderer->render();
        renderer->popMatrix(MatrixStack::Projection);
    }
    // The first copy waits for the rasteriser to finish the pass; the others only copy.
    FrameBuffer* sheet = _target->getFrameBuffer();
    for (const Request& request : queued) {
        if (!request.shownIn) continue;
        const Rect& region = _regions[request.index];
        request.shownIn->getFrameBuffer()->showPictureFrom(
            *sheet, static_cast<int>(region.origin.x), static_cast<int>(region.origin.y),
            static_cast<int>(region.size.width), static_cast<int>(region.size.height));
    }
    renderer->setViewport(0, 0, _target->getPixelsWide(), _target->getPixelsHigh());
    _target->end();
    renderer->setScissorBox(was[0], was[1], was[2], was[3]);
    renderer->setScissorEnabled(wasOn);
    _target->setImmediateMode(false);
}

void LineSheet::update(float) {
    drawQueued();
}
