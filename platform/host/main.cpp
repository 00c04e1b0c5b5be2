// The game's host executable: creates the GL context and view, starts the game's application
// (AppShell) and runs the frame loop, headless (frames to PNG) or in an SDL2 window.

#define SDL_MAIN_HANDLED  // our own main(); SDL needs no wrapper on Linux
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "DemoScene.h"
#include "HostOptions.h"
#include "Soak.h"
#include "Tour.h"
#include "engine/app/Application.h"
#include "engine/base/EngineClock.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/render/GLContext.h"
#include "engine/render/Image.h"
#include "game/shell/AppShell.h"
#include "skeleton/EngineTextureLoader.h"

using namespace engine;

namespace {

const char* const kTitle = "Tavimo Game";

// Asks the kernel for the binary's own path, so the working directory plays no part. The trailing
// slash is kept for callers to append to: /opt/x/host gives /opt/x/.
std::string executableDir() {
    char buf[4096];
    // readlink adds no terminator, so one byte is held back: at most 4095 bytes come in and buf[n]
    // stays inside the array.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return "./";
    buf[n] = '\0';
    std::string path(buf);
    return path.substr(0, path.find_last_of('/') + 1);
}

// The image is released here whether or not the save worked; a null image counts as a failed save.
bool saveScreen(GLContext* ctx, const std::string& path) {
    Image* image = ctx->readScreen();
    bool ok = image && image->saveToFile(path, true);
    if (image) image->release();
    if (!ok) Log::print("host", "could not write %s", path.c_str());
    return ok;
}

// The assets the build wrote next to the executable (<build>/assets), unless QZ_ASSET_ROOT names
// others; the file utilities read the variable when they start.
void useBuildAssets() {
    const char* set = std::getenv("QZ_ASSET_ROOT");
    if (set && *set) return;
    // Two levels up from the executable: /b/platform/host/ leads to /b/assets/.
    const std::string assets = executableDir() + "../../assets/";
    if (access(assets.c_str(), R_OK) == 0) setenv("QZ_ASSET_ROOT", assets.c_str(), 0);
}

// The view, then the game's launch (or the engine's demo scene when asked).
bool startEngine(const host::HostOptions& options) {
    Director* director = Director::getInstance();
    GLView* view =
        GLView::create(kTitle, Size(static_cast<float>(options.width), static_cast<float>(options.height)));
    view->setDesignResolutionSize(GLView::DESIGN_WIDTH, GLView::DESIGN_HEIGHT,
                                  ResolutionPolicy::FIXED_HEIGHT);
    director->setOpenGLView(view);
    if (options.demo) {
        director->runWithScene(host::DemoScene::create());
        return true;
    }
    AppShell::setStartGameNumber(options.scene);
    if (!Application::getInstance()->applicationDidFinishLaunching()) {
        Log::print("host", "the application did not finish launching");
        return false;
    }
    return true;
}

// Both frame loops count from 1, so a requested 30 with shotDir out writes out/frame-30.png after
// the thirtieth frame. Frames not asked for cost one lookup and no screen read.
void writeShot(GLContext* ctx, const host::HostOptions& options, int frame) {
    if (!options.shotFrames.count(frame)) return;
    std::string path = options.shotDir + "/frame-" + std::to_string(frame) + ".png";
    if (saveScreen(ctx, path)) std::printf("wrote frame %d to %s\n", frame, path.c_str());
}

// The screenshot tour: the game launched with the tour's Java side, then every scene's script.
int runTour(GLContext* ctx, const host::HostOptions& options) {
    std::error_code error;
    std::filesystem::create_directories(options.tourDir, error);
    if (error) {
        std::fprintf(stderr, "cannot make the tour folder %s (%s)\n", options.tourDir.c_str(),
                     error.message().c_str());
        return 1;
    }
    host::Tour tour(options.tourDir);
    // Comes before startEngine so that the tour's Java side is in place when the game launches.
    tour.prepare();
    if (!startEngine(options)) return 1;
    // A negative result becomes exit code 1. A positive one counts failed scripts and becomes 3,
    // which keeps it apart from the 2 that main returns for bad options.
    const int failed = tour.run(ctx);
    Director* director = Director::getInstance();
    // The caller owns ctx and destroys it after this returns, so the director's end and the
    // zero-length step after it still have a GL context.
    director->end();
    director->stepFrame(0);
    if (failed < 0) return 1;
    if (failed > 0) std::printf("tour: %d script(s) failed\n", failed);
    return failed > 0 ? 3 : 0;
}

// The soak run: the game launched, then the changes; 1 when one failed or memory grew.
int runSoak(const host::HostOptions& options) {
    host::Soak soak(options.soakChanges);
    if (!soak.prepare() || !startEngine(options)) return 1;
    const int result = soak.run();
    Director* director = Director::getInstance();
    director->end();
    director->stepFrame(0);
    return result;
}

// A tour takes precedence over a soak, and a soak over the plain frame loop. runWindow also falls
// back to this function, before it has started the engine.
int runHeadless(const host::HostOptions& options) {
    std::unique_ptr<GLContext> ctx = GLContext::createHeadless(options.width, options.height);
    if (!ctx) {
        std::fprintf(stderr, "no headless GL ES context (EGL surfaceless platform)\n");
        return 1;
    }
    Log::print("host", "GL renderer: %s (%s), headless %dx%d", ctx->getRendererName().c_str(),
               ctx->getVersion().c_str(), options.width, options.height);
    // The loop below steps 1/60 s per pass without waiting, so 120 frames advance the game by 2 s
    // however long the machine takes. The clock is switched before the engine starts in any of the
    // three runs.
    EngineClock::instance().setVirtual(true);
    if (!options.tourDir.empty()) return runTour(ctx.get(), options);
    if (options.soakChanges > 0) return runSoak(options);
    if (!startEngine(options)) return 1;
    // Zero or less takes the default count here, where there is no window to close; in runWindow
    // it means no limit.
    const int frames = options.frames > 0 ? options.frames : host::HostOptions::DEFAULT_HEADLESS_FRAMES;
    Director* director = Director::getInstance();
    for (int i = 1; i <= frames && !director->isEnded(); ++i) {
        director->stepFrame(1.0f / 60.0f);
        writeShot(ctx.get(), options, i);
    }
    std::string shot =
        options.screenshot.empty() ? executableDir() + "tavimo-game-last-frame.png" : options.screenshot;
    if (saveScreen(ctx.get(), shot))
        std::printf("ran %d frames headless; last frame written to %s\n", frames, shot.c_str());
    director->end();
    director->stepFrame(0);
    return 0;
}

int runWindow(const host::HostOptions& options) {
    // Required before SDL_Init, because SDL_MAIN_HANDLED leaves the start of the program to our
    // own main().
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL could not start (%s); running headless\n", SDL_GetError());
        return runHeadless(options);
    }
    // SDL applies these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window =
        SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext glContext = window ? SDL_GL_CreateContext(window) : nullptr;
    // Covers both failures, since a null window leaves a null context. The error text is read
    // before the cleanup calls can change it.
    if (!glContext) {
        std::fprintf(stderr, "no GL ES window (%s); running headless\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return runHeadless(options);
    }
    // Acts on the context SDL has just made current. It asks the swap at the end of each pass to
    // wait for the display's refresh, which paces the loop.
    SDL_GL_SetSwapInterval(1);
    std::unique_ptr<GLContext> ctx = GLContext::adoptCurrent(options.width, options.height);
    if (!ctx) {
        SDL_GL_DeleteContext(glContext);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    Log::print("host", "GL renderer: %s (%s), window %dx%d", ctx->getRendererName().c_str(),
               ctx->getVersion().c_str(), options.width, options.height);
    EngineClock::instance().setVirtual(false);
    if (!startEngine(options)) return 1;
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    // mouseDown pairs the touches: motion without the left button is not passed on, and an end is
    // sent only after a begin. background pairs the two application calls in the same way, so a
    // repeated window event has no second effect.
    bool running = true, mouseDown = false, background = false;
    int frame = 0;
    while (running && !director->isEnded()) {
        SDL_Event e;
        // Empties the queue before each frame. SDL_QUIT does not leave the loop at once: the pass
        // still runs its frame and can save the last picture.
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT) {
                        mouseDown = true;
                        view->handleTouchesBegin(
                            {0}, {Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (mouseDown)
                        view->handleTouchesMove(
                            {0}, {Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                        mouseDown = false;
                        view->handleTouchesEnd(
                            {0}, {Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
                    }
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    // Escape stands for the back key. Repeats are dropped, so holding it gives one
                    // press and one release.
                    if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat)
                        view->handleKey(EventKeyboard::KeyCode::KEY_BACK, e.type == SDL_KEYDOWN);
                    break;
                case SDL_WINDOWEVENT:
                    // Minimising plays the part of the app going to the background.
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !background) {
                        background = true;
                        Application::getInstance()->applicationDidEnterBackground();
                        director->stopAnimation();
                    } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && background) {
                        // SDL also reports RESTORED when a maximised window returns to its normal
                        // size; the background flag filters that case out.
                        background = false;
                        // Reverses the order used on minimising: there the application is told
                        // before the animation stops, here the animation starts before the
                        // application is told.
                        director->startAnimation();
                        Application::getInstance()->applicationWillEnterForeground();
                    }
                    break;
                default:
                    break;
            }
        }
        director->mainLoop();
        ++frame;
        writeShot(ctx.get(), options, frame);
        // With a limit of 10, running is cleared after the tenth frame, and that pass still saves
        // the picture and swaps.
        if (options.frames > 0 && frame >= options.frames) running = false;
        // The screen is read before the swap, because the back buffer's contents are undefined
        // afterwards.
        if (!running && !options.screenshot.empty() && saveScreen(ctx.get(), options.screenshot))
            std::printf("last frame written to %s\n", options.screenshot.c_str());
        SDL_GL_SwapWindow(window);
    }
    // Teardown runs from the inside out: the director ends while the context is current, the
    // wrapper goes before the SDL context it adopted, and the window and SDL go last.
    director->end();
    director->stepFrame(0);
    ctx.reset();
    SDL_GL_DeleteContext(glContext);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    host::HostOptions options;
    std::string error;
    // Bad options end with 2 and the usage on stderr; a request for help is a success with the
    // usage on stdout.
    if (!options.parse(argc, argv, error)) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), host::HostOptions::usage(argv[0]).c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", host::HostOptions::usage(argv[0]).c_str());
        return 0;
    }
    useBuildAssets();
    // Skeleton atlas pages become engine textures, as the engine's own loader does on a device;
    // without it every skeleton draws nothing.
    skel::EngineTextureLoader::install();
    // As the native library's start on a device: the one application object, before the GL
    // context asks for its attributes.
    std::unique_ptr<AppShell> app(createAppShell());
    app->initGLContextAttrs();
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool haveDisplay = (display && *display) || (wayland && *wayland);
    if (!options.headless && !haveDisplay) {
        std::printf("no display (DISPLAY and WAYLAND_DISPLAY unset): running headless\n");
        options.headless = true;
    }
    const int result = options.headless ? runHeadless(options) : runWindow(options);
    // Both run functions destroy their GLContext before returning, so the application object
    // outlives it.
    app.reset();
    return result;
}
