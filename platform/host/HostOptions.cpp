/*
 * Turns the command line into option fields in one pass from left to right. A flag sets its field
 * directly or pulls the next argument through a small helper, and numbers share one range check.
 * Parsing stops at the first bad argument with false and a message in error, while fields set by
 * earlier arguments keep their values. The usage text is separate from the parser, so a new flag
 * has to be added in both.
 */
#include "HostOptions.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace host {

namespace {
// Accepts whole numbers from 0 to 1000000 and leaves out alone otherwise. "12a" stops strtol at
// the 'a' and is refused; a number too large for long comes back as the largest long, which the
// range test catches. Zero passes, so callers that need at least 1 test for it.
bool parseInt(const std::string& text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 0 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

bool HostOptions::parse(int argc, char** argv, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument whatever it looks like, even another flag, and moves i on so
        // that the loop does not read it as a flag of its own.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad argument later in the line still gives false.
            help = true;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--frames") {
            if (!value(v) || !parseInt(v, frames)) {
                error = "--frames needs a frame count";
                return false;
            }
        } else if (arg == "--size") {
            if (!value(v)) return false;
            size_t x = v.find('x');
            // "1363x768" splits at index 4 into 1363 and 768. "x768" fails on the empty width and
            // "20x30x40" on the left-over "30x40".
            if (x == std::string::npos || !parseInt(v.substr(0, x), width) ||
                !parseInt(v.substr(x + 1), height) || width < 16 || height < 16 || width > 8192 ||
                height > 8192) {
                error = "--size needs WIDTHxHEIGHT in pixels, e.g. 1363x768";
                return false;
            }
        } else if (arg == "--screenshot") {
            if (!value(screenshot)) return false;
        } else if (arg == "--shot-frames") {
            if (!value(v)) return false;
            std::stringstream in(v);
            std::string item;
            // "1,60" gives frames 1 and 60, while "1,,60" has an empty item and is refused. Zero
            // is refused because frames count from 1.
            while (std::getline(in, item, ',')) {
                int n = 0;
                if (!parseInt(item, n) || n == 0) {
                    error = "--shot-frames needs a comma-separated list of frame numbers";
                    return false;
                }
                shotFrames.insert(n);
            }
        } else if (arg == "--scene") {
            if (!value(v) || !parseInt(v, scene) || scene == 0) {
                error = "--scene needs a game number (1 ... 24)";
                return false;
            }
        } else if (arg == "--demo") {
            demo = true;
        } else if (arg == "--shot-dir") {
            if (!value(shotDir)) return false;
        } else if (arg == "--tour") {
            if (!value(tourDir) || tourDir.empty()) {
                error = "--tour needs a folder for the pictures";
                return false;
            }
            // The parser only ever sets headless to true, so the order of the flags makes no
            // difference.
            headless = true;
        } else if (arg == "--soak") {
            if (!value(v) || !parseInt(v, soakChanges) || soakChanges == 0) {
                error = "--soak needs a number of scene changes";
                return false;
            }
            headless = true;
        } else {
            error = "unknown argument " + arg;
            return false;
        }
    }
    return true;
}

std::string HostOptions::usage(const char* program) {
    // A null program gets a fixed name, since a std::string must not be built from a null pointer.
    std::string p = program ? program : "tavimo-game";
    return "Usage: " + p +
           " [options]\n"
           "Runs the game in a window, or headless without a display: the splash, then the hub\n"
           "(the test menu while the hub is not in the build).\n"
           "  --help              this text\n"
           "  --headless          no window: run frames at 60 per second on the engine clock\n"
           "                      (the default when neither DISPLAY nor WAYLAND_DISPLAY is set)\n"
           "  --frames N          frames to run (headless default 300; window: until closed)\n"
           "  --size WxH          frame size in pixels (default 1363x768)\n"
           "  --screenshot PATH   write the last frame as PNG\n"
           "  --shot-frames LIST  also write these frames (1-based, comma-separated) as PNG\n"
           "  --shot-dir DIR      folder for --shot-frames pictures (default .)\n"
           "  --scene N           after the splash, open game number N behind the curtain\n"
           "  --tour DIR          headless: play the built scenes' scripts, one picture per scene\n"
           "                      and a contact sheet of them all (contact-sheet.png) into DIR\n"
           "  --soak N            headless: N scene changes round every scripted scene, memory\n"
           "                      and live engine objects printed every 100 changes\n"
           "  --demo              the engine's demo scene instead of the game\n"
           "In a window the mouse acts as a finger and Escape as the back key.\n";
}

}  // namespace host
