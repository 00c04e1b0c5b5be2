#pragma once
// TrueType faces for labels: system fonts found by family name through fontconfig (falling back to
// DejaVu Sans), FreeType faces opened once per file and kept for the process, and glyph sources
// over a face for the text layout. Main thread.

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/render/TextLayout.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace engine {

class FontFaceCache {
  public:
    static FontFaceCache& getInstance();

    // The font file of a family name; a ".ttf" or ".otf" name that resolves to a file is used as
    // it is. Falls back to DejaVu Sans. Answers are cached per name.
    static std::string findSystemFont(const std::string& family);

    // The open face of a font file (full path); null with a log line when it is no font.
    FT_FaceRec_* face(const std::string& path);
    // Glyphs of `path` at `pixelSize`, with an outline of `outline` pixels (0: none) rendered
    // beside the fill. Null when the face cannot be opened.
    std::unique_ptr<TextLayout::Font> font(const std::string& path, float pixelSize, int outline);

    // FreeType runs a font's size program on every size change, and labels of one size share the
    // face: the size is set only when it differs from the last one set.
    void setPixelSize(FT_FaceRec_* face, unsigned pixels);
    // Rendered glyphs by face, pixel size, outline width and character: labels draw the same
    // characters of a few fonts again and again. Emptied as a whole once it holds more than
    // kMaxCachedGlyphs (callers keep copies, never references).
    static constexpr size_t kMaxCachedGlyphs = 2048;
    const TextLayout::Glyph* cachedGlyph(FT_FaceRec_* face, unsigned pixels, int outline, char32_t cp) const;
    void storeGlyph(FT_FaceRec_* face, unsigned pixels, int outline, char32_t cp,
                    const TextLayout::Glyph& glyph);

    FontFaceCache(const FontFaceCache&) = delete;
    FontFaceCache& operator=(const FontFaceCache&) = delete;

  private:
    FontFaceCache();
    ~FontFaceCache();

    FT_LibraryRec_* _library = nullptr;
    std::unordered_map<std::string, FT_FaceRec_*> _faces;
    std::unordered_map<FT_FaceRec_*, unsigned> _pixelSizes;
    using GlyphKey = std::tuple<FT_FaceRec_*, unsigned, int, char32_t>;
    std::map<GlyphKey, TextLayout::Glyph> _glyphs;
    // FreeType reads memory faces in place: the bytes live as long as their face.
    std::vector<std::unique_ptr<std::vector<unsigned char>>> _data;
};

}  // namespace engine
