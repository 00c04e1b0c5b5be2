#include "Tour.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/GLContext.h"
#include "engine/render/Image.h"
#include "game/shell/Loading.h"
#include "java/JavaBridge.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"

namespace host {

using testing_support::PlayDriver;
using testing_support::PlayScript;

Tour::Tour(std::string dir) : _dir(std::move(dir)) {
    if (!_dir.empty() && _dir.back() != '/') _dir += '/';
}

Tour::~Tour() {
    if (_java) engine::JavaBridge::setPort(nullptr);
}

void Tour::prepare() {
    _java = std::make_unique<testing_support::InProcessPlayJavaSide>();
    _java->scriptDefaults();
    engine::JavaBridge::setPort(_java->port());
}

int Tour::run(engine::GLContext* context) {
    PlayDriver driver(_java.get());
    int failedScripts = 0;
    bool writeFailed = false;
    bool shotTaken = false;
    driver.setShotHandler([&](const std::string& name) {
        engine::Image* image = context->readScreen();
        const std::string path = _dir + name + ".png";
        if (!image || !image->saveToFile(path, true)) {
            engine::Log::print("tour", "could not write %s", path.c_str());
            writeFailed = true;
        } else {
            std::printf("tour: %s\n", path.c_str());
            _shots.emplace_back(image);
        }
        if (image) image->release();
        shotTaken = true;
    });

    const std::vector<const PlayScript*> scripts = PlayScript::all();
    for (size_t i = 0; i < scripts.size(); ++i) {
        const PlayScript* script = scripts[i];
        const int failuresBefore = driver.failures();
        shotTaken = false;
        // Every scene but the hub is entered from the hub, as the game does.
        if (script->number() != GameHome && (driver.curtain() || driver.sceneNumber() != script->number())) {
            if (!driver.enterScene(GameHome) || !Loading::gotoScene(script->number(), nullptr)) {
                driver.fail(std::string("cannot open ") + script->name());
            }
        }
        if (driver.failures() == failuresBefore) script->run(driver);
        if (!shotTaken) driver.shot(script->name());
        if (driver.failures() != failuresBefore) {
            ++failedScripts;
            std::printf("tour: the script of %s failed (see the log)\n", script->name());
        }
        // Back to the hub for the next one, unless the script handed over to the next one's scene
        // (the scenes of one mini-game play on from each other, as in the game).
        const bool handedOver = i + 1 < scripts.size() && driver.sceneNumber() == scripts[i + 1]->number();
        if (driver.sceneNumber() != GameHome && !driver.curtain() && !handedOver)
            Loading::gotoScene(GameHome, nullptr);
    }

    std::vector<engine::Image*> shots;
    for (const auto& shot : _shots) shots.push_back(shot.get());
    engine::Image* sheet = makeContactSheet(shots);
    const std::string sheetPath = _dir + kSheetFile;
    if (!sheet || !sheet->saveToFile(sheetPath, true)) {
        engine::Log::print("tour", "could not write %s", sheetPath.c_str());
        writeFailed = true;
    } else {
        std::printf("tour: %s (%zu scenes)\n", sheetPath.c_str(), shots.size());
    }
    if (sheet) sheet->release();
    return writeFailed ? -1 : failedScripts;
}

engine::Image* Tour::makeContactSheet(const std::vector<engine::Image*>& shots) {
    if (shots.empty()) return nullptr;
    int cellW = 0, cellH = 0;
    for (const engine::Image* shot : shots) {
        cellW = std::max(cellW, shot->getWidth() / kSheetShrink);
        cellH = std::max(cellH, shot->getHeight() / kSheetShrink);
    }
    const int count = static_cast<int>(shots.size());
    const int columns = std::min(count, kSheetColumns);
    const int rows = (count + kSheetColumns - 1) / kSheetColumns;
    const int gap = 4;
    const int width = columns * cellW + (columns + 1) * gap;
    const int height = rows * cellH + (rows + 1) * gap;
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
    for (int i = 0; i < count; ++i) {
        const engine::Image* shot = shots[static_cast<size_t>(i)];
        const unsigned char* src = shot->getData();
        if (!src) continue;
        const int x0 = gap + (i % kSheetColumns) * (cellW + gap);
        const int y0 = gap + (i / kSheetColumns) * (cellH + gap);
        const int w = shot->getWidth() / kSheetShrink, h = shot->getHeight() / kSheetShrink;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t from =
                    (static_cast<size_t>(y * kSheetShrink) * static_cast<size_t>(shot->getWidth()) +
                     static_cast<size_t>(x * kSheetShrink)) *
                    4;
                const size_t to =
                    (static_cast<size_t>(y0 + y) * static_cast<size_t>(width) + static_cast<size_t>(x0 + x)) *
                    4;
                std::memcpy(&rgba[to], &src[from], 3);
                rgba[to + 3] = 255;
            }
        }
    }
    auto* sheet = new engine::Image();
    if (!sheet->initWithRawData(rgba.data(), width, height, false)) {
        sheet->release();
        return nullptr;
    }
    return sheet;
}

}  // namespace host
