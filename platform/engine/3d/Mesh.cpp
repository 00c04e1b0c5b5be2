#include "engine/3d/Mesh.h"

#include <unordered_map>

#include "engine/3d/Sprite3D.h"
#include "engine/3d/VertexArrays.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLInternal.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLWorkClock.h"
#include "engine/render/Texture2D.h"

namespace engine {

// The GL buffers of one model mesh and the context they live in; where the context has vertex
// array objects, one that holds the buffers and the attribute set of the last program drawn with
// (the locations of its bone weights and indices, -1 for none; -2 before the first draw).
struct MeshBuffers {
    const Model3D::Mesh* data = nullptr;
    unsigned vbo = 0, ibo = 0, vao = 0;
    int vaoWeight = -2, vaoIndex = -2;
    const void* context = nullptr;
    ~MeshBuffers();
};

namespace {

// The buffers in use, by model mesh. Never destroyed: meshes held until the program ends still
// find it when they let their buffers go.
std::unordered_map<const Model3D::Mesh*, std::weak_ptr<MeshBuffers>>& sharedBuffers() {
    static auto* buffers = new std::unordered_map<const Model3D::Mesh*, std::weak_ptr<MeshBuffers>>();
    return *buffers;
}

}  // namespace

MeshBuffers::~MeshBuffers() {
    // Buffers of another (gone) context are names that mean nothing in the current one.
    if ((vbo || ibo) && GLContext::current() == context) {
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        if (vao) VertexArrays::destroy(vao);
    }
    auto& shared = sharedBuffers();
    auto it = shared.find(data);
    if (it != shared.end() && it->second.expired()) shared.erase(it);
}

Mesh* Mesh::create(Sprite3D* owner, std::shared_ptr<const Model3D> model, const Model3D::Mesh* data) {
    if (!owner || !model || !data) return nullptr;
    auto* mesh = new (std::nothrow) Mesh();
    if (!mesh) return nullptr;
    mesh->_owner = owner;
    mesh->_model = std::move(model);
    mesh->_data = data;
    mesh->autorelease();
    return mesh;
}

Mesh::~Mesh() {
    safeRelease(_texture);
}

void Mesh::setTexture(Texture2D* texture) {
    if (texture == _texture) return;
    safeRetain(texture);
    safeRelease(_texture);
    _texture = texture;
}

void Mesh::computePalette(float* rows) const {
    auto put = [rows](int bone, const Mat4& m) {
        float* r = rows + bone * 12;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) r[row * 4 + col] = m.m[col * 4 + row];
    };
    if (_data->bones.empty()) {
        put(0, _owner->getPoseNodeModelTransform(static_cast<size_t>(_data->node)));
        return;
    }
    for (size_t b = 0; b < _data->bones.size(); ++b) {
        const Model3D::Bone& bone = _data->bones[b];
        put(static_cast<int>(b),
            _owner->getPoseNodeModelTransform(static_cast<size_t>(bone.node)) * bone.offset);
    }
}

void Mesh::calculateAABB() {
    _aabb.reset();
    const size_t n = _data->vertexCount();
    if (n == 0) return;
    float rows[Model3D::kMaxBones * 12];
    computePalette(rows);
    const size_t bones = _data->bones.empty() ? 1 : _data->bones.size();
    for (size_t v = 0; v < n; ++v) {
        const float* in = &_data->vertices[v * Model3D::kVertexFloats];
        Vec3 p;
        for (int k = 0; k < 4; ++k) {
            const float w = in[5 + k];
            if (w == 0) continue;
            const size_t b = static_cast<size_t>(in[9 + k]);
            if (b >= bones) continue;
            const float* r = rows + b * 12;
            p.x += w * (r[0] * in[0] + r[1] * in[1] + r[2] * in[2] + r[3]);
            p.y += w * (r[4] * in[0] + r[5] * in[1] + r[6] * in[2] + r[7]);
            p.z += w * (r[8] * in[0] + r[9] * in[1] + r[10] * in[2] + r[11]);
        }
        _aabb.updateMinMax(p);
    }
}

bool Mesh::ensureBuffers() {
    const void* context = GLContext::current();
    if (!context) return false;
    if (!_buffers) {
        std::weak_ptr<MeshBuffers>& shared = sharedBuffers()[_data];
        _buffers = shared.lock();
        if (!_buffers) {
            _buffers = std::make_shared<MeshBuffers>();
            _buffers->data = _data;
            shared = _buffers;
        }
    }
    MeshBuffers& b = *_buffers;
    if (b.vbo && b.context == context) return true;
    // Buffers of another (gone) context are names that mean nothing here: make new ones, for
    // every mesh that shares them.
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    {
        const GLWorkClock::Scope timed;
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_data->vertices.size() * sizeof(float)),
                     _data->vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(_data->indices.size() * sizeof(uint16_t)), _data->indices.data(),
                     GL_STATIC_DRAW);
    }
    b.context = context;
    b.vao = 0;
    b.vaoWeight = b.vaoIndex = -2;
    ENGINE_CHECK_GL();
    return true;
}

namespace {

void setAttributePointers(int weightLocation, int indexLocation) {
    const GLsizei stride = Model3D::kVertexFloats * sizeof(float);
    auto offset = [](int floats) {
        return reinterpret_cast<const void*>(static_cast<uintptr_t>(floats * sizeof(float)));
    };
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride, offset(0));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride, offset(3));
    if (weightLocation >= 0)
        glVertexAttribPointer(static_cast<GLuint>(weightLocation), 4, GL_FLOAT, GL_FALSE, stride, offset(5));
    if (indexLocation >= 0)
        glVertexAttribPointer(static_cast<GLuint>(indexLocation), 4, GL_FLOAT, GL_FALSE, stride, offset(9));
}

}  // namespace

bool Mesh::drawNow(int weightLocation, int indexLocation, bool ownArrays) {
    if (_data->indices.empty() || !ensureBuffers()) return false;
    MeshBuffers& b = *_buffers;
    if (ownArrays) {
        if (!b.vao) b.vao = VertexArrays::generate();
        if (!b.vao) return false;
        // One bind instead of two buffers, four pointers and their switches per draw; the set is
        // made again only when a program with other bone locations draws the mesh.
        VertexArrays::bind(b.vao);
        if (b.vaoWeight != weightLocation || b.vaoIndex != indexLocation) {
            glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
            glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
            glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
            for (int old : {b.vaoWeight, b.vaoIndex})
                if (old >= 0 && old != weightLocation && old != indexLocation)
                    glDisableVertexAttribArray(static_cast<GLuint>(old));
            for (int location : {weightLocation, indexLocation})
                if (location >= 0) glEnableVertexAttribArray(static_cast<GLuint>(location));
            setAttributePointers(weightLocation, indexLocation);
            b.vaoWeight = weightLocation;
            b.vaoIndex = indexLocation;
        }
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
        setAttributePointers(weightLocation, indexLocation);
    }
    {
        const GLWorkClock::Scope timed;
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_data->indices.size()), GL_UNSIGNED_SHORT, nullptr);
    }
    return true;
}

}  // namespace engine
