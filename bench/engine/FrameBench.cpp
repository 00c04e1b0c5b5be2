// One engine frame (scheduler, actions, visit; no GL context, so nothing is drawn) of a tree of
// 10 000 nodes with 2 000 running actions.
#include <benchmark/benchmark.h>

#include "engine/actions/Actions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/EngineClock.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

// Builds the tree under a fresh scene on the shared Director, then times stepFrame alone at a
// fixed 1/60 s step; building and teardown stay outside the timed loop.
void BM_Frame10kNodes2kActions(benchmark::State& state) {
    EngineClock::instance().setVirtual(true);
    EngineClock::instance().resetVirtual();
    Director* director = Director::getInstance();
    // The Director is a singleton and this function runs again for each repetition, so it starts
    // from a reset and ends with one.
    director->reset();
    director->setOpenGLView(GLView::create("bench"));
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->stepFrame(0);

    int nodes = 0, actions = 0;
    // 100 groups of 1 + 99 nodes make 10 000, the scene itself not counted.
    for (int g = 0; g < 100; ++g) {
        Node* group = Node::create();
        group->setPosition(static_cast<float>(g * 10), 0);
        scene->addChild(group, g % 3);
        ++nodes;
        for (int i = 0; i < 99; ++i) {
            Node* leaf = Node::create();
            leaf->setContentSize(Size(10, 10));
            leaf->setAnchorPoint(Vec2(0.5f, 0.5f));
            leaf->setPosition(static_cast<float>(i), static_cast<float>(g));
            group->addChild(leaf, i % 5);
            ++nodes;
            // i = 0, 5, ... 95 gives 20 leaves a group, so 100 groups reach exactly 2 000.
            if (actions < 2000 && i % 5 == 0) {
                // Long enough never to finish while measured: a move and a turn together.
                leaf->runAction(
                    Spawn::create(MoveBy::create(1.0e6f, Vec2(100, 50)), RotateBy::create(1.0e6f, 360)));
                ++actions;
            }
        }
    }
    // An untimed frame first, keeping one-off work on the new tree out of the figure.
    director->stepFrame(1.0f / 60.0f);
    // An action of 1.0e6 s would need 60 million such steps to end.
    for (auto _ : state) director->stepFrame(1.0f / 60.0f);
    state.counters["nodes"] = nodes;
    state.counters["actions"] = actions;
    director->reset();
}
BENCHMARK(BM_Frame10kNodes2kActions)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
