// The framework's 3D model node on the stand-in model (models/toy3d.gltf: body cube of side 100
// around the origin, arm to x 90, tail to x -85 and y 60): creation, touch tests by injected
// touches through either camera, clones, animations and the green debug box.

#include <gtest/gtest.h>

#include "../SpriteTestFixture.h"
#include "engine/3d/Camera.h"
#include "engine/3d/Mesh.h"
#include "engine/3d/Model3DCache.h"
#include "engine/actions/MoveBy.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "framework/nodes/DrawNode3D.h"
#include "framework/nodes/QZSprite3D.h"

using namespace engine;

namespace {

const char* const kModel = "models/toy3d.gltf";
const char* const kRed = "models/toy3d_red.png";

// Touch tests here come down to one shared counter: addModel hooks a model's click callback to it
// and hits() reports whether a tap raised it. Probe points are world points around a model that
// stands at (400, 300) unless told otherwise. For a model with a camera of its own, seenAt first
// turns the world point into the screen point to tap.
class QZSprite3DTest : public SpriteTestFixture {
  protected:
    void TearDown() override {
        // The cache is a singleton and outlives a single test, so it is emptied here to make the
        // next test load its model afresh. The base TearDown runs last.
        Model3DCache::getInstance()->removeAll();
        SpriteTestFixture::TearDown();
    }
    // A model at (400, 300) in the running scene that counts its clicks.
    QZSprite3D* addModel(Camera* camera = nullptr, const Vec2& at = Vec2(400, 300)) {
        QZSprite3D* model = QZSprite3D::create(kModel, kRed, camera);
        EXPECT_NE(model, nullptr);
        // A gtest ASSERT cannot be used in a function that returns a value, so the failure is only
        // recorded above and null goes back. Callers repeat the check with ASSERT_NE before they
        // use the model.
        if (!model) return nullptr;
        model->setPosition(at);
        // The callback captures the fixture, not the model, so a clone that carries it still
        // raises the same counter after the source has left the scene.
        model->setOnClick([this](Node*, QZTouchEvent*) { ++clicks; });
        scene()->addChild(model);
        return model;
    }
    // Whether a tap at the world point is a click on the model.
    bool hits(const Vec2& p) {
        // Comparing with the count before the tap, not with zero, lets several calls follow each
        // other in one test without a reset.
        const int before = clicks;
        tap(1, p);
        return clicks > before;
    }
    // The GL point where the camera shows the world point.
    static Vec2 seenAt(Camera* camera, const Vec3& world) {
        const Size win = Director::getInstance()->getWinSize();
        Vec3 view;
        EXPECT_TRUE(camera->project(win, world, &view));
        // The projected y runs down from the top while taps use GL points with y upwards, hence
        // the flip: in a window 600 high, 200 becomes 400.
        return Vec2(view.x, win.height - view.y);
    }
    // A perspective camera up and to the right of the model, looking at it.
    static Camera* sideCamera() {
        const Size win = Director::getInstance()->getWinSize();
        Camera* camera = Camera::createPerspective(60, win.width / win.height, 10, 5000);
        // The offset from the target is (300, 200, 700), about 787 long and so between the near
        // plane 10 and the far plane 5000. The target is addModel's default position, so a model
        // there appears in the middle of the window.
        camera->setPosition3D(Vec3{700, 500, 700});
        camera->lookAt(Vec3{400, 300, 0});
        return camera;
    }
    int clicks = 0;
};

TEST_F(QZSprite3DTest, CreateTakesTheBoxSizeAndTheFileNames) {
    QZSprite3D* model = QZSprite3D::create(kModel, nullptr);
    ASSERT_NE(model, nullptr);
    // The box runs from x -85 to 90 and from y -50 to 60, which gives 175 by 110.
    EXPECT_EQ(model->getContentSize(), Size(175, 110));
    EXPECT_EQ(model->getContentScaleSize(), Size(175, 110));
    EXPECT_EQ(model->getModelFileName(), kModel);
    EXPECT_EQ(model->getModelTextureFileName(), "");
    EXPECT_EQ(model->getQZInstanceType(), QZBase::kInstanceSprite3D);
    EXPECT_EQ(QZBase::nodeQZInstanceType(model), QZBase::kInstanceSprite3D);
    EXPECT_EQ(model->getCamera3d(), nullptr);

    QZSprite3D* textured = QZSprite3D::create(kModel, kRed, nullptr);
    ASSERT_NE(textured, nullptr);
    EXPECT_EQ(textured->getModelTextureFileName(), kRed);

    // Cleared first, so the file name found below must come from the two failing calls.
    Log::clear();
    EXPECT_EQ(QZSprite3D::create("models/missing.gltf", nullptr), nullptr);
    EXPECT_EQ(QZSprite3D::create("models/missing.gltf", kRed, nullptr), nullptr) << "no texture set on null";
    EXPECT_TRUE(Log::contains("models/missing.gltf"));
}

TEST_F(QZSprite3DTest, CameraIsRetainedWhileHeld) {
    Camera* camera = Camera::createPerspective(60, 1, 1, 100);
    // The test's own reference keeps the camera alive whatever the model does with its hold; the
    // release at the end gives it back.
    camera->retain();
    const unsigned before = camera->getReferenceCount();
    QZSprite3D* model = QZSprite3D::create(kModel, camera);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getCamera3d(), camera);
    EXPECT_EQ(camera->getReferenceCount(), before + 1);
    // A setter that retained again without noticing the same camera would leave before + 2 here.
    model->setCamera3d(camera);
    EXPECT_EQ(camera->getReferenceCount(), before + 1) << "the same camera: nothing";
    model->setCamera3d(nullptr);
    EXPECT_EQ(camera->getReferenceCount(), before);
    camera->release();
}

