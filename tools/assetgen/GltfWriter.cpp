/*
 * Builds a small animated model as glTF JSON with a separate binary file: a body, an arm that
 * slides and a skinned tail that bends. plan() asks for the texture, and write() assembles
 * everything in one document. Geometry and animation data go through Buffer, which appends the
 * bytes and returns accessor indexes for the JSON to refer to. Nearly all links in the file are
 * such positions in lists, so the order in which things are pushed matters. RapidJSON moves values
 * on AddMember and PushBack, so a value must be complete before it is added.
 */
#include "GltfWriter.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "AssetPack.h"
#include "Fields.h"
#include "JsonText.h"

namespace assetgen {

namespace {

using rapidjson::Value;

// The component and target codes that glTF takes over from OpenGL; readers go by these numbers.
constexpr int kFloat = 5126;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedByte = 5121;
constexpr int kArrayBuffer = 34962;
constexpr int kElementBuffer = 34963;

// Shared by plan() and write(), so that the picture asked for is the one the model names. Without
// a "texture" member, "m/toy.gltf" uses "m/toy.png".
std::string texturePath(const std::string& path, const rapidjson::Value& entry) {
    return Fields::text(entry, "texture", Fields::withExtension(path, ".png"));
}

// The binary buffer and the accessors over it, one buffer view per accessor.
class Buffer {
  public:
    // Keeps a reference to the document, whose allocator owns all the JSON built here, so the
    // document must outlive the buffer.
    explicit Buffer(rapidjson::Document& doc)
        : _doc(doc), _views(rapidjson::kArrayType), _accessors(rapidjson::kArrayType) {}

    // Floats as `type` ("SCALAR", "VEC2", ...) of `width` components; min/max written when asked.
    int floats(const std::vector<float>& data, const char* type, int width, bool bounds, int target = 0) {
        // Starts beyond any value the model uses, so the first value of each component replaces
        // both limits.
        std::vector<double> lo(width, 1e30), hi(width, -1e30);
        for (size_t i = 0; i < data.size(); ++i) {
            const int k = static_cast<int>(i % width);
            lo[k] = std::min(lo[k], static_cast<double>(data[i]));
            hi[k] = std::max(hi[k], static_cast<double>(data[i]));
        }
        const int view = addView(data.data(), data.size() * sizeof(float), target);
        // The count is in elements, not floats: 72 floats as VEC3 are 24. The reference points
        // into the accessor list and is good only until another accessor is added.
        Value& a = addAccessor(view, kFloat, static_cast<int>(data.size()) / width, type);
        // glTF requires min and max for vertex positions and for the key times of animations.
        if (bounds) {
            auto& al = _doc.GetAllocator();
            Value mn(rapidjson::kArrayType), mx(rapidjson::kArrayType);
            for (int k = 0; k < width; ++k) {
                mn.PushBack(lo[k], al);
                mx.PushBack(hi[k], al);
            }
            a.AddMember("min", mn, al);
            a.AddMember("max", mx, al);
        }
        return static_cast<int>(_accessors.Size()) - 1;
    }
    int indices(const std::vector<uint16_t>& data) {
        const int view = addView(data.data(), data.size() * sizeof(uint16_t), kElementBuffer);
        addAccessor(view, kUnsignedShort, static_cast<int>(data.size()), "SCALAR");
        return static_cast<int>(_accessors.Size()) - 1;
    }
    int joints(const std::vector<uint8_t>& data) {
        const int view = addView(data.data(), data.size(), kArrayBuffer);
        // Four joint numbers per vertex, one byte each, so the count is a quarter of the bytes.
        addAccessor(view, kUnsignedByte, static_cast<int>(data.size()) / 4, "VEC4");
        return static_cast<int>(_accessors.Size()) - 1;
    }
    // Call once, after the last accessor: the view and accessor lists are moved into the document,
    // and byteLength must cover all the bytes.
    void finish(const std::string& binName) {
        auto& al = _doc.GetAllocator();
        Value buffers(rapidjson::kArrayType), buffer(rapidjson::kObjectType);
        buffer.AddMember("byteLength", static_cast<uint64_t>(_bytes.size()), al);
        buffer.AddMember("uri", Value(binName.c_str(), al), al);
        buffers.PushBack(buffer, al);
        _doc.AddMember("buffers", buffers, al);
        _doc.AddMember("bufferViews", _views, al);
        _doc.AddMember("accessors", _accessors, al);
    }
    const std::vector<unsigned char>& bytes() const { return _bytes; }

