/*
 * Builds a camera node from a validated projection and a position with rotation, and converts
 * points between world and viewport. The projection is fixed by the init methods, while the view
 * is the inverse of the node's world transform, so it follows later moves. project() and
 * unproject() both go through the combined matrix and mirror each other's viewport mapping.
 */
#include "engine/3d/Camera.h"

#include "engine/3d/Matrix3D.h"
#include "engine/3d/Vec3Math.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
// A camera is handed out only when both the node setup and the projection succeed; otherwise it is
// deleted here, before autorelease has taken charge of it.
template <typename Init>
Camera* make(Init initProjection) {
    auto* camera = new (std::nothrow) Camera();
    if (camera && camera->init() && initProjection(camera)) {
        camera->autorelease();
        return camera;
    }
    delete camera;
    return nullptr;
}
}  // namespace

Camera* Camera::createPerspective(float fovY, float aspect, float nearPlane, float farPlane) {
    return make([&](Camera* c) { return c->initPerspective(fovY, aspect, nearPlane, farPlane); });
}

Camera* Camera::createOrthographic(float width, float height, float nearPlane, float farPlane) {
    return make([&](Camera* c) { return c->initOrthographic(width, height, nearPlane, farPlane); });
}

bool Camera::initPerspective(float fovY, float aspect, float nearPlane, float farPlane) {
    // Written as negated comparisons so that NaN fails as well. Nothing is stored before this
    // check, so a refused call leaves the earlier projection in place.
    if (!(fovY > 0 && fovY < 180) || !(aspect > 0) || !(nearPlane > 0) || !(farPlane > nearPlane)) {
        Log::print("engine", "Camera: perspective fov %f, aspect %f, near %f, far %f is not a view", fovY,
                   aspect, nearPlane, farPlane);
        return false;
    }
    _type = Type::Perspective;
    _near = nearPlane;
    _far = farPlane;
    _projection = Matrix3D::perspective(fovY, aspect, nearPlane, farPlane);
    return true;
}

bool Camera::initOrthographic(float width, float height, float nearPlane, float farPlane) {
    // Unlike the perspective case, near may be zero, negative or beyond far; only equal planes are
    // refused, as they leave no depth range.
    if (!(width > 0) || !(height > 0) || !(farPlane != nearPlane)) {
        Log::print("engine", "Camera: orthographic %f x %f, near %f, far %f is not a view", width, height,
                   nearPlane, farPlane);
        return false;
    }
    _type = Type::Orthographic;
    _near = nearPlane;
    _far = farPlane;
    _projection = Mat4::orthographic(0, width, 0, height, nearPlane, farPlane);
    return true;
}

void Camera::setPositionZ(float z) {
    if (_positionZ == z) return;
    _positionZ = z;
    // The matrix is rebuilt lazily, so a change of z has to mark the cached transforms as
    // outdated.
    _transformUpdated = _transformDirty = _inverseDirty = true;
}

void Camera::setPosition3D(const Vec3& p) {
    setPosition(Vec2(p.x, p.y));
    setPositionZ(p.z);
}

// The direction is taken from the current position, so place the camera first. Moving it later
// keeps the rotation and doesn't aim at the target again.
void Camera::lookAt(const Vec3& target, const Vec3& up) {
    _rotation = Matrix3D::lookRotation(target - getPosition3D(), up);
    _transformUpdated = _transformDirty = _inverseDirty = true;
}

const Mat4& Camera::getNodeToParentTransform() const {
    if (_transformDirty) {
        // The rotation applies first and the translation second, so the camera turns about its own
        // position.
        _eyeTransform = Mat4::translation(_position.x, _position.y, _positionZ) * _rotation;
        _transformDirty = false;
    }
    return _eyeTransform;
}

Mat4 Camera::getViewMatrix() const {
    return getNodeToWorldTransform().inverted();
}

Mat4 Camera::getViewProjectionMatrix() const {
    return _projection * getViewMatrix();
}

Vec3 Camera::unproject(const Size& viewport, const Vec3& v) const {
    if (!(viewport.width > 0) || !(viewport.height > 0)) return Vec3{};
    // Viewport y runs downwards and depth runs from 0 to 1. In an 800 x 600 viewport, (200, 150,
    // 0.5) becomes (-0.5, 0.5, 0).
    const Vec3 ndc{2 * v.x / viewport.width - 1, 1 - 2 * v.y / viewport.height, 2 * v.z - 1};
    Vec3 world;
    if (!Matrix3D::transformProjected(getViewProjectionMatrix().inverted(), ndc, &world)) return Vec3{};
    return world;
}

// The reverse mapping: (-0.5, 0.5, 0) in an 800 x 600 viewport gives (200, 150, 0.5). When the
// point can't be projected the result is false and *out is left as it was.
bool Camera::project(const Size& viewport, const Vec3& worldPoint, Vec3* out) const {
    Vec3 ndc;
    if (!Matrix3D::transformProjected(getViewProjectionMatrix(), worldPoint, &ndc)) return false;
    *out = {(ndc.x + 1) * 0.5f * viewport.width, (1 - ndc.y) * 0.5f * viewport.height, (ndc.z + 1) * 0.5f};
    return true;
}

}  // namespace engine
