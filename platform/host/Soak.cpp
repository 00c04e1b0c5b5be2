#include "Soak.h"

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/storage/FileUtils.h"
#include "game/shell/Loading.h"
#include "java/JavaBridge.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"

namespace host {

namespace {

using testing_support::PlayDriver;

// A line "Key:   1234 kB" of /proc/self/status, in kB.
long statusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0) return std::atol(line.c_str() + prefix.size());
    return 0;
}

const char* scriptName(GameNumber number) {
    const testing_support::PlayScript* script = testing_support::PlayScript::find(number);
    return script ? script->name() : "?";
}

// Growth under this is noise: the heap in use at the hub moves by up to 7 MB from visit to visit
// (what the scenes before it left to the autorelease pool and the caches the change purges).
constexpr double kFlatMb = 8;

}  // namespace

Soak::Soak(int changes) : _changes(changes) {}

Soak::~Soak() {
    if (_java) engine::JavaBridge::setPort(nullptr);
    std::error_code error;
    if (!_folder.empty()) std::filesystem::remove_all(_folder, error);
}

long Soak::residentKb() {
    return statusKb("VmRSS");
}

long Soak::peakResidentKb() {
    return statusKb("VmHWM");
}

bool Soak::prepare() {
    char folder[] = "/tmp/tavimo-soak-XXXXXX";
    if (!mkdtemp(folder)) {
        std::fprintf(stderr, "soak: cannot make a folder under /tmp\n");
        return false;
    }
    _folder = folder;
    engine::FileUtils::getInstance()->setWritablePath(_folder + "/");
    _java = std::make_unique<testing_support::InProcessPlayJavaSide>();
    _java->scriptDefaults();
    engine::JavaBridge::setPort(_java->port());
    return true;
}

int Soak::run() {
    PlayDriver driver(_java.get());
    // The curtain's moves and the load's floor run in long frames: the soak is about what each
    // change leaves behind, not about its frames.
    // Each such frame still takes a sixtieth of a second of real time, as a device's display paces
    // it: the preloads behind the curtain decode on the workers in real time, and unpaced frames
    // ran out the wait for the heavier rooms' changes once their pictures were no longer cached.
    driver.setFrameStep([](float dt) {
        if (!Loading::s_isLoading) {
            engine::Director::getInstance()->stepFrame(dt);
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        engine::Director::getInstance()->stepFrame(kChangeFrameSeconds);
        std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
    });
    std::vector<GameNumber> scenes;
    for (const testing_support::PlayScript* script : testing_support::PlayScript::all())
        scenes.push_back(script->number());
    if (scenes.empty() || !driver.enterScene(GameHome)) {
        std::fprintf(stderr, "soak: the hub did not come up after the splash\n");
        return 1;
    }
    const int round = static_cast<int>(scenes.size());
    std::printf("soak: %d changes over %d scenes\n", _changes, round);
    long baseline = 0;  // RSS at the first report after a whole round
    long lastRss = 0;
    double baselineHeap = 0, heapMb = 0;
    int baselineObjects = 0, objects = 0;
    int failed = 0, nextReport = kReportEvery;
    for (int change = 1; change <= _changes; ++change) {
        const GameNumber number = scenes[static_cast<size_t>(change % round)];
        // A scene may start a change of its own (an ending that hands over): that one runs out first.
        driver.waitUntil([] { return !Loading::s_isLoading; }, PlayDriver::kSceneSeconds,
                         "a change of the scene");
        if (!Loading::gotoScene(number, nullptr) ||
            !driver.waitUntil([] { return !Loading::s_isLoading; }, PlayDriver::kSceneSeconds,
                              "the change into scene " + std::to_string(static_cast<int>(number)))) {
            ++failed;
            continue;
        }
        driver.step(kSceneFrames);
        // The harness's own records (sounds started, Java calls) would grow with every change.
        driver.sounds().clear();
        _java->clearCalls();
        // Reported in the hub each time, so that the figures compare one scene's state with itself.
        if (change < nextReport || number != scenes.front()) continue;
        nextReport += kReportEvery;
        const long rss = residentKb();
        lastRss = rss;
        objects = engine::Ref::liveObjectCount();
        // The heap in use beside the RSS tells a growing heap from pages the allocator (and the
        // rasteriser's threads) keep: the RSS of one scene moves by a few MB from visit to visit.
        const struct mallinfo2 heap = mallinfo2();
        heapMb = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024 * 1024);
        if (baseline == 0) {
            baseline = rss;
            baselineHeap = heapMb;
            baselineObjects = objects;
        }
        std::printf(
            "soak: %5d changes (in %s)  RSS %7.1f MB  peak %7.1f MB  heap in use %7.1f MB  live engine "
            "objects %d\n",
            change, scriptName(number), static_cast<double>(rss) / 1024,
            static_cast<double>(peakResidentKb()) / 1024,
            static_cast<double>(heap.uordblks + heap.hblkhd) / (1024 * 1024), objects);
        std::fflush(stdout);
    }
    const double heapGrowth = heapMb - baselineHeap;
    const bool flat = heapGrowth <= kFlatMb && objects <= baselineObjects;
    std::printf(
        "soak: %d change(s) failed; since the first report the heap in use grew %.1f MB, the RSS %.1f MB "
        "and the live engine objects by %d (%s)\n",
        failed, heapGrowth, static_cast<double>(lastRss - baseline) / 1024, objects - baselineObjects,
        flat ? "flat" : "growing");
    return failed == 0 && flat ? 0 : 1;
}

}  // namespace host
