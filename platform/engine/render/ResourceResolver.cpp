/*
 * Resolves asset names and reads whole files, through an installed function or, when none is set,
 * straight from disk. Both functions sit in file-level variables behind one mutex: the setters
 * replace them under it, and the lookups copy one out under it and call the copy unlocked.
 * readText goes through readBytes, so an installed reader serves text as well.
 */
#include "engine/render/ResourceResolver.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <mutex>

namespace engine {

namespace {
std::mutex gLock;
ResourceResolver::FullPathFunction gFullPath;
ResourceResolver::ReadFunction gRead;

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

std::string ResourceResolver::fullPath(const std::string& name) {
    FullPathFunction fn;
    {
        // The lock covers just the copy: the mutex is not recursive, so a function that calls back
        // into the resolver would deadlock if called under it.
        std::lock_guard<std::mutex> guard(gLock);
        fn = gFullPath;
    }
    if (fn) return fn(name);
    return isRegularFile(name) ? name : std::string();
}

bool ResourceResolver::readBytes(const std::string& fullPath, std::vector<unsigned char>& out) {
    ReadFunction fn;
    {
        std::lock_guard<std::mutex> guard(gLock);
        fn = gRead;
    }
    if (fn) return fn(fullPath, out);
    if (fullPath.empty() || !isRegularFile(fullPath)) return false;
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return false;
    // An empty file gives an empty vector and still returns true.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool ResourceResolver::readText(const std::string& fullPath, std::string& out) {
    std::vector<unsigned char> bytes;
    if (!readBytes(fullPath, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

std::string ResourceResolver::directoryOf(const std::string& path) {
    // "ui/a.png" gives "ui/" and "/a.png" gives "/".
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void ResourceResolver::setFullPathFunction(FullPathFunction fn) {
    std::lock_guard<std::mutex> guard(gLock);
    gFullPath = std::move(fn);
}

void ResourceResolver::setReadFunction(ReadFunction fn) {
    std::lock_guard<std::mutex> guard(gLock);
    gRead = std::move(fn);
}

}  // namespace engine