TEST_F(QZSprite3DTest, TouchesThroughTheDefaultCamera) {
    QZSprite3D* model = addModel();
    ASSERT_NE(model, nullptr);
    struct Case {
        const char* name;
        Vec2 point;
        bool hit;
    } cases[] = {
        {"the body", {400, 300}, true},        {"the arm", {485, 300}, true}, {"the tail", {320, 355}, true},
        {"beside the arm", {495, 300}, false}, {"below", {400, 245}, false},  {"far away", {900, 600}, false},
    };
    // The near probes lie 5 units from an edge: the arm ends at 490, so 485 hits and 495 misses,
    // and the body's bottom is at 250, so 245 misses.
    for (const Case& c : cases) EXPECT_EQ(hits(c.point), c.hit) << c.name;

    // A custom box replaces the meshes' box, whatever the meshes do; cancelling restores them.
    model->setCustomizeTouchAABB(AABB(Vec3{150, -10, -10}, Vec3{250, 10, 10}));
    // The custom box is in the model's own space, so x 150 to 250 lies at 550 to 650 in the world,
    // clear of the meshes.
    EXPECT_TRUE(hits(Vec2(600, 300)));
    EXPECT_FALSE(hits(Vec2(400, 300)));
    model->getMeshByName("body")->setVisible(false);
    EXPECT_TRUE(hits(Vec2(600, 300)));
    model->cancelCustomizeTouchAABB();
    EXPECT_FALSE(hits(Vec2(600, 300)));
    EXPECT_FALSE(hits(Vec2(400, 260))) << "the hidden body no longer counts";
    EXPECT_TRUE(hits(Vec2(485, 300)));
}

TEST_F(QZSprite3DTest, TouchBoxTurnsWithTheNode) {
    QZSprite3D* model = addModel();
    ASSERT_NE(model, nullptr);
    // A long thin box turned by 45 degrees: the corner of its bounding square is not in it.
    model->setCustomizeTouchAABB(AABB(Vec3{-100, -5, -5}, Vec3{100, 5, 5}));
    model->setRotation(-45);  // counter-clockwise
    // The offset (50, 50) is about 70.7 along the turned axis, within the half length of 100. The
    // offset (50, -50) is just as far out but square to the axis, where the box reaches only 5; a
    // test against the bounding square, about 74 each way, would take it for a hit.
    EXPECT_TRUE(hits(Vec2(450, 350)));
    EXPECT_FALSE(hits(Vec2(450, 250)));
    model->setRotation(0);
    model->setRotation3D(Vec3{0, 0, 0});
    model->setScale(2);
    // The tap is 190 from the centre, beyond the unscaled reach of 100 but within the doubled one.
    EXPECT_TRUE(hits(Vec2(590, 300))) << "scaled to 200 either side";
}

TEST_F(QZSprite3DTest, TouchesThroughTheNodesOwnCamera) {
    Camera* camera = sideCamera();
    QZSprite3D* model = addModel(camera);
    ASSERT_NE(model, nullptr);
    const Vec2 centre = seenAt(camera, Vec3{400, 300, 0});
    // This point is 220 above the model's centre, well past its top at 60.
    const Vec2 beside = seenAt(camera, Vec3{400, 520, 0});
    // If both cameras showed the model at the same place, the taps below could not tell which one
    // was used.
    ASSERT_GT(centre.distance(Vec2(400, 300)), 30) << "the camera must see the model elsewhere";
    EXPECT_TRUE(hits(centre));
    EXPECT_FALSE(hits(beside));
    EXPECT_FALSE(hits(Vec2(400, 300))) << "where the default camera would see it";

    // In the world this box spans y 500 to 540, around the 520 behind the second probe, so the two
    // earlier answers swap.
    model->setCustomizeTouchAABB(AABB(Vec3{-10, 200, -10}, Vec3{10, 240, 10}));
    EXPECT_TRUE(hits(beside));
    EXPECT_FALSE(hits(centre));
}

