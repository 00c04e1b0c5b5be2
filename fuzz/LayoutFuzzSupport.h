#pragma once
// What the two layout targets share: the layout read from the input's bytes by one dialect's
// reader, its timeline or animations played for a few steps, and the preloader's walk over the
// same bytes (on this thread: the walkers are plain functions of the tree).

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Once per process, from LLVMFuzzerInitialize: a GL context and the skeleton page loader.
void setUpLayouts();
// Reads the bytes as a layout of `dialect` (1 or 2), plays it, walks it, and cleans up after it.
void readLayout(int dialect, const uint8_t* data, size_t size);

}  // namespace fuzz
