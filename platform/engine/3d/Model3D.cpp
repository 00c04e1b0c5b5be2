/*
 * Reads a model file through Assimp into arrays of nodes, materials, meshes and animations, and
 * samples animation channels into local matrices. load() needs its order: nodes come first because
 * bones, meshes and channels refer to them by index, and materials come before meshes because
 * readMesh checks material indices against their count. What the model keeps is copied out of the
 * Assimp scene, which dies with the importer when load() returns. An unreadable scene, a mesh that
 * readMesh refuses or a model without triangles gives null and a log line, not a partly filled
 * model.
 */
#include "engine/3d/Model3D.h"

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "engine/3d/Matrix3D.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {

const char* const kTag = "engine";

// Assimp reads the model and the files it names (buffers, textures) through the engine's file
// utilities, so the delegate that decrypts packaged assets applies to models too.
class FileStream : public Assimp::IOStream {
  public:
    explicit FileStream(std::vector<unsigned char> bytes) : _bytes(std::move(bytes)) {}
    size_t Read(void* buffer, size_t size, size_t count) override {
        if (size == 0) return 0;
        // Counts whole items, as fread does: with 10 bytes left, size 4 and count 5, two items are
        // copied, _pos moves by 8 and the last 2 bytes stay unread. The subtraction relies on _pos
        // never passing the end, which Seek keeps true.
        const size_t available = (_bytes.size() - _pos) / size;
        const size_t n = std::min(count, available);
        if (n) std::memcpy(buffer, _bytes.data() + _pos, n * size);
        _pos += n * size;
        return n;
    }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    aiReturn Seek(size_t offset, aiOrigin origin) override {
        size_t base = origin == aiOrigin_SET ? 0 : origin == aiOrigin_CUR ? _pos : _bytes.size();
        // Compares the offset with the room left after base, so the sum cannot overflow. In a 100
        // byte file at position 40, a seek of 70 from the current position exceeds the 60 left and
        // fails with _pos unchanged.
        if (offset > _bytes.size() - std::min(base, _bytes.size())) return aiReturn_FAILURE;
        _pos = base + offset;
        return aiReturn_SUCCESS;
    }
    size_t Tell() const override { return _pos; }
    size_t FileSize() const override { return _bytes.size(); }
    void Flush() override {}

  private:
    std::vector<unsigned char> _bytes;
    size_t _pos = 0;
};

class FileSystem : public Assimp::IOSystem {
  public:
    bool Exists(const char* file) const override { return FileUtils::getInstance()->isFileExist(file); }
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* file, const char* mode) override {
        // The stream is read-only, so modes that write or append are refused before the file is
        // looked up.
        if (!mode || std::strchr(mode, 'w') || std::strchr(mode, 'a')) return nullptr;
        std::vector<unsigned char> bytes;
        if (!FileUtils::getInstance()->isFileExist(file) ||
            !FileUtils::getInstance()->getContents(file, bytes))
            return nullptr;
        // The importer holds the stream from here on and gives it back through Close(), which
        // deletes it.
        return new FileStream(std::move(bytes));
    }
    void Close(Assimp::IOStream* stream) override { delete stream; }
};

Mat4 toMat4(const aiMatrix4x4& a) {
    Mat4 r;
    // Assimp indexes by row and then column, Mat4 stores column after column. The translation in
    // a[0][3], a[1][3], a[2][3] thus lands in m[12], m[13], m[14].
    for (unsigned row = 0; row < 4; ++row)
        for (unsigned col = 0; col < 4; ++col) r.m[col * 4 + row] = a[row][col];
    return r;
}

bool finiteMatrix(const Mat4& m) {
    for (float v : m.m)
        if (!std::isfinite(v)) return false;
    return true;
}

void addNodes(const aiNode* node, int parent, Model3D& model, std::map<const aiNode*, int>& index) {
    // The node's index is its place in the array, taken before the push. Parents are pushed before
    // their children, so a parent's index is always smaller than its child's, and the root, with
    // parent -1, is 0.
    const int self = static_cast<int>(model.nodes.size());
    Model3D::Node n;
    n.name = node->mName.C_Str();
    n.parent = parent;
    n.local = toMat4(node->mTransformation);
    if (!finiteMatrix(n.local)) n.local = Mat4();
    model.nodes.push_back(n);
    index[node] = self;
    for (unsigned i = 0; i < node->mNumChildren; ++i) addNodes(node->mChildren[i], self, model, index);
}

