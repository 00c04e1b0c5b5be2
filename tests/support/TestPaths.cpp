/*
 * Gives tests the folders fixed at build time, and scratch folders that are remembered in one list
 * and deleted by an exit handler.
 */
#include "support/TestPaths.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace testing_support {

namespace {
std::mutex g_mutex;
// The first call creates the list and registers the handler. The list is never freed, so it still
// exists when the handler runs; the error code keeps a failed removal from throwing there.
std::vector<std::string>& tempDirs() {
    static std::vector<std::string>* dirs = [] {
        auto* d = new std::vector<std::string>();
        std::atexit([] {
            std::error_code ec;
            for (const auto& p : tempDirs()) std::filesystem::remove_all(p, ec);
        });
        return d;
    }();
    return *dirs;
}
}  // namespace

std::string sourceDir() {
    return QZ_SOURCE_DIR;
}
std::string binaryDir() {
    return QZ_BINARY_DIR;
}
std::string assetDir() {
    return QZ_ASSET_DIR;
}

std::string makeTempDir(const std::string& prefix) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp() overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const char* made = mkdtemp(buf.data());
    std::string dir = made ? std::string(made) : tmpl;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        tempDirs().push_back(dir);
    }
    return dir + "/";
}

}  // namespace testing_support
