#pragma once
// The app's small key-value store: typed get/set with a default for missing keys, kept in memory
// and written by flush() to "UserDefault.xml" in the writable folder. Values are stored as text,
// so a key can be read back as another type with the Value conversions ("5" reads as int 5).
//
// Loaded lazily on first use. A damaged file is logged, kept aside as "UserDefault.xml.bad" and
// replaced by a valid file at the next flush; the app starts with an empty store. flush() writes
// a temporary file and renames it over the old one, so a crash mid-write never loses the store.
// Thread-safe: the values behind one mutex; flush() holds it only while it takes a copy, so a flush
// on a worker thread (the write ends with fsync) does not stall a reader. Of two flushes running at
// once the later copy is the one left on disk.

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class UserDefault {
  public:
    static UserDefault* getInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = std::string());

    // Changes the in-memory store only; flush() persists it.
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Writes the whole store. False with a log line when the file cannot be written; the previous
    // file is then left as it was and the values stay in memory for the next try.
    bool flush();
    // Asks the store's worker thread to flush: the frame thread goes on at once, and requests
    // made before the worker gets to them make one write. For callers that must not wait for the
    // disk (a write ends with fsync: tens of ms on a busy disk).
    void flushSoon();
    // Waits until every flush asked for so far has run: call before the app may be stopped (going
    // to the background, the end of the run) and before reading the file itself. True when the
    // last write succeeded.
    bool waitForFlushes();

    // Full path of the store file in the current writable folder.
    static std::string getXMLFilePath();

    // Tests: forgets the in-memory store, so the next use reloads the file (a simulated relaunch);
    // waits for the flushes asked for first.
    static void resetForTests();
    // Tests: every key in the store, in byte order.
    std::vector<std::string> keysForTests();

  private:
    UserDefault() = default;
    void runFlushes();
    // Callers hold _mutex.
    void ensureLoadedLocked();
    void setTextLocked(const std::string& key, const std::string& text);
    // False when the key is absent.
    bool findLocked(const std::string& key, std::string& text);

    std::mutex _mutex;
    // Held while a copy is written; _writtenCopy is the number of the copy on disk.
    std::mutex _writeMutex;
    unsigned long _copies = 0, _writtenCopy = 0;
    // The worker's queue: flushSoon() counts a request, the worker counts what it has run.
    std::mutex _soonMutex;
    std::condition_variable _soonAsked, _soonDone;
    unsigned long _soonRequests = 0, _soonRun = 0;
    bool _soonOk = true;
    bool _workerStarted = false;
    bool _loaded = false;
    std::string _path;  // the file the store was loaded from and is flushed to
    std::map<std::string, std::string> _values;
};

}  // namespace engine
