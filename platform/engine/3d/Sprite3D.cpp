#include "engine/3d/Sprite3D.h"

#include <algorithm>
#include <cmath>

#include "engine/3d/Matrix3D.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/Model3D.h"
#include "engine/3d/Model3DCache.h"
#include "engine/3d/VertexArrays.h"
#include "engine/base/Log.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLInternal.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// Rigid meshes go through the plain program with their node folded into the matrix; skinned
// ones through a skinning program, whose palette holds three rows (an affine matrix) per bone.
// There is one skinning program per number of weights it blends (INFLUENCES: 1, 2 or 4, defined
// before the source), so that a model whose vertices follow one bone each does not gather four.
const char* const kRigidVertexSource = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const kSkinVertexSource = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
uniform mat4 u_MVPMatrix;
uniform vec4 u_matrixPalette[96];
varying vec2 v_texCoord;
void main() {
    vec4 p = vec4(0.0);
    for (int i = 0; i < INFLUENCES; ++i) {
        float w = a_blendWeight[i];
        int b = int(a_blendIndex[i]) * 3;
        p.x += w * dot(a_position, u_matrixPalette[b]);
        p.y += w * dot(a_position, u_matrixPalette[b + 1]);
        p.z += w * dot(a_position, u_matrixPalette[b + 2]);
    }
    p.w = 1.0;
    gl_Position = u_MVPMatrix * p;
    v_texCoord = a_texCoord;
}
)";

const char* const kFragmentSource = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D u_texture;
uniform vec4 u_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * u_color;
}
)";

// A program with its locations, looked up once per program (the cache makes it again after a
// context change).
struct SpriteProgram {
    GLProgram* program = nullptr;
    unsigned name = 0;
    int mvp = -1, color = -1, palette = -1, weight = -1, index = -1;
};

// The skinning program that blends at least `influences` weights: 1, 2 or 4.
int skinProgramFor(int influences) {
    return influences <= 1 ? 1 : influences == 2 ? 2 : 4;
}

// By the weights it blends: 0 the rigid program, 1, 2 or 4 a skinning one.
const SpriteProgram* spriteProgram(int influences) {
    const int slot = influences == 4 ? 3 : influences;
    static SpriteProgram infos[4];
    static const std::string names[4] = {"engine_sprite3d", "engine_sprite3d_skin1", "engine_sprite3d_skin2",
                                         "engine_sprite3d_skin4"};
    SpriteProgram& info = infos[slot];
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* p = cache->getGLProgram(names[slot]);
    if (!p) {
        const std::string vertex =
            influences == 0 ? std::string(kRigidVertexSource)
                            : "#define INFLUENCES " + std::to_string(influences) + "\n" + kSkinVertexSource;
        p = GLProgram::createWithSources(vertex, kFragmentSource);
        if (!p) return nullptr;
        cache->addGLProgram(p, names[slot]);
    }
    if (info.program != p || info.name != p->getProgram()) {
        info.program = p;
        info.name = p->getProgram();
        info.mvp = p->getUniformLocation("u_MVPMatrix");
        info.color = p->getUniformLocation("u_color");
        info.palette = p->getUniformLocation("u_matrixPalette");
        info.weight = p->getAttribLocation("a_blendWeight");
        info.index = p->getAttribLocation("a_blendIndex");
    }
    return &info;
}

// Rigid meshes up to this many vertices share the skinning program with the skinned meshes of
// their model (see Sprite3D::draw).
constexpr size_t kMaxRigidVerticesSkinned = 256;

// What one mesh's draw needs, captured when the sprite is visited.
struct MeshDraw {
    RefPtr<Mesh> mesh;
    RefPtr<Texture2D> texture;
    Color4F color;
    bool skinned = false;        // drawn with the skinning program
    Mat4 node;                   // rigid program: the mesh's node in the model's space
    std::vector<float> palette;  // skinning program: the bones (a rigid mesh: its node)
};

}  // namespace