void collectMeshNodes(const aiNode* node, const std::map<const aiNode*, int>& index,
                      std::vector<int>& meshNode) {
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        const unsigned m = node->mMeshes[i];
        // The first node in depth-first order that uses a mesh becomes its node; later uses do not
        // replace it. at() cannot miss, because addNodes has indexed the same tree.
        if (m < meshNode.size() && meshNode[m] < 0) meshNode[m] = index.at(node);
    }
    for (unsigned i = 0; i < node->mNumChildren; ++i) collectMeshNodes(node->mChildren[i], index, meshNode);
}

// Keeps the four largest weights of a vertex, normalised to a sum of 1.
void addWeight(float* weights, float* bones, float weight, int bone) {
    // Unused slots hold weight 0 and so are filled first; after that a new weight must beat the
    // smallest kept one. With 0.5, 0.2, 0.2, 0.1 in place, a weight of 0.15 replaces the 0.1.
    // Nothing is rescaled here: readMesh divides by the sum once all bones are in.
    int smallest = 0;
    for (int i = 1; i < 4; ++i)
        if (weights[i] < weights[smallest]) smallest = i;
    if (weight > weights[smallest]) {
        weights[smallest] = weight;
        bones[smallest] = static_cast<float>(bone);
    }
}

bool readMesh(const aiMesh* in, const Model3D& model, const std::map<std::string, int>& nodeByName,
              Model3D::Mesh& out, std::string& why) {
    out.name = in->mName.C_Str();
    // An index outside the materials read so far becomes -1, so the materials must be loaded
    // before this call.
    out.material = static_cast<int>(in->mMaterialIndex) < static_cast<int>(model.materials.size())
                       ? static_cast<int>(in->mMaterialIndex)
                       : -1;
    // Indices are stored as uint16_t, so every vertex number has to fit in 16 bits.
    if (in->mNumVertices > 65535) {
        why = "mesh " + out.name + " has more than 65535 vertices";
        return false;
    }
    // Mesh::calculateAABB keeps its palette in a stack array sized by kMaxBones; a larger mesh
    // would write past it.
    if (in->mNumBones > static_cast<unsigned>(Model3D::kMaxBones)) {
        why = "mesh " + out.name + " has more than 32 bones";
        return false;
    }
    const size_t n = in->mNumVertices;
    out.vertices.assign(n * Model3D::kVertexFloats, 0.0f);
    const aiVector3D* uv = in->HasTextureCoords(0) ? in->mTextureCoords[0] : nullptr;
    for (size_t v = 0; v < n; ++v) {
        // Floats per vertex: 0 to 2 position, 3 and 4 texture coordinates, 5 to 8 weights, 9 to 12
        // bone indices. Mesh.cpp uses the same offsets for its attribute pointers and its box, so
        // they must change together.
        float* o = &out.vertices[v * Model3D::kVertexFloats];
        o[0] = in->mVertices[v].x;
        o[1] = in->mVertices[v].y;
        o[2] = in->mVertices[v].z;
        if (uv) {
            o[3] = uv[v].x;
            o[4] = uv[v].y;
        }
        if (in->mNumBones == 0) o[5] = 1;  // rigid: all weight on palette entry 0, the mesh's node
    }
    for (unsigned b = 0; b < in->mNumBones; ++b) {
        const aiBone* bone = in->mBones[b];
        auto it = nodeByName.find(bone->mName.C_Str());
        if (it == nodeByName.end()) {
            why = std::string("bone ") + bone->mName.C_Str() + " names no node";
            return false;
        }
        // A bone's place in out.bones equals b, the number addWeight stores in the vertices, so no
        // bone may be skipped or reordered.
        out.bones.push_back({it->second, toMat4(bone->mOffsetMatrix)});
        for (unsigned w = 0; w < bone->mNumWeights; ++w) {
            const aiVertexWeight& vw = bone->mWeights[w];
            // Written as a negated comparison so that a NaN weight is dropped along with zero and
            // negative ones.
            if (vw.mVertexId >= n || !(vw.mWeight > 0)) continue;
            float* o = &out.vertices[vw.mVertexId * Model3D::kVertexFloats];
            addWeight(o + 5, o + 9, vw.mWeight, static_cast<int>(b));
        }
    }
    if (in->mNumBones > 0) {
        for (size_t v = 0; v < n; ++v) {
            float* w = &out.vertices[v * Model3D::kVertexFloats + 5];
            // Dropped or uneven weights would otherwise shrink or stretch the vertex: 0.4 and 0.4
            // become 0.5 and 0.5.
            const float sum = w[0] + w[1] + w[2] + w[3];
            if (sum > 0) {
                for (int i = 0; i < 4; ++i) w[i] /= sum;
            } else {
                // A vertex no bone holds stays where the first bone puts it.
                w[0] = 1;
            }
        }
    }
    // influences ends as the highest weight slot in use by any vertex, plus one. Slots are scanned
    // from the top and only above the count reached so far: weights 0.5, 0, 0.5, 0 raise it to 3,
    // even though just two are set.
    for (size_t v = 0; v < n; ++v) {
        const float* w = &out.vertices[v * Model3D::kVertexFloats + 5];
        for (int i = 3; i >= out.influences; --i)
            if (w[i] != 0) out.influences = i + 1;
    }
    // Runs after the weights are divided, so it also catches the NaN that an infinite weight turns
    // into there.
    for (size_t v = 0; v < out.vertices.size(); ++v) {
        if (!std::isfinite(out.vertices[v])) {
            why = "mesh " + out.name + " has a vertex that is not a number";
            return false;
        }
    }
    out.indices.reserve(static_cast<size_t>(in->mNumFaces) * 3);
    for (unsigned f = 0; f < in->mNumFaces; ++f) {
        const aiFace& face = in->mFaces[f];
        if (face.mNumIndices != 3) continue;  // points and lines are not drawn
        bool inRange = true;
        for (unsigned k = 0; k < 3; ++k) inRange = inRange && face.mIndices[k] < n;
        // A face that names a vertex the mesh does not have is left out whole, which keeps the
        // index list in groups of three.
        if (!inRange) continue;
        for (unsigned k = 0; k < 3; ++k) out.indices.push_back(static_cast<uint16_t>(face.mIndices[k]));
    }
    return true;
}

