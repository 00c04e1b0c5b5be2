/*
 * Renders characters to bitmaps, packs them onto one square page and writes the page with a text
 * description of it. Rendering comes first because packing needs the real glyph sizes. The
 * positions packing finds are stored with each glyph and then serve both the drawing and the char
 * lines, so the two agree.
 */
#include "BitmapFontWriter.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "AssetPack.h"
#include "Fields.h"
#include "PngWriter.h"

namespace assetgen {

bool BitmapFontWriter::write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    const std::string chars = Fields::text(entry, "chars", "0123456789");
    const int pixels = Fields::integer(entry, "pixels", 32);
    if (chars.empty() || pixels < 4 || pixels > 256) {
        std::fprintf(stderr, "assetgen: %s: needs characters and a pixel size of 4..256\n", path.c_str());
        return false;
    }
    TextPainter& painter = pack.painter();
    struct Placed {
        unsigned char c;
        TextPainter::Glyph glyph;
        Raster bitmap{1, 1};
        int x = 0, y = 0;
    };
    std::vector<Placed> placed;
    // Read as unsigned so that a byte above 127 gives a positive id in the char line.
    for (unsigned char c : chars) {
        Placed p;
        p.c = c;
        p.glyph = painter.renderGlyph(c, pixels, &p.bitmap);
        placed.push_back(std::move(p));
    }
    // Shelf packing into a square page of the smallest power of two that holds everything.
    int page = 64;
    for (;; page *= 2) {
        // Packing starts at 1 and leaves a pixel between glyphs and at the edges, so that smooth
        // scaling does not pick up a neighbour.
        int x = 1, y = 1, shelf = 0;
        bool fits = true;
        for (Placed& p : placed) {
            // A glyph without pixels, such as a space, still takes a 1 x 1 cell and so gets a
            // position on the page; the drawing loop below skips it.
            const int w = std::max(1, p.glyph.width), h = std::max(1, p.glyph.height);
            // On a page of 64, glyphs 20 wide land at x 1, 22 and 43, the last just fitting as 43
            // + 20 + 1 is 64. A fourth wraps, and with a shelf height of 30 it goes to y 32.
            if (x + w + 1 > page) x = 1, y += shelf + 1, shelf = 0;
            if (y + h + 1 > page || w + 2 > page) {
                fits = false;
                break;
            }
            p.x = x, p.y = y;
            x += w + 1;
            shelf = std::max(shelf, h);
        }
        if (fits || page >= 4096) break;
    }
    Raster sheet(page, page);
    for (const Placed& p : placed)
        if (p.glyph.width > 0 && p.glyph.height > 0) sheet.blit(p.bitmap, p.x, p.y);
    const std::string pagePath = Fields::withExtension(path, ".png");
    const std::vector<unsigned char> png = PngWriter::encode(sheet, pagePath);
    // The description names the page, so it is written only once the page is on disk.
    if (png.empty() || !pack.writeFile(pagePath, png)) return false;

    const int lineHeight = painter.lineHeight(pixels);
    const int base = painter.ascender(pixels);
    char buf[512];
    std::string fnt;
    std::snprintf(
        buf, sizeof buf,
        "info face=\"DejaVu Sans\" size=%d bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
        "padding=0,0,0,0 spacing=1,1\n"
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n"
        "page id=0 file=\"%s\"\n"
        "chars count=%zu\n",
        pixels, lineHeight, base, page, page, Fields::fileNameOf(pagePath).c_str(), placed.size());
    fnt += buf;
    for (const Placed& p : placed) {
        // yoffset runs down from the top of the line while the glyph's top is measured up from the
        // baseline: base 30 and top 24 give 6.
        std::snprintf(
            buf, sizeof buf,
            "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n", p.c,
            p.x, p.y, p.glyph.width, p.glyph.height, p.glyph.left, base - p.glyph.top, p.glyph.advance);
        fnt += buf;
    }
    fnt += "kernings count=0\n";
    return pack.writeFile(path, fnt);
}

}  // namespace assetgen
