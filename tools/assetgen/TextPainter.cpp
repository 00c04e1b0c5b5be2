/*
 * Draws text into rasters with FreeType, using one font face that open() must load before anything
 * is measured or rendered. drawFitted() looks for a size by measuring, then drawLine() blends the
 * glyphs; both go through the glyph cache, so measuring a size already renders the characters that
 * drawing it needs. The face is shared and keeps the pixel size set last, so each method that
 * reads from it sets its own size first.
 */
#include "TextPainter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <vector>

namespace assetgen {

// The face goes first because it belongs to the library: closing the library frees its faces too,
// and the face pointer would then dangle.
TextPainter::~TextPainter() {
    if (_face) FT_Done_Face(_face);
    if (_library) FT_Done_FreeType(_library);
}

bool TextPainter::open(const std::string& fontFile) {
    // The library is started once and kept, so a call after a font that failed to open reuses it.
    if (!_library && FT_Init_FreeType(&_library) != 0) {
        std::fprintf(stderr, "assetgen: FreeType did not start\n");
        return false;
    }
    if (FT_New_Face(_library, fontFile.c_str(), 0, &_face) != 0) {
        std::fprintf(stderr, "assetgen: cannot open the font %s\n", fontFile.c_str());
        _face = nullptr;
        return false;
    }
    _fontFile = fontFile;
    return true;
}

int TextPainter::lineHeight(int pixelSize) {
    FT_Set_Pixel_Sizes(_face, 0, pixelSize);
    // FreeType gives these metrics in 64ths of a pixel, so 1216 becomes 19.
    return static_cast<int>(_face->size->metrics.height >> 6);
}

int TextPainter::ascender(int pixelSize) {
    FT_Set_Pixel_Sizes(_face, 0, pixelSize);
    return static_cast<int>(_face->size->metrics.ascender >> 6);
}

// A character that fails to load returns an all-zero glyph. `out` is replaced only when there are
// pixels, so after a space it keeps its old content while the advance is still returned.
TextPainter::Glyph TextPainter::renderGlyph(unsigned long codepoint, int pixelSize, Raster* out) {
    Glyph g;
    FT_Set_Pixel_Sizes(_face, 0, pixelSize);
    if (FT_Load_Char(_face, codepoint, FT_LOAD_RENDER) != 0) return g;
    const FT_GlyphSlot slot = _face->glyph;
    g.width = static_cast<int>(slot->bitmap.width);
    g.height = static_cast<int>(slot->bitmap.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.advance = static_cast<int>(slot->advance.x >> 6);
    if (out && g.width > 0 && g.height > 0) {
        *out = Raster(g.width, g.height);
        // Bitmap rows are `pitch` bytes apart, which can be more than the width.
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                out->setPixel(x, y, Rgba{255, 255, 255, slot->bitmap.buffer[y * slot->bitmap.pitch + x]});
    }
    return g;
}

// The reference stays good while more glyphs are added, because a std::map does not move its
// elements. A failed load is cached as an empty glyph too, so it is not tried again and takes no
// room in a line.
const TextPainter::Cached& TextPainter::cached(unsigned long codepoint, int pixelSize) {
    auto found = _cache.find({pixelSize, codepoint});
    if (found != _cache.end()) return found->second;
    Cached c;
    FT_Set_Pixel_Sizes(_face, 0, pixelSize);
    if (FT_Load_Char(_face, codepoint, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = _face->glyph;
        c.glyph.width = static_cast<int>(slot->bitmap.width);
        c.glyph.height = static_cast<int>(slot->bitmap.rows);
        c.glyph.left = slot->bitmap_left;
        c.glyph.top = slot->bitmap_top;
        c.glyph.advance = static_cast<int>(slot->advance.x >> 6);
        c.coverage.resize(static_cast<size_t>(c.glyph.width) * c.glyph.height);
        for (int y = 0; y < c.glyph.height; ++y)
            for (int x = 0; x < c.glyph.width; ++x)
                c.coverage[static_cast<size_t>(y) * c.glyph.width + x] =
                    slot->bitmap.buffer[y * slot->bitmap.pitch + x];
    }
    return _cache.emplace(std::make_pair(pixelSize, codepoint), std::move(c)).first->second;
}

int TextPainter::measure(const std::string& line, int pixelSize) {
    int width = 0;
    // Each byte is looked up as one codepoint; unsigned keeps bytes above 127 from turning
    // negative.
    for (unsigned char c : line) width += cached(c, pixelSize).glyph.advance;
    return width;
}

void TextPainter::drawLine(Raster& target, const std::string& line, int x, int baseline, int pixelSize,
                           Rgba colour) {
    for (unsigned char ch : line) {
        const Cached& c = cached(ch, pixelSize);
        // Row 0 is the top of the bitmap: with the baseline at 20 and a glyph top of 12, it lands
        // on y 8.
        for (int row = 0; row < c.glyph.height; ++row)
            for (int col = 0; col < c.glyph.width; ++col)
                target.blend(x + c.glyph.left + col, baseline - c.glyph.top + row, colour,
                             c.coverage[static_cast<size_t>(row) * c.glyph.width + col]);
        x += c.glyph.advance;
    }
}

void TextPainter::drawFitted(Raster& target, const std::string& text, Rgba colour, int maxPixels) {
    if (!_face || target.width() < 8 || target.height() < 8) return;
    std::vector<std::string> lines;
    size_t start = 0;
    // The slash stays at the end of its line, so "a/bc" gives "a/" and "bc". A trailing slash adds
    // an empty last line, which still counts towards the height.
    while (start <= text.size()) {
        const size_t slash = text.find('/', start);
        const size_t end = slash == std::string::npos ? text.size() : slash + 1;
        lines.push_back(text.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = end;
    }
    const int margin = 2;
    // Start from the size that the widest line at the largest size suggests, then step down.
    int first = std::min(maxPixels, target.height());
    int widestAtFirst = 0;
    for (const auto& line : lines) widestAtFirst = std::max(widestAtFirst, measure(line, first));
    // Scales the size by the room there is: 192 pixels of text at size 24 in a target 100 wide
    // gives 24 * 96 / 192 + 1 = 13. The extra 1 offsets the rounding down, and the loop below
    // checks the real fit.
    if (widestAtFirst + 2 * margin > target.width() && widestAtFirst > 0)
        first = std::max(6, std::min(first, first * (target.width() - 2 * margin) / widestAtFirst + 1));
    // When even size 6 does not fit, the loop runs out and nothing is drawn.
    for (int size = first; size >= 6; --size) {
        const int lh = lineHeight(size);
        int widest = 0;
        for (const auto& line : lines) widest = std::max(widest, measure(line, size));
        if (widest + 2 * margin > target.width() ||
            lh * static_cast<int>(lines.size()) + 2 * margin > target.height())
            continue;
        // Centres the block of lines, then adds the ascender because drawLine() takes a baseline,
        // not a top edge.
        int baseline = (target.height() - lh * static_cast<int>(lines.size())) / 2 + ascender(size);
        for (const auto& line : lines) {
            drawLine(target, line, (target.width() - measure(line, size)) / 2, baseline, size, colour);
            baseline += lh;
        }
        return;
    }
}

}  // namespace assetgen