// What one render command of a sprite draws: the first `count` entries of `meshes`.
struct Sprite3DDraw {
    std::vector<MeshDraw> meshes;
    size_t count = 0;
    int influences = 4;  // the skinning program of the skinned meshes (see spriteProgram)
    Mat4 transform;
    BlendFunc blend;
    bool writeDepth = true;
    bool mirrored = false;

    void execute(Renderer* renderer);
};

Sprite3D* Sprite3D::create(const std::string& modelFile) {
    auto* sprite = new (std::nothrow) Sprite3D();
    if (sprite && sprite->init() && sprite->initWithFile(modelFile)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite3D::Sprite3D() = default;

Sprite3D::~Sprite3D() {
    for (Mesh* m : _meshes) m->release();
}

bool Sprite3D::initWithFile(const std::string& modelFile) {
    std::shared_ptr<const Model3D> model = Model3DCache::getInstance()->getModel(modelFile);
    if (!model) return false;
    for (Mesh* m : _meshes) m->release();
    _meshes.clear();
    _model = model;
    resetPose();
    TextureCache* textures = TextureCache::getInstance();
    for (const Model3D::Mesh& data : _model->meshes) {
        Mesh* mesh = Mesh::create(this, _model, &data);
        if (!mesh) return false;
        mesh->retain();
        _meshes.push_back(mesh);
        const Model3D::Material* material =
            data.material >= 0 ? &_model->materials[static_cast<size_t>(data.material)] : nullptr;
        Texture2D* texture = nullptr;
        if (material && !material->texture.empty()) {
            texture = textures->addImage(material->texture);
            if (!texture)
                Log::print("engine", "Sprite3D: texture %s of %s cannot be loaded; drawn white",
                           material->texture.c_str(), modelFile.c_str());
        }
        mesh->setTexture(texture);
    }
    return true;
}

void Sprite3D::setTexture(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        Log::print("engine", "Sprite3D: texture %s cannot be loaded; the sprite keeps its own", file.c_str());
        return;
    }
    setTexture(texture);
}

void Sprite3D::setTexture(Texture2D* texture) {
    for (Mesh* m : _meshes) m->setTexture(texture);
}

Mesh* Sprite3D::getMeshByName(const std::string& name) const {
    for (Mesh* m : _meshes)
        if (m->getName() == name) return m;
    return nullptr;
}

AABB Sprite3D::getAABB() const {
    bool same = _aabbPoseVersion == _poseVersion && _aabbVisible.size() == _meshes.size();
    for (size_t i = 0; same && i < _meshes.size(); ++i) same = _aabbVisible[i] == _meshes[i]->isVisible();
    if (same) return _aabb;
    AABB box;
    _aabbVisible.resize(_meshes.size());
    for (size_t i = 0; i < _meshes.size(); ++i) {
        Mesh* m = _meshes[i];
        _aabbVisible[i] = m->isVisible();
        if (!m->isVisible()) continue;
        m->calculateAABB();
        box.merge(m->getAABB());
    }
    _aabb = box;
    _aabbPoseVersion = _poseVersion;
    return box;
}

Rect Sprite3D::getBoundingBox() const {
    AABB box = getAABB();
    if (box.isEmpty()) return Rect(_position.x, _position.y, 0, 0);
    box.transform(getNodeToParentTransform());
    return Rect(box._min.x, box._min.y, box._max.x - box._min.x, box._max.y - box._min.y);
}

void Sprite3D::setPositionZ(float z) {
    if (_positionZ == z) return;
    _positionZ = z;
    _transformUpdated = _transformDirty = _inverseDirty = true;
}

void Sprite3D::setRotation3D(const Vec3& degrees) {
    _rotation3D = degrees;
    _transformUpdated = _transformDirty = _inverseDirty = true;
}

const Mat4& Sprite3D::getNodeToParentTransform() const {
    if (_transformDirty) {
        const Mat4& flat = Node::getNodeToParentTransform();  // clears the dirty flag
        _transform3D = flat * Mat4::translation(0, 0, _positionZ) * Matrix3D::rotationY(_rotation3D.y) *
                       Matrix3D::rotationX(_rotation3D.x);
    }
    return _transform3D;
}

// --- pose ---

void Sprite3D::resetPose() {
    _nodeLocal.clear();
    if (_model)
        for (const Model3D::Node& n : _model->nodes) _nodeLocal.push_back(n.local);
    _nodeModel.assign(_nodeLocal.size(), Mat4());
    _poseDirty = true;
    ++_poseVersion;
}

void Sprite3D::setPoseNodeTransform(size_t node, const Mat4& local) {
    if (node >= _nodeLocal.size()) return;
    _nodeLocal[node] = local;
    _poseDirty = true;
    ++_poseVersion;
}

const Mat4& Sprite3D::getPoseNodeTransform(size_t node) const {
    static const Mat4 kIdentity;
    return node < _nodeLocal.size() ? _nodeLocal[node] : kIdentity;
}

const Mat4& Sprite3D::getPoseNodeModelTransform(size_t node) const {
    static const Mat4 kIdentity;
    if (node >= _nodeLocal.size()) return kIdentity;
    updatePose();
    return _nodeModel[node];
}

void Sprite3D::updatePose() const {
    if (!_poseDirty) return;
    for (size_t i = 0; i < _nodeLocal.size(); ++i) {
        const int parent = _model->nodes[i].parent;
        _nodeModel[i] = parent >= 0 ? _nodeModel[static_cast<size_t>(parent)] * _nodeLocal[i] : _nodeLocal[i];
    }
    _poseDirty = false;
}

// --- drawing ---

void Sprite3D::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || _meshes.empty()) return;
    const float opacity = _displayedOpacity / 255.0f;
    // A model with skinned meshes draws its small rigid ones through the skinning program too,
    // their node as a one-bone palette (the reader puts all of a rigid vertex's weight on entry
    // 0), so that the model draws with one program: a change of program costs the driver a new
    // rasteriser state (some 30 KB on llvmpipe), more than skinning a few hundred vertices.
    bool anySkinned = false;
    int influences = 1;
    for (Mesh* m : _meshes)
        if (m->isVisible() && m->getIndexCount() > 0 && !m->getData().bones.empty()) {
            anySkinned = true;
            influences = std::max(influences, m->getData().influences);
        }
    // The record of the last visit is filled again once its command has run and let it go (a
    // command still queued, say for a render texture, keeps its own): a frame then allocates
    // nothing for the sprite's meshes and palettes.
    if (!_lastDraw || _lastDraw.use_count() > 1) _lastDraw = std::make_shared<Sprite3DDraw>();
    Sprite3DDraw& record = *_lastDraw;
    record.count = 0;
    for (Mesh* m : _meshes) {
        if (!m->isVisible() || m->getIndexCount() == 0) continue;
        if (record.meshes.size() <= record.count) record.meshes.emplace_back();
        MeshDraw& d = record.meshes[record.count++];
        d.mesh = m;
        d.texture = m->getTexture();
        const Model3D::Mesh& data = m->getData();
        Color4F c =
            data.material >= 0 ? _model->materials[static_cast<size_t>(data.material)].color : Color4F();
        c.r *= _displayedColor.r / 255.0f;
        c.g *= _displayedColor.g / 255.0f;
        c.b *= _displayedColor.b / 255.0f;
        c.a *= opacity;
        // Premultiplied like the textures: the alpha scales the colour too.
        d.color = Color4F(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
        d.skinned = !data.bones.empty() || (anySkinned && m->getVertexCount() <= kMaxRigidVerticesSkinned);
        if (d.skinned) {
            d.palette.resize(std::max<size_t>(data.bones.size(), 1) * 12);
            m->computePalette(d.palette.data());
        } else {
            d.node = getPoseNodeModelTransform(static_cast<size_t>(data.node));
        }
    }
    if (record.count == 0) return;
    record.influences = skinProgramFor(influences);
    record.transform = transform;
    record.blend = _blendFunc;
    record.writeDepth = _displayedOpacity == 255;
    // A mirrored transform turns the triangles' winding round: the front faces are then the
    // clockwise ones.
    const float* m = transform.m;
    const float det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                      m[8] * (m[1] * m[6] - m[5] * m[2]);
    record.mirrored = det < 0;
    CustomCommand cmd;
    cmd.globalZOrder = _globalZOrder;
    cmd.func = [renderer, record = _lastDraw] { record->execute(renderer); };
    renderer->addCommand(std::move(cmd));
}

