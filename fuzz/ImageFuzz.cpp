// PNG, JPEG and TIFF pictures through Image (photos, saves and downloads are not the package's;
// particle plists embed TIFF).

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/render/Image.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Image image;
    if (image.initWithImageData(data, size, "fuzz")) {
        const size_t expected = static_cast<size_t>(image.getWidth()) * image.getHeight() * 4;
        if (image.getWidth() <= 0 || image.getHeight() <= 0 || image.getDataLen() != expected)
            __builtin_trap();
        (void)image.getPixel(image.getWidth() - 1, image.getHeight() - 1);
    }
    fuzz::endInput();
    return 0;
}
