#pragma once
// A bitmap font from a .fnt description, of either variant: the text one (a tag and key=value
// pairs per line) or the XML one (the same tags as elements, the pairs as attributes; told apart
// by the leading "<"). Both give line height, base, glyphs cut from one page picture and kerning
// pairs. Loaded fonts are cached by full path. The director's purgeCachedData() makes every cached
// font stale: its next load compares the size and change time of its .fnt file and its page
// picture with those it was read from, keeps the parsed font when neither changed and reads it
// again otherwise (a font whose file is gone no longer loads). Every scene change purges, and parsing
// a font and decoding its page again each time cost its labels' first lay-out most of a
// millisecond. Labels load their font again whenever they lay out.
//
// Damaged descriptions are refused with a log line: XML that is not well-formed, a number out of
// range, a glyph size or metric beyond any real font (metrics within +-4096 pixels, line height
// 1..4096), or a glyph outside its page. The cache is locked; parsing has no shared state.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/TextLayout.h"

namespace engine {

class Image;

class BitmapFont : public TextLayout::Font {
  public:
    struct Char {
        int x = 0, y = 0, width = 0, height = 0;  // pixels in the page, y down
        int xoffset = 0, yoffset = 0, xadvance = 0;
    };

    // Largest line height, offset, advance or kerning amount a description may hold, in pixels.
    static constexpr int kMaxMetric = 4096;
    // One entry's keys and values (a text line's pairs, an element's attributes).
    using Entry = std::map<std::string, std::string>;

    // The cached font of a .fnt file (a name or full path), loaded with its page picture when
    // absent. Null with a log line naming the file when it is missing, damaged, or its page
    // picture cannot be loaded or does not hold its glyphs.
    static std::shared_ptr<const BitmapFont> load(const std::string& fntFile);
    // Marks every cached font stale (see above).
    static void purgeCache();
    // Cached fonts loaded or checked against their files since the last purge.
    static size_t cachedCount();

    // Reads a description of either variant; `pageFile` receives the file name of page 0. Null
    // with a log line naming `name` when the text is damaged or no font description.
    static std::shared_ptr<BitmapFont> parse(const std::string& text, const std::string& name,
                                             std::string& pageFile);
    // Takes a copy of the page picture (premultiplied RGBA). False with a log line naming `name`
    // when a glyph does not lie inside it; the font then keeps no page.
    bool setPage(const Image& page, const std::string& name);

    const std::map<char32_t, Char>& chars() const { return _chars; }
    float getBase() const { return _base; }

    // Glyphs are premultiplied RGBA placed from the line top.
    TextLayout::Glyph glyph(char32_t cp) const override;
    float kerning(char32_t first, char32_t second) const override;
    float lineHeight() const override { return _lineHeight; }
    float ascender() const override { return _base; }

  private:
    bool readEntry(const std::string& tag, const Entry& kv, std::string& pageFile, std::string& error);
    bool readText(const std::string& text, std::string& pageFile, std::string& error);
    bool readXml(const std::string& text, std::string& pageFile, std::string& error);

    float _lineHeight = 0, _base = 0;
    std::map<char32_t, Char> _chars;
    std::map<std::pair<char32_t, char32_t>, int> _kerning;
    std::vector<unsigned char> _page;  // premultiplied RGBA, rows top-first
    int _pageWidth = 0, _pageHeight = 0;
};

}  // namespace engine
