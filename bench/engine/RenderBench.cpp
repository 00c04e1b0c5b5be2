// Rendering on the headless GL ES context (Mesa llvmpipe), 1363 x 768:
//  - 5 000 sprites from 4 textures, visited, batched and drawn by the engine, next to a raw batched
//    GL draw of the same quads (the machine's limit: llvmpipe is fill-bound);
//  - visit and batching alone (CPU), without the GL draw;
//  - the cost of timing the GL calls (GLWorkClock), the sprite frames with it on and off;
//  - decoding a 1024 x 1024 RGBA PNG with Image (premultiplied) next to a plain libpng read.
// Each GL frame ends with glFinish so that the time includes the rasteriser's work. The paired
// benchmarks take the two sides of a comparison turn about and give the median ratio of the
// pairs; the single ones show each side alone.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/Node.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/GLWorkClock.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "support/PairedRatio.h"

using namespace engine;

namespace {

constexpr int kWidth = 1363, kHeight = 768;
constexpr int kSprites = 5000, kTextures = 4, kSpriteSize = 24;

// llvmpipe takes a frame's binning memory from the heap and frees it once the frame is
// rasterised, and a decoder takes its picture's: freed memory stays in the process, so that
// neither side of a pair faults its pages in again depending on what happens to lie above them
// (as in engine_3d_bench).
void keepFreedMemory() {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

GLContext* context() {
    static std::unique_ptr<GLContext> ctx = [] {
        keepFreedMemory();
        return GLContext::createHeadless(kWidth, kHeight);
    }();
    return ctx.get();
}

// The scene: 4 groups (one per texture, so each is one batch), sprites at seeded random places.
struct SpriteScene {
    Node* root = nullptr;
    std::vector<Texture2D*> textures;
    SpriteScene() {
        std::vector<unsigned char> px(kSpriteSize * kSpriteSize * 4);
        for (int t = 0; t < kTextures; ++t) {
            for (int i = 0; i < kSpriteSize * kSpriteSize; ++i) {
                px[i * 4] = static_cast<unsigned char>(60 * t);
                px[i * 4 + 1] = static_cast<unsigned char>(i % 255);
                px[i * 4 + 2] = 200;
                px[i * 4 + 3] = static_cast<unsigned char>(i % 2 ? 255 : 128);
            }
            auto* tex = new Texture2D();
            tex->initWithData(px.data(), kSpriteSize, kSpriteSize, true);
            textures.push_back(tex);
        }
        root = Node::create();
        root->retain();
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(0, kWidth), y(0, kHeight), angle(0, 360);
        for (int t = 0; t < kTextures; ++t) {
            Node* group = Node::create();
            root->addChild(group, t);
            for (int i = 0; i < kSprites / kTextures; ++i) {
                Sprite* s = Sprite::createWithTexture(textures[t]);
                s->setPosition(x(random), y(random));
                s->setRotation(angle(random));
                group->addChild(s);
            }
        }
        AutoreleasePool::current().clear();
    }
};

SpriteScene& spriteScene() {
    static SpriteScene scene;
    return scene;
}

bool ready(benchmark::State& state) {
    if (context()) return true;
    state.SkipWithError("no GL ES context");
    return false;
}

void engineFrame(SpriteScene& scene, Renderer& renderer) {
    renderer.beginFrame();
    scene.root->visit(&renderer, Mat4(), Node::FLAGS_TRANSFORM_DIRTY);
    renderer.render();
    glFinish();
}

void BM_EngineSprites5000(benchmark::State& state) {
    if (!ready(state)) return;
    SpriteScene& scene = spriteScene();
    Renderer renderer;
    for (auto _ : state) engineFrame(scene, renderer);
    state.counters["draw_calls"] = static_cast<double>(renderer.getDrawnBatches());
}
BENCHMARK(BM_EngineSprites5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_EngineVisitAndBatchOnly(benchmark::State& state) {
    if (!ready(state)) return;
    SpriteScene& scene = spriteScene();
    Renderer renderer;
    for (auto _ : state) {
        scene.root->visit(&renderer, Mat4(), Node::FLAGS_TRANSFORM_DIRTY);
        renderer.clearQueue();
    }
}
BENCHMARK(BM_EngineVisitAndBatchOnly)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same quads, transformed once, uploaded per frame and drawn with 4 indexed calls.
struct RawSprites {
    std::vector<std::vector<V3F_C4B_T2F_Quad>> groups;
    std::vector<GLuint> textures;
    GLuint vbo = 0, ibo = 0;
    GLProgramState* programState =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    const Mat4 projection = Renderer::projection2D(kWidth, kHeight);

    explicit RawSprites(SpriteScene& scene) : groups(kTextures) {
        for (int t = 0; t < kTextures; ++t) {
            textures.push_back(scene.textures[t]->getName());
            Node* group = scene.root->getChildren()[t];
            for (Node* child : group->getChildren()) {
                auto* s = static_cast<Sprite*>(child);
                V3F_C4B_T2F_Quad q = s->getQuad();
                Mat4 m = s->getNodeToWorldTransform();
                for (V3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
                    Vec2 p = m.transformPoint(Vec2(v->vertices.x, v->vertices.y));
                    v->vertices = {p.x, p.y, 0};
                }
                groups[t].push_back(q);
            }
        }
        std::vector<uint16_t> indices;
        for (int i = 0; i < kSprites; ++i) {
            uint16_t v = static_cast<uint16_t>(i * 4);
            indices.insert(indices.end(), {v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 2),
                                           uint16_t(v + 1), uint16_t(v + 3)});
        }
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * 2, indices.data(), GL_STATIC_DRAW);
    }
    ~RawSprites() {
        if (!GLContext::current()) return;
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
    }

    void frame() const {
        context()->bindScreen();
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        programState->apply(projection, Mat4());
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        for (int t = 0; t < kTextures; ++t) {
            glBindTexture(GL_TEXTURE_2D, textures[t]);
            glBufferData(GL_ARRAY_BUFFER, groups[t].size() * sizeof(V3F_C4B_T2F_Quad), groups[t].data(),
                         GL_STREAM_DRAW);
            const GLsizei stride = sizeof(V3F_C4B_T2F);
            glEnableVertexAttribArray(0);
            glEnableVertexAttribArray(1);
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(12));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(groups[t].size() * 6), GL_UNSIGNED_SHORT,
                           nullptr);
        }
        glFinish();
    }
};

