#include "engine/render/Label.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        size_t n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F;
            n = 3;
        } else if ((c >> 3) == 30) {
            cp = c & 0x07;
            n = 4;
        } else {
            ++i;
            out.push_back(0xFFFD);
            continue;
        }
        if (i + n > s.size()) {
            out.push_back(0xFFFD);
            break;
        }
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// One glyph's pixels: 8-bit coverage (TTF) or premultiplied RGBA (bitmap fonts).
struct Bitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;  // from the pen position on the baseline (TTF) or the line top (bitmap font)
    std::vector<unsigned char> pixels;
    bool rgba = false;
};

struct GlyphMetrics {
    float advance = 0;
    Bitmap fill, outline;
};

class FreeTypeLibrary {
  public:
    static FreeTypeLibrary& get() {
        static FreeTypeLibrary lib;
        return lib;
    }
    FT_Library library() const { return _lib; }
    // FT_Set_Pixel_Sizes runs the font's size program each time; labels of one size share the
    // face, so the size is set only when it changes.
    // Rendered TrueType glyphs by face, pixel size, outline width and character: labels draw the
    // same characters of a few fonts again and again. Emptied as a whole once it holds more than
    // kMaxCachedGlyphs, at the start of a rebuild (never while one holds references into it).
    using GlyphKey = std::tuple<FT_Face, FT_UInt, int, char32_t>;
    static constexpr size_t kMaxCachedGlyphs = 2048;
    std::map<GlyphKey, GlyphMetrics>& glyphCache() { return _glyphs; }
    void setPixelSize(FT_Face face, FT_UInt pixels) {
        auto it = _pixelSizes.find(face);
        if (it != _pixelSizes.end() && it->second == pixels) return;
        FT_Set_Pixel_Sizes(face, 0, pixels);
        _pixelSizes[face] = pixels;
    }
    // Faces stay open for the process; null with a log line when the file is no font.
    FT_Face face(const std::string& path) {
        auto it = _faces.find(path);
        if (it != _faces.end()) return it->second;
        std::vector<unsigned char> bytes;
        FT_Face face = nullptr;
        if (_lib && FileUtils::getInstance()->getContents(path, bytes)) {
            auto data = std::make_unique<std::vector<unsigned char>>(std::move(bytes));
            if (FT_New_Memory_Face(_lib, data->data(), static_cast<FT_Long>(data->size()), 0, &face) == 0) {
                _data.push_back(std::move(data));
            } else {
                face = nullptr;
            }
        }
        if (!face) {
            Log::print("label", "%s: not a readable font file", path.c_str());
            return nullptr;
        }
        _faces.emplace(path, face);
        return face;
    }

  private:
    FreeTypeLibrary() {
        if (FT_Init_FreeType(&_lib) != 0) {
            Log::print("label", "FreeType failed to start");
            _lib = nullptr;
        }
    }
    ~FreeTypeLibrary() {
        for (auto& f : _faces) FT_Done_Face(f.second);
        if (_lib) FT_Done_FreeType(_lib);
    }
    FT_Library _lib = nullptr;
    std::unordered_map<std::string, FT_Face> _faces;
    std::unordered_map<FT_Face, FT_UInt> _pixelSizes;
    std::map<GlyphKey, GlyphMetrics> _glyphs;
    std::vector<std::unique_ptr<std::vector<unsigned char>>> _data;
};

Bitmap toBitmap(FT_Glyph glyph) {
    Bitmap b;
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) return b;
    auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
    b.width = static_cast<int>(bg->bitmap.width);
    b.height = static_cast<int>(bg->bitmap.rows);
    b.left = bg->left;
    b.top = bg->top;
    b.pixels.resize(static_cast<size_t>(b.width) * b.height);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            b.pixels[y * b.width + x] = bg->bitmap.buffer[y * bg->bitmap.pitch + x];
    FT_Done_Glyph(glyph);
    return b;
}