Model3D::Material readMaterial(const aiMaterial* in, const std::string& directory) {
    Model3D::Material m;
    aiColor4D colour;
    // The base colour wins and the diffuse colour is the fallback; with neither, the material
    // keeps its default colour. The texture below is chosen in the same order.
    if (in->Get(AI_MATKEY_BASE_COLOR, colour) == AI_SUCCESS ||
        in->Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS)
        m.color = Color4F(colour.r, colour.g, colour.b, colour.a);
    aiString path;
    if (in->GetTexture(aiTextureType_BASE_COLOR, 0, &path) == AI_SUCCESS ||
        in->GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS) {
        const std::string file = path.C_Str();
        if (!file.empty() && file[0] == '*') {
            Log::print(kTag, "Sprite3D: embedded texture %s is not read; the mesh is drawn untextured",
                       file.c_str());
        } else if (!file.empty()) {
            // A relative path is taken from the model's directory. The two strings are joined as
            // they are, so any separator has to be in directory already.
            m.texture = FileUtils::getInstance()->isAbsolutePath(file) ? file : directory + file;
        }
    }
    return m;
}

template <typename K, typename F>
void readKeys(const K* keys, unsigned count, double ticksPerSecond, F convert) {
    // Key times become seconds: tick 50 at 25 ticks per second is 2.0.
    for (unsigned i = 0; i < count; ++i)
        convert(static_cast<float>(keys[i].mTime / ticksPerSecond), keys[i].mValue);
}

}  // namespace