  private:
    // Each view is padded to start at a multiple of 4, since glTF wants data aligned to its
    // component size: after 6 bytes, two zeros follow and the next view starts at 8.
    int addView(const void* data, size_t size, int target) {
        while (_bytes.size() % 4) _bytes.push_back(0);
        const size_t offset = _bytes.size();
        _bytes.resize(offset + size);
        std::memcpy(_bytes.data() + offset, data, size);
        auto& al = _doc.GetAllocator();
        Value v(rapidjson::kObjectType);
        v.AddMember("buffer", 0, al);
        v.AddMember("byteOffset", static_cast<uint64_t>(offset), al);
        v.AddMember("byteLength", static_cast<uint64_t>(size), al);
        // Left out for animation keys and inverse bind matrices, which are neither vertex nor
        // index data.
        if (target) v.AddMember("target", target, al);
        _views.PushBack(v, al);
        return static_cast<int>(_views.Size()) - 1;
    }
    Value& addAccessor(int view, int componentType, int count, const char* type) {
        auto& al = _doc.GetAllocator();
        Value a(rapidjson::kObjectType);
        a.AddMember("bufferView", view, al);
        a.AddMember("componentType", componentType, al);
        a.AddMember("count", count, al);
        a.AddMember("type", Value(type, al), al);
        _accessors.PushBack(a, al);
        return _accessors[_accessors.Size() - 1];
    }

    rapidjson::Document& _doc;
    Value _views;
    Value _accessors;
    std::vector<unsigned char> _bytes;
};

// A box from (x0, y0, z0) to (x1, y1, z1): four vertices per face so each face maps the whole
// texture.
struct Box {
    // Three floats per vertex in positions and two in uvs, in the same vertex order.
    std::vector<float> positions, uvs;
    std::vector<uint16_t> indices;
};

Box makeBox(float x0, float y0, float z0, float x1, float y1, float z1) {
    Box b;
    // Corners run counter-clockwise seen from outside, which glTF takes as the front of a
    // triangle. Swapping two would turn the face inward and hide it where back faces are culled.
    const float faces[6][4][3] = {
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},  // front (+z)
        {{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}},  // back
        {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}},  // left
        {{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}},  // right
        {{x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}},  // top
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},  // bottom
    };
    // glTF puts v 0 at the top edge of the image, so the lower left corner of a face gets (0, 1).
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int f = 0; f < 6; ++f) {
        // The number of vertices so far: 0 for the first face and 4 for the second, whose
        // triangles are then 4, 5, 6 and 4, 6, 7. A box ends with 24 vertices and 36 indices.
        const uint16_t base = static_cast<uint16_t>(b.positions.size() / 3);
        for (int v = 0; v < 4; ++v) {
            b.positions.insert(b.positions.end(), faces[f][v], faces[f][v] + 3);
            b.uvs.insert(b.uvs.end(), uv[v], uv[v] + 2);
        }
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        for (uint16_t q : quad) b.indices.push_back(static_cast<uint16_t>(base + q));
    }
    return b;
}

Value node(rapidjson::Document& doc, const char* name, std::initializer_list<int> children,
           std::initializer_list<float> translation = {}) {
    auto& al = doc.GetAllocator();
    Value n(rapidjson::kObjectType);
    n.AddMember("name", Value(name, al), al);
    // Members without content are left out, because glTF does not allow an empty children list.
    if (children.size()) {
        Value c(rapidjson::kArrayType);
        for (int i : children) c.PushBack(i, al);
        n.AddMember("children", c, al);
    }
    if (translation.size()) {
        Value t(rapidjson::kArrayType);
        for (float f : translation) t.PushBack(f, al);
        n.AddMember("translation", t, al);
    }
    return n;
}

