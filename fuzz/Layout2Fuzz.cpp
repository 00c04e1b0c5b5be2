// Layout files of the UI editor's second dialect ("Content"/"Content"): read into nodes, their
// timeline played, and walked by the preloader.

#include <cstddef>
#include <cstdint>

#include "LayoutFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpLayouts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readLayout(2, data, size);
    return 0;
}
