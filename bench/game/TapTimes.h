#pragma once
// The touches of a scene benchmark's taps timed apart from the frames around them: a driver's
// frame step finishes every frame (glFinish, as on the device the rasteriser's work is the
// frame's), and each tap timed here keeps its heaviest touch (the release that picks; the press
// does next to nothing) with the frame that follows it: the frame thread's CPU time of the touch,
// its wall time, the wall time inside the GL calls that do GPU work during it (texture uploads,
// render-texture draws), and the thread CPU of the frame that handled it. Main thread only.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testing_support {
class PlayDriver;
}

class TapTimes {
  public:
    // Installs the frame step on `driver` until destroyed.
    explicit TapTimes(testing_support::PlayDriver& driver);
    ~TapTimes();
    TapTimes(const TapTimes&) = delete;
    TapTimes& operator=(const TapTimes&) = delete;

    // Runs `tap`, which gives its touches through the driver and steps its frames, and files its
    // heaviest touch under `name`.
    void time(const std::string& name, const std::function<void()>& tap);
    // The thread CPU of the heaviest touch of the last tap timed under `name`; 0 before any.
    double last(const std::string& name) const;
    // For each name: "<name>_touch_cpu_ms" (median), "<name>_touch_cpu_worst_ms", "<name>_wall_ms",
    // "<name>_gl_ms" and "<name>_frame_cpu_ms" (the touch and its frame's own work).
    void report(benchmark::State& state) const;

  private:
    struct Touch {
        double thread = 0, wall = 0, gl = 0, frame = 0;
    };
    struct Taps {
        std::vector<double> thread, wall, gl, frame;
    };
    testing_support::PlayDriver& _driver;
    bool _recording = false;
    std::vector<Touch> _touches;
    std::map<std::string, Taps> _taps;
};