// Returns a list holding one primitive, as a mesh expects. Joints and weights of -1 mean an
// unskinned mesh and leave those attributes out.
Value primitive(rapidjson::Document& doc, int position, int uv, int indices, int joints = -1,
                int weights = -1) {
    auto& al = doc.GetAllocator();
    Value attributes(rapidjson::kObjectType);
    attributes.AddMember("POSITION", position, al);
    attributes.AddMember("TEXCOORD_0", uv, al);
    if (joints >= 0) attributes.AddMember("JOINTS_0", joints, al);
    if (weights >= 0) attributes.AddMember("WEIGHTS_0", weights, al);
    Value p(rapidjson::kObjectType);
    p.AddMember("attributes", attributes, al);
    p.AddMember("indices", indices, al);
    p.AddMember("material", 0, al);
    Value list(rapidjson::kArrayType);
    list.PushBack(p, al);
    return list;
}

Value mesh(rapidjson::Document& doc, const char* name, Value primitives) {
    auto& al = doc.GetAllocator();
    Value m(rapidjson::kObjectType);
    m.AddMember("name", Value(name, al), al);
    m.AddMember("primitives", primitives, al);
    return m;
}

// `sampler` counts within the channel's own animation, while `node` counts within the whole file.
Value channel(rapidjson::Document& doc, int sampler, int node, const char* path) {
    auto& al = doc.GetAllocator();
    Value target(rapidjson::kObjectType);
    target.AddMember("node", node, al);
    target.AddMember("path", Value(path, al), al);
    Value c(rapidjson::kObjectType);
    c.AddMember("sampler", sampler, al);
    c.AddMember("target", target, al);
    return c;
}

// Both arguments are accessor indexes: the key times and the values. The values need one element
// per key time.
Value sampler(rapidjson::Document& doc, int input, int output) {
    auto& al = doc.GetAllocator();
    Value s(rapidjson::kObjectType);
    s.AddMember("input", input, al);
    s.AddMember("interpolation", "LINEAR", al);
    s.AddMember("output", output, al);
    return s;
}

}  // namespace

void GltfWriter::plan(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    // The size counts only when nothing has planned this path yet.
    pack.requirePicture(texturePath(path, entry), 64, 64);
}

