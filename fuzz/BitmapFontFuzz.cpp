// Bitmap-font descriptions (.fnt), laid out and painted with the stand-in pack's number page.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/Image.h"
#include "engine/render/TextLayout.h"

namespace {

// Decoded once in LLVMFuzzerInitialize and reused as the page of each font that parses.
engine::Image* gPage = nullptr;

// Lays out a fixed text and traps when a successful paint leaves a buffer that does not match its
// reported size: a 10 x 4 picture must hold 160 bytes.
void paint(const engine::BitmapFont& font, float wrap, engine::TextHAlignment align) {
    engine::TextLayout::Style style;
    style.maxLineWidth = wrap;
    style.hAlign = align;
    engine::TextLayout layout(font, style);
    // Mixes digits, a line break, signs, letters and one three-byte UTF-8 character, so glyphs the
    // font lacks are asked for too.
    layout.setText("0123 456789\n+-x/ AB\xE4\xB8\xAD");
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    // The cast comes first so that the product is computed in size_t, not int.
    if (layout.paint(pixels, w, h) && pixels.size() != static_cast<size_t>(w) * h * 4) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    gPage = new engine::Image();
    if (!gPage->initWithImageFile(fuzz::assetDir() + "fonts/numbers.png")) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string pageFile;
    std::shared_ptr<engine::BitmapFont> font = engine::BitmapFont::parse(
        std::string(reinterpret_cast<const char*>(data), size), "fuzz.fnt", pageFile);
    if (font && font->setPage(*gPage, "fuzz.fnt")) {
        paint(*font, 0, engine::TextHAlignment::LEFT);
        paint(*font, 50, engine::TextHAlignment::CENTER);
    }
    fuzz::endInput();
    return 0;
}
