#pragma once
// The asset files that the compiled-in item, clothing and model tables name, collected from the
// rows themselves, so that the stand-in asset pack and its checks follow the data.

#include <string>
#include <vector>

class TableAssetFiles {
  public:
    // A skeleton the tables load, with the skins and slots their readers put on it.
    struct Skeleton {
        std::string jsonFile;
        std::string atlasFile;
        std::vector<std::string> skins;  // sorted; empty when the readers only use the default skin
        std::vector<std::string> slots;  // sorted; empty when the readers set no slot by name
    };

    // Every picture a row names (icons, item files of drag types 0 and 2, garment pictures) and
    // the fixed pictures of the list cells. Full asset paths, sorted, each once.
    static std::vector<std::string> pictures();

    // The skeletons: item files of drag type 1 (base name + ".json"/".atlas") and the model rows.
    // Sorted by JSON file, each once.
    static std::vector<Skeleton> skeletons();

    // pictures() and each skeleton's JSON and atlas file, sorted, each once.
    static std::vector<std::string> files();
};
