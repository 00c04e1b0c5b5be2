#pragma once
// Draws text with FreeType from one TrueType file. Owned by the generator for its whole run; one
// thread.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Raster.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace assetgen {

class TextPainter {
  public:
    struct Glyph {
        int width = 0, height = 0;  // bitmap size in pixels
        int left = 0, top = 0;      // bitmap offset from the pen position (top: up from the baseline)
        int advance = 0;            // pixels
    };

    TextPainter() = default;
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // False with a message on stderr when the font cannot be opened.
    bool open(const std::string& fontFile);
    const std::string& fontFile() const { return _fontFile; }

    // Writes `text` centred in `target`, shrinking the pixel size (from at most `maxPixels`) until
    // it fits; lines are split at "/" so long paths stay readable. Too small a picture gets no text.
    void drawFitted(Raster& target, const std::string& text, Rgba colour, int maxPixels = 24);
    // Renders one character at the pixel size into `out` (coverage in the alpha, white colour).
    Glyph renderGlyph(unsigned long codepoint, int pixelSize, Raster* out);
    int lineHeight(int pixelSize);
    int ascender(int pixelSize);

  private:
    int measure(const std::string& line, int pixelSize);
    void drawLine(Raster& target, const std::string& line, int x, int baseline, int pixelSize, Rgba colour);

    struct Cached {
        Glyph glyph;
        std::vector<uint8_t> coverage;  // width * height
    };
    // Pictures draw the same few characters at the same few sizes thousands of times.
    const Cached& cached(unsigned long codepoint, int pixelSize);

    std::map<std::pair<int, unsigned long>, Cached> _cache;
    FT_Library _library = nullptr;
    FT_Face _face = nullptr;
    std::string _fontFile;
};

}  // namespace assetgen
