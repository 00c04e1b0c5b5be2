// Finger painting on the painting widgets, on the headless GL ES context (Mesa llvmpipe):
//  - the colouring layer, one stroke segment per frame (a finger at about 700 points per second
//    at 60 frames per second) with the mask composition of that frame, for a colouring region of
//    400 x 300 and for a full-screen one (1363 x 768), and the full-screen one rebuilding its
//    whole result every frame;
//  - a plain render-texture draw of the same full-screen size in the same run (clear, one
//    full-size sprite), the measure the full-screen colouring frame is held to (at most 2 x);
//  - a nail (160 x 220, the zoomed hand) painted with colour, and with glitter;
//  - the nail salon's shape tap: the five nails of a hand given another shape of their size (the
//    stand-in pack's shapes are all 72 x 100), each iteration the next shape; cpu_ms is the frame
//    thread's CPU time for the five changes.
// Each iteration ends with glFinish. Counters: cpu_side_ms, the frame thread's wall time to build
// and submit the frame (stamping, visits, commands, GL calls); gpu_side_ms, the wait in glFinish
// for the rasteriser. llvmpipe rasterises on worker threads, and a render texture sampled right
// after it was drawn makes the submitting thread wait too, so part of the GPU work shows on the
// CPU side.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/EngineClock.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/input/Touch.h"
#include "engine/render/GLContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/FileUtils.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/nodes/QZSprite.h"
#include "framework/painting/QZCanvas.h"
#include "game/widgets/DrawLayer.h"
#include "game/widgets/NailLayer.h"
#include "game/widgets/PaintComposer.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1363, kHeight = 768;
constexpr float kFrame = 1.0f / 60.0f;
// Points a finger moves in one frame.
constexpr float kSegment = 12;

// The context, the asset pack and a running scene on the Director, made once.
Scene* stage() {
    static Scene* scene = []() -> Scene* {
        static std::unique_ptr<GLContext> ctx = GLContext::createHeadless(kWidth, kHeight);
        if (!ctx) return nullptr;
        EngineClock::instance().setVirtual(true);
        FileUtils::getInstance()->setAssetRoot(QZ_ASSET_DIR "/");
        Director* director = Director::getInstance();
        GLView* view = GLView::create("bench");
        view->setDesignResolutionSize(GLView::DESIGN_WIDTH, GLView::DESIGN_HEIGHT,
                                      ResolutionPolicy::FIXED_HEIGHT);
        director->setOpenGLView(view);
        Scene* s = Scene::create();
        director->runWithScene(s);
        director->stepFrame(0);
        return s;
    }();
    return scene;
}

// A w x h picture: an opaque oval (the region's or nail's shape) in `colour`, transparent corners.
Texture2D* ovalTexture(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x + 0.5f - w / 2.0f) / (w / 2.0f);
            const float dy = (y + 0.5f - h / 2.0f) / (h / 2.0f);
            if (dx * dx + dy * dy > 1) continue;
            unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
    auto* texture = new Texture2D();
    texture->initWithData(px.data(), w, h, true);
    texture->autorelease();
    return texture;
}

QZSprite* sceneSprite(Texture2D* texture, const Vec2& at, const Vec2& anchor) {
    QZSprite* sprite = QZSprite::createWithTexture(texture);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    stage()->addChild(sprite);
    return sprite;
}

// A colouring region of w x h centred on `centre`: its mask, its picture and the layer on them.
struct Region {
    QZSprite* mask;
    QZSprite* picture;
    DrawLayer* layer;
    Region(Scene* scene, int w, int h, const Vec2& centre)
        : mask(sceneSprite(ovalTexture(w, h, 255, 255, 255), centre, Vec2(0.5f, 0.5f))),
          picture(sceneSprite(ovalTexture(w, h, 128, 128, 128), centre, Vec2(0.5f, 0.5f))),
          layer(DrawLayer::create(mask, picture)) {
        if (layer) scene->addChild(layer);
    }
    void remove() {
        if (layer) layer->removeFromParent();
        mask->removeFromParent();
        picture->removeFromParent();
    }
};