struct BMFontData {
    struct Char {
        int x, y, width, height, xoffset, yoffset, xadvance;
    };
    float lineHeight = 0, base = 0;
    std::map<char32_t, Char> chars;
    std::map<std::pair<char32_t, char32_t>, int> kerning;
    // The page picture (premultiplied RGBA, rows top-first); kept as plain pixels because the
    // font cache lives for the whole process.
    std::vector<unsigned char> page;
    int pageWidth = 0, pageHeight = 0;
    Color4B pagePixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= pageWidth || y >= pageHeight) return Color4B::transparent();
        const unsigned char* p = &page[(static_cast<size_t>(y) * pageWidth + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

std::map<std::string, std::string> parseFntLine(const std::string& line) {
    std::map<std::string, std::string> kv;
    size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        size_t v = eq + 1;
        std::string value;
        if (v < line.size() && line[v] == '"') {
            size_t close = line.find('"', v + 1);
            if (close == std::string::npos) close = line.size();
            value = line.substr(v + 1, close - v - 1);
            i = close + 1;
        } else {
            size_t end = line.find(' ', v);
            value = line.substr(v, end == std::string::npos ? std::string::npos : end - v);
            i = end;
        }
        kv[key] = value;
    }
    return kv;
}

std::shared_ptr<BMFontData> loadBMFont(const std::string& fntFile) {
    static std::unordered_map<std::string, std::shared_ptr<BMFontData>> cache;
    std::string full = FileUtils::getInstance()->existingFullPath(fntFile);
    if (full.empty()) {
        Log::print("label", "%s: bitmap font not found", fntFile.c_str());
        return nullptr;
    }
    auto it = cache.find(full);
    if (it != cache.end()) return it->second;
    std::vector<unsigned char> bytes;
    if (!FileUtils::getInstance()->getContents(full, bytes)) {
        Log::print("label", "%s: bitmap font unreadable", full.c_str());
        return nullptr;
    }
    const std::string text(bytes.begin(), bytes.end());
    auto font = std::make_shared<BMFontData>();
    std::string pageFile;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string tag = line.substr(0, line.find(' '));
        auto kv = parseFntLine(line);
        auto num = [&kv](const char* k) { return std::atoi(kv[k].c_str()); };
        if (tag == "common") {
            font->lineHeight = static_cast<float>(num("lineHeight"));
            font->base = static_cast<float>(num("base"));
        } else if (tag == "page" && num("id") == 0) {
            pageFile = kv["file"];
        } else if (tag == "char") {
            font->chars[static_cast<char32_t>(num("id"))] = {num("x"),       num("y"),       num("width"),
                                                             num("height"),  num("xoffset"), num("yoffset"),
                                                             num("xadvance")};
        } else if (tag == "kerning") {
            font->kerning[{static_cast<char32_t>(num("first")), static_cast<char32_t>(num("second"))}] =
                num("amount");
        }
    }
    if (font->chars.empty() || pageFile.empty() || font->lineHeight <= 0) {
        Log::print("label", "%s: not a bitmap font description (no chars, page or line height)",
                   full.c_str());
        return nullptr;
    }
    Image* page = new Image();
    bool ok = page->initWithImageFile(FileUtils::directoryOf(full) + pageFile);
    if (ok) {
        font->page.assign(page->getData(), page->getData() + page->getDataLen());
        font->pageWidth = page->getWidth();
        font->pageHeight = page->getHeight();
    }
    page->release();
    if (!ok) {
        Log::print("label", "%s: its page picture %s could not be loaded", full.c_str(), pageFile.c_str());
        return nullptr;
    }
    cache.emplace(full, font);
    return font;
}

