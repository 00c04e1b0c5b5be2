#pragma once
// Texture atlas in the published atlas text format: pages (one picture each) holding regions.
//
// Text rules: lines end in LF (a CR before it is dropped) and are trimmed. A page name is the first
// non-empty line of the text or the first non-empty line after an empty one; the "key: value"
// lines right after it are page settings (size, format, filter, repeat; "size" is optional); every
// other line without a colon starts a region, whose settings follow (rotate, xy, size, orig,
// offset, index; others are ignored). Numbers keep their whole part only ("128.000000" is 128,
// "-64.000000" is -64).
//
// Page pictures come through an `AtlasTextureLoader`, so parsing never touches GL; the loader
// decides what a page's renderer object is and reports its pixel size, which overrides "size".
// Thread: an atlas may be built on any thread if its loader allows it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skel {

struct AtlasPage {
    enum class Filter {
        Nearest,
        Linear,
        MipMap,
        MipMapNearestNearest,
        MipMapLinearNearest,
        MipMapNearestLinear,
        MipMapLinearLinear
    };
    enum class Wrap { ClampToEdge, Repeat };

    std::string name;
    std::string format = "RGBA8888";
    Filter minFilter = Filter::Nearest, magFilter = Filter::Nearest;
    Wrap uWrap = Wrap::ClampToEdge, vWrap = Wrap::ClampToEdge;
    int width = 0, height = 0;       // pixels
    void* rendererObject = nullptr;  // from the loader, handed back to it on dispose
};

struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr;
    int x = 0, y = 0, width = 0, height = 0;    // pixels in the page, y down
    int originalWidth = 0, originalHeight = 0;  // untrimmed size; a negative height flips vertically
    int offsetX = 0, offsetY = 0;               // trimmed picture's offset inside the original
    int index = -1;
    bool rotate = false;
    float u = 0, v = 0, u2 = 0, v2 = 0;  // page-normalised corners (v down)
};

// Load answers true with the page's renderer object (may be null) and pixel size; false when the
// picture cannot be had (the atlas then fails). Unload gets back each object a load returned.
struct AtlasTextureLoader {
    struct Result {
        void* rendererObject = nullptr;
        int width = 0, height = 0;
    };
    std::function<bool(AtlasPage& page, const std::string& path, Result& out)> load;
    std::function<void(void* rendererObject)> unload;
};

class Atlas {
  public:
    // Reads the file through engine::FileUtils; page names are prefixed with the
    // folder of `path` as given. Null with a log line when the file is missing, damaged, or a page
    // picture cannot be loaded.
    static std::unique_ptr<Atlas> createFromFile(const std::string& path);
    static std::unique_ptr<Atlas> createFromFile(const std::string& path, const AtlasTextureLoader& loader);
    // `dir` is prefixed to page names ("" keeps them as written; give it with its trailing "/").
    static std::unique_ptr<Atlas> createFromText(const std::string& text, const std::string& dir);
    static std::unique_ptr<Atlas> createFromText(const std::string& text, const std::string& dir,
                                                 const AtlasTextureLoader& loader);

    // The loader used by the overloads without one; process-wide, thread-safe. An empty loader
    // (the default) reads no pictures: pages take "size" and have no renderer object.
    static void setDefaultTextureLoader(const AtlasTextureLoader& loader);
    static AtlasTextureLoader defaultTextureLoader();

    // Unloads every page's renderer object through the loader that loaded it.
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // First region of that name, or null.
    AtlasRegion* findRegion(const std::string& name) const;
    const std::vector<std::unique_ptr<AtlasPage>>& pages() const { return _pages; }
    const std::vector<std::unique_ptr<AtlasRegion>>& regions() const { return _regions; }

  private:
    Atlas() = default;
    bool parse(const std::string& text, const std::string& dir, const std::string& sourceName);

    std::vector<std::unique_ptr<AtlasPage>> _pages;
    std::vector<std::unique_ptr<AtlasRegion>> _regions;
    AtlasTextureLoader _loader;
};

}  // namespace skel