void Sprite3DDraw::execute(Renderer* renderer) {
    const Mat4 viewProjection = renderer->getMatrix(MatrixStack::Projection) * transform;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(writeDepth ? GL_TRUE : GL_FALSE);
    // Only the faces towards the viewer: a translucent model would otherwise show its back
    // faces through its front ones.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(mirrored ? GL_CW : GL_CCW);
    glEnable(GL_BLEND);
    glBlendFunc(blend.src, blend.dst);
    glActiveTexture(GL_TEXTURE0);
    // With vertex array objects each mesh brings its own attribute set and the shared one stays
    // as it is. Without, the meshes draw from the shared set: position and texture coordinates
    // on, colour off, the bone arrays on while the skinning program draws.
    const bool ownArrays = VertexArrays::isSupported();
    if (!ownArrays) {
        glDisableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    }
    auto setBoneArrays = [](const SpriteProgram* info, bool on) {
        for (int location : {info->weight, info->index}) {
            if (location < 0) continue;
            if (on)
                glEnableVertexAttribArray(static_cast<GLuint>(location));
            else
                glDisableVertexAttribArray(static_cast<GLuint>(location));
        }
    };
    Texture2D* white = TextureCache::getInstance()->getWhiteTexture();
    const SpriteProgram* rigid = nullptr;
    const SpriteProgram* skinning = nullptr;
    const SpriteProgram* current = nullptr;
    // What the meshes before set, so that the next one changes only what differs.
    unsigned boundTexture = 0;
    bool textureBound = false;
    Color4F currentColor;
    bool colorSet = false;
    size_t vertices = 0, drawn = 0;
    for (size_t i = 0; i < count; ++i) {
        MeshDraw& d = meshes[i];
        const SpriteProgram*& info = d.skinned ? skinning : rigid;
        if (!info) info = spriteProgram(d.skinned ? influences : 0);
        if (info && info != current) {
            if (current && !ownArrays) setBoneArrays(current, false);
            info->program->use();
            if (d.skinned) info->program->setUniformLocationWithMatrix4fv(info->mvp, viewProjection.m);
            if (!ownArrays) setBoneArrays(info, true);
            current = info;
            colorSet = false;
        }
        if (info) {
            if (!d.skinned) {
                const Mat4 mvp = viewProjection * d.node;
                info->program->setUniformLocationWithMatrix4fv(info->mvp, mvp.m);
            } else if (info->palette >= 0) {
                glUniform4fv(info->palette, static_cast<GLsizei>(d.palette.size() / 4), d.palette.data());
            }
            Texture2D* texture = d.texture ? d.texture.get() : white;
            const unsigned name = texture ? texture->getName() : 0;
            if (!textureBound || name != boundTexture) {
                glBindTexture(GL_TEXTURE_2D, name);
                boundTexture = name;
                textureBound = true;
            }
            if (!colorSet || !(d.color == currentColor)) {
                info->program->setUniformLocationWith4f(info->color, d.color.r, d.color.g, d.color.b,
                                                        d.color.a);
                currentColor = d.color;
                colorSet = true;
            }
            const int weight = d.skinned ? info->weight : -1, index = d.skinned ? info->index : -1;
            if (d.mesh->drawNow(weight, index, ownArrays)) {
                vertices += d.mesh->getVertexCount();
                ++drawn;
            }
        }
        // The command holds the mesh and its texture only until it has drawn them.
        d.mesh = nullptr;
        d.texture = nullptr;
    }
    if (ownArrays) {
        // The shared set (and its element buffer) is as the command found it.
        VertexArrays::bind(0);
    } else {
        if (current) setBoneArrays(current, false);
        // Leave the shared attribute set as the renderer's quads expect it.
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    renderer->addDrawnBatches(drawn);
    renderer->addDrawnVertices(vertices);
    ENGINE_CHECK_GL();
}

}  // namespace engine