std::shared_ptr<Model3D> Model3D::load(const std::string& fullPath, const std::string& name) {
    Assimp::Importer importer;
    importer.SetIOHandler(new FileSystem());  // the importer owns it
    // Triangulation and sorting by primitive type leave points and lines in meshes of their own,
    // whose faces readMesh skips. Flipping the texture coordinates puts their origin at the top
    // left.
    const unsigned flags = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                           aiProcess_LimitBoneWeights | aiProcess_SortByPType | aiProcess_FlipUVs |
                           aiProcess_ValidateDataStructure;
    const aiScene* scene = nullptr;
    try {
        scene = importer.ReadFile(fullPath, flags);
    } catch (...) {
        scene = nullptr;
    }
    // An exception from the importer was turned into a null scene above, so it takes the same way
    // out as an ordinary read error.
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        Log::print(kTag, "Sprite3D: cannot read model %s: %s", name.c_str(), importer.GetErrorString());
        return nullptr;
    }
    auto model = std::make_shared<Model3D>();
    model->name = name;
    model->fullPath = fullPath;
    std::map<const aiNode*, int> index;
    addNodes(scene->mRootNode, -1, *model, index);
    std::map<std::string, int> nodeByName;
    // Runs backwards so that among nodes of the same name the first one is written last and wins,
    // the same node findNode() returns.
    for (size_t i = model->nodes.size(); i-- > 0;) nodeByName[model->nodes[i].name] = static_cast<int>(i);

    const std::string directory = FileUtils::directoryOf(name);
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
        model->materials.push_back(readMaterial(scene->mMaterials[i], directory));

    std::vector<int> meshNode(scene->mNumMeshes, -1);
    collectMeshNodes(scene->mRootNode, index, meshNode);
    size_t triangles = 0;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        Mesh mesh;
        std::string why;
        if (!readMesh(scene->mMeshes[i], *model, nodeByName, mesh, why)) {
            Log::print(kTag, "Sprite3D: cannot read model %s: %s", name.c_str(), why.c_str());
            return nullptr;
        }
        // A mesh that no node refers to hangs on the root, node 0.
        mesh.node = meshNode[i] >= 0 ? meshNode[i] : 0;
        triangles += mesh.indices.size() / 3;
        model->meshes.push_back(std::move(mesh));
    }
    if (triangles == 0) {
        Log::print(kTag, "Sprite3D: cannot read model %s: no triangles", name.c_str());
        return nullptr;
    }

    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
        const aiAnimation* in = scene->mAnimations[a];
        // Files may leave the tick rate at 0; 25 per second is used then, which also keeps the
        // divisions below from dividing by zero.
        const double tps = in->mTicksPerSecond > 0 ? in->mTicksPerSecond : 25.0;
        Animation anim;
        anim.name = in->mName.C_Str();
        anim.duration = static_cast<float>(in->mDuration / tps);
        if (!std::isfinite(anim.duration) || anim.duration < 0) anim.duration = 0;
        for (unsigned c = 0; c < in->mNumChannels; ++c) {
            const aiNodeAnim* ch = in->mChannels[c];
            auto it = nodeByName.find(ch->mNodeName.C_Str());
            // A channel for an unknown node is skipped and the animation kept, whereas a bone
            // without a node fails the whole model.
            if (it == nodeByName.end()) continue;
            Channel channel;
            channel.node = it->second;
            readKeys(ch->mPositionKeys, ch->mNumPositionKeys, tps, [&](float t, const aiVector3D& v) {
                channel.positions.push_back({t, Vec3{v.x, v.y, v.z}});
            });
            readKeys(ch->mRotationKeys, ch->mNumRotationKeys, tps, [&](float t, const aiQuaternion& q) {
                channel.rotations.push_back({t, Quaternion{q.x, q.y, q.z, q.w}});
            });
            readKeys(ch->mScalingKeys, ch->mNumScalingKeys, tps, [&](float t, const aiVector3D& v) {
                channel.scales.push_back({t, Vec3{v.x, v.y, v.z}});
            });
            anim.channels.push_back(std::move(channel));
        }
        model->animations.push_back(std::move(anim));
    }
    return model;
}

int Model3D::findNode(const std::string& nodeName) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == nodeName) return static_cast<int>(i);
    return -1;
}

int Model3D::findAnimation(const std::string& animationName) const {
    // An empty name asks for the first animation, or gives -1 when the model has none.
    if (animationName.empty()) return animations.empty() ? -1 : 0;
    for (size_t i = 0; i < animations.size(); ++i)
        if (animations[i].name == animationName) return static_cast<int>(i);
    return -1;
}

