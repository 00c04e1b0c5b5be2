#pragma once
// Small glTF 2.0 models for the 3D sprite: the JSON file, its binary buffer beside it (same name,
// ".bin") and its texture.
//   {"gltf": "models/x.gltf", "size": 100, "texture": "models/x.png"}
// The model is a toy of three meshes under a "root" node, in units of `size` s (default 100):
//   "body" a cube of side s around the origin, textured;
//   "arm"  a cube of side 0.3 s on the node "arm" at (0.75 s, 0, 0), textured;
//   "tail" a bar 0.2 s wide from y = 0 to 0.6 s at x = -0.75 s, skinned to the joints
//          "tailBase" (lower half) and "tailTip" (upper half, at 0.3 s above the base).
// Two animations: the first, without a name (the file's default), moves "arm" to x = 1.25 s and
// back over 1 s; "wave" turns "tailTip" 90 degrees about z over 0.5 s. The texture (64 x 64,
// default "<model>.png") is planned as a picture.

#include "AssetWriter.h"

namespace assetgen {

class GltfWriter : public AssetWriter {
  public:
    const char* kind() const override { return "gltf"; }
    void plan(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
    bool write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) override;
};

}  // namespace assetgen
