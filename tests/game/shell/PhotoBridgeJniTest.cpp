// Photos across the real Java bridge: the project's Java test class in an embedded JVM plays the
// app's side. The wall viewer shares its photo file; the photo card's device-album press reaches
// an owner that saves the scene's capture into the album, as the scene base does, and an album
// the Java side does not give loses nothing.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EmbeddedJvm.h"
#include "components/YQToolbar.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "framework/base/QZBase.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/shaders/QZSpriteShader.h"
#include "framework/utils/QZUtils.h"
#include "framework/utils/QZUtilsTimer.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/SavePhotoDialog.h"
#include "game/shell/ShowPhotoDialog.h"
#include "java/JavaBridge.h"
#include "java/JniPort.h"
#include "support/EngineFixture.h"
#include "support/TestPaths.h"

using testing_support::JavaTestApp;

namespace {

class PhotoBridgeJniTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        QZUtilsTimer::getInstance();
        GameManager::getInstance();
        EngineTest::SetUp();
        ASSERT_NE(testing_support::embeddedJvm(), nullptr);
        port = std::make_unique<engine::JniPort>(testing_support::embeddedJvm());
        JavaTestApp::reset();
        QZUtils::resetBridgeForTests();
        QZUtils::resetServicesForTests();
        QZUtils::resetClickDebounce();
        QZBase::globalMovingTouchId = -1;
        YQToolbar::resetSharedStateForTests();
        Common::sound.reset();
        engine::JavaBridge::setPort(port.get());
        QZUtils::start();
        scene()->addChild(engine::LayerColor::create(engine::Color4B(200, 40, 40, 255)));
        stepFrames(1);
    }
    void TearDown() override {
        scene()->removeAllChildrenWithCleanup(true);
        QZUtils::releaseLastScreenShot();
        QZSpriteShader::releaseAllShaders();
        engine::TextureCache::destroyInstance();
        engine::GLProgramCache::destroyInstance();
        engine::JavaBridge::setPort(nullptr);
        QZUtils::resetBridgeForTests();
        QZUtils::resetServicesForTests();
        YQToolbar::resetSharedStateForTests();
        Common::sound.reset();
        if (JNIEnv* env = testing_support::embeddedEnv()) {
            EXPECT_FALSE(env->ExceptionCheck());
        }
        EngineTest::TearDown();
    }
    std::string folder() const { return GameManager::getInstance()->getAtlasSavePath(); }
    void tap(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Vec2 p = node->convertToWorldSpace(
            engine::Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
        advanceWall(1000);
        touchBegin(1, p);
        touchEnd(1, p);
    }
    template <class Dialog>
    Dialog* show(Dialog* dialog) {
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        scene()->addChild(dialog, 9999);
        dialog->show(kYQModalDialogAnimationZoom);
        stepTime(0.6f);
        return dialog;
    }
    static std::vector<JavaTestApp::Call> callsOf(int action) {
        std::vector<JavaTestApp::Call> out;
        for (const JavaTestApp::Call& c : JavaTestApp::calls())
            if (c.action == action) out.push_back(c);
        return out;
    }

    std::unique_ptr<engine::JniPort> port;
};

TEST_F(PhotoBridgeJniTest, TheWallViewerSharesItsPhotoFile) {
    std::vector<unsigned char> rgba(64 * 48 * 4, 90);
    engine::Image image;
    ASSERT_TRUE(image.initWithRawData(rgba.data(), 64, 48, true));
    ASSERT_TRUE(image.saveToFile(folder() + "photos_2_QwErTy.png", true));
    engine::UserDefault::getInstance()->setStringForKey("showPhotos1", "photos_2_QwErTy.png");

    ShowPhotoDialog* dialog = show(ShowPhotoDialog::create("game/json/p013photoeframe.json", 1));
    ASSERT_NE(dialog, nullptr);
    tap(dialog->getLayerJson()->getSubNode("share"));
    const std::vector<JavaTestApp::Call> shares = callsOf(8);
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].form, JavaTestApp::Void);
    const std::string path = folder() + "photos_2_QwErTy.png";
    EXPECT_EQ(shares[0].text, std::string(ShowPhotoDialog::kShareAppId) + "|" + path + "|");
}

TEST_F(PhotoBridgeJniTest, TheCardsDeviceAlbumPressSavesTheCaptureThroughTheJavaSide) {
    const std::string album = testing_support::makeTempDir("qz-album");
    JavaTestApp::scriptReturn(5, album.c_str());
    QZUtils::captureScreen(scene(), true);  // the scene base's capture for sharing and the album
    SavePhotoDialog* dialog = show(SavePhotoDialog::create("game/json/savealbum.json", scene()));
    ASSERT_NE(dialog, nullptr);
    int albumPresses = 0;
    dialog->setClickButtonEndCallBack([&albumPresses](engine::Node* node, QZTouchEvent*) {
        if (node->getTag() != SavePhotoDialog::kTagDeviceAlbum) return;
        ++albumPresses;
        QZUtils::saveLastScreenShotToSystemAlbum("FrostGala", true, false);
    });

    tap(dialog->getLayerJson()->getSubNode("toipad"));
    EXPECT_EQ(albumPresses, 1);
    const std::vector<JavaTestApp::Call> told = callsOf(17);
    ASSERT_EQ(told.size(), 1u);
    const std::string file = told[0].text;
    EXPECT_EQ(file.rfind(album + "FrostGala", 0), 0u) << file;
    engine::Image saved;
    ASSERT_TRUE(saved.initWithImageFile(file));
    EXPECT_EQ(saved.getWidth(), 1363);

    // The Java side gives no album: the game says so in its log, and the photo slots and the card
    // are untouched.
    JavaTestApp::scriptReturn(5, "");
    tap(dialog->getLayerJson()->getSubNode("toipad"));
    EXPECT_EQ(albumPresses, 2);
    EXPECT_EQ(callsOf(17).size(), 1u);
    EXPECT_TRUE(engine::Log::contains("gave no album folder"));
    EXPECT_EQ(GameManager::getInstance()->getPhotosSum(), 0);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_NE(QZUtils::getLastScreenShotImage(), nullptr) << "the capture is still there to try again";
}

}  // namespace
