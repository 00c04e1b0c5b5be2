// Reading layouts into nodes against RapidJSON's DOM parse of the same file, in the same run: the
// largest layout of each dialect in the stand-in pack (found by scanning it, so the pick follows
// the pack as it grows). Reading is what a scene does: the file read, the parse into the JSON tree
// and every node made, with the pictures, fonts and skeleton data already in their caches (the
// second and later reads of a scene), on a headless GL context; and a build from the tree the
// preloader kept against one that parses. Destroying the layout is not timed.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/render/GLContext.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJson1x.h"
#include "framework/layout/QZLayerJson2x.h"
#include "framework/layout/QZLayoutTreeCache.h"
#include "skeleton/Atlas.h"
#include "skeleton/EngineTextureLoader.h"
#include "support/PairedRatio.h"

namespace {

struct Pack {
    std::unique_ptr<engine::GLContext> context = engine::GLContext::createHeadless(256, 256);
    std::string largest[3];  // by dialect: the pack's name of the largest layout
    std::string text[3];

    Pack() {
        const std::string root = QZ_ASSET_DIR "/";
        engine::FileUtils::getInstance()->setAssetRoot(root);
        engine::GLView* view = engine::GLView::create("bench");
        view->setDesignResolutionSize(engine::GLView::DESIGN_WIDTH, engine::GLView::DESIGN_HEIGHT,
                                      engine::ResolutionPolicy::FIXED_HEIGHT);
        engine::Director::getInstance()->setOpenGLView(view);
        skel::Atlas::setDefaultTextureLoader(skel::EngineTextureLoader::create());
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            rapidjson::Document doc;
            doc.Parse(bytes.str().c_str());
            if (!doc.IsObject()) continue;
            int dialect = 0;
            if (doc.HasMember("widgetTree")) dialect = 1;
            if (doc.HasMember("Content") && doc["Content"].IsObject() && doc["Content"].HasMember("Content"))
                dialect = 2;
            if (dialect == 0 || bytes.str().size() <= text[dialect].size()) continue;
            largest[dialect] = entry.path().string().substr(root.size());
            text[dialect] = bytes.str();
        }
        std::printf("largest layouts: dialect 1 %s (%zu bytes), dialect 2 %s (%zu bytes)\n",
                    largest[1].c_str(), text[1].size(), largest[2].c_str(), text[2].size());
    }
};

Pack& pack() {
    static Pack instance;
    return instance;
}

int countNodes(engine::Node* node) {
    int count = 1;
    for (engine::Node* child : node->getChildren()) count += countNodes(child);
    return count;
}

template <class Layout>
void readLayout(benchmark::State& state, int dialect) {
    const std::string& file = pack().largest[dialect];
    if (file.empty()) {
        state.SkipWithError("no layout of this dialect in the pack");
        return;
    }
    int nodes = 0;
    for (auto _ : state) {
        Layout* layout = Layout::create(file.c_str());
        if (!layout) {
            state.SkipWithError("the layout does not read");
            return;
        }
        state.PauseTiming();
        nodes = countNodes(layout);
        layout->cleanup();  // a timeline template holds its layer until cleaned up
        engine::AutoreleasePool::current().clear();
        state.ResumeTiming();
    }
    state.counters["nodes"] = nodes;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pack().text[dialect].size()));
}

