// Atlas text into pages and regions (no pictures: the default loader reads none).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "skeleton/Atlas.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<skel::Atlas> atlas = skel::Atlas::createFromText(text, fuzz::scratch());
    if (atlas) {
        for (const auto& region : atlas->regions()) {
            if (!region->page) __builtin_trap();
            (void)atlas->findRegion(region->name);
            // Normalised corners of a region in a page of a known size are finite.
            if (region->page->width > 0 && region->page->height > 0 &&
                !(std::isfinite(region->u) && std::isfinite(region->v2)))
                __builtin_trap();
        }
    }
    fuzz::endInput();
    return 0;
}