std::string findSystemFont(const std::string& family) {
    // A font file given as the "system font" is used directly.
    if (family.size() > 4) {
        std::string ext = family.substr(family.size() - 4);
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (ext == ".ttf" || ext == ".otf") {
            std::string full = FileUtils::getInstance()->existingFullPath(family);
            if (!full.empty()) return full;
        }
    }
    static std::unordered_map<std::string, std::string> cache;
    auto it = cache.find(family);
    if (it != cache.end()) return it->second;
    std::string result;
    static bool fontconfigReady = false;
    if (!fontconfigReady && FcInit()) {
        fontconfigReady = true;
        // Fontconfig keeps its configuration until FcFini; free it at exit so leak checks stay clean.
        std::atexit(FcFini);
    }
    if (fontconfigReady) {
        for (const std::string& name : {family, std::string("DejaVu Sans")}) {
            FcPattern* pattern =
                FcNameParse(reinterpret_cast<const FcChar8*>(name.empty() ? "DejaVu Sans" : name.c_str()));
            if (!pattern) continue;
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult res;
            FcPattern* match = FcFontMatch(nullptr, pattern, &res);
            FcChar8* file = nullptr;
            if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                result = reinterpret_cast<const char*>(file);
            if (match) FcPatternDestroy(match);
            FcPatternDestroy(pattern);
            if (!result.empty()) break;
        }
    }
    if (result.empty()) result = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    cache.emplace(family, result);
    return result;
}

// Composites premultiplied (r, g, b, a) scaled by coverage onto the buffer ("over").
inline void blendPixel(unsigned char* dst, float r, float g, float b, float a) {
    float inv = 1 - a;
    dst[0] = static_cast<unsigned char>(std::min(255.0f, r * 255 + dst[0] * inv + 0.5f));
    dst[1] = static_cast<unsigned char>(std::min(255.0f, g * 255 + dst[1] * inv + 0.5f));
    dst[2] = static_cast<unsigned char>(std::min(255.0f, b * 255 + dst[2] * inv + 0.5f));
    dst[3] = static_cast<unsigned char>(std::min(255.0f, a * 255 + dst[3] * inv + 0.5f));
}

// Separable box blur of premultiplied RGBA, radius in pixels.
void boxBlur(std::vector<unsigned char>& px, int w, int h, int radius) {
    std::vector<unsigned char> tmp(px.size());
    const int span = 2 * radius + 1;
    for (int pass = 0; pass < 2; ++pass) {
        const bool horizontal = pass == 0;
        const std::vector<unsigned char>& src = horizontal ? px : tmp;
        std::vector<unsigned char>& dst = horizontal ? tmp : px;
        const int lines = horizontal ? h : w, length = horizontal ? w : h;
        for (int l = 0; l < lines; ++l) {
            for (int i = 0; i < length; ++i) {
                int sum[4] = {0, 0, 0, 0};
                for (int k = -radius; k <= radius; ++k) {
                    int j = std::clamp(i + k, 0, length - 1);
                    int x = horizontal ? j : l, y = horizontal ? l : j;
                    const unsigned char* p = &src[(static_cast<size_t>(y) * w + x) * 4];
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                }
                int x = horizontal ? i : l, y = horizontal ? l : i;
                unsigned char* d = &dst[(static_cast<size_t>(y) * w + x) * 4];
                for (int c = 0; c < 4; ++c) d[c] = static_cast<unsigned char>(sum[c] / span);
            }
        }
    }
}

}  // namespace