void BM_RawGLSprites5000(benchmark::State& state) {
    if (!ready(state)) return;
    const RawSprites raw(spriteScene());
    for (auto _ : state) raw.frame();
    state.counters["draw_calls"] = kTextures;
}
BENCHMARK(BM_RawGLSprites5000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// An engine frame and a raw frame in every iteration, turn about.
void BM_Sprites5000Paired(benchmark::State& state) {
    if (!ready(state)) return;
    SpriteScene& scene = spriteScene();
    const RawSprites raw(scene);
    Renderer renderer;
    PairedRatio("engine", "raw")
        .measure(
            state, [&] { engineFrame(scene, renderer); }, [&] { raw.frame(); });
    state.counters["draw_calls"] = static_cast<double>(renderer.getDrawnBatches());
}
BENCHMARK(BM_Sprites5000Paired)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The GL work clock's cost: the same frame with the clock on and off, turn about. The 5 000
// sprites make 4 draws; the interleaved 1 000 (each sprite's texture other than its neighbour's)
// a draw and a buffer upload per sprite, the most timed calls a frame of this size can make.
struct InterleavedSprites {
    Node* root = Node::create();
    explicit InterleavedSprites(const SpriteScene& scene) {
        root->retain();
        std::mt19937 random(11);
        std::uniform_real_distribution<float> x(0, kWidth), y(0, kHeight);
        for (int i = 0; i < 1000; ++i) {
            Sprite* s = Sprite::createWithTexture(scene.textures[static_cast<size_t>(i % kTextures)]);
            s->setPosition(x(random), y(random));
            root->addChild(s);
        }
        AutoreleasePool::current().clear();
    }
    ~InterleavedSprites() { root->release(); }
};

void BM_GLWorkClockPaired(benchmark::State& state) {
    if (!ready(state)) return;
    SpriteScene& scene = spriteScene();
    const InterleavedSprites interleaved(scene);
    Node* root = state.range(0) ? interleaved.root : scene.root;
    Renderer renderer;
    auto frame = [&](bool clock) {
        GLWorkClock::setEnabled(clock);
        renderer.beginFrame();
        root->visit(&renderer, Mat4(), Node::FLAGS_TRANSFORM_DIRTY);
        renderer.render();
        glFinish();
    };
    GLWorkClock::take();
    PairedRatio("clock_on", "clock_off")
        .measure(
            state, [&] { frame(true); }, [&] { frame(false); });
    GLWorkClock::setEnabled(true);
    state.counters["draw_calls"] = static_cast<double>(renderer.getDrawnBatches());
    state.counters["timed_calls"] =
        static_cast<double>(GLWorkClock::take().calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GLWorkClockPaired)
    ->ArgName("interleaved")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One timed scope around nothing: what the clock adds to each GL call it times.
void BM_GLWorkClockScope(benchmark::State& state) {
    GLWorkClock::setEnabled(true);
    for (auto _ : state) {
        const GLWorkClock::Scope timed;
        benchmark::ClobberMemory();
    }
    GLWorkClock::take();
}
BENCHMARK(BM_GLWorkClockScope)->Repetitions(5)->ReportAggregatesOnly(true);

// A 1024 x 1024 RGBA picture with smooth areas and noise, encoded once.
const std::vector<unsigned char>& pngBytes() {
    static std::vector<unsigned char> bytes = [] {
        keepFreedMemory();
        const int n = 1024;
        std::vector<unsigned char> px(static_cast<size_t>(n) * n * 4);
        std::mt19937 random(3);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                unsigned char* p = &px[(static_cast<size_t>(y) * n + x) * 4];
                p[0] = static_cast<unsigned char>(x / 4);
                p[1] = static_cast<unsigned char>(y / 4);
                p[2] = static_cast<unsigned char>(random() & 0x1F);
                p[3] = static_cast<unsigned char>((x + y) % 256);
            }
        Image image;
        image.initWithRawData(px.data(), n, n, false);
        char path[] = "/tmp/render-bench-XXXXXX.png";
        int fd = mkstemps(path, 4);
        if (fd >= 0) close(fd);
        image.saveToFile(path, false);
        std::vector<unsigned char> out;
        FILE* f = std::fopen(path, "rb");
        if (f) {
            unsigned char buf[65536];
            size_t got;
            while ((got = std::fread(buf, 1, sizeof(buf), f)) > 0) out.insert(out.end(), buf, buf + got);
            std::fclose(f);
        }
        std::remove(path);
        return out;
    }();
    return bytes;
}

bool imageDecode(const std::vector<unsigned char>& bytes) {
    auto* image = new Image();
    const bool ok = image->initWithImageData(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(image->getData());
    image->release();
    return ok;
}

void BM_ImageDecodePng1024(benchmark::State& state) {
    const auto& bytes = pngBytes();
    for (auto _ : state)
        if (!imageDecode(bytes)) state.SkipWithError("Image did not decode");
    state.SetBytesProcessed(state.iterations() * 1024LL * 1024 * 4);
}
BENCHMARK(BM_ImageDecodePng1024)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

struct MemoryReader {
    const unsigned char* data;
    size_t size, offset;
};

// The plain read: libpng's own row loop into a picture of the decoder's own, as any loader must
// hand out (so the memory is taken per picture, as Image takes it), no transformations.
bool plainLibpngDecode(const std::vector<unsigned char>& bytes) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::unique_ptr<unsigned char[]> pixels;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, png_size_t n) {
        auto* r = static_cast<MemoryReader*>(png_get_io_ptr(p));
        std::memcpy(out, r->data + r->offset, n);
        r->offset += n;
    });
    png_read_info(png, info);
    png_read_update_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t stride = png_get_rowbytes(png, info);
    pixels.reset(new unsigned char[stride * height]);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.get() + y * stride;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.get());
    return true;
}

void BM_PlainLibpngDecode1024(benchmark::State& state) {
    const auto& bytes = pngBytes();
    for (auto _ : state)
        if (!plainLibpngDecode(bytes)) state.SkipWithError("libpng failed");
    state.SetBytesProcessed(state.iterations() * 1024LL * 1024 * 4);
}
BENCHMARK(BM_PlainLibpngDecode1024)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Image's decode (premultiplying) and the plain read in every iteration, turn about.
void BM_PngDecodePaired(benchmark::State& state) {
    const auto& bytes = pngBytes();
    bool ok = true;
    PairedRatio("image", "libpng")
        .measure(
            state, [&] { ok = imageDecode(bytes) && ok; }, [&] { ok = plainLibpngDecode(bytes) && ok; });
    if (!ok) state.SkipWithError("a decode failed");
}
BENCHMARK(BM_PngDecodePaired)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
