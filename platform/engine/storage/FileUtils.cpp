/*
 * Resolves file names to full paths and reads, writes, lists and removes files. A relative name to
 * read is looked for in the search folders and then in the asset root, while a relative name to
 * write goes under the writable folder. Found paths are cached for one language, and a change of
 * folders, a write or a removal empties that cache. _mutex guards the settings, the cache and the
 * delegate; methods copy what they need under it and do their disk work unlocked. Methods named
 * Locked expect the caller to hold it, and since it is not recursive, nothing that locks may be
 * called while it is held.
 */
#include "engine/storage/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/storage/Plist.h"

namespace engine {

namespace {

const char* const kTag = "engine";
// Sits between a search folder and the file name when the current language is Chinese.
const char* const kLanguageFolder = "zh-cn/";

// Folders are kept with a closing slash so that a name can simply be appended: "ui" becomes "ui/"
// and "ui/" stays. An empty string stays empty and does not turn into the root folder "/".
std::string withSlash(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}

// Since stat follows symbolic links, a link to a regular file counts as one. A folder, a missing
// file or a failing stat gives false.
bool isRegularFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string currentDirectory() {
    char buffer[4096];
    // getcwd fails when the path does not fit the buffer or the folder no longer exists.
    if (::getcwd(buffer, sizeof(buffer)) == nullptr) return "/";
    return withSlash(buffer);
}

// Read once, when the instance is constructed, so a later change of the variable or of the current
// folder has no effect. A variable that is set but empty counts as unset.
std::string defaultAssetRoot() {
    const char* env = std::getenv("QZ_ASSET_ROOT");
    if (env && *env) return withSlash(env);
    return currentDirectory() + "assets/";
}

std::string defaultWritablePath() {
    const char* env = std::getenv("QZ_WRITABLE_PATH");
    if (env && *env) return withSlash(env);
    const char* home = std::getenv("HOME");
    if (home && *home) return withSlash(home) + ".local/share/qzgame/";
    return "/tmp/qzgame/";
}

// mkdir level by level; existing folders are fine.
bool makeDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    // Each round handles the path up to the next slash. For "/a/b" the first part is empty and
    // skipped, then come "/a" and "/a/b"; a closing slash only tests the last folder once more.
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        partial = path.substr(0, next);
        if (!partial.empty() && !isDirectory(partial)) {
            // EEXIST is accepted because another thread or process may create the folder between
            // the test and the mkdir.
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        pos = next + 1;
    }
    // EEXIST also comes back when a plain file has the name, so the end result is tested once
    // more.
    return isDirectory(path);
}

// A new temporary file beside `target`, of a name no other writer uses: "<target>.tmp.<pid>.<n>".
// Two writers of one file (threads or processes) each write their own and the last rename wins,
// instead of one renaming the other's half-written data. The file is readable like any other
// (0666 less the umask). Returns the descriptor, or -1 with errno set; `temp` names the file.
int createTemporary(const std::string& target, std::string& temp) {
    // The counter keeps threads of this process apart and the process id keeps processes apart.
    static std::atomic<unsigned long> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target + ".tmp." + std::to_string(static_cast<long>(::getpid())) + "." +
               std::to_string(counter.fetch_add(1));
        // O_EXCL makes the open fail when the name exists, so another writer's file is never
        // opened or cut short.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;  // EEXIST: a stale file of a dead process
    }
    return -1;
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked: of 10 bytes it may take 6, and the next round
        // sends the remaining 4. With size 0 the loop is skipped and the result is true, which
        // leaves an empty file.
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as a failure too, since a write that makes no progress would repeat forever.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    // Constructed once, thread-safely; never destroyed, so workers finishing at exit stay safe.
    static FileUtils* instance = new FileUtils();
    return instance;
}

FileUtils::FileUtils() : _assetRoot(defaultAssetRoot()), _writablePath(defaultWritablePath()) {}

void FileUtils::setAssetRoot(const std::string& folder) {
    std::lock_guard<std::mutex> lock(_mutex);
    _assetRoot = withSlash(folder);
    clearCacheLocked();
}

std::string FileUtils::getAssetRoot() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _assetRoot;
}

