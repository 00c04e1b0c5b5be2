// 3D models on the headless GL ES context (Mesa llvmpipe), 1363 x 768: 100 instances of the
// stand-in model (three meshes each) with their green debug boxes, visited and drawn by the
// engine, next to a raw GL draw of the same triangles and lines in the same run: the same draw
// calls (one per mesh, one per box) with a mesh program and a line program, the meshes placed in
// the model's space beforehand. Each frame ends with glFinish so that the time includes
// the rasteriser's work. The paired benchmark takes the two turn about and gives the median ratio
// of the pairs; the two single ones show each side alone.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "engine/3d/AABB.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/Model3D.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Node.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/FileUtils.h"
#include "framework/nodes/DrawNode3D.h"
#include "framework/nodes/QZSprite3D.h"
#include "support/PairedRatio.h"

using namespace engine;

namespace {

constexpr int kWidth = 1363, kHeight = 768;
constexpr int kColumns = 10, kRows = 10;
constexpr float kScale = 0.35f;

GLContext* context() {
    static std::unique_ptr<GLContext> ctx = [] {
        // llvmpipe takes its binning memory for a frame (megabytes, in blocks) from the heap and
        // frees it when the frame is rasterised. glibc would hand the top of the heap back to the
        // system each time, and fault the pages in again during the next frame, or not, depending
        // on what else happens to lie above them: a few allocations more or less anywhere would
        // double or halve either side. Freed memory stays in the process instead.
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        auto c = GLContext::createHeadless(kWidth, kHeight);
        FileUtils::getInstance()->setAssetRoot(QZ_ASSET_DIR "/");
        return c;
    }();
    return ctx.get();
}

// 100 models on a grid, each turned a little so that three faces show.
struct ModelScene {
    Node* root = nullptr;
    std::vector<QZSprite3D*> models;
    ModelScene() {
        root = Node::create();
        root->retain();
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                QZSprite3D* m = QZSprite3D::create("models/toy3d.gltf", nullptr);
                if (!m) continue;
                m->setPosition(70 + c * 130.0f, 50 + r * 75.0f);
                m->setScale(kScale);
                m->setRotation3D(Vec3{20, 30, 0});
                m->setDebugDrawEnabled(true);
                root->addChild(m);
                models.push_back(m);
            }
        AutoreleasePool::current().clear();
    }
};

ModelScene& modelScene() {
    static ModelScene scene;
    return scene;
}

// One engine frame: the boxes brought up to date, as every frame, then visit, draw and finish.
void engineFrame(ModelScene& scene, Renderer& renderer) {
    for (QZSprite3D* m : scene.models) m->update(0);
    renderer.beginFrame();
    scene.root->visit(&renderer, Mat4(), Node::FLAGS_TRANSFORM_DIRTY);
    renderer.render();
    glFinish();
}

// The context and the scene, or false with the reason given to the benchmark.
bool ready(benchmark::State& state) {
    if (!context()) {
        state.SkipWithError("no GL ES context");
        return false;
    }
    if (modelScene().models.size() != kRows * kColumns) {
        state.SkipWithError("the stand-in model did not load");
        return false;
    }
    return true;
}

void BM_EngineModels100WithBoxes(benchmark::State& state) {
    if (!ready(state)) return;
    ModelScene& scene = modelScene();
    Renderer renderer;
    for (auto _ : state) engineFrame(scene, renderer);
    state.counters["draw_calls"] = static_cast<double>(renderer.getDrawnBatches());
}
BENCHMARK(BM_EngineModels100WithBoxes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

const char* const kRawMeshVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";
const char* const kRawMeshFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";
const char* const kRawLineVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
}
)";
const char* const kRawLineFragment = R"(
precision mediump float;
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// The same triangles (meshes placed in the model's space once) and box lines, drawn straight.
struct RawScene {
    GLProgram* meshProgram = nullptr;
    GLProgram* lineProgram = nullptr;
    struct RawMesh {
        GLuint vbo = 0, ibo = 0;
        GLsizei indices = 0;
    };
    std::vector<RawMesh> meshes;
    GLuint lines = 0;
    GLsizei lineCount = 0;
    GLuint texture = 0;
    std::vector<Mat4> mvp;
    GLint meshMvp = -1, lineMvp = -1;

