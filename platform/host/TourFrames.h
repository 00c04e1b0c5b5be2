#pragma once
// The tour's frame record: every frame's times filed under the scene it showed, every scene change
// (from gotoScene until the curtain has risen) under the scene it led into. Written as a table per
// scene: the frames, the median and worst frame, the CPU side (update, visit, draw submission) and
// the GPU side (the wait in glFinish) apart, and the changes into the scene. Main thread only.

#include <map>
#include <string>
#include <vector>

namespace host {

class TourFrames {
  public:
    // One frame's wall time in parts, ms.
    struct Frame {
        double updateMs = 0, visitMs = 0, drawMs = 0;
        // The frame's other CPU work (the autorelease pool drain, the clock).
        double otherMs = 0;
        // The touches handled since the last frame (a device handles them inside a frame).
        double inputMs = 0;
        // The wait for the rasteriser after the frame (glFinish).
        double finishMs = 0;
        // The main thread's own CPU time over the touches and the frame: on a loaded machine the
        // CPU side above also holds the time the thread waited for a core.
        double threadCpuMs = 0;
        double cpuMs() const { return inputMs + updateMs + visitMs + drawMs + otherMs; }
        double wallMs() const { return cpuMs() + finishMs; }
    };

    // The goals a row is checked against.
    static constexpr double kFrameGoalMs = 1000.0 / 60;
    static constexpr double kCpuGoalMs = 1.0;
    // The curtain's fall (0.5 s) and the 500 ms floor of the load, and two frames of slack: a
    // change shown later had load work left when the floor ended.
    static constexpr double kShownGoalMs = 1034;

    static constexpr const char* kTableFile = "frames.md";
    static constexpr const char* kCsvFile = "frames.csv";
    // Every frame over a goal, one line each, to find what the slow frames do.
    static constexpr const char* kSlowFile = "slow-frames.csv";

    // A frame of the scene `scene` (outside any change). `input` says what the player did last
    // (the play driver's last touch and the frames since); it is kept for frames over a goal.
    void sceneFrame(const std::string& scene, const Frame& frame, const std::string& input = "");
    // A frame of the running change; the first one after a change ended starts the next.
    void changeFrame(const Frame& frame, const std::string& input = "");
    // Frames of the running change so far (0: none runs).
    size_t changeFrames() const { return _changing ? _change.frames.size() : 0; }
    // The change's new scene showed (the curtain began to rise) `afterMs` of engine time after
    // gotoScene.
    void changeShown(double afterMs);
    // The running change ended in `scene`: it is filed there.
    void changeEnded(const std::string& scene);

    // The markdown table, one row per scene in the order they first showed.
    std::string table() const;
    // The same figures as comma-separated values with a header line.
    std::string csv() const;
    // The frames over a goal: scene, whether in a change into it, the frame's number in the scene
    // (or in the change), its parts and the last input.
    std::string slowCsv() const;
    // The three into `dir` (ending in "/"); false with a log line when one could not be written.
    bool write(const std::string& dir) const;

  private:
    struct Change {
        double shownMs = 0, longestMs = 0;
        std::vector<Frame> frames;
    };
    struct Row {
        std::vector<Frame> frames;
        std::vector<Change> changes;
    };
    struct Slow {
        std::string scene;  // empty while its change runs
        bool inChange = false;
        size_t index = 0;
        Frame frame;
        std::string input;
    };
    static bool isSlow(const Frame& frame);
    struct Figures;
    Figures figures(const Row& row) const;
    Row& row(const std::string& scene);

    std::map<std::string, Row> _rows;
    std::vector<std::string> _order;
    Change _change;
    bool _changing = false;
    std::vector<Slow> _slow;
};

}  // namespace host
