#pragma once
// Reads a manifest: a JSON file {"assets": [entry, ...]}. An entry with a "for" member stands for
// one entry per value: {"for": {"n": [1, 24], "digits": 3}} replaces "{n}" in every text (keys
// too) with 001 … 024; {"for": {"skin": ["a", "b"]}} with each text. Several variables give every
// combination.

#include <string>

#include "AssetPack.h"

namespace assetgen {

class ManifestReader {
  public:
    // Adds every entry of the file to the pack. False with a message on a missing or damaged file
    // or a rejected entry (the other entries are still added).
    static bool read(const std::string& file, AssetPack& pack);
};

}  // namespace assetgen
