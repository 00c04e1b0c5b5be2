/*
 * Turns a font family name or file into rendered glyph bitmaps for text layout, using fontconfig
 * to find the file and FreeType to draw. A caller resolves a name with findSystemFont(), passes
 * the path to font(), and gets a FaceFont over a face that is shared by all sizes of that file.
 * FaceFont asks the singleton for a stored glyph first, and renders and stores it on a miss.
 * FreeType keeps the pixel size in the face itself, so sizes go through setPixelSize(), which
 * remembers the last one set per face.
 */
#include "engine/render/FontFaceCache.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

const char* const kFallbackFamily = "DejaVu Sans";
const char* const kFallbackFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Renders (and frees) a glyph into 8-bit coverage.
TextLayout::Bitmap toBitmap(FT_Glyph glyph) {
    TextLayout::Bitmap b;
    // The final 1 destroys the source glyph on success and puts the bitmap glyph in its place,
    // which is why the cast below is valid and the same variable is freed at the end.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) return b;
    auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
    b.width = static_cast<int>(bg->bitmap.width);
    b.height = static_cast<int>(bg->bitmap.rows);
    b.left = bg->left;
    b.top = bg->top;
    b.pixels.resize(static_cast<size_t>(b.width) * b.height);
    // FreeType's rows are pitch bytes apart, which may be more than the width, so the pixels are
    // copied one by one into rows without padding.
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            b.pixels[y * b.width + x] = bg->bitmap.buffer[y * bg->bitmap.pitch + x];
    FT_Done_Glyph(glyph);
    return b;
}

// The glyphs of one face at one size; the face's size is set while this source is in use.
class FaceFont : public TextLayout::Font {
  public:
    // The size is rounded to whole pixels and kept at 1 or more: 12.4 becomes 12 and 0.3 becomes
    // 1. It is set on the shared face here, and the metrics, kerning and rendering below read it
    // from there.
    FaceFont(FontFaceCache& cache, FT_Library library, FT_Face face, float pixelSize, int outline)
        : _cache(cache),
          _face(face),
          _pixels(static_cast<unsigned>(std::max(1.0f, std::round(pixelSize)))),
          _outline(outline) {
        cache.setPixelSize(face, _pixels);
        if (outline > 0 && FT_Stroker_New(library, &_stroker) == 0) {
            // The radius is in 1/64 pixel: an outline of 2 gives 128, which is 2 pixels out from
            // the glyph's edge.
            FT_Stroker_Set(_stroker, outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        } else {
            // A null stroker means no outline: render() then fills in the plain glyph alone.
            _stroker = nullptr;
        }
    }
    ~FaceFont() override {
        if (_stroker) FT_Stroker_Done(_stroker);
    }

    // Face metrics are in 1/64 pixel as well: a height of 1216 is 19 pixels.
    float lineHeight() const override { return _face->size->metrics.height / 64.0f; }
    float ascender() const override { return _face->size->metrics.ascender / 64.0f; }

    TextLayout::Glyph glyph(char32_t cp) const override {
        // The glyph is returned by value because a later storeGlyph() may empty the map that the
        // pointer leads into.
        if (const TextLayout::Glyph* cached = _cache.cachedGlyph(_face, _pixels, _outline, cp))
            return *cached;
        // A character that fails to load is stored too, as the glyph render() began with, so it is
        // not tried again until the cache is emptied.
        TextLayout::Glyph g = render(cp);
        _cache.storeGlyph(_face, _pixels, _outline, cp, g);
        return g;
    }

    float kerning(char32_t a, char32_t b) const override {
        if (!FT_HAS_KERNING(_face)) return 0.0f;
        FT_Vector delta;
        // Kerning is looked up by glyph index, not by character, so both characters are mapped
        // through the face first.
        FT_Get_Kerning(_face, FT_Get_Char_Index(_face, a), FT_Get_Char_Index(_face, b), FT_KERNING_DEFAULT,
                       &delta);
        return delta.x / 64.0f;
    }

  private:
    // Loads the character into the face's one glyph slot, then takes a separate copy from it for
    // each picture, since stroking and rendering both consume the glyph they are given. A failure
    // part way returns what has been gathered so far, such as the advance without a picture.
    TextLayout::Glyph render(char32_t cp) const {
        TextLayout::Glyph g;
        if (FT_Load_Char(_face, cp, FT_LOAD_DEFAULT) != 0) return g;
        g.advance = _face->glyph->advance.x / 64.0f;
        FT_Glyph glyph = nullptr;
        if (FT_Get_Glyph(_face->glyph, &glyph) != 0) return g;
        if (_stroker) {
            FT_Glyph stroked = nullptr;
            // The 0 picks the outside border, and the 1 lets the stroked shape replace the copy.
            if (FT_Get_Glyph(_face->glyph, &stroked) == 0 &&
                FT_Glyph_StrokeBorder(&stroked, _stroker, 0, 1) == 0)
                g.outline = toBitmap(stroked);
        }
        g.fill = toBitmap(glyph);
        return g;
    }

    FontFaceCache& _cache;
    FT_Face _face;
    unsigned _pixels;
    int _outline;
    FT_Stroker _stroker = nullptr;
};

// Fontconfig's best file for a family name; empty when it has none.
std::string matchFamily(const std::string& family) {
    static bool fontconfigReady = false;
    // The flag is set only on success, so a failed start is tried again at the next lookup, and
    // the exit handler is registered once.
    if (!fontconfigReady && FcInit()) {
        fontconfigReady = true;
        // Fontconfig keeps its configuration until FcFini; free it at exit so leak checks stay clean.
        std::atexit(FcFini);
    }
    if (!fontconfigReady) return std::string();
    std::string result;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return result;
    // Both substitutions must come before the match: they add the configured aliases and the
    // defaults that FcFontMatch expects in the pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pattern, &res);
    FcChar8* file = nullptr;
    // The file string belongs to the match, so it is copied into the result before the match is
    // destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        result = reinterpret_cast<const char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return result;
}

}  // namespace