// With the root "/app/assets/", "ui" gives "/app/assets/ui/", "/data" gives "/data/" and an empty
// path gives the root itself. The result is fixed when the folder is added; a later setAssetRoot
// does not move it.
std::string FileUtils::searchFolderLocked(const std::string& path) const {
    if (!path.empty() && path[0] == '/') return withSlash(path);
    return _assetRoot + withSlash(path);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(_mutex);
    _searchPaths.clear();
    for (const std::string& path : paths) {
        std::string folder = searchFolderLocked(path);
        // A folder named twice keeps its first, higher place.
        if (std::find(_searchPaths.begin(), _searchPaths.end(), folder) == _searchPaths.end()) {
            _searchPaths.push_back(folder);
        }
    }
    clearCacheLocked();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string folder = searchFolderLocked(path);
    auto existing = std::find(_searchPaths.begin(), _searchPaths.end(), folder);
    if (existing != _searchPaths.end()) _searchPaths.erase(existing);  // moves it to the new place
    if (front) {
        _searchPaths.insert(_searchPaths.begin(), folder);
    } else {
        _searchPaths.push_back(folder);
    }
    clearCacheLocked();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _searchPaths;
}

// An absolute name comes back as it is, without a look at the disk; existingFullPath adds that
// test. A relative name gives the path of an existing regular file, or an empty string when no
// folder has it.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return std::string();
    if (isAbsolutePath(filename)) return filename;

    const int language = static_cast<int>(Application::getInstance()->getCurrentLanguage());
    std::vector<std::string> folders;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // One name can lead to different files in different languages, so entries found under the
        // former language must go.
        if (language != _cacheLanguage) {
            clearCacheLocked();
            _cacheLanguage = language;
        }
        auto cached = _fullPathCache.find(filename);
        if (cached != _fullPathCache.end()) return cached->second;
        folders = _searchPaths;
        // The root is searched last, unless it is itself a search folder and already has its
        // place.
        if (std::find(folders.begin(), folders.end(), _assetRoot) == folders.end())
            folders.push_back(_assetRoot);
    }

    // The disk is probed without the lock, so workers resolving names do not queue behind each other.
    std::string found;
    // Folder order outranks language. With the folders "/w/" and "/a/" in Chinese, "x.png" is
    // tried as "/w/zh-cn/x.png", "/w/x.png", "/a/zh-cn/x.png" and "/a/x.png", so a plain file in
    // "/w/" wins over a Chinese one in "/a/".
    for (const std::string& folder : folders) {
        if (language == static_cast<int>(LanguageType::CHINESE) &&
            isRegularFile(folder + kLanguageFolder + filename)) {
            found = folder + kLanguageFolder + filename;
            break;
        }
        if (isRegularFile(folder + filename)) {
            found = folder + filename;
            break;
        }
    }
    // A miss is not cached, so a file that appears later is found without clearing anything.
    if (found.empty()) return found;

    std::lock_guard<std::mutex> lock(_mutex);
    // Only cache when nothing changed meanwhile: the folders must still be the current ones.
    std::vector<std::string> now = _searchPaths;
    if (std::find(now.begin(), now.end(), _assetRoot) == now.end()) now.push_back(_assetRoot);
    if (now == folders && language == _cacheLanguage) _fullPathCache[filename] = found;
    return found;
}

std::string FileUtils::existingFullPath(const std::string& filename) const {
    if (isAbsolutePath(filename)) return isRegularFile(filename) ? filename : std::string();
    return fullPathForFilename(filename);
}

// Keeps the closing slash: "ui/a.png" gives "ui/", and a name without a slash gives an empty
// string.
std::string FileUtils::directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

FileUtils::Stamp FileUtils::stampOf(const std::string& fullPath) {
    Stamp stamp;
    struct stat info {};
    if (fullPath.empty() || stat(fullPath.c_str(), &info) != 0) return stamp;
    stamp.found = true;
    stamp.size = static_cast<long long>(info.st_size);
    // Seconds and nanoseconds are joined into one count of nanoseconds: 12 s and 5 ns give
    // 12000000005.
    stamp.changed = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return stamp;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    if (filename.empty()) return false;
    // Needs its own test, because fullPathForFilename returns an absolute name whether or not the
    // file exists.
    if (isAbsolutePath(filename)) return isRegularFile(filename);
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    if (path.empty()) return false;
    if (isAbsolutePath(path)) return isDirectory(path);
    const bool chinese = Application::getInstance()->getCurrentLanguage() == LanguageType::CHINESE;
    std::vector<std::string> folders;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        folders = _searchPaths;
        // The root may already be among the search folders; probing it twice cannot change a yes
        // or no answer.
        folders.push_back(_assetRoot);
    }
    for (const std::string& folder : folders) {
        if (chinese && isDirectory(folder + kLanguageFolder + path)) return true;
        if (isDirectory(folder + path)) return true;
    }
    return false;
}