bool GltfWriter::write(const std::string& path, const rapidjson::Value& entry, AssetPack& pack) {
    const float s = static_cast<float>(Fields::number(entry, "size", 100));
    const std::string binPath = Fields::withExtension(path, ".bin");
    const std::string texture = texturePath(path, entry);
    const std::string folder = Fields::folderOf(path);
    // The address in the model is relative to its own folder: "m/toy.gltf" with "m/toy.png" gives
    // "toy.png". For a model at the top level the folder is empty and the path stays as it is.
    const std::string textureUri =
        texture.compare(0, folder.size(), folder) == 0 ? texture.substr(folder.size()) : texture;

    rapidjson::Document doc(rapidjson::kObjectType);
    auto& al = doc.GetAllocator();
    Value asset(rapidjson::kObjectType);
    asset.AddMember("version", "2.0", al);
    asset.AddMember("generator", "qz_assetgen", al);
    doc.AddMember("asset", asset, al);
    doc.AddMember("scene", 0, al);
    Buffer buffer(doc);

    // Nodes: 0 root, 1 body, 2 arm, 3 tail (the skinned mesh), 4 tailBase, 5 tailTip.
    Value nodes(rapidjson::kArrayType);
    // These positions are used again below: the arm's 2 and the tip's 5 by the animations, 4 and 5
    // by the skin. A node inserted in between would shift them.
    nodes.PushBack(node(doc, "root", {1, 2, 3, 4}), al);
    nodes.PushBack(node(doc, "body", {}), al);
    // At size 100 the arm's centre is at x 75 and its box reaches from 60 to 90, clear of the
    // body, which ends at 50.
    nodes.PushBack(node(doc, "arm", {}, {0.75f * s, 0, 0}), al);
    nodes.PushBack(node(doc, "tail", {}), al);
    nodes.PushBack(node(doc, "tailBase", {5}, {-0.75f * s, 0, 0}), al);
    // The offset is relative to tailBase, so at size 100 the tip rests at (-75, 30, 0) in the
    // model.
    nodes.PushBack(node(doc, "tailTip", {}, {0, 0.3f * s, 0}), al);
    nodes[1].AddMember("mesh", 0, al);
    nodes[2].AddMember("mesh", 1, al);
    nodes[3].AddMember("mesh", 2, al);
    nodes[3].AddMember("skin", 0, al);

    Value meshes(rapidjson::kArrayType);
    const Box body = makeBox(-s / 2, -s / 2, -s / 2, s / 2, s / 2, s / 2);
    // The compiler chooses the order in which these arguments run, so accessor numbers may differ
    // between builds. Each call returns its own index, so the links hold either way.
    meshes.PushBack(mesh(doc, "body",
                         primitive(doc, buffer.floats(body.positions, "VEC3", 3, true, kArrayBuffer),
                                   buffer.floats(body.uvs, "VEC2", 2, false, kArrayBuffer),
                                   buffer.indices(body.indices))),
                    al);
    // Centred on the origin, because the arm's node moves it into place.
    const Box arm = makeBox(-0.15f * s, -0.15f * s, -0.15f * s, 0.15f * s, 0.15f * s, 0.15f * s);
    meshes.PushBack(
        mesh(doc, "arm",
             primitive(doc, buffer.floats(arm.positions, "VEC3", 3, true, kArrayBuffer),
                       buffer.floats(arm.uvs, "VEC2", 2, false, kArrayBuffer), buffer.indices(arm.indices))),
        al);
    // Built where it stands in the model, around x -0.75 s, unlike the arm: for a skinned mesh the
    // joints place the vertices and the mesh node's own transform is ignored.
    const Box tail = makeBox(-0.85f * s, 0, -0.1f * s, -0.65f * s, 0.6f * s, 0.1f * s);
    std::vector<uint8_t> joints;
    std::vector<float> weights;
    for (size_t v = 0; v < tail.positions.size() / 3; ++v) {
        // The corners lie at height 0 or 0.6 s, so the top ones follow the tip and the bottom ones
        // the base. The numbers 0 and 1 are positions in the skin's joint list, not node numbers.
        const bool upper = tail.positions[v * 3 + 1] > 0.3f * s;
        joints.insert(joints.end(), {static_cast<uint8_t>(upper ? 1 : 0), 0, 0, 0});
        // One joint carries the full weight, so the four weights add up to 1 as glTF requires.
        weights.insert(weights.end(), {1, 0, 0, 0});
    }
    meshes.PushBack(
        mesh(doc, "tail",
             primitive(doc, buffer.floats(tail.positions, "VEC3", 3, true, kArrayBuffer),
                       buffer.floats(tail.uvs, "VEC2", 2, false, kArrayBuffer), buffer.indices(tail.indices),
                       buffer.joints(joints), buffer.floats(weights, "VEC4", 4, false, kArrayBuffer))),
        al);

    // Inverse bind matrices (column-major): undo each joint's bind translation.
    const std::vector<float> inverseBind = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.75f * s, 0,         0, 1,
                                            1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.75f * s, -0.3f * s, 0, 1};
    Value skin(rapidjson::kObjectType), skinJoints(rapidjson::kArrayType), skins(rapidjson::kArrayType);
    // This order gives the tail's vertices their joint numbers, 0 for node 4 and 1 for node 5, and
    // must match the order of the matrices.
    skinJoints.PushBack(4, al).PushBack(5, al);
    // At size 100 the tip's matrix takes a top corner (-85, 60) to (-10, 30), its place relative
    // to the tip; the tip's rest position (-75, 30) brings it back. So the unanimated tail keeps
    // its shape.
    skin.AddMember("inverseBindMatrices", buffer.floats(inverseBind, "MAT4", 16, false), al);
    skin.AddMember("joints", skinJoints, al);
    skin.AddMember("skeleton", 4, al);
    skins.PushBack(skin, al);

    Value animations(rapidjson::kArrayType);
    {
        Value a(rapidjson::kObjectType), channels(rapidjson::kArrayType), samplers(rapidjson::kArrayType);
        // Key times in seconds.
        const int times = buffer.floats({0, 0.5f, 1}, "SCALAR", 1, true);
        // At size 100 the arm slides from x 75 to 125 and back. The first key equals the node's
        // own translation, and the last equals the first, so a loop shows no jump.
        const int moves =
            buffer.floats({0.75f * s, 0, 0, 1.25f * s, 0, 0, 0.75f * s, 0, 0}, "VEC3", 3, false);
        samplers.PushBack(sampler(doc, times, moves), al);
        channels.PushBack(channel(doc, 0, 2, "translation"), al);
        a.AddMember("channels", channels, al);
        a.AddMember("samplers", samplers, al);
        // This animation gets no name, unlike the next one, so it is found by its position 0.
        animations.PushBack(a, al);
    }
    {
        Value a(rapidjson::kObjectType), channels(rapidjson::kArrayType), samplers(rapidjson::kArrayType);
        const int times = buffer.floats({0, 0.5f}, "SCALAR", 1, true);
        const float h = 0.70710678f;  // sin 45 degrees: a quarter turn about z
        // Two quaternions in the order x, y, z, w: no rotation, then a quarter turn. At size 100 a
        // top corner at (-85, 60) swings about the tip to (-105, 20), while the bottom corners
        // stay put.
        const int turns = buffer.floats({0, 0, 0, 1, 0, 0, h, h}, "VEC4", 4, false);
        // Index 0 in the channel below refers to this sampler, as each animation numbers its own.
        samplers.PushBack(sampler(doc, times, turns), al);
        channels.PushBack(channel(doc, 0, 5, "rotation"), al);
        a.AddMember("name", "wave", al);
        a.AddMember("channels", channels, al);
        a.AddMember("samplers", samplers, al);
        animations.PushBack(a, al);
    }

    Value scenes(rapidjson::kArrayType), scene(rapidjson::kObjectType), roots(rapidjson::kArrayType);
    // Listing the root is enough, since the other nodes hang below it.
    roots.PushBack(0, al);
    scene.AddMember("nodes", roots, al);
    scenes.PushBack(scene, al);
    doc.AddMember("scenes", scenes, al);
    // The nodes are moved into the document here, so changes such as attaching a mesh must come
    // earlier.
    doc.AddMember("nodes", nodes, al);
    doc.AddMember("meshes", meshes, al);
    doc.AddMember("skins", skins, al);
    doc.AddMember("animations", animations, al);

    Value images(rapidjson::kArrayType), image(rapidjson::kObjectType);
    image.AddMember("uri", Value(textureUri.c_str(), al), al);
    images.PushBack(image, al);
    Value textures(rapidjson::kArrayType), tex(rapidjson::kObjectType);
    // The primitives' material 0 leads to texture 0, which leads to image 0, so all three boxes
    // show the same picture.
    tex.AddMember("source", 0, al);
    textures.PushBack(tex, al);
    Value materials(rapidjson::kArrayType), material(rapidjson::kObjectType), pbr(rapidjson::kObjectType),
        base(rapidjson::kObjectType);
    base.AddMember("index", 0, al);
    pbr.AddMember("baseColorTexture", base, al);
    // glTF assumes 1 when this is missing, and a fully metallic surface shows little of its
    // texture colour without reflections.
    pbr.AddMember("metallicFactor", 0, al);
    material.AddMember("name", "toy", al);
    material.AddMember("pbrMetallicRoughness", pbr, al);
    materials.PushBack(material, al);
    doc.AddMember("images", images, al);
    doc.AddMember("textures", textures, al);
    doc.AddMember("materials", materials, al);

    // Comes after the last accessor. Only the file name is stored, since the .bin lies in the same
    // folder as the model.
    buffer.finish(Fields::fileNameOf(binPath));
    // The binary goes first, and if it fails the JSON that refers to it is not written.
    return pack.writeFile(binPath, buffer.bytes()) && pack.writeFile(path, JsonText::write(doc));
}

}  // namespace assetgen
