#pragma once
// File utilities: where asset files are found and how whole files are read and written.
//
// A name resolves against the search paths in order (relative search paths live under the asset
// root, which is always searched last). When the current language is Chinese, "zh-cn/" is tried
// in front of each search path first. Absolute paths pass through unchanged. Resolved names are
// cached; the cache is cleared when the search paths, the asset root or the language change, and
// when a file is written or removed through this class.
//
// Thread-safe: the layout preloader and the texture cache read from worker threads. Failures of
// reads and writes are logged (tag "engine") and reported as false / empty.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Value.h"
#include "engine/storage/FileUtilsDelegate.h"

namespace engine {

class FileUtils {
  public:
    static FileUtils* getInstance();

    // The folder relative search paths and names live under; stored with a trailing "/".
    void setAssetRoot(const std::string& folder);
    std::string getAssetRoot() const;

    // Replaces the search paths (relative ones are under the asset root). Order is priority.
    void setSearchPaths(const std::vector<std::string>& paths);
    // Adds one search path at the end, or in front of all others.
    void addSearchPath(const std::string& path, bool front = false);
    // The search paths as full folders ending in "/", in order (without the asset root itself).
    std::vector<std::string> getSearchPaths() const;

    // Full path of an asset name; "" when no candidate exists. Absolute paths are returned as given.
    std::string fullPathForFilename(const std::string& filename) const;
    // Like fullPathForFilename, but "" for an absolute path that is not an existing regular file, so
    // the answer can key caches of loaded files.
    std::string existingFullPath(const std::string& filename) const;
    // The folder part of a path, with its trailing "/" ("" for a bare name).
    static std::string directoryOf(const std::string& path);
    // A file's size and change time, to tell whether it was written since it was read (found
    // false: no such file, or an empty path).
    struct Stamp {
        bool found = false;
        long long size = 0;
        long long changed = 0;  // nanoseconds
        bool operator==(const Stamp& o) const {
            return found == o.found && size == o.size && changed == o.changed;
        }
        bool operator!=(const Stamp& o) const { return !(*this == o); }
    };
    static Stamp stampOf(const std::string& fullPath);
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }
    // True only for regular files (a directory of that name does not count).
    bool isFileExist(const std::string& filename) const;
    // Absolute paths are checked as given; relative ones against the search paths.
    bool isDirectoryExist(const std::string& path) const;

    // Whole-file reads of a name or full path, through the delegate when one is installed.
    // Missing or unreadable files log a line and give false / empty.
    bool getContents(const std::string& filename, std::vector<unsigned char>& out) const;
    std::vector<unsigned char> getDataFromFile(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;

    // Plist files (see Plist): empty with a log line when missing or damaged.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;
    bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath);

    // Writes a whole file. A relative path is taken under the writable folder. The data goes to a
    // temporary file of its own ("<path>.tmp.<pid>.<n>"), is synced, and is renamed over the
    // target, so a crash leaves the old file or the new one, never half of one, and two writers of
    // one file never share a temporary. False with a log line on failure (the old file is then
    // untouched).
    bool writeStringToFile(const std::string& text, const std::string& path);
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& path);
    bool removeFile(const std::string& path);
    // Creates the folder and every missing parent (mode 0755); true when it exists afterwards.
    bool createDirectory(const std::string& path);
    // Entries of a folder as full paths (folders end with "/"), sorted; empty when it cannot be read.
    std::vector<std::string> listFiles(const std::string& folder) const;

    // The app's private writable folder, ending in "/" (created when missing).
    std::string getWritablePath() const;
    void setWritablePath(const std::string& folder);

    // Installs (or with null removes) the reader every whole-file read goes through.
    static void setDelegate(std::unique_ptr<FileUtilsDelegate> delegate);
    // The plain read from disk, without the delegate and without a log line; false for missing
    // files and directories.
    static bool readFileFromDisk(const std::string& fullPath, std::vector<unsigned char>& out);

    // Tests: new asset root and writable folder; no search paths, an empty cache, no delegate.
    void resetForTests(const std::string& assetRoot, const std::string& writablePath);
    // Tests: how many resolved names are cached.
    size_t cachedPathCount() const;

  private:
    FileUtils();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // Callers hold _mutex.
    std::string searchFolderLocked(const std::string& path) const;
    void clearCacheLocked() const { _fullPathCache.clear(); }
    std::string resolveWritableLocked(const std::string& path) const;
    std::shared_ptr<FileUtilsDelegate> currentDelegate() const;
    bool writeBytes(const void* data, size_t size, const std::string& path);

    mutable std::mutex _mutex;
    std::string _assetRoot;
    std::vector<std::string> _searchPaths;  // full folders ending in "/"
    std::string _writablePath;
    std::shared_ptr<FileUtilsDelegate> _delegate;  // shared so a read in flight outlives a replacement
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
    mutable int _cacheLanguage = -1;  // the language the cache was filled under
};

}  // namespace engine
