/*
 * Keeps the process-wide state behind the fuzz targets: the scratch folder's path and the GL
 * context. setUp() must come first, because it creates the folder that writeInput() and
 * copyAsset() build their paths on. The context is made on the first ensureGL(), and endInput()
 * touches the texture cache only if that succeeded.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/render/GLContext.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"

namespace fuzz {

namespace {

std::string gScratch;
std::unique_ptr<engine::GLContext> gContext;
// Kept apart from gContext so that a failed creation is not tried again.
bool gGLTried = false;

void removeScratch() {
    // The error_code overload reports failure without a filesystem exception, which would end the
    // process inside an exit handler.
    std::error_code ignored;
    if (!gScratch.empty()) std::filesystem::remove_all(gScratch, ignored);
}

}  // namespace

void setUp() {
    if (!gScratch.empty()) return;
    std::string pattern = std::filesystem::temp_directory_path().string() + "/qz-fuzz-XXXXXX";
    // mkdtemp overwrites the six X in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        std::perror("fuzz: mkdtemp");
        std::abort();
    }
    gScratch = std::string(buffer.data()) + "/";
    // Registered after gScratch was constructed, so the handler runs before that string is
    // destroyed.
    std::atexit(removeScratch);
    engine::Log::setEchoToStderr(std::getenv("QZ_FUZZ_LOG") != nullptr);
    engine::FileUtils::getInstance()->resetForTests(assetDir(), gScratch);
}

const std::string& scratch() {
    return gScratch;
}

std::string assetDir() {
    return std::string(QZ_ASSET_DIR) + "/";
}

std::string writeInput(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = gScratch + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    // An empty input skips fwrite and leaves an empty file.
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    return path;
}

bool copyAsset(const std::string& assetName, const std::string& name) {
    std::error_code error;
    std::filesystem::copy_file(assetDir() + assetName, gScratch + name,
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

bool ensureGL() {
    if (!gGLTried) {
        gGLTried = true;
        gContext = engine::GLContext::createHeadless(64, 64);
        if (!gContext) std::fprintf(stderr, "fuzz: no headless GL ES 2 context\n");
    }
    return gContext != nullptr;
}

void endInput() {
    // The pool goes first: textures held only by pooled objects become unused before the cache is
    // swept.
    engine::AutoreleasePool::current().clear();
    if (gContext) engine::TextureCache::getInstance()->removeUnusedTextures();
    engine::Log::clear();
}

}  // namespace fuzz
