// Layout files of the UI editor's first dialect ("widgetTree"): read into nodes, their animations
// played, and walked by the preloader.

#include <cstddef>
#include <cstdint>

#include "LayoutFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpLayouts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readLayout(1, data, size);
    return 0;
}