void parseLayout(benchmark::State& state, int dialect) {
    const std::string& text = pack().text[dialect];
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(doc.IsObject());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Read and parse taken turn about in every iteration: "ratio" is the median of the pairs' reading
// time over their parsing time. Cleaning up the layout is not timed.
template <class Layout>
void readOverParse(benchmark::State& state, int dialect) {
    const std::string& file = pack().largest[dialect];
    const std::string& text = pack().text[dialect];
    if (file.empty()) {
        state.SkipWithError("no layout of this dialect in the pack");
        return;
    }
    PairedRatio pairs("read", "parse");
    for (auto _ : state) {
        Layout* layout = nullptr;
        state.SetIterationTime(pairs.run([&] { layout = Layout::create(file.c_str()); },
                                         [&] {
                                             rapidjson::Document doc;
                                             doc.Parse(text.c_str(), text.size());
                                             benchmark::DoNotOptimize(doc.IsObject());
                                         }));
        if (!layout) {
            state.SkipWithError("the layout does not read");
            return;
        }
        layout->cleanup();
        engine::AutoreleasePool::current().clear();
    }
    pairs.report(state);
}

// A build from the tree the preloader kept against a build that parses the text itself, turn about
// in every iteration: "ratio" is the median of the pairs' kept over parsed times. Both read the
// file (the kept tree is used only for the text it was parsed from).
template <class Layout>
void keptOverParsed(benchmark::State& state, int dialect) {
    const std::string& file = pack().largest[dialect];
    if (file.empty()) {
        state.SkipWithError("no layout of this dialect in the pack");
        return;
    }
    std::string path;
    uint64_t hash = 0;
    size_t size = 0;
    const QZLayoutTreeCache::Tree tree = QZLayerJson::parseJsonFile(file.c_str(), &path, &hash, &size);
    QZLayoutTreeCache* cache = QZLayoutTreeCache::getInstance();
    PairedRatio pairs("kept", "parsed");
    for (auto _ : state) {
        Layout* kept = nullptr;
        Layout* parsed = nullptr;
        state.SetIterationTime(pairs.run(
            [&] {
                cache->put(path, tree, hash, size);
                kept = Layout::create(file.c_str());
            },
            [&] {
                cache->clear();
                parsed = Layout::create(file.c_str());
            }));
        if (!kept || !parsed) {
            state.SkipWithError("the layout does not read");
            return;
        }
        kept->cleanup();
        parsed->cleanup();
        engine::AutoreleasePool::current().clear();
    }
    cache->clear();
    pairs.report(state);
}

void BM_KeptOverParsedLargestLayout2(benchmark::State& state) {
    keptOverParsed<QZLayerJson2x>(state, 2);
}
void BM_KeptOverParsedLargestLayout1(benchmark::State& state) {
    keptOverParsed<QZLayerJson1x>(state, 1);
}

void BM_ReadOverParseLargestLayout2(benchmark::State& state) {
    readOverParse<QZLayerJson2x>(state, 2);
}
void BM_ReadOverParseLargestLayout1(benchmark::State& state) {
    readOverParse<QZLayerJson1x>(state, 1);
}

void BM_ReadLargestLayout2(benchmark::State& state) {
    readLayout<QZLayerJson2x>(state, 2);
}
void BM_RapidJsonDomParseLargestLayout2(benchmark::State& state) {
    parseLayout(state, 2);
}
void BM_ReadLargestLayout1(benchmark::State& state) {
    readLayout<QZLayerJson1x>(state, 1);
}
void BM_RapidJsonDomParseLargestLayout1(benchmark::State& state) {
    parseLayout(state, 1);
}

// Medians, and the fastest repetition, which a machine shared with other work disturbs least.
double fastest(const std::vector<double>& runs) {
    return *std::min_element(runs.begin(), runs.end());
}

#define LAYOUT_BENCHMARK(name)              \
    BENCHMARK(name)                         \
        ->Unit(benchmark::kMillisecond)     \
        ->Repetitions(9)                    \
        ->ComputeStatistics("min", fastest) \
        ->ReportAggregatesOnly(true)

LAYOUT_BENCHMARK(BM_ReadLargestLayout2);
LAYOUT_BENCHMARK(BM_RapidJsonDomParseLargestLayout2);
LAYOUT_BENCHMARK(BM_ReadLargestLayout1);
LAYOUT_BENCHMARK(BM_RapidJsonDomParseLargestLayout1);
LAYOUT_BENCHMARK(BM_ReadOverParseLargestLayout2)->UseManualTime();
LAYOUT_BENCHMARK(BM_ReadOverParseLargestLayout1)->UseManualTime();
LAYOUT_BENCHMARK(BM_KeptOverParsedLargestLayout2)->UseManualTime();
LAYOUT_BENCHMARK(BM_KeptOverParsedLargestLayout1)->UseManualTime();

}  // namespace