// Returns a shared reference, so a delegate replaced during a read lives until that read is done,
// and the read itself needs no lock.
std::shared_ptr<FileUtilsDelegate> FileUtils::currentDelegate() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _delegate;
}

// An empty file gives true with no bytes, whereas a failure gives false with no bytes.
bool FileUtils::readFileFromDisk(const std::string& fullPath, std::vector<unsigned char>& out) {
    out.clear();
    if (fullPath.empty() || !isRegularFile(fullPath)) return false;
    FILE* file = std::fopen(fullPath.c_str(), "rb");
    if (!file) return false;
    // Read at once into room for the whole file; a file that grew meanwhile is read on below.
    size_t n = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        std::rewind(file);
        // When the size is unknown or 0, the loop below does all the reading in pieces.
        if (size > 0) {
            out.resize(static_cast<size_t>(size));
            n = std::fread(out.data(), 1, out.size(), file);
            // Cuts off the unread tail in case the file became shorter after it was measured.
            out.resize(n);
        }
    }
    unsigned char buffer[16384];
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) out.insert(out.end(), buffer, buffer + n);
    if (std::ferror(file)) ok = false;
    std::fclose(file);
    if (!ok) out.clear();
    return ok;
}

// Resolves the name first and hands the full path to the delegate, or to the disk when there is
// none. An absolute name is not checked on the way, so a missing one is reported by the read step
// as unreadable and not as not found.
bool FileUtils::getContents(const std::string& filename, std::vector<unsigned char>& out) const {
    out.clear();
    if (filename.empty()) {
        Log::print(kTag, "FileUtils: cannot read a file with an empty name");
        return false;
    }
    std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        Log::print(kTag, "FileUtils: file not found: %s", filename.c_str());
        return false;
    }
    std::shared_ptr<FileUtilsDelegate> delegate = currentDelegate();
    bool ok = delegate ? delegate->readFile(fullPath, out) : readFileFromDisk(fullPath, out);
    if (!ok) {
        out.clear();
        Log::print(kTag, "FileUtils: cannot read %s", fullPath.c_str());
    }
    return ok;
}

// A failure and an empty file both give an empty result; getContents tells them apart.
std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& filename) const {
    std::vector<unsigned char> out;
    getContents(filename, out);
    return out;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    std::vector<unsigned char> out;
    if (!getContents(filename, out)) return std::string();
    return std::string(out.begin(), out.end());
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    return Plist::readValueMapFromFile(filename);
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    return Plist::readValueVectorFromFile(filename);
}

bool FileUtils::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) {
    return Plist::writeValueMapToFile(dict, fullPath);
}

std::string FileUtils::resolveWritableLocked(const std::string& path) const {
    if (isAbsolutePath(path)) return path;
    return _writablePath + path;
}

// Writes a temporary file beside the target and renames it over the target, so a reader finds
// either the old content or the whole new one, and a failure before the rename leaves the old file
// alone. The folder has to exist already: it is not created here, and the open fails without it.
bool FileUtils::writeBytes(const void* data, size_t size, const std::string& path) {
    if (path.empty() || path.back() == '/') {
        Log::print(kTag, "FileUtils: cannot write to \"%s\": not a file path", path.c_str());
        return false;
    }
    std::string target;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        target = resolveWritableLocked(path);
    }
    std::string temp;
    const int fd = createTemporary(target, temp);
    if (fd < 0) {
        Log::print(kTag, "FileUtils: cannot write %s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, data, size);
    // The system call stands before "&& ok" here and in the next line, so both run even after a
    // failed write and the descriptor is closed in any case.
    ok = ::fsync(fd) == 0 && ok;  // the data is on disk before the rename makes it current
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        Log::print(kTag, "FileUtils: writing %s failed", temp.c_str());
        ::unlink(temp.c_str());
        return false;
    }
    // Both names lie in the same folder, hence on one file system, where rename replaces the
    // target in a single step.
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        Log::print(kTag, "FileUtils: cannot replace %s: %s", target.c_str(), std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    clearCacheLocked();  // a new file may now win over one found before
    return true;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) {
    return writeBytes(text.data(), text.size(), path);
}

bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) {
    return writeBytes(data.data(), data.size(), path);
}

