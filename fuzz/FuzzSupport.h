#pragma once
// What every fuzz target shares: the engine pointed at the stand-in asset pack, a private scratch
// folder as the writable folder, quiet logs, and a headless GL context for the readers that make
// textures. Call `setUp()` from LLVMFuzzerInitialize and `endInput()` after each input, so that
// one input never leaves state (pooled objects, unused textures, log lines) for the next.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Once per process. Idempotent.
void setUp();
// The scratch folder (writable folder of the engine), ending in "/".
const std::string& scratch();
// The generated asset pack, ending in "/".
std::string assetDir();
// Writes the input bytes to `name` in the scratch folder and returns the full path.
std::string writeInput(const std::string& name, const uint8_t* data, size_t size);
// Copies a file of the asset pack into the scratch folder under `name`; false when it is missing.
bool copyAsset(const std::string& assetName, const std::string& name);
// A headless GL ES 2 context, made once; false when none can be had (the target then stops).
bool ensureGL();
// Drains the autorelease pool, drops textures nobody holds and clears the log sink.
void endInput();

}  // namespace fuzz
