#pragma once
// The soak run (--soak N): N scene changes through the loading curtain, round after round over
// every scene that has a play-through script, headless on the engine clock, each scene given a few
// frames before the next change. At the first visit of the hub after every 100 changes it prints
// the process's memory (RSS now and at its peak, from /proc/self/status) and the engine objects
// alive, and at the end the growth since the first report (judged on the heap in use): a scene that leaves
// something behind each visit shows there. The game plays a first launch into a store of its own under /tmp,
// with the play-throughs' Java side.

#include <memory>
#include <string>

namespace testing_support {
class InProcessPlayJavaSide;
}

namespace host {

class Soak {
  public:
    static constexpr int kReportEvery = 100;
    // Frames each scene runs once its curtain has risen.
    static constexpr int kSceneFrames = 5;
    // The engine time of one frame while a change's curtain runs.
    static constexpr float kChangeFrameSeconds = 0.1f;

    explicit Soak(int changes);
    ~Soak();
    Soak(const Soak&) = delete;
    Soak& operator=(const Soak&) = delete;

    // Installs the Java side and the fresh store; call before the game launches.
    bool prepare();
    // Runs the changes after the launch; 0 when every change came through and memory stayed flat
    // after the first round, 1 otherwise.
    int run();

    // The process's resident memory now and at its peak, in kB (0 when unreadable).
    static long residentKb();
    static long peakResidentKb();

  private:
    int _changes;
    std::string _folder;
    std::unique_ptr<testing_support::InProcessPlayJavaSide> _java;
};

}  // namespace host
