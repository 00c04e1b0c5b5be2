/*
 * Brings the game up without a window in one constructor and holds the quantile used for the
 * reported figures. File roots, texture loader, virtual clock and Java port are set before the
 * application launches and the zero-length first frame is stepped. A missing context or a failed
 * mkdtemp returns early with ready still false.
 */
#include "HeadlessGame.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/base/EngineClock.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/storage/FileUtils.h"
#include "java/JavaBridge.h"
#include "skeleton/EngineTextureLoader.h"

namespace bench_support {

HeadlessGame::HeadlessGame(const char* folderTemplate)
    : context(engine::GLContext::createHeadless(kWidth, kHeight)) {
    using namespace engine;
    if (!context) return;
    FileUtils::getInstance()->setAssetRoot(QZ_ASSET_DIR "/");
    std::string folder = folderTemplate;
    if (!mkdtemp(folder.data())) return;
    FileUtils::getInstance()->setWritablePath(folder + "/");
    skel::EngineTextureLoader::install();
    EngineClock::instance().setVirtual(true);
    java.scriptDefaults();
    JavaBridge::setPort(java.port());
    Director* director = Director::getInstance();
    GLView* view = GLView::create("bench", Size(kWidth, kHeight));
    view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::FIXED_HEIGHT);
    director->setOpenGLView(view);
    app.reset(createAppShell());
    ready = app->applicationDidFinishLaunching();
    director->stepFrame(0);
}

double quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Of 10 values, q 0.5 takes index 5, the upper middle; q 1 gives index 10, which the min
    // brings back to 9, the largest.
    return values[std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())))];
}

}  // namespace bench_support