TEST_F(QZSprite3DTest, CloneNeverCarriesTheCamera) {
    Camera* camera = sideCamera();
    QZSprite3D* model = addModel(camera, Vec2(300, 300));
    ASSERT_NE(model, nullptr);
    model->setOpacity(200);
    model->setColor(Color3B(10, 20, 30));
    auto* copy = dynamic_cast<QZSprite3D*>(model->clone(true, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getCamera3d(), nullptr);
    EXPECT_EQ(copy->getModelFileName(), kModel);
    EXPECT_EQ(copy->getModelTextureFileName(), kRed);
    EXPECT_EQ(copy->getOpacity(), 200);
    EXPECT_EQ(copy->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(copy->getPosition(), Vec2(300, 300));
    // The copy answers through the running scene's default camera, where it is drawn.
    model->removeFromParent();
    copy->setPosition(400, 300);
    scene()->addChild(copy);
    const int before = clicks;
    // The source is out of the scene by now, so a counted click can only be the copy's.
    tap(1, Vec2(400, 300));
    EXPECT_EQ(clicks, before + 1) << "the click callback came along with the events";
}

TEST_F(QZSprite3DTest, AnimationsRepeatAndStopOthers) {
    QZSprite3D* model = addModel();
    ASSERT_NE(model, nullptr);
    Action* three = model->playAnimation(0, 1, 3, false);
    ASSERT_NE(three, nullptr);
    stepTime(2.5f);
    EXPECT_EQ(model->getNumberOfRunningActions(), 1u);
    // 2.5 seconds into laps of one second is the middle of lap three. The box is in the model's
    // own space: its right side rests at 90 and has moved by 50 at half a lap, giving 140.
    EXPECT_NEAR(model->getAABB()._max.x, 140, 1) << "half way through the third lap";
    stepTime(0.6f);
    EXPECT_EQ(model->getNumberOfRunningActions(), 0u) << "three laps, then done";

    for (int forever : {0, -1}) {
        // Ends the endless play of the previous pass, so the count of 1 below is this play alone.
        model->stopAllActions();
        ASSERT_NE(model->playAnimation(0, 1, forever, false), nullptr);
        stepTime(5.25f);
        EXPECT_EQ(model->getNumberOfRunningActions(), 1u) << "repeat " << forever << " plays forever";
        // 5.25 seconds is a quarter into a lap, so the side has moved by 25 from 90.
        EXPECT_NEAR(model->getAABB()._max.x, 115, 1);
    }

    // The last endless play is still running, so this makes two actions. The failing calls below
    // ask for the others to be stopped and must still leave both.
    model->runAction(MoveBy::create(10, Vec2(10, 0)));
    ASSERT_EQ(model->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(model->playAnimation("", "dance", 0, 1, 1, true), nullptr);
    EXPECT_EQ(model->playAnimation("models/none.gltf", "", 0, 1, 1, true), nullptr);
    EXPECT_EQ(model->getNumberOfRunningActions(), 2u) << "a failed play stops nothing";
    ASSERT_NE(model->playAnimation(kModel, "wave", 0, 0.5f, 1, true), nullptr);
    EXPECT_EQ(model->getNumberOfRunningActions(), 1u) << "the others stopped";
    stepTime(0.6f);
    // The half-second play is over after 0.6 seconds and the pose stays at its end, 20 beyond the
    // tail's resting -85.
    EXPECT_NEAR(model->getAABB()._min.x, -105, 1) << "the named animation played";
}

TEST_F(QZSprite3DTest, DebugBoxIsDrawnInGreen) {
    QZSprite3D* model = addModel();
    ASSERT_NE(model, nullptr);
    model->setDebugDrawEnabled(true);
    DrawNode3D* box = model->getDebugDrawNode();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParent(), model);
    // The box is rebuilt as a frame is drawn, so its count is read only after one. Twelve edges of
    // two points each make 24.
    frame();
    EXPECT_EQ(box->getCount(), 24) << "twelve edges";
    // The left edge of the box at x 400 - 85, beside the model.
    auto greenAt = [this](float x, float y) {
        // A line on a whole coordinate may be rasterised into the neighbouring column, so one
        // pixel either side is accepted.
        for (float dx : {-1.0f, 0.0f, 1.0f})
            if (near(screenAt(x + dx, y), Color4B(0, 255, 0, 255), 2)) return true;
        return false;
    };
    EXPECT_TRUE(greenAt(315, 280));
    EXPECT_TRUE(greenAt(490, 280)) << "the right edge";
    EXPECT_FALSE(greenAt(600, 280));

    // The box follows the meshes each frame.
    model->getMeshByName("tail")->setVisible(false);
    frame();
    EXPECT_FALSE(greenAt(315, 280));
    // Without the tail the left edge is the body's, at 400 - 50.
    EXPECT_TRUE(greenAt(350, 280));
    // Nothing visible: no box at all rather than one of infinite corners.
    for (Mesh* m : model->getMeshes()) m->setVisible(false);
    frame();
    EXPECT_EQ(box->getCount(), 0);

    model->setDebugDrawEnabled(false);
    EXPECT_EQ(model->getDebugDrawNode(), nullptr);
    EXPECT_EQ(model->getChildrenCount(), 0u);
    model->setDebugDrawEnabled(true);
    ASSERT_NE(model->getDebugDrawNode(), nullptr);
    EXPECT_EQ(model->getChildrenCount(), 1u) << "a new one the next time";
}

}  // namespace
