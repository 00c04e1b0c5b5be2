// One engine frame (scheduler, actions, visit; no GL context, so nothing is drawn) of a tree of
// 10 000 nodes with 2 000 running actions.
#include <benchmark/benchmark.h>

#include "engine/actions/Action.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/EngineClock.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

// Moves and turns its target a little every frame, like a MoveBy and a RotateBy together.
class Drift : public ActionInterval {
public:
    static Drift* create(float duration) {
        auto* d = new Drift();
        d->initWithDuration(duration);
        d->autorelease();
        return d;
    }
    Drift* clone() const override { return create(_duration); }
    Drift* reverse() const override { return create(_duration); }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        _start = target->getPosition();
    }
    void update(float t) override {
        if (!_target) return;
        _target->setPosition(_start + Vec2(100 * t, 50 * t));
        _target->setRotation(360 * t);
    }

private:
    Vec2 _start;
};

void BM_Frame10kNodes2kActions(benchmark::State& state) {
    EngineClock::instance().setVirtual(true);
    EngineClock::instance().resetVirtual();
    Director* director = Director::getInstance();
    director->reset();
    director->setOpenGLView(GLView::create("bench"));
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->stepFrame(0);

    int nodes = 0, actions = 0;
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
            if (actions < 2000 && i % 5 == 0) {
                leaf->runAction(Drift::create(1.0e6f));
                ++actions;
            }
        }
    }
    director->stepFrame(1.0f / 60.0f);
    for (auto _ : state) director->stepFrame(1.0f / 60.0f);
    state.counters["nodes"] = nodes;
    state.counters["actions"] = actions;
    director->reset();
}
BENCHMARK(BM_Frame10kNodes2kActions)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
