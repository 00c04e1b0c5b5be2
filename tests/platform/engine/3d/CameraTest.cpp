// Cameras: the scene's default camera agrees with the 2D frame, perspective cameras project and
// unproject consistently, and the default camera is no child of its scene.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/3d/Camera.h"
#include "engine/3d/Vec3Math.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Compares camera matrices and view points with the 2D projection and with points worked out by
// hand. The default camera comes from the fixture's scene, while the perspective tests create
// their own, place it and then aim it, as the facing direction depends on the position. View
// points have y down and a depth from 0 at the near plane to 1 at the far one, so unprojecting
// both depths gives the ray under a point.
bool same(const Vec3& a, const Vec3& b, float eps = 1e-2f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

class CameraTest : public testing_support::EngineTest {};

TEST_F(CameraTest, DefaultCameraSeesWhatTheFrameShows) {
    Camera* camera = scene()->getDefaultCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera, scene()->getDefaultCamera()) << "one camera per scene";
    const Size win = Director::getInstance()->getWinSize();
    const Mat4 frame = Renderer::projection2D(win.width, win.height);
    // Equal matrices mean that 3D content at z 0 lands on the same pixels as 2D content.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(camera->getViewProjectionMatrix().m[i], frame.m[i], 1e-6f);
    // A view point (y down) unprojects onto the world point under it, near in front.
    const Vec3 nearPoint = camera->unproject(win, Vec3{100, 68, 0});
    const Vec3 farPoint = camera->unproject(win, Vec3{100, 68, 1});
    EXPECT_TRUE(same(nearPoint, Vec3{100, win.height - 68, 1024}));
    EXPECT_TRUE(same(farPoint, Vec3{100, win.height - 68, -1024}));
}

TEST_F(CameraTest, DefaultCameraIsNoChildOfTheScene) {
    const size_t before = scene()->getChildrenCount();
    Camera* camera = scene()->getDefaultCamera();
    EXPECT_EQ(scene()->getChildrenCount(), before);
    // A camera kept among the children would be lost here.
    scene()->removeAllChildren();
    EXPECT_EQ(scene()->getDefaultCamera(), camera) << "removing the children keeps the camera";
    EXPECT_EQ(camera->getParent(), nullptr);
}

TEST_F(CameraTest, PerspectiveProjectAndUnprojectAgree) {
    Camera* camera = Camera::createPerspective(60, 4.0f / 3.0f, 1, 1000);
    ASSERT_NE(camera, nullptr);
    camera->setPosition3D(Vec3{0, 0, 500});
    camera->lookAt(Vec3{0, 0, 0});
    const Size viewport(400, 300);
    Vec3 view;
    ASSERT_TRUE(camera->project(viewport, Vec3{0, 0, 0}, &view));
    // view.z is compared with itself, so this checks only x and y.
    EXPECT_TRUE(same(view, Vec3{200, 150, view.z})) << "the target is in the middle of the view";
    ASSERT_TRUE(camera->project(viewport, Vec3{50, 50, 0}, &view));
    EXPECT_GT(view.x, 200);
    EXPECT_LT(view.y, 150) << "up in the world is up on the screen (smaller view y)";
    const Vec3 back = camera->unproject(viewport, view);
    // The tolerance is wide because depth is squeezed far from the eye: with planes at 1 and 1000,
    // a point 500 away already has depth 0.999, and a tiny rounding there moves z noticeably.
    EXPECT_TRUE(same(back, Vec3{50, 50, 0}, 0.5f));
    // The touch ray of a view point runs from the eye's side to the far side.
    const Vec3 n = camera->unproject(viewport, Vec3{200, 150, 0});
    const Vec3 f = camera->unproject(viewport, Vec3{200, 150, 1});
    EXPECT_TRUE(same(normalized(f - n), Vec3{0, 0, -1}, 1e-3f));
}

TEST_F(CameraTest, LookingFromTheSideTurnsTheView) {
    Camera* camera = Camera::createPerspective(60, 1, 1, 1000);
    camera->setPosition3D(Vec3{300, 0, 0});
    camera->lookAt(Vec3{0, 0, 0});
    Vec3 view;
    ASSERT_TRUE(camera->project(Size(100, 100), Vec3{0, 0, -50}, &view));
    // With y up, facing -x puts the right-hand side at -z, so z -50 must land beyond the middle at
    // 50.
    EXPECT_GT(view.x, 50) << "facing -x, -z lies on the right";
    // A point at the eye has zero distance along the view, and the perspective division by it is
    // impossible.
    EXPECT_FALSE(camera->project(Size(100, 100), Vec3{300, 0, 0}, &view))
        << "the eye itself has no view point";
}

TEST_F(CameraTest, BadProjectionsAreRefused) {
    // A zero angle, a near plane beyond the far one and a zero width have no usable projection
    // matrix, so the result is null.
    EXPECT_EQ(Camera::createPerspective(0, 1, 1, 10), nullptr);
    EXPECT_EQ(Camera::createPerspective(60, 1, 10, 1), nullptr);
    EXPECT_EQ(Camera::createOrthographic(0, 10, 1, 10), nullptr);
}

}  // namespace
