// Skeleton runtime costs: per-frame update and draw of a crowd of skeletons (plain, and rigged
// with IK and deformed meshes), the crowd's frame next to a raw GL draw of the same triangles, and
// building the JSON tree of a 1 MB text next to RapidJSON's own DOM parse of the same text.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/GLWorkClock.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "skeleton/EngineTextureLoader.h"
#include "skeleton/Json.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SkeletonJson.h"
#include "skeleton/SkeletonNode.h"
#include "skeleton/SlotTextureRegistry.h"
#include "support/PairedRatio.h"

namespace {

constexpr int kSkeletons = 20;
constexpr int kBones = 60;
constexpr int kSlots = 40;

// 60 bones in a binary tree, 40 slots with region attachments, one 2 s looping animation that
// rotates, moves and scales every bone with Bezier and linear keys, plus a few events.
std::string crowdSkeletonJson() {
    std::string j = R"({"skeleton":{"hash":"bench"},"bones":[{"name":"root"})";
    for (int i = 1; i < kBones; ++i) {
        int p = (i - 1) / 2;
        std::string parent = p == 0 ? "root" : "b" + std::to_string(p);
        j += ",{\"name\":\"b" + std::to_string(i) + "\",\"parent\":\"" + parent +
             "\",\"length\":20,\"x\":12,\"rotation\":" + std::to_string(i * 7 % 90) + "}";
    }
    j += "],\"slots\":[";
    for (int i = 0; i < kSlots; ++i) {
        j += std::string(i ? "," : "") + "{\"name\":\"s" + std::to_string(i) + "\",\"bone\":\"b" +
             std::to_string(i + 1) + "\",\"attachment\":\"a" + std::to_string(i) + "\"}";
    }
    j += "],\"skins\":{\"default\":{";
    for (int i = 0; i < kSlots; ++i) {
        j += std::string(i ? "," : "") + "\"s" + std::to_string(i) + "\":{\"a" + std::to_string(i) +
             "\":{\"name\":\"r" + std::to_string(i % 4) +
             "\",\"x\":5,\"y\":2,\"rotation\":15,\"width\":32,\"height\":32}}";
    }
    j += "}},\"events\":{\"tick\":{\"int\":1}},\"animations\":{\"run\":{\"bones\":{";
    for (int i = 1; i < kBones; ++i) {
        j +=
            std::string(i > 1 ? "," : "") + "\"b" + std::to_string(i) + "\":{" +
            R"("rotate":[{"time":0,"angle":0,"curve":[0.25,0,0.75,1]},{"time":1,"angle":30},{"time":2,"angle":0}],)"
            R"("translate":[{"time":0,"x":0,"y":0},{"time":1,"x":4,"y":-3},{"time":2,"x":0,"y":0}],)"
            R"("scale":[{"time":0,"x":1,"y":1},{"time":2,"x":1.2,"y":0.9}]})";
    }
    j += R"(},"events":[{"time":0.5,"name":"tick"},{"time":1.5,"name":"tick"}]}}})";
    return j;
}

constexpr int kIkChains = 6;
constexpr int kMeshes = 4;
constexpr int kMeshGrid = 5;  // cells per side: 36 vertices, 50 triangles

// The crowd skeleton rigged: six two-bone IK chains whose targets move and whose mix is keyed,
// and four 5 x 5 meshes with deform keys, on top of the same bones, slots and animation.
std::string rigSkeletonJson() {
    std::string j = crowdSkeletonJson();
    // Targets: bones hanging from the root, moved by the animation.
    std::string targets, ik, ikKeys, targetKeys;
    const int parents[kIkChains] = {1, 2, 4, 6, 7, 8};
    for (int i = 0; i < kIkChains; ++i) {
        std::string t = "t" + std::to_string(i), p = "b" + std::to_string(parents[i]);
        std::string c = "b" + std::to_string(2 * parents[i] + 1);
        targets += ",{\"name\":\"" + t + "\",\"parent\":\"root\",\"x\":" + std::to_string(20 + i * 7) +
                   ",\"y\":" + std::to_string(30 - i * 5) + "}";
        ik += std::string(i ? "," : "") + "{\"name\":\"ik" + std::to_string(i) + "\",\"bones\":[\"" + p +
              "\",\"" + c + "\"],\"target\":\"" + t + "\",\"bendPositive\":" + (i % 2 ? "true" : "false") +
              "}";
        ikKeys += std::string(i ? "," : "") + "\"ik" + std::to_string(i) +
                  R"(":[{"time":0,"mix":1},{"time":1,"mix":0.6},{"time":2,"mix":1}])";
        targetKeys +=
            ",\"" + t +
            R"(":{"translate":[{"time":0,"x":0,"y":0},{"time":1,"x":-15,"y":10},{"time":2,"x":0,"y":0}]})";
    }
    j.insert(j.find("],\"slots\""), targets);
    // Mesh slots with their grids, then the constraint list.
    std::string slots, meshes, vertices, uvs, triangles, zero, moved;
    const int side = kMeshGrid + 1;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            vertices += std::string(x || y ? "," : "") + std::to_string(x * 6) + "," + std::to_string(y * 6);
            uvs += std::string(x || y ? "," : "") + std::to_string(x / double(kMeshGrid)) + "," +
                   std::to_string(1 - y / double(kMeshGrid));
            zero += std::string(x || y ? "," : "") + "0,0";
            moved += std::string(x || y ? "," : "") + std::to_string((x * y) % 3) + "," +
                     std::to_string((x + y) % 4);
        }
    }
    for (int y = 0; y < kMeshGrid; ++y) {
        for (int x = 0; x < kMeshGrid; ++x) {
            int i = y * side + x;
            for (int v : {i, i + 1, i + side + 1, i + side + 1, i + side, i})
                triangles += std::string(triangles.empty() ? "" : ",") + std::to_string(v);
        }
    }
    std::string deformKeys;
    for (int m = 0; m < kMeshes; ++m) {
        std::string name = "m" + std::to_string(m);
        slots += ",{\"name\":\"" + name + "\",\"bone\":\"b" + std::to_string(10 + m) +
                 "\",\"attachment\":\"" + name + "\"}";
        meshes += ",\"" + name + "\":{\"" + name + "\":{\"type\":\"mesh\",\"path\":\"r" + std::to_string(m) +
                  "\",\"uvs\":[" + uvs + "],\"triangles\":[" + triangles + "],\"vertices\":[" + vertices +
                  "],\"hull\":" + std::to_string(4 * kMeshGrid) + "}}";
        deformKeys += std::string(m ? "," : "") + "\"" + name + "\":{\"" + name +
                      R"(":[{"time":0},{"time":1,"vertices":[)" + moved +
                      R"(],"curve":[0.25,0,0.75,1]},{"time":2}]})";
    }
    j.insert(j.find("],\"skins\""), slots);
    j.insert(j.find("}},\"events\""), meshes);
    j.insert(j.find(",\"events\":{"), ",\"ik\":[" + ik + "]");
    // Keys: IK mixes, target moves and deforms in the "run" animation.
    j.insert(j.find("},\"events\":[{\"time\":0.5"), targetKeys);
    j.insert(j.rfind(",\"events\":[{\"time\":0.5"),
             "},\"ik\":{" + ikKeys + "},\"deform\":{\"default\":{" + deformKeys + "}");
    return j;
}

const char* kAtlas =
    "\nbench.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "r0\n  xy: 0, 0\n  size: 32, 32\nr1\n  xy: 32, 0\n  size: 32, 32\n"
    "r2\n  xy: 0, 32\n  size: 32, 32\nr3\n  xy: 32, 32\n  size: 32, 32\n";

// A crowd on a headless GL context (drawing is real GL on llvmpipe).
struct Crowd {
    explicit Crowd(const std::string& json = crowdSkeletonJson()) { build(json); }
    std::unique_ptr<engine::GLContext> context = engine::GLContext::createHeadless(256, 256);
    engine::Texture2D* page = nullptr;
    std::unique_ptr<skel::Atlas> atlas;
    std::unique_ptr<skel::SkeletonData> data;
    std::vector<skel::SkeletonNode*> nodes;

    void build(const std::string& json) {
        std::vector<unsigned char> pixels(64 * 64 * 4, 200);
        page = new engine::Texture2D();
        page->initWithData(pixels.data(), 64, 64, true);
        skel::SlotTextureRegistry::getInstance().add("bench.png", page);
        atlas = skel::Atlas::createFromText(kAtlas, "", skel::EngineTextureLoader::create());
        skel::SlotTextureRegistry::getInstance().remove("bench.png");
        skel::SkeletonJson reader(atlas.get());
        data = reader.readSkeletonData(json.c_str());
        if (!data) std::abort();  // the generated skeleton must read
        for (int i = 0; i < kSkeletons; ++i) {
            skel::SkeletonNode* node = skel::SkeletonNode::createWithData(data.get());
            node->retain();
            node->setPosition(static_cast<float>(i * 10), 100);
            node->setAnimation(0, "run", true)->time = i * 0.1f;
            nodes.push_back(node);
        }
    }
    // One frame: every skeleton updated and queued, then the queue run through GL. Returns the
    // triangles the skeletons drew.
    size_t drawFrame(engine::Renderer* renderer) {
        const engine::Mat4 identity;
        renderer->beginFrame();
        size_t triangles = 0;
        for (auto* n : nodes) {
            n->update(1.0f / 60);
            n->visit(renderer, identity, 0);
            triangles += n->getLastDrawnTriangles();
        }
        renderer->render();
        return triangles;
    }
    ~Crowd() {
        for (auto* n : nodes) n->release();
        data.reset();
        atlas.reset();
        page->release();
    }
};

void BM_CrowdUpdate(benchmark::State& state) {
    Crowd crowd;
    for (auto _ : state) {
        for (auto* n : crowd.nodes) n->update(1.0f / 60);
    }
    state.counters["skeletons"] = kSkeletons;
}
BENCHMARK(BM_CrowdUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same crowd rigged with six IK chains and four deformed meshes each.
void BM_RigCrowdUpdate(benchmark::State& state) {
    Crowd crowd(rigSkeletonJson());
    if (crowd.data->ikConstraints.size() != kIkChains) std::abort();
    for (auto _ : state) {
        for (auto* n : crowd.nodes) n->update(1.0f / 60);
    }
    state.counters["skeletons"] = kSkeletons;
    state.counters["ik"] = static_cast<double>(crowd.data->ikConstraints.size());
    state.counters["meshes"] = kMeshes;
}
BENCHMARK(BM_RigCrowdUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Update plus building and queueing the triangles, then running the queue through GL.
void BM_CrowdUpdateAndDraw(benchmark::State& state) {
    Crowd crowd;
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    size_t triangles = 0;
    engine::GLWorkClock::take();
    for (auto _ : state) triangles = crowd.drawFrame(renderer);
    // The part of the frame inside the GL calls that do the GPU's work (on llvmpipe, its triangle
    // set-up and binning run there, on this thread); the rest is the update, the queue and the
    // renderer's batching.
    const engine::GLWorkClock::Taken gl = engine::GLWorkClock::take();
    state.counters["gl_ms"] = benchmark::Counter(gl.ms, benchmark::Counter::kAvgIterations);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["batches"] = static_cast<double>(renderer->getDrawnBatches());
}
BENCHMARK(BM_CrowdUpdateAndDraw)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The crowd drawn in one batch against the same crowd with a batch of its own for each skeleton
// (a custom command between two skeletons ends the batch, as the draw went before skeletons of
// one page were merged), turn about, each frame finished: "ratio" is one batch over twenty.
void BM_CrowdOneBatchOverOneEach(benchmark::State& state) {
    Crowd crowd;
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    engine::Mat4 identity;
    for (auto* n : crowd.nodes) n->update(0);
    size_t batches[2] = {0, 0};
    auto frame = [&](bool apart) {
        renderer->beginFrame();
        for (auto* n : crowd.nodes) {
            n->update(1.0f / 60);
            n->visit(renderer, identity, 0);
            if (apart) renderer->addCommand(engine::CustomCommand{0, [] {}});
        }
        renderer->render();
        glFinish();
        batches[apart] = renderer->getDrawnBatches();
    };
    PairedRatio("one_batch", "one_each")
        .measure(
            state, [&] { frame(false); }, [&] { frame(true); });
    state.counters["one_batch_draw_calls"] = static_cast<double>(batches[0]);
    state.counters["one_each_draw_calls"] = static_cast<double>(batches[1]);
}
BENCHMARK(BM_CrowdOneBatchOverOneEach)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The crowd's triangles as the renderer draws them, from one pose: world-space vertices with the
// opaque white of the premultiplied page, the indices of the one batch counted from its first
// vertex. The raw frame uploads and draws them straight through GL, as the renderer's one batch
// does (the same texture, program, blend function, vertex format and one draw call), so that it
// is the floor llvmpipe gives for that geometry. Its GL calls are timed apart: the clear, the
// two uploads, the draw and the glFinish after it.
struct RawCrowd {
    std::vector<engine::V3F_C4B_T2F> vertices;
    std::vector<uint16_t> indices;
    GLuint texture = 0, vbo = 0, ibo = 0;
    engine::GLProgramState* programState = engine::GLProgramState::getOrCreateWithGLProgramName(
        engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    engine::Mat4 projection;
    double clearMs = 0, uploadMs = 0, drawMs = 0, finishMs = 0;  // sums over the frames

    explicit RawCrowd(const Crowd& crowd) {
        texture = crowd.page->getName();
        const engine::GLContext* ctx = engine::GLContext::current();
        projection = engine::Renderer::projection2D(static_cast<float>(ctx->getScreenWidth()),
                                                    static_cast<float>(ctx->getScreenHeight()));
        const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
        float world[8];
        for (skel::SkeletonNode* node : crowd.nodes) {
            const float* m = node->getNodeToParentTransform().m;
            for (const skel::Slot* slot : node->getSkeleton()->getDrawOrder()) {
                const skel::Attachment* a = slot->getAttachment();
                if (!a || a->getType() != skel::Attachment::Type::Region) std::abort();  // regions only
                const auto* region = static_cast<const skel::RegionAttachment*>(a);
                region->computeWorldVertices(slot->bone, world);
                const auto base = static_cast<uint16_t>(vertices.size());
                for (int i = 0; i < 4; ++i) {
                    const float x = world[2 * i], y = world[2 * i + 1];
                    engine::V3F_C4B_T2F v;
                    v.vertices = {m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13],
                                  m[2] * x + m[6] * y + m[14]};
                    v.colors = engine::Color4B(255, 255, 255, 255);
                    v.texCoords = {region->uvs[2 * i], region->uvs[2 * i + 1]};
                    vertices.push_back(v);
                }
                for (uint16_t i : quad) indices.push_back(static_cast<uint16_t>(base + i));
            }
        }
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
    }
    ~RawCrowd() {
        if (!engine::GLContext::current()) return;
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
    }

    static double since(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    void frame() {
        using Clock = std::chrono::steady_clock;
        engine::GLContext* ctx = engine::GLContext::current();
        ctx->bindScreen();
        glViewport(0, 0, ctx->getScreenWidth(), ctx->getScreenHeight());
        glClearColor(0, 0, 0, 1);
        Clock::time_point t = Clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        clearMs += since(t);
        programState->apply(projection, engine::Mat4());
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        t = Clock::now();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(engine::V3F_C4B_T2F)),
                     vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STREAM_DRAW);
        uploadMs += since(t);
        const GLsizei stride = sizeof(engine::V3F_C4B_T2F);
        glEnableVertexAttribArray(engine::GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(engine::GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(engine::GLProgram::VERTEX_ATTRIB_TEX_COORD);
        glVertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(engine::V3F_C4B_T2F, vertices)));
        glVertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(engine::V3F_C4B_T2F, colors)));
        glVertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(engine::V3F_C4B_T2F, texCoords)));
        t = Clock::now();
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        drawMs += since(t);
        t = Clock::now();
        glFinish();
        finishMs += since(t);
    }
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

