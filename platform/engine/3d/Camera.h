#pragma once
// A viewpoint: an eye position and orientation (a node, so it can follow a parent) with a
// perspective or orthographic projection. It turns view points into world points (unproject) and
// back (project), which is how touches become rays into a 3D scene.
//
// Every scene has a default camera (Scene::getDefaultCamera) that sees exactly what the 2D frame
// shows: an orthographic projection of the window, (0, 0) at the bottom-left, depth -1024..1024
// points with larger z nearer to the viewer, and no view transform. Other cameras are viewpoints
// for rays and projections; the scene is drawn through its default camera.
// View points are in points of the given viewport size with y downwards (as the GL view reports
// touches); view z is 0 on the near plane and 1 on the far plane. Main thread only.

#include "engine/core/Node.h"

namespace engine {

class Camera : public Node {
  public:
    enum class Type { Perspective, Orthographic };

    // fovY in degrees; near and far > 0.
    static Camera* createPerspective(float fovY, float aspect, float nearPlane, float farPlane);
    // An orthographic view of (0, 0)-(width, height) in eye space, depth near..far along -z.
    static Camera* createOrthographic(float width, float height, float nearPlane, float farPlane);
    bool initPerspective(float fovY, float aspect, float nearPlane, float farPlane);
    bool initOrthographic(float width, float height, float nearPlane, float farPlane);

    Type getType() const { return _type; }
    float getNearPlane() const { return _near; }
    float getFarPlane() const { return _far; }

    // The eye's distance along +z of its parent (x and y are the node's position).
    void setPositionZ(float z);
    float getPositionZ() const { return _positionZ; }
    Vec3 getPosition3D() const { return {_position.x, _position.y, _positionZ}; }
    void setPosition3D(const Vec3& position);
    // Turns the eye towards `target` (parent space) with `up` as its up direction.
    void lookAt(const Vec3& target, const Vec3& up = Vec3{0, 1, 0});

    const Mat4& getProjectionMatrix() const { return _projection; }
    // World -> eye space.
    Mat4 getViewMatrix() const;
    Mat4 getViewProjectionMatrix() const;

    // The world point under view point (x, y) at view depth z (0 near, 1 far).
    Vec3 unproject(const Size& viewport, const Vec3& viewPoint) const;
    // The view point (x, y, depth) of a world point; false for a point in the eye's plane.
    bool project(const Size& viewport, const Vec3& worldPoint, Vec3* viewPoint) const;

    // Eye position and orientation; the node's scale, skew and anchor do not apply to a camera.
    const Mat4& getNodeToParentTransform() const override;

  private:
    Type _type = Type::Orthographic;
    float _near = 0, _far = 0;
    Mat4 _projection;
    float _positionZ = 0;
    Mat4 _rotation;
    mutable Mat4 _eyeTransform;
};

}  // namespace engine
