#pragma once
// The content of one model file as the 3D sprite draws and animates it: a node hierarchy, meshes
// (triangles with texture coordinates and up to four bone weights per vertex), materials and
// animations. Read with Assimp (any format it knows: glTF 2.0, OBJ, FBX, COLLADA...), then
// immutable and shared by every sprite and animation on the file through Model3DCache.
// Times are in seconds; geometry in the file's units (one unit is one point).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Mat4.h"

namespace engine {

class Model3D {
  public:
    // Floats per vertex in Mesh::vertices: position 3, texture coordinates 2, bone weights 4,
    // bone indices 4 (indices into Mesh::bones, as floats).
    static constexpr int kVertexFloats = 13;
    // Bones one mesh may have: the skinning palette is a uniform array of this size.
    static constexpr int kMaxBones = 32;

    struct Node {
        std::string name;
        int parent = -1;  // index of the parent; parents come before their children
        Mat4 local;       // node -> parent in the bind pose
    };
    struct Bone {
        int node = -1;  // the node that moves the bone
        Mat4 offset;    // model space (bind pose) -> bone space
    };
    struct Mesh {
        std::string name;
        int node = -1;  // the node that places a rigid mesh (skinned ones follow their bones)
        int material = -1;
        std::vector<float> vertices;    // kVertexFloats per vertex
        std::vector<uint16_t> indices;  // triangles
        std::vector<Bone> bones;        // empty: a rigid mesh
        // The weight slots in use: every vertex's non-zero weights lie in the first this many
        // (1 to 4; 1 for a rigid mesh), so skinning may stop there.
        int influences = 1;
        size_t vertexCount() const { return vertices.size() / kVertexFloats; }
    };
    struct Material {
        std::string texture;  // the file as the engine's file utilities name it; "" for none
        Color4F color{1, 1, 1, 1};
    };
    template <typename T>
    struct Key {
        float time;
        T value;
    };
    struct Quaternion {
        float x = 0, y = 0, z = 0, w = 1;
    };
    struct Channel {
        int node = -1;
        std::vector<Key<Vec3>> positions;
        std::vector<Key<Quaternion>> rotations;
        std::vector<Key<Vec3>> scales;
    };
    struct Animation {
        std::string name;
        float duration = 0;
        std::vector<Channel> channels;
    };

    // Reads a model from its full path; null with a log line naming the file and the reason when
    // it is missing, damaged, of a format Assimp does not know, or holds no triangles.
    static std::shared_ptr<Model3D> load(const std::string& fullPath, const std::string& name);

    // The name the model was asked for and its full path.
    std::string name;
    std::string fullPath;
    std::vector<Node> nodes;
    std::vector<Mesh> meshes;
    std::vector<Material> materials;
    std::vector<Animation> animations;

    // -1 when absent.
    int findNode(const std::string& nodeName) const;
    // The file's first animation for an empty name; -1 when absent (or the file has none).
    int findAnimation(const std::string& animationName) const;
    // A node's transform in the bind pose at time `seconds` of an animation channel (keys
    // interpolated, held before the first and after the last).
    static Mat4 sampleChannel(const Channel& channel, float seconds, const Mat4& bindLocal);
};

}  // namespace engine