namespace {

// The two keys around `t` and the blend between them.
template <typename T>
bool bracket(const std::vector<Model3D::Key<T>>& keys, float t, const T** a, const T** b, float* f) {
    if (keys.empty()) return false;
    // Outside the keyed range the nearest end key holds: both pointers go to it with a blend of 0,
    // so nothing is extrapolated. The pointers reach into keys and are valid only while that
    // vector is unchanged.
    if (t <= keys.front().time || keys.size() == 1) {
        *a = *b = &keys.front().value;
        *f = 0;
        return true;
    }
    if (t >= keys.back().time) {
        *a = *b = &keys.back().value;
        *f = 0;
        return true;
    }
    // Finds the first key later than t; the keys must be sorted by time. The checks above place t
    // after the first key and before the last, so next - 1 exists and next is not the end. With
    // keys at 0, 1 and 3 and t = 1.5, prev is 1, next is 3 and the blend is 0.5 / 2 = 0.25.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float time, const Model3D::Key<T>& k) { return time < k.time; });
    auto prev = next - 1;
    const float span = next->time - prev->time;
    *a = &prev->value;
    *b = &next->value;
    *f = span > 0 ? (t - prev->time) / span : 0;
    return true;
}

Vec3 lerp(const Vec3& a, const Vec3& b, float f) {
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

// Normalised linear blend along the shorter arc (close to a slerp for the small steps between
// keys).
Model3D::Quaternion nlerp(const Model3D::Quaternion& a, const Model3D::Quaternion& b, float f) {
    // q and -q are the same rotation. A negative dot product means b lies on the far side, so its
    // sign is flipped to avoid turning the long way round.
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    const float s = d < 0 ? -1.0f : 1.0f;
    Model3D::Quaternion q{a.x + (s * b.x - a.x) * f, a.y + (s * b.y - a.y) * f, a.z + (s * b.z - a.z) * f,
                          a.w + (s * b.w - a.w) * f};
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(l > 0)) return Model3D::Quaternion{};
    return {q.x / l, q.y / l, q.z / l, q.w / l};
}

// Splits an affine matrix into translation, rotation and scale (no shear).
void decompose(const Mat4& m, Vec3& t, Model3D::Quaternion& q, Vec3& s) {
    t = {m.m[12], m.m[13], m.m[14]};
    s = {std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2]),
         std::sqrt(m.m[4] * m.m[4] + m.m[5] * m.m[5] + m.m[6] * m.m[6]),
         std::sqrt(m.m[8] * m.m[8] + m.m[9] * m.m[9] + m.m[10] * m.m[10])};
    float r[9] = {0};
    const float sc[3] = {s.x, s.y, s.z};
    // Dividing each column by its length leaves pure rotation; a column of zero scale becomes
    // zeros instead of a division by zero.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) r[col * 3 + row] = sc[col] > 0 ? m.m[col * 4 + row] / sc[col] : 0;
    // The quaternion part with a dependable size is found first and the others are divided by it.
    // A positive trace picks w; otherwise the largest diagonal entry picks x, y or z, which keeps
    // the root away from zero. A half turn about x has diagonal 1, -1, -1 and trace -1, so k = 2 *
    // sqrt(4) = 4 and x = 1.
    const float trace = r[0] + r[4] + r[8];
    if (trace > 0) {
        const float k = 0.5f / std::sqrt(trace + 1);
        q = {(r[5] - r[7]) * k, (r[6] - r[2]) * k, (r[1] - r[3]) * k, 0.25f / k};
    } else if (r[0] > r[4] && r[0] > r[8]) {
        const float k = 2 * std::sqrt(1 + r[0] - r[4] - r[8]);
        q = {0.25f * k, (r[3] + r[1]) / k, (r[6] + r[2]) / k, (r[5] - r[7]) / k};
    } else if (r[4] > r[8]) {
        const float k = 2 * std::sqrt(1 + r[4] - r[0] - r[8]);
        q = {(r[3] + r[1]) / k, 0.25f * k, (r[7] + r[5]) / k, (r[6] - r[2]) / k};
    } else {
        const float k = 2 * std::sqrt(1 + r[8] - r[0] - r[4]);
        q = {(r[6] + r[2]) / k, (r[7] + r[5]) / k, 0.25f * k, (r[1] - r[3]) / k};
    }
}

}  // namespace

Mat4 Model3D::sampleChannel(const Channel& channel, float seconds, const Mat4& bindLocal) {
    Vec3 t, s;
    Quaternion q;
    // The bind transform supplies the starting values, so a channel with only rotation keys keeps
    // the node's own translation and scale. Each track is bracketed separately, as their key times
    // may differ.
    decompose(bindLocal, t, q, s);
    const Vec3 *va = nullptr, *vb = nullptr;
    const Quaternion *qa = nullptr, *qb = nullptr;
    float f = 0;
    if (bracket(channel.positions, seconds, &va, &vb, &f)) t = lerp(*va, *vb, f);
    if (bracket(channel.rotations, seconds, &qa, &qb, &f)) q = nlerp(*qa, *qb, f);
    if (bracket(channel.scales, seconds, &va, &vb, &f)) s = lerp(*va, *vb, f);
    // Applied right to left: scale, then rotation, then translation, so the scale acts along the
    // node's own axes and does not touch the translation.
    return Mat4::translation(t.x, t.y, t.z) * Matrix3D::fromQuaternion(q.x, q.y, q.z, q.w) *
           Mat4::scaling(s.x, s.y, s.z);
}

}  // namespace engine
