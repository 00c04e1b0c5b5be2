#include "engine/storage/FileWriteQueue.h"

#include <cstdlib>
#include <thread>
#include <utility>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {
const char* const kTag = "engine";
}  // namespace

FileWriteQueue* FileWriteQueue::getInstance() {
    static FileWriteQueue* instance = new FileWriteQueue();  // lives as long as its worker
    return instance;
}

bool FileWriteQueue::writeSoon(const std::string& fullPath, std::string text, Done done) {
    if (fullPath.empty() || fullPath[0] != '/' || fullPath.back() == '/') {
        Log::print(kTag, "FileWriteQueue: \"%s\" is not the full path of a file; not written",
                   fullPath.c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_workerStarted) {
        _workerStarted = true;
        // A write still queued at exit runs before the statics it uses (the file utilities, the
        // log) are destroyed: the hook is registered after they exist.
        FileUtils::getInstance();
        std::thread([this] { run(); }).detach();
        std::atexit([] { getInstance()->waitForWrites(); });
    }
    Pending& entry = _pending[fullPath];
    entry.text = std::move(text);
    entry.number = ++_requests;
    if (done) {
        // The text it asked for is replaced by a newer one: it is told how that one went.
        if (entry.done) {
            entry.done = [earlier = std::move(entry.done), later = std::move(done)](bool ok) {
                earlier(ok);
                later(ok);
            };
        } else {
            entry.done = std::move(done);
        }
    }
    if (!entry.queued) {
        entry.queued = true;
        _order.push_back(fullPath);
        _asked.notify_one();
    }
    return true;
}

bool FileWriteQueue::pendingText(const std::string& fullPath, std::string* text) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _pending.find(fullPath);
    if (it == _pending.end()) return false;
    if (text) *text = it->second.text;
    return true;
}

bool FileWriteQueue::waitForWrites() {
    std::unique_lock<std::mutex> lock(_mutex);
    const unsigned long asked = _requests;
    _landed.wait(lock, [this, asked] {
        for (const auto& entry : _pending)
            if (entry.second.number <= asked) return false;
        return true;
    });
    const bool ok = !_failedSinceWait;
    _failedSinceWait = false;
    return ok;
}

void FileWriteQueue::holdWritesForTests(bool hold) {
    std::lock_guard<std::mutex> lock(_mutex);
    _held = hold;
    _asked.notify_all();
}

void FileWriteQueue::run() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _asked.wait(lock, [this] { return !_held && !_order.empty(); });
        const std::string path = std::move(_order.front());
        _order.pop_front();
        Pending& entry = _pending[path];
        entry.queued = false;
        const std::string text = entry.text;
        const unsigned long number = entry.number;
        Done done = std::move(entry.done);
        entry.done = nullptr;

        lock.unlock();
        const bool ok = FileUtils::getInstance()->writeStringToFile(text, path);
        if (done) done(ok);
        lock.lock();

        if (!ok) _failedSinceWait = true;
        // A newer text asked for meanwhile is queued again and stays the file's until written.
        auto it = _pending.find(path);
        if (it != _pending.end() && it->second.number == number) _pending.erase(it);
        _landed.notify_all();
    }
}

}  // namespace engine