// A finger going round an ellipse inside a w x h box centred on `centre`, kSegment per frame.
class Finger {
  public:
    Finger(const Vec2& centre, float w, float h) : _centre(centre), _rx(w * 0.35f), _ry(h * 0.35f) {}
    Vec2 next() {
        const float r = (_rx + _ry) / 2;
        _angle += kSegment / r;
        return _centre + Vec2(_rx * std::cos(_angle), _ry * std::sin(_angle));
    }

  private:
    Vec2 _centre;
    float _rx, _ry;
    float _angle = 0;
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Split {
    double cpu = 0, gpu = 0;
    Clock::time_point start;
    void begin() { start = Clock::now(); }
    void submitted() {
        const Clock::time_point t = Clock::now();
        cpu += std::chrono::duration<double, std::milli>(t - start).count();
        start = t;
    }
    void finished() {
        glFinish();
        gpu += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    void report(benchmark::State& state) const {
        state.counters["cpu_side_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
        state.counters["gpu_side_ms"] = benchmark::Counter(gpu, benchmark::Counter::kAvgIterations);
    }
};

// One stroke segment per frame on a w x h region; in the pattern phase (`pattern`) the stroke's
// preview follows the finger instead of the result. Also the frame thread's CPU time, which a
// loaded machine's wall times cannot give.
void colouringFrames(benchmark::State& state, int w, int h, bool wholeRebuild, bool pattern = false) {
    Scene* scene = stage();
    if (!scene) {
        state.SkipWithError("no GL ES context");
        return;
    }
    const Vec2 centre(kWidth / 2.0f, kHeight / 2.0f);
    Region region(scene, w, h, centre);
    DrawLayer* layer = region.layer;
    if (!layer) {
        state.SkipWithError("the colouring layer could not be made");
        return;
    }
    if (pattern) layer->intoPaintState();
    Finger finger(centre, static_cast<float>(w), static_cast<float>(h));
    Touch touch;
    touch.setTouchInfo(1, finger.next());
    QZTouchEvent event;
    event.touch = &touch;
    layer->doDrawTouchAble(nullptr, &event, Vec2::zero(), pattern);
    glFinish();
    Split split;
    double threadCpu = 0;
    for (auto _ : state) {
        const double cpuStart = threadCpuMs();
        split.begin();
        touch.moveTo(finger.next());
        layer->doDrawTouchMoved(nullptr, &event, pattern);
        if (wholeRebuild) layer->setResultDirty();
        layer->update(kFrame);
        split.submitted();
        threadCpu += threadCpuMs() - cpuStart;
        split.finished();
    }
    layer->doDrawTouchEnded(nullptr, &event, pattern);
    split.report(state);
    state.counters["thread_cpu_ms"] = benchmark::Counter(threadCpu, benchmark::Counter::kAvgIterations);
    region.remove();
    AutoreleasePool::current().clear();
}

// The pattern phase on a region of 400 x 300: a box stroke whose preview (the mask, the stroke so
// far and the pattern tiles composed) follows the finger.
void BM_PatternRegionStrokeFrame(benchmark::State& state) {
    colouringFrames(state, 400, 300, false, true);
}
BENCHMARK(BM_PatternRegionStrokeFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ColouringRegionStrokeFrame(benchmark::State& state) {
    colouringFrames(state, 400, 300, false);
}
BENCHMARK(BM_ColouringRegionStrokeFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ColouringFullScreenStrokeFrame(benchmark::State& state) {
    colouringFrames(state, kWidth, kHeight, false);
}
BENCHMARK(BM_ColouringFullScreenStrokeFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same with the whole result rebuilt every frame (the first frame's cost, and every frame's
// before the rebuild followed the strokes).
void BM_ColouringFullScreenWholeRebuildFrame(benchmark::State& state) {
    colouringFrames(state, kWidth, kHeight, true);
}
BENCHMARK(BM_ColouringFullScreenWholeRebuildFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Clear a full-screen render texture and draw one full-screen sprite into it.
void BM_PlainFullScreenRenderTextureDraw(benchmark::State& state) {
    Scene* scene = stage();
    if (!scene) {
        state.SkipWithError("no GL ES context");
        return;
    }
    RenderTexture* target = PaintComposer::createTexture(Size(kWidth, kHeight));
    Sprite* sprite = Sprite::createWithTexture(ovalTexture(kWidth, kHeight, 200, 120, 160));
    target->retain();
    sprite->retain();
    sprite->setPosition(Vec2(kWidth / 2.0f, kHeight / 2.0f));
    glFinish();
    Split split;
    for (auto _ : state) {
        split.begin();
        PaintComposer::drawInto(target, true, {sprite});
        split.submitted();
        split.finished();
    }
    split.report(state);
    target->release();
    sprite->release();
    AutoreleasePool::current().clear();
}
BENCHMARK(BM_PlainFullScreenRenderTextureDraw)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void nailFrames(benchmark::State& state, bool glitter) {
    Scene* scene = stage();
    if (!scene) {
        state.SkipWithError("no GL ES context");
        return;
    }
    const int w = 160, h = 220;
    QZSprite* layoutNail =
        sceneSprite(ovalTexture(w, h, 230, 180, 200), Vec2(kWidth / 2.0f, 200), Vec2(0.5f, 0));
    NailLayer* nail = NailLayer::create(layoutNail);
    if (!nail) {
        state.SkipWithError("the nail could not be made");
        return;
    }
    nail->setNailNo(1);
    scene->addChild(nail);
    nail->changeNailState(kNailStateColour);
    QZCanvas* canvas = glitter ? nail->getStarCanvas() : nail->getNailCanvas();
    Finger finger(nail->convertToWorldSpace(Vec2(w / 2.0f, h / 2.0f)), static_cast<float>(w),
                  static_cast<float>(h));
    Touch touch;
    touch.setTouchInfo(1, finger.next());
    if (glitter) nail->doToolTouchAbleEventVisitStar();
    canvas->doTouchBegan(&touch);
    glFinish();
    Split split;
    for (auto _ : state) {
        split.begin();
        touch.moveTo(finger.next());
        canvas->doTouchMoved(&touch);
        if (glitter) nail->doToolMovingEventVisitStar();
        nail->update(kFrame);
        split.submitted();
        split.finished();
    }
    canvas->doTouchEnded(&touch);
    split.report(state);
    nail->removeFromParent();
    layoutNail->removeFromParent();
    AutoreleasePool::current().clear();
}

void BM_NailColourStrokeFrame(benchmark::State& state) {
    nailFrames(state, false);
}
BENCHMARK(BM_NailColourStrokeFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_NailGlitterStrokeFrame(benchmark::State& state) {
    nailFrames(state, true);
}
BENCHMARK(BM_NailGlitterStrokeFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_NailShapeChangeOfFiveNails(benchmark::State& state) {
    Scene* scene = stage();
    if (!scene) {
        state.SkipWithError("no GL ES context");
        return;
    }
    std::vector<NailLayer*> nails;
    std::vector<QZSprite*> layoutNails;
    for (int i = 0; i < 5; ++i) {
        QZSprite* layoutNail = QZSprite::create("game/03_minigame/p008/style/001.png", true);
        if (!layoutNail) break;
        layoutNail->setAnchorPoint(Vec2(0.5f, 0));
        layoutNail->setPosition(Vec2(300.0f + 150.0f * static_cast<float>(i), 500));
        scene->addChild(layoutNail);
        layoutNails.push_back(layoutNail);
        NailLayer* nail = NailLayer::create(layoutNail);
        if (!nail) break;
        nail->setNailNo(i + 1);
        scene->addChild(nail);
        nails.push_back(nail);
    }
    if (nails.size() != 5) {
        state.SkipWithError("the hand's nails could not be made");
        return;
    }
    glFinish();
    int style = 1;
    double cpu = 0;
    for (auto _ : state) {
        style = style % 6 + 1;
        const double before = threadCpuMs();
        // As the hand does it: the nails after the first take its picture of the shape.
        for (NailLayer* nail : nails)
            nail->changeNewStyleNail(style, nails.front() == nail ? nullptr : nails.front());
        cpu += threadCpuMs() - before;
        glFinish();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    for (NailLayer* nail : nails) nail->removeFromParent();
    for (QZSprite* sprite : layoutNails) sprite->removeFromParent();
    AutoreleasePool::current().clear();
}
BENCHMARK(BM_NailShapeChangeOfFiveNails)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(30)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
