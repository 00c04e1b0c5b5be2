#pragma once
// The host's command line.

#include <set>
#include <string>

namespace host {

struct HostOptions {
    bool help = false;
    bool headless = false;
    // Frames to run; 0 = until the window closes (headless: the default count).
    int frames = 0;
    int width = 1363, height = 768;
    // The last frame as PNG (empty: headless picks a default next to the executable).
    std::string screenshot;
    // Frames (1-based) also written as PNG into shotDir.
    std::set<int> shotFrames;
    std::string shotDir = ".";
    // A game number to open through the test menu once the splash has ended (0: none).
    int scene = 0;
    // The engine's demo scene instead of the game.
    bool demo = false;
    // Headless: play the built scenes' scripts and write one picture per scene and a contact
    // sheet into this folder (empty: no tour).
    std::string tourDir;
    // Headless: this many scene changes round every scripted scene, memory and live engine objects
    // printed every 100 (0: no soak run).
    int soakChanges = 0;

    static constexpr int DEFAULT_HEADLESS_FRAMES = 300;  // the 3 s splash, then the next scene

    // False with a message in `error` on a bad argument.
    bool parse(int argc, char** argv, std::string& error);
    static std::string usage(const char* program);
};

}  // namespace host
