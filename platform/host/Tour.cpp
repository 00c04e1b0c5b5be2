#include "Tour.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLWorkClock.h"
#include "engine/render/Image.h"
#include "engine/storage/FileUtils.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Loading.h"
#include "java/JavaBridge.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"
#include "support/PlayScript.h"

namespace host {

using engine::Director;
using testing_support::PlayDriver;
using testing_support::PlayScript;

namespace {

// The row a frame is filed under: the script's name of the running scene, or "splash" before the
// first game scene shows.
std::string sceneName(const PlayDriver& driver) {
    const GameNumber number = driver.sceneNumber();
    if (number == static_cast<GameNumber>(0)) return "splash";
    if (const PlayScript* script = PlayScript::find(number)) return script->name();
    return "scene " + std::to_string(static_cast<int>(number));
}

}  // namespace

Tour::Tour(std::string dir) : _dir(std::move(dir)) {
    if (!_dir.empty() && _dir.back() != '/') _dir += '/';
}

Tour::~Tour() {
    if (_java) engine::JavaBridge::setPort(nullptr);
}

void Tour::prepare() {
    // The tour plays a first launch every time, into a store of its own inside the tour folder:
    // the player's saves are never read or changed by it.
    const std::string saves = _dir + "saves/";
    std::error_code error;
    std::filesystem::remove_all(saves, error);
    std::filesystem::create_directories(saves, error);
    if (error)
        engine::Log::print("tour", "could not make %s (%s)", saves.c_str(), error.message().c_str());
    else
        engine::FileUtils::getInstance()->setWritablePath(saves);
    _java = std::make_unique<testing_support::InProcessPlayJavaSide>();
    _java->scriptDefaults();
    engine::JavaBridge::setPort(_java->port());
}

int Tour::run(engine::GLContext* context) {
    PlayDriver driver(_java.get());
    int failedScripts = 0;
    bool writeFailed = false;
    bool shotTaken = false;
    // The shots' read-backs run between frames like the touches, but are the tour's own work.
    double shotGlMs = 0;
    driver.setShotHandler([&](const std::string& name) {
        const double glBefore = engine::GLWorkClock::elapsedMs();
        engine::Image* image = context->readScreen();
        shotGlMs += engine::GLWorkClock::elapsedMs() - glBefore;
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
    // Every frame timed in its parts and filed under its scene, or under the change it belongs to
    // (from gotoScene, which runs between frames, until the curtain has risen).
    long long changeStart = 0;
    bool shown = false;
    driver.setFrameStep([&](float dt) {
        using Clock = std::chrono::steady_clock;
        auto ms = [](Clock::time_point from, Clock::time_point to) {
            return std::chrono::duration<double, std::milli>(to - from).count();
        };
        const bool changing = Loading::s_isLoading;
        if (changing && _frames.changeFrames() == 0) {
            changeStart = QZUtils::millisecond();
            shown = false;
        }
        Director* director = Director::getInstance();
        const PlayDriver::InputTime input = driver.takeInputTime();
        const double cpuStart = PlayDriver::threadCpuMs();
        const Clock::time_point start = Clock::now();
        director->stepFrame(dt);
        const Clock::time_point submitted = Clock::now();
        const double cpuSubmitted = PlayDriver::threadCpuMs();
        glFinish();
        const Clock::time_point finished = Clock::now();
        const Director::FrameTiming& parts = director->getLastFrameTiming();
        TourFrames::Frame frame;
        frame.updateMs = parts.updateMs;
        frame.visitMs = parts.visitMs;
        frame.drawMs = parts.drawMs;
        frame.otherMs = std::max(0.0, ms(start, submitted) - parts.updateMs - parts.visitMs - parts.drawMs);
        frame.finishMs = ms(submitted, finished);
        frame.inputMs = input.wallMs;
        // The GL work between the frames is the touches' (render textures drawn by a stroke,
        // pictures uploaded by a tap), but for the shots'; the scripts' own calls between frames
        // (a gotoScene) are in no part's time, so none of it may make the input's CPU side less
        // than nothing.
        frame.glInputMs = std::clamp(parts.glBeforeMs - shotGlMs, 0.0, input.wallMs);
        shotGlMs = 0;
        frame.glUpdateMs = parts.glUpdateMs;
        frame.glVisitMs = parts.glVisitMs;
        frame.glDrawMs = parts.glDrawMs;
        frame.threadCpuMs = input.threadCpuMs + cpuSubmitted - cpuStart;
        const std::string lastInput =
            driver.lastInput().empty()
                ? std::string()
                : driver.lastInput() + " +" + std::to_string(driver.framesSinceInput());
        if (!changing) {
            _frames.sceneFrame(sceneName(driver), frame, lastInput);
            return;
        }
        _frames.changeFrame(frame, lastInput);
        // A change's preloads run on the workers in real time, and a device's display lets a frame
        // come no sooner than a sixtieth of a second after the last: frames stepped faster would
        // leave the workers a fraction of the floor and show a change late that a device shows in
        // time. Frames outside a change need no pacing and run as fast as they can.
        std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
        const Loading* curtain = Loading::getRunningCurtain();
        if (!shown && curtain && curtain->getPhase() == Loading::kPhaseCurtainOut) {
            shown = true;
            _frames.changeShown(static_cast<double>(QZUtils::millisecond() - changeStart));
        }
        if (!Loading::s_isLoading) _frames.changeEnded(sceneName(driver));
    });

    for (const PlayScript* script : PlayScript::all()) {
        const int failuresBefore = driver.failures();
        shotTaken = false;
        // The change back to the hub that ended the last script settles first: until it has, the
        // scene being left would pass for the next script's own.
        if (driver.curtain())
            driver.waitUntil([&driver] { return !driver.curtain(); }, PlayDriver::kSceneSeconds,
                             "the curtain of the last change");
        // Every scene but the hub is entered from the hub, as the game does, unless the last
        // script ended in it (the scenes of one mini-game hand over to each other).
        if (script->number() != GameHome && driver.sceneNumber() != script->number()) {
            if (driver.sceneNumber() != GameHome) Loading::gotoScene(GameHome, nullptr);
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
    }

    if (_frames.write(_dir))
        std::printf("tour: %s%s\n%s", _dir.c_str(), TourFrames::kTableFile, _frames.table().c_str());
    else
        writeFailed = true;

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