bool FileUtils::removeFile(const std::string& path) {
    std::string target;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        target = resolveWritableLocked(path);
    }
    // An empty path would resolve to the writable folder itself, so it is refused, as is anything
    // that is not a regular file.
    if (path.empty() || !isRegularFile(target)) {
        Log::print(kTag, "FileUtils: cannot remove \"%s\": no such file", target.c_str());
        return false;
    }
    if (::unlink(target.c_str()) != 0) {
        Log::print(kTag, "FileUtils: cannot remove %s: %s", target.c_str(), std::strerror(errno));
        return false;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    // Otherwise a cached lookup would go on returning the removed file.
    clearCacheLocked();
    return true;
}

bool FileUtils::createDirectory(const std::string& path) {
    std::string target;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        target = resolveWritableLocked(path);
    }
    // Missing parent folders are created too. An empty path is refused even though it would
    // resolve to the writable folder.
    if (path.empty() || !makeDirectories(target)) {
        Log::print(kTag, "FileUtils: cannot create the folder \"%s\"", target.c_str());
        return false;
    }
    return true;
}

std::vector<std::string> FileUtils::listFiles(const std::string& folder) const {
    std::vector<std::string> out;
    std::string base;
    if (isAbsolutePath(folder)) {
        base = withSlash(folder);
    } else {
        // A relative folder is looked up like a file name: search paths in order, then the root.
        std::vector<std::string> folders = getSearchPaths();
        // Both getters take the lock themselves, so this method must not hold it here.
        folders.push_back(getAssetRoot());
        for (const std::string& candidate : folders) {
            if (isDirectory(candidate + folder)) {
                base = withSlash(candidate + folder);
                break;
            }
        }
    }
    DIR* dir = base.empty() ? nullptr : ::opendir(base.c_str());
    if (!dir) {
        Log::print(kTag, "FileUtils: cannot list the folder \"%s\"", folder.c_str());
        return out;
    }
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        std::string path = base + entry->d_name;
        // Entries are given with the full folder path, and a closing slash marks a subfolder.
        out.push_back(isDirectory(path) ? path + "/" : path);
    }
    ::closedir(dir);
    // readdir promises no order; sorting gives the same list each time for the same content.
    std::sort(out.begin(), out.end());
    return out;
}

// Creates the folder when it is missing. The path is returned even if that fails, so the failure
// shows only in the log and in later writes.
std::string FileUtils::getWritablePath() const {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        path = _writablePath;
    }
    if (!isDirectory(path) && !makeDirectories(path)) {
        Log::print(kTag, "FileUtils: cannot create the writable folder %s", path.c_str());
    }
    return path;
}

// Only stores the path; the folder is created by the next getWritablePath.
void FileUtils::setWritablePath(const std::string& folder) {
    std::lock_guard<std::mutex> lock(_mutex);
    _writablePath = withSlash(folder);
    clearCacheLocked();
}

// A null delegate brings back reading from the disk. The former one may be destroyed right here,
// under the lock, so its destructor must not call a FileUtils method that locks.
void FileUtils::setDelegate(std::unique_ptr<FileUtilsDelegate> delegate) {
    FileUtils* self = getInstance();
    std::lock_guard<std::mutex> lock(self->_mutex);
    self->_delegate = std::move(delegate);
}

void FileUtils::resetForTests(const std::string& assetRoot, const std::string& writablePath) {
    std::lock_guard<std::mutex> lock(_mutex);
    _assetRoot = withSlash(assetRoot);
    _writablePath = withSlash(writablePath);
    _searchPaths.clear();
    _delegate.reset();
    clearCacheLocked();
    // Set back along with the cache, so that the next relative lookup records the language anew.
    _cacheLanguage = -1;
}

// Counts only names that were found, since misses are not stored.
size_t FileUtils::cachedPathCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _fullPathCache.size();
}

}  // namespace engine
