#pragma once
// One file format of the stand-in pack. A writer turns a manifest entry (a JSON object naming the
// output path under its kind's key) into files through the pack, and may ask the pack for the
// files its output names (pictures of a layout, the page of an atlas).

#include <rapidjson/document.h>

#include <string>

namespace assetgen {

class AssetPack;

class AssetWriter {
  public:
    virtual ~AssetWriter() = default;
    // The manifest key that names this kind's output path, e.g. "picture".
    virtual const char* kind() const = 0;
    // Plans the files the entry names (pictures of a layout, the animation a layout plays on a
    // skeleton), before anything is written, so that they join what the manifests plan.
    virtual void plan(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
        (void)path, (void)entry, (void)pack;
    }
    // False (after a message on stderr naming the path) when the entry cannot be written. Runs
    // on a worker thread, next to other writers: it may read the plan but must not add to it.
    virtual bool write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) = 0;
    // Whether two entries for one path combine by joining their arrays (skeletons gather bones,
    // slots and skins from several manifests) instead of the later members replacing the earlier.
    virtual bool joinsArrays() const { return false; }
};

}  // namespace assetgen