    explicit RawScene(ModelScene& scene) {
        meshProgram = GLProgram::createWithSources(kRawMeshVertex, kRawMeshFragment);
        lineProgram = GLProgram::createWithSources(kRawLineVertex, kRawLineFragment);
        if (!meshProgram || !lineProgram) return;
        meshProgram->retain();
        lineProgram->retain();
        QZSprite3D* first = scene.models.front();
        for (Mesh* mesh : first->getMeshes()) {
            const Model3D::Mesh& data = mesh->getData();
            // A skinned mesh writes a row triple per bone; its bind pose is placed by the first.
            float palette[Model3D::kMaxBones * 12];
            mesh->computePalette(palette);
            std::vector<float> vertices;
            for (size_t v = 0; v < data.vertexCount(); ++v) {
                const float* in = &data.vertices[v * Model3D::kVertexFloats];
                for (int row = 0; row < 3; ++row) {
                    const float* r = palette + row * 4;
                    vertices.push_back(r[0] * in[0] + r[1] * in[1] + r[2] * in[2] + r[3]);
                }
                vertices.push_back(in[3]);
                vertices.push_back(in[4]);
            }
            RawMesh raw;
            glGenBuffers(1, &raw.vbo);
            glGenBuffers(1, &raw.ibo);
            glBindBuffer(GL_ARRAY_BUFFER, raw.vbo);
            glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(float), vertices.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, raw.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, data.indices.size() * 2, data.indices.data(),
                         GL_STATIC_DRAW);
            raw.indices = static_cast<GLsizei>(data.indices.size());
            meshes.push_back(raw);
        }
        // One box's 24 line vertices (16-byte records, as the line node keeps them).
        DrawNode3D* box = first->getDebugDrawNode();
        first->update(0);
        glGenBuffers(1, &lines);
        glBindBuffer(GL_ARRAY_BUFFER, lines);
        glBufferData(GL_ARRAY_BUFFER, box->getCount() * sizeof(DrawNode3D::Vertex), box->getVertices(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        lineCount = box->getCount();
        Texture2D* t = first->getMeshes().front()->getTexture();
        texture = t ? t->getName() : 0;
        const Mat4 projection = Renderer::projection2D(kWidth, kHeight);
        for (QZSprite3D* m : scene.models) mvp.push_back(projection * m->getNodeToWorldTransform());
        meshMvp = meshProgram->getUniformLocation("u_MVPMatrix");
        lineMvp = lineProgram->getUniformLocation("u_MVPMatrix");
    }
    ~RawScene() {
        if (GLContext::current()) {
            for (RawMesh& raw : meshes) {
                glDeleteBuffers(1, &raw.vbo);
                glDeleteBuffers(1, &raw.ibo);
            }
            if (lines) glDeleteBuffers(1, &lines);
        }
        safeRelease(meshProgram);
        safeRelease(lineProgram);
    }
    bool ok() const { return meshProgram && lineProgram && !meshes.empty(); }
    size_t drawCalls() const { return mvp.size() * (meshes.size() + 1); }

    void frame() const {
        context()->bindScreen();
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        for (const Mat4& m : mvp) {
            meshProgram->use();
            glUniformMatrix4fv(meshMvp, 1, GL_FALSE, m.m);
            glDisableVertexAttribArray(1);
            glEnableVertexAttribArray(0);
            glEnableVertexAttribArray(2);
            for (const RawMesh& raw : meshes) {
                glBindBuffer(GL_ARRAY_BUFFER, raw.vbo);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, raw.ibo);
                glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(0));
                glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(12));
                glDrawElements(GL_TRIANGLES, raw.indices, GL_UNSIGNED_SHORT, nullptr);
            }
            lineProgram->use();
            glUniformMatrix4fv(lineMvp, 1, GL_FALSE, m.m);
            glDisableVertexAttribArray(2);
            glEnableVertexAttribArray(1);
            glBindBuffer(GL_ARRAY_BUFFER, lines);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(0));
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16, reinterpret_cast<void*>(12));
            glDrawArrays(GL_LINES, 0, lineCount);
        }
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glFinish();
    }
};

RawScene& rawScene() {
    static RawScene scene(modelScene());
    return scene;
}

void BM_RawGLModels100WithBoxes(benchmark::State& state) {
    if (!ready(state)) return;
    const RawScene& raw = rawScene();
    if (!raw.ok()) {
        state.SkipWithError("raw programs");
        return;
    }
    for (auto _ : state) raw.frame();
    state.counters["draw_calls"] = static_cast<double>(raw.drawCalls());
}
BENCHMARK(BM_RawGLModels100WithBoxes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// An engine frame and a raw frame in every iteration, turn about; the ratios are engine over raw.
void BM_Models100WithBoxesPaired(benchmark::State& state) {
    if (!ready(state)) return;
    ModelScene& scene = modelScene();
    const RawScene& raw = rawScene();
    if (!raw.ok()) {
        state.SkipWithError("raw programs");
        return;
    }
    Renderer renderer;
    PairedRatio("engine", "raw")
        .measure(
            state, [&] { engineFrame(scene, renderer); }, [&] { raw.frame(); });
    state.counters["draw_calls"] = static_cast<double>(renderer.getDrawnBatches());
}
BENCHMARK(BM_Models100WithBoxesPaired)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