Label* Label::create() {
    return createAndInit<Label>();
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* label = new (std::nothrow) Label();
    if (!label || !label->init()) {
        delete label;
        return nullptr;
    }
    label->_boxWidth = dimensions.width;
    label->_boxHeight = dimensions.height;
    label->_hAlign = hAlign;
    label->_vAlign = vAlign;
    label->_text = text;
    TTFConfig config;
    config.fontFilePath = fontFile;
    config.fontSize = fontSize;
    if (!label->setTTFConfig(config)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlign,
                            float maxLineWidth) {
    auto* label = new (std::nothrow) Label();
    if (!label || !label->init()) {
        delete label;
        return nullptr;
    }
    label->_hAlign = hAlign;
    label->_maxLineWidth = maxLineWidth;
    label->_text = text;
    if (!label->setTTFConfig(config)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* label = new (std::nothrow) Label();
    if (!label || !label->init()) {
        delete label;
        return nullptr;
    }
    label->_boxWidth = dimensions.width;
    label->_boxHeight = dimensions.height;
    label->_hAlign = hAlign;
    label->_vAlign = vAlign;
    label->_text = text;
    label->_systemFontSize = fontSize;
    label->setSystemFontName(font);
    if (label->_resolvedFontFile.empty()) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlign,
                               float maxLineWidth) {
    auto* label = new (std::nothrow) Label();
    if (!label || !label->init()) {
        delete label;
        return nullptr;
    }
    label->_hAlign = hAlign;
    label->_maxLineWidth = maxLineWidth;
    label->_text = text;
    if (!label->setBMFontFilePath(fntFile)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

Label::Label() {
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Label::~Label() {
    safeRelease(_texture);
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _cascadeColorEnabled = true;
    _cascadeOpacityEnabled = true;
    return true;
}

bool Label::setTTFConfig(const TTFConfig& config) {
    std::string full = FileUtils::getInstance()->existingFullPath(config.fontFilePath);
    FT_Face face = full.empty() ? nullptr : FreeTypeLibrary::get().face(full);
    if (!face) {
        Log::print("label", "%s: TTF font could not be loaded", config.fontFilePath.c_str());
        return false;
    }
    _ttfConfig = config;
    if (config.outlineSize > 0) _outlineSize = config.outlineSize;
    _fontType = FontType::TTF;
    _resolvedFontFile = full;
    rebuild();
    return true;
}

bool Label::setBMFontFilePath(const std::string& fntFile) {
    if (!loadBMFont(fntFile)) return false;
    _bmFontPath = fntFile;
    _fontType = FontType::BMFont;
    rebuild();
    return true;
}

void Label::setSystemFontName(const std::string& font) {
    _systemFontName = font;
    std::string file = findSystemFont(font);
    if (!FreeTypeLibrary::get().face(file)) {
        Log::print("label", "system font \"%s\" unavailable", font.c_str());
        _resolvedFontFile.clear();
        return;
    }
    _resolvedFontFile = file;
    _fontType = FontType::System;
    rebuild();
}

void Label::setSystemFontSize(float size) {
    _systemFontSize = size;
    if (_fontType == FontType::System) rebuild();
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    rebuild();
}

void Label::setTextColor(const Color4B& color) {
    _textColor = color;
    rebuild();
}

void Label::enableOutline(const Color4B& color, int size) {
    _outlineColor = color;
    _outlineSize = std::max(0, size);
    _ttfConfig.outlineSize = _outlineSize;
    rebuild();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blur) {
    _shadow = true;
    _shadowColor = color;
    _shadowOffset = offset;
    _shadowBlur = blur;
    rebuild();
}

void Label::disableEffect() {
    _shadow = false;
    _outlineSize = 0;
    _ttfConfig.outlineSize = 0;
    rebuild();
}

void Label::setDimensions(float width, float height) {
    _boxWidth = std::max(0.0f, width);
    _boxHeight = std::max(0.0f, height);
    rebuild();
}

void Label::setMaxLineWidth(float width) {
    _maxLineWidth = std::max(0.0f, width);
    rebuild();
}

void Label::setAlignment(TextHAlignment h) {
    setAlignment(h, _vAlign);
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    _hAlign = h;
    _vAlign = v;
    rebuild();
}

void Label::setLineSpacing(float spacing) {
    _lineSpacing = spacing;
    rebuild();
}

void Label::rebuild() {
    safeRelease(_texture);
    _lineCount = 0;
    if (_fontType == FontType::None) {
        setContentSize(Size(_boxWidth, _boxHeight));
        return;
    }
    const std::u32string text = decodeUtf8(_text);

    // Glyph source.
    FT_Face face = nullptr;
    FT_UInt pixelSize = 0;
    std::shared_ptr<BMFontData> bm;
    float ascender = 0, lineHeight = 0;
    int outline = 0;
    if (_fontType == FontType::BMFont) {
        bm = loadBMFont(_bmFontPath);
        if (!bm) return;
        lineHeight = bm->lineHeight;
    } else {
        face = FreeTypeLibrary::get().face(_resolvedFontFile);
        if (!face) return;
        float size = _fontType == FontType::TTF ? _ttfConfig.fontSize : _systemFontSize;
        pixelSize = static_cast<FT_UInt>(std::max(1.0f, std::round(size)));
        FreeTypeLibrary::get().setPixelSize(face, pixelSize);
        ascender = face->size->metrics.ascender / 64.0f;
        lineHeight = face->size->metrics.height / 64.0f;
        outline = _outlineSize;
    }
    std::map<char32_t, GlyphMetrics> glyphs;  // bitmap fonts
    auto& cache = FreeTypeLibrary::get().glyphCache();
    if (cache.size() > FreeTypeLibrary::kMaxCachedGlyphs) cache.clear();
    FT_Stroker stroker = nullptr;
    if (face && outline > 0) {
        FT_Stroker_New(FreeTypeLibrary::get().library(), &stroker);
        FT_Stroker_Set(stroker, outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }
    auto glyphFor = [&](char32_t cp) -> const GlyphMetrics& {
        const FreeTypeLibrary::GlyphKey key(face, pixelSize, outline, cp);
        if (!bm) {
            auto cached = cache.find(key);
            if (cached != cache.end()) return cached->second;
        } else {
            auto it = glyphs.find(cp);
            if (it != glyphs.end()) return it->second;
        }
        GlyphMetrics g;
        if (bm) {
            auto c = bm->chars.find(cp);
            if (c != bm->chars.end()) {
                const auto& ch = c->second;
                g.advance = static_cast<float>(ch.xadvance);
                g.fill.rgba = true;
                g.fill.width = ch.width;
                g.fill.height = ch.height;
                g.fill.left = ch.xoffset;
                g.fill.top = ch.yoffset;
                g.fill.pixels.resize(static_cast<size_t>(ch.width) * ch.height * 4);
                for (int y = 0; y < ch.height; ++y)
                    for (int x = 0; x < ch.width; ++x) {
                        Color4B p = bm->pagePixel(ch.x + x, ch.y + y);
                        unsigned char* d = &g.fill.pixels[(static_cast<size_t>(y) * ch.width + x) * 4];
                        d[0] = p.r;
                        d[1] = p.g;
                        d[2] = p.b;
                        d[3] = p.a;
                    }
            }
        } else if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) == 0) {
            g.advance = face->glyph->advance.x / 64.0f;
            FT_Glyph glyph = nullptr;
            if (FT_Get_Glyph(face->glyph, &glyph) == 0) {
                if (stroker) {
                    FT_Glyph stroked = nullptr;
                    if (FT_Get_Glyph(face->glyph, &stroked) == 0 &&
                        FT_Glyph_StrokeBorder(&stroked, stroker, 0, 1) == 0)
                        g.outline = toBitmap(stroked);
                }
                g.fill = toBitmap(glyph);
            }
        }
        if (!bm) return cache.emplace(key, std::move(g)).first->second;
        return glyphs.emplace(cp, std::move(g)).first->second;
    };
    auto kerning = [&](char32_t a, char32_t b) -> float {
        if (bm) {
            auto k = bm->kerning.find({a, b});
            return k == bm->kerning.end() ? 0.0f : static_cast<float>(k->second);
        }
        if (!FT_HAS_KERNING(face)) return 0.0f;
        FT_Vector delta;
        FT_Get_Kerning(face, FT_Get_Char_Index(face, a), FT_Get_Char_Index(face, b), FT_KERNING_DEFAULT,
                       &delta);
        return delta.x / 64.0f;
    };

    // Lines: explicit breaks, then greedy wrapping at spaces (or anywhere in a word too long).
    const float wrap = _maxLineWidth > 0 ? _maxLineWidth : (_boxWidth > 0 ? _boxWidth : 0);
    std::vector<std::u32string> lines;
    auto measure = [&](const std::u32string& line) {
        float w = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            if (i > 0) w += kerning(line[i - 1], line[i]);
            w += glyphFor(line[i]).advance;
        }
        return w;
    };
    {
        std::u32string current;
        auto flushParagraph = [&](const std::u32string& para) {
            if (wrap <= 0) {
                lines.push_back(para);
                return;
            }
            std::u32string line;
            size_t i = 0;
            while (i < para.size()) {
                size_t end = para.find(U' ', i);
                if (end == std::u32string::npos) end = para.size();
                std::u32string word = para.substr(i, end - i);
                std::u32string candidate = line.empty() ? word : line + U' ' + word;
                if (measure(candidate) <= wrap || line.empty()) {
                    if (measure(candidate) > wrap && line.empty()) {
                        // Break a word wider than the line.
                        std::u32string piece;
                        for (char32_t c : word) {
                            if (!piece.empty() && measure(piece + c) > wrap) {
                                lines.push_back(piece);
                                piece.clear();
                            }
                            piece += c;
                        }
                        line = piece;
                    } else {
                        line = candidate;
                    }
                } else {
                    lines.push_back(line);
                    line = word;
                }
                i = end + 1;
            }
            lines.push_back(line);
        };
        for (char32_t c : text) {
            if (c == U'\n') {
                flushParagraph(current);
                current.clear();
            } else {
                current += c;
            }
        }
        flushParagraph(current);
    }
    _lineCount = text.empty() ? 0 : lines.size();

    float textWidth = 0;
    std::vector<float> widths;
    for (const auto& l : lines) {
        widths.push_back(measure(l));
        textWidth = std::max(textWidth, widths.back());
    }
    const float step = lineHeight + _lineSpacing;
    const float textHeight = lines.empty() ? 0 : lineHeight + step * (lines.size() - 1);
    const int pad = outline;
    const int shadowX = _shadow ? static_cast<int>(std::ceil(std::fabs(_shadowOffset.width))) : 0;
    const int shadowY = _shadow ? static_cast<int>(std::ceil(std::fabs(_shadowOffset.height))) : 0;
    const float contentW = _boxWidth > 0 ? _boxWidth : textWidth + 2 * pad + shadowX;
    const float contentH = _boxHeight > 0 ? _boxHeight : textHeight + 2 * pad + shadowY;
    setContentSize(Size(contentW, contentH));
    if (text.empty() || contentW < 1 || contentH < 1) {
        if (stroker) FT_Stroker_Done(stroker);
        return;
    }

    const int w = static_cast<int>(std::ceil(contentW)), h = static_cast<int>(std::ceil(contentH));
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4, 0);
    // The shadow moves down-right for a (positive, negative) offset; the text keeps clear of it.
    const float originX = pad + (_shadow && _shadowOffset.width < 0 ? shadowX : 0);
    const float originY = pad + (_shadow && _shadowOffset.height > 0 ? shadowY : 0);
    const float innerW = contentW - 2 * pad - shadowX;
    const float innerH = contentH - 2 * pad - shadowY;
    float top = originY;
    if (_vAlign == TextVAlignment::CENTER)
        top += (innerH - textHeight) / 2;
    else if (_vAlign == TextVAlignment::BOTTOM)
        top += innerH - textHeight;

    auto drawBitmap = [&](const Bitmap& b, float penX, float lineTop, float baseline, const Color4B& color,
                          float dx, float dy) {
        int x0 = static_cast<int>(std::round(penX + b.left + dx));
        int y0 = b.rgba ? static_cast<int>(std::round(lineTop + b.top + dy))
                        : static_cast<int>(std::round(baseline - b.top + dy));
        const float cr = color.r / 255.0f, cg = color.g / 255.0f, cb = color.b / 255.0f,
                    ca = color.a / 255.0f;
        for (int y = 0; y < b.height; ++y) {
            int py = y0 + y;
            if (py < 0 || py >= h) continue;
            for (int x = 0; x < b.width; ++x) {
                int px = x0 + x;
                if (px < 0 || px >= w) continue;
                unsigned char* d = &pixels[(static_cast<size_t>(py) * w + px) * 4];
                if (b.rgba) {
                    const unsigned char* s = &b.pixels[(static_cast<size_t>(y) * b.width + x) * 4];
                    float a = s[3] / 255.0f * ca;
                    if (a <= 0) continue;
                    blendPixel(d, s[0] / 255.0f * cr * ca, s[1] / 255.0f * cg * ca, s[2] / 255.0f * cb * ca,
                               a);
                } else {
                    float cov = b.pixels[static_cast<size_t>(y) * b.width + x] / 255.0f;
                    float a = cov * ca;
                    if (a <= 0) continue;
                    blendPixel(d, cr * a, cg * a, cb * a, a);
                }
            }
        }
    };
    // Passes: shadow, outline, fill.
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 0 && !_shadow) continue;
        if (pass == 1 && outline <= 0) continue;
        const float dx = pass == 0 ? _shadowOffset.width : 0;
        const float dy = pass == 0 ? -_shadowOffset.height : 0;
        for (size_t li = 0; li < lines.size(); ++li) {
            const std::u32string& line = lines[li];
            float lineTop = top + step * li;
            float baseline = lineTop + ascender;
            float penX = originX;
            if (_hAlign == TextHAlignment::CENTER)
                penX += (innerW - widths[li]) / 2;
            else if (_hAlign == TextHAlignment::RIGHT)
                penX += innerW - widths[li];
            for (size_t i = 0; i < line.size(); ++i) {
                if (i > 0) penX += kerning(line[i - 1], line[i]);
                const GlyphMetrics& g = glyphFor(line[i]);
                if (pass == 0) {
                    drawBitmap(outline > 0 && !g.outline.pixels.empty() ? g.outline : g.fill, penX, lineTop,
                               baseline, _shadowColor, dx, dy);
                } else if (pass == 1) {
                    drawBitmap(g.outline, penX, lineTop, baseline, _outlineColor, 0, 0);
                } else {
                    drawBitmap(g.fill, penX, lineTop, baseline, _textColor, 0, 0);
                }
                penX += g.advance;
            }
        }
        // The shadow is drawn first, alone in the buffer, so it can be softened in place.
        if (pass == 0 && _shadowBlur > 0) boxBlur(pixels, w, h, std::min(_shadowBlur, 32));
    }
    if (stroker) FT_Stroker_Done(stroker);

    auto* texture = new (std::nothrow) Texture2D();
    if (!texture || !texture->initWithData(pixels.data(), w, h, true)) {
        delete texture;
        return;
    }
    _texture = texture;
    _quad.tl = {{0, contentH, 0}, {}, {0, 0}};
    _quad.bl = {{0, 0, 0}, {}, {0, contentH / h}};
    _quad.tr = {{contentW, contentH, 0}, {}, {contentW / w, 0}};
    _quad.br = {{contentW, 0, 0}, {}, {contentW / w, contentH / h}};
    updateQuadColor();
}

void Label::updateQuadColor() {
    const unsigned o = _displayedOpacity;
    Color4B c(static_cast<uint8_t>((_displayedColor.r * o + 127) / 255),
              static_cast<uint8_t>((_displayedColor.g * o + 127) / 255),
              static_cast<uint8_t>((_displayedColor.b * o + 127) / 255), static_cast<uint8_t>(o));
    _quad.tl.colors = _quad.bl.colors = _quad.tr.colors = _quad.br.colors = c;
}

void Label::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    updateQuadColor();
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    updateQuadColor();
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || !_texture) return;
    QuadCommand cmd;
    cmd.globalZOrder = _globalZOrder;
    cmd.texture = _texture;
    cmd.blendFunc = _blendFunc;
    cmd.quads = &_quad;
    cmd.quadCount = 1;
    cmd.modelView = transform;
    renderer->addCommand(cmd);
}

}  // namespace engine
