#pragma once
// Whole-file writes taken off the calling thread: writeSoon() hands the text to one worker thread,
// which writes it through FileUtils::writeStringToFile (a temporary file, fsync, a rename over the
// old file), so the caller does not wait for the disk and a kill during the write leaves the old
// file or the new one. Until a write has landed its text is the file's for every reader that
// asks pendingText() first; of two writes of one file queued before the worker takes the first,
// only the later one is written. Writes of one file land in the order they were asked for.
//
// The queue lives for the whole run. A write still queued when the process exits is written
// before the exit goes on (an atexit hook); callers that may be stopped without an exit (the app
// going to the background) call waitForWrites(). Thread-safe.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace engine {

class FileWriteQueue {
  public:
    // Run on the worker thread after the write, with whether it succeeded.
    using Done = std::function<void(bool ok)>;

    static FileWriteQueue* getInstance();

    // Queues `text` as the whole new content of the file at `fullPath` (an absolute path) and
    // returns at once. False (logged), nothing queued, for a path that is not absolute.
    bool writeSoon(const std::string& fullPath, std::string text, Done done = nullptr);
    // The newest text queued for `fullPath` that is not on disk yet: true and `text` set while a
    // write of it is queued or running; false when the disk holds the newest content.
    bool pendingText(const std::string& fullPath, std::string* text) const;
    // Waits until every write queued so far has landed or failed. True when all of them succeeded
    // (a failure was logged by the file utilities and reported to its Done).
    bool waitForWrites();

    // Tests: holds the worker before its next write (true) until released (false), so that a
    // test can read while a write has not landed.
    void holdWritesForTests(bool hold);

  private:
    FileWriteQueue() = default;
    void run();

    struct Pending {
        std::string text;
        Done done;
        unsigned long number = 0;  // the order of the request; a newer one replaces the text
        bool queued = false;       // its path waits in _order
    };

    mutable std::mutex _mutex;
    std::condition_variable _asked, _landed;
    std::map<std::string, Pending> _pending;  // by path: queued or being written
    std::deque<std::string> _order;           // paths waiting for the worker, once each
    unsigned long _requests = 0;
    bool _failedSinceWait = false;
    bool _held = false;
    bool _workerStarted = false;
};

}  // namespace engine