FontFaceCache& FontFaceCache::getInstance() {
    static FontFaceCache cache;
    return cache;
}

FontFaceCache::FontFaceCache() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        Log::print("label", "FreeType failed to start");
        library = nullptr;
    }
    // With a null library, face() and font() return null for any file not yet open.
    _library = library;
}

FontFaceCache::~FontFaceCache() {
    // Faces go before the library that made them. The font bytes in _data are members, so they are
    // still alive here and are freed after this body.
    for (auto& f : _faces) FT_Done_Face(f.second);
    if (_library) FT_Done_FreeType(_library);
}

std::string FontFaceCache::findSystemFont(const std::string& family) {
    // A font file given as the "system font" is used directly.
    if (family.size() > 4) {
        std::string ext = family.substr(family.size() - 4);
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (ext == ".ttf" || ext == ".otf") {
            // A name that does not resolve to a file goes on to the family lookup below.
            std::string full = FileUtils::getInstance()->existingFullPath(family);
            if (!full.empty()) return full;
        }
    }
    static std::unordered_map<std::string, std::string> cache;
    auto it = cache.find(family);
    if (it != cache.end()) return it->second;
    std::string result;
    // The requested family is tried first, then the fallback family; the fixed file path is the
    // last resort when fontconfig gives nothing for either.
    for (const std::string& name : {family, std::string(kFallbackFamily)}) {
        result = matchFamily(name.empty() ? kFallbackFamily : name);
        if (!result.empty()) break;
    }
    if (result.empty()) result = kFallbackFile;
    cache.emplace(family, result);
    return result;
}

FT_FaceRec_* FontFaceCache::face(const std::string& path) {
    auto it = _faces.find(path);
    if (it != _faces.end()) return it->second;
    std::vector<unsigned char> bytes;
    FT_Face face = nullptr;
    if (_library && FileUtils::getInstance()->getContents(path, bytes)) {
        auto data = std::make_unique<std::vector<unsigned char>>(std::move(bytes));
        if (FT_New_Memory_Face(_library, data->data(), static_cast<FT_Long>(data->size()), 0, &face) == 0) {
            // The bytes are kept only for a face that opened; otherwise the unique_ptr frees them
            // at the end of this block.
            _data.push_back(std::move(data));
        } else {
            face = nullptr;
        }
    }
    // Failures are not remembered: asking again reads the file again and logs again.
    if (!face) {
        Log::print("label", "%s: not a readable font file", path.c_str());
        return nullptr;
    }
    _faces.emplace(path, face);
    return face;
}

std::unique_ptr<TextLayout::Font> FontFaceCache::font(const std::string& path, float pixelSize, int outline) {
    FT_Face f = face(path);
    if (!f) return nullptr;
    return std::make_unique<FaceFont>(*this, _library, f, pixelSize, outline);
}

void FontFaceCache::setPixelSize(FT_FaceRec_* face, unsigned pixels) {
    auto it = _pixelSizes.find(face);
    if (it != _pixelSizes.end() && it->second == pixels) return;
    // A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, pixels);
    _pixelSizes[face] = pixels;
}

const TextLayout::Glyph* FontFaceCache::cachedGlyph(FT_FaceRec_* face, unsigned pixels, int outline,
                                                    char32_t cp) const {
    auto it = _glyphs.find(GlyphKey(face, pixels, outline, cp));
    return it == _glyphs.end() ? nullptr : &it->second;
}

void FontFaceCache::storeGlyph(FT_FaceRec_* face, unsigned pixels, int outline, char32_t cp,
                               const TextLayout::Glyph& glyph) {
    // The check comes before the insert: with 2048 glyphs held, the next one empties the map and
    // is then its sole entry. Pointers from cachedGlyph() are invalid after that.
    if (_glyphs.size() >= kMaxCachedGlyphs) _glyphs.clear();
    _glyphs.emplace(GlyphKey(face, pixels, outline, cp), glyph);
}

}  // namespace engine