// The crowd's whole frame (update, queue, render, glFinish) against the raw draw of the same
// triangles, turn about: "ratio" is the engine over raw GL in wall time, "cpu_ratio" in the frame
// thread's CPU. Of the engine's frame, "engine_outside_gl_cpu_ms" is the thread's CPU outside the
// GL calls that do GPU work (the update, the queue and the batching; the GL work clock's wall time
// taken from the thread's CPU, so on a loaded machine it reads low), "engine_gl_ms" the time inside
// them, "engine_finish_ms" the glFinish; the raw side's "raw_clear_ms", "raw_upload_ms",
// "raw_draw_ms" and "raw_finish_ms" split the same GL work (medians of the frames, means for the
// raw parts).
void BM_CrowdEngineOverRawGL(benchmark::State& state) {
    Crowd crowd;
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    for (auto* n : crowd.nodes) n->update(0);
    RawCrowd raw(crowd);
    size_t triangles = 0;
    std::vector<double> outside, gl, finish;
    auto engineFrame = [&] {
        const double cpu0 = threadCpuMs();
        engine::GLWorkClock::take();
        triangles = crowd.drawFrame(renderer);
        const double inGl = engine::GLWorkClock::take().ms;
        const double cpu1 = threadCpuMs();
        const auto t = std::chrono::steady_clock::now();
        glFinish();
        finish.push_back(RawCrowd::since(t));
        gl.push_back(inGl);
        outside.push_back(cpu1 - cpu0 - inGl);
    };
    PairedRatio paired("engine", "raw");
    for (auto _ : state) state.SetIterationTime(paired.run(engineFrame, [&] { raw.frame(); }));
    paired.report(state);
    if (triangles != raw.indices.size() / 3) state.SkipWithError("the raw side draws other triangles");
    const double frames = static_cast<double>(state.iterations());
    state.counters["engine_outside_gl_cpu_ms"] = median(outside);
    state.counters["engine_gl_ms"] = median(gl);
    state.counters["engine_finish_ms"] = median(finish);
    state.counters["raw_clear_ms"] = raw.clearMs / frames;
    state.counters["raw_upload_ms"] = raw.uploadMs / frames;
    state.counters["raw_draw_ms"] = raw.drawMs / frames;
    state.counters["raw_finish_ms"] = raw.finishMs / frames;
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["engine_draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
}
BENCHMARK(BM_CrowdEngineOverRawGL)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Update plus building and queueing the triangles, without running the queue (the CPU side of
// drawing, apart from the software rasteriser's work).
void BM_CrowdUpdateAndQueue(benchmark::State& state) {
    Crowd crowd;
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    engine::Mat4 identity;
    for (auto _ : state) {
        for (auto* n : crowd.nodes) {
            n->update(1.0f / 60);
            n->visit(renderer, identity, 0);
        }
        renderer->clearQueue();
    }
}
BENCHMARK(BM_CrowdUpdateAndQueue)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// About 1 MB of skeleton-like JSON: many objects, numbers and short strings.
const std::string& oneMegabyte() {
    static const std::string text = [] {
        std::string t = "{\"items\":[";
        for (int i = 0; t.size() < 1024 * 1024; ++i) {
            t += std::string(i ? "," : "") + "{\"name\":\"bone" + std::to_string(i) +
                 "\",\"x\":" + std::to_string(i * 0.25) +
                 ",\"y\":-12.5,\"flag\":true,\"keys\":[{\"time\":0,\"angle\":15.5},{\"time\":1.25,\"angle\":-"
                 "30}]}";
        }
        return t + "]}";
    }();
    return text;
}

void BM_JsonTreeParse1MB(benchmark::State& state) {
    const std::string& text = oneMegabyte();
    for (auto _ : state) {
        skel::JsonPtr root(skel::Json::parse(text.c_str(), text.size()));
        benchmark::DoNotOptimize(root.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonTreeParse1MB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RapidJsonDomParse1MB(benchmark::State& state) {
    const std::string& text = oneMegabyte();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(doc.IsObject());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RapidJsonDomParse1MB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The tree and RapidJSON's DOM parse of the same text in every iteration, turn about: "ratio" is
// the median of the pairs' tree time over their DOM time.
void BM_JsonTreeOverRapidJson1MB(benchmark::State& state) {
    const std::string& text = oneMegabyte();
    PairedRatio("tree", "rapidjson")
        .measure(
            state,
            [&] {
                skel::JsonPtr root(skel::Json::parse(text.c_str(), text.size()));
                benchmark::DoNotOptimize(root.get());
            },
            [&] {
                rapidjson::Document doc;
                doc.Parse(text.c_str(), text.size());
                benchmark::DoNotOptimize(doc.IsObject());
            });
}
BENCHMARK(BM_JsonTreeOverRapidJson1MB)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Reading skeleton data (tree plus data building) of the crowd skeleton, for scale.
void BM_ReadCrowdSkeletonData(benchmark::State& state) {
    std::string json = crowdSkeletonJson();
    auto atlas = skel::Atlas::createFromText(kAtlas, "", skel::AtlasTextureLoader());
    for (auto _ : state) {
        skel::SkeletonJson reader(atlas.get());
        auto data = reader.readSkeletonData(json.c_str());
        benchmark::DoNotOptimize(data.get());
    }
    state.counters["json_bytes"] = static_cast<double>(json.size());
}
BENCHMARK(BM_ReadCrowdSkeletonData)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
