/*
 * A frame step set on the driver pairs the input time taken before each frame with that frame's
 * own cost. While a tap is being timed these pairs gather in a shared list, which is then cut to
 * its heaviest entry and filed by name for the report.
 */
#include "TapTimes.h"

#include "SceneBench.h"
#include "engine/core/Director.h"
#include "support/PlayDriver.h"

using testing_support::PlayDriver;

TapTimes::TapTimes(PlayDriver& driver) : _driver(driver) {
    _driver.setFrameStep([this](float dt) {
        // Touches given between frames are handled before the frame that follows, as on a device.
        const PlayDriver::InputTime input = _driver.takeInputTime();
        scene_bench::FrameTimes frame;
        scene_bench::timedFrame(dt, &frame);
        // Frames with no touch before them add no entry.
        if (!_recording || input.wallMs <= 0) return;
        _touches.push_back({input.threadCpuMs, input.wallMs,
                            engine::Director::getInstance()->getLastFrameTiming().glBeforeMs,
                            input.threadCpuMs + frame.thread.back()});
    });
}

TapTimes::~TapTimes() {
    // The step captures this object, so it must not outlive it.
    _driver.setFrameStep({});
}

void TapTimes::time(const std::string& name, const std::function<void()>& tap) {
    // Drops input time left from before the tap, which its first frame would otherwise count.
    _driver.takeInputTime();
    _touches.clear();
    _recording = true;
    tap();
    _recording = false;
    // Starts at zeros, so a tap that recorded no touch still files a zero sample.
    Touch worst;
    for (const Touch& touch : _touches)
        if (touch.thread > worst.thread) worst = touch;
    Taps& taps = _taps[name];
    taps.thread.push_back(worst.thread);
    taps.wall.push_back(worst.wall);
    taps.gl.push_back(worst.gl);
    taps.frame.push_back(worst.frame);
}

double TapTimes::last(const std::string& name) const {
    auto it = _taps.find(name);
    return it == _taps.end() || it->second.thread.empty() ? 0 : it->second.thread.back();
}

void TapTimes::report(benchmark::State& state) const {
    for (const auto& [name, taps] : _taps) {
        state.counters[name + "_touch_cpu_ms"] = scene_bench::quantile(taps.thread, 0.5);
        state.counters[name + "_touch_cpu_worst_ms"] = scene_bench::quantile(taps.thread, 1);
        state.counters[name + "_wall_ms"] = scene_bench::quantile(taps.wall, 0.5);
        state.counters[name + "_gl_ms"] = scene_bench::quantile(taps.gl, 0.5);
        state.counters[name + "_frame_cpu_ms"] = scene_bench::quantile(taps.frame, 0.5);
    }
}
