#pragma once
// The tour's frame record: every frame's times filed under the scene it showed, every scene change
// (from gotoScene until the curtain has risen) under the scene it led into. Written as a table per
// scene: the frames, the median and worst frame, the CPU side and the GPU side apart, and the
// changes into the scene. Main thread only.
//
// The CPU side is the engine's and the game's own work: input, update, visit and batching, less
// the time inside the GL calls that do GPU work. The GPU side is those calls and the wait in
// glFinish. On Mesa llvmpipe a draw, clear, upload or copy does the GPU's vertex, set-up and
// clearing work on the calling thread, work a device's GPU does beside the CPU: counted as CPU it
// would hide the engine's own time behind the software rasteriser's.

#include <map>
#include <string>
#include <vector>

namespace host {

class TourFrames {
  public:
    // One frame's wall time in parts, ms.
    struct Frame {
        // Each phase's wall time, its GL calls included (draw: the renderer's batching and GL calls).
        double updateMs = 0, visitMs = 0, drawMs = 0;
        // The frame's other CPU work (the autorelease pool drain, the clock).
        double otherMs = 0;
        // The touches handled since the last frame (a device handles them inside a frame).
        double inputMs = 0;
        // Of the phases above, the time inside the GL calls that do GPU work.
        double glInputMs = 0, glUpdateMs = 0, glVisitMs = 0, glDrawMs = 0;
        // The wait for the rasteriser after the frame (glFinish).
        double finishMs = 0;
        // The main thread's own CPU time over the touches and the frame, GL calls included: on a
        // loaded machine the wall times above also hold the time the thread waited for a core.
        double threadCpuMs = 0;

        double glMs() const { return glInputMs + glUpdateMs + glVisitMs + glDrawMs; }
        // The CPU side's parts.
        double inputCpuMs() const { return inputMs - glInputMs; }
        double updateCpuMs() const { return updateMs - glUpdateMs; }
        double visitCpuMs() const { return visitMs - glVisitMs; }
        double batchingMs() const { return drawMs - glDrawMs; }
        double cpuMs() const { return inputCpuMs() + updateCpuMs() + visitCpuMs() + batchingMs() + otherMs; }
        double gpuMs() const { return glMs() + finishMs; }
        double wallMs() const { return cpuMs() + gpuMs(); }
    };

    // The goals a row is checked against.
    // On the frame's wall time.
    static constexpr double kFrameGoalMs = 1000.0 / 60;
    // On the frame's CPU side.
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
    // (or in the change), its wall time, CPU side with its parts, GPU side, the thread's own CPU,
    // the GL calls' time with its parts, the finish, and the last input (last: it holds commas).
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
