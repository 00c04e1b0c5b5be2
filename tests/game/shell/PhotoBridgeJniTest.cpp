// Photos across the real Java bridge: the project's Java test class in an embedded JVM plays the
// app's side. The wall viewer shares its photo file; the photo card's device-album press reaches
// an owner that saves the scene's capture into the album, as the scene base does, and an album
// the Java side does not give loses nothing.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "EmbeddedJvm.h"
#include "ShellServicesTest.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJson.h"
#include "game/shell/SavePhotoDialog.h"
#include "game/shell/ShowPhotoDialog.h"
#include "java/JniPort.h"
#include "support/TestPaths.h"

using testing_support::JavaTestApp;

namespace {

// The shell fixture with the embedded JVM's port in place of the in-process one.
class PhotoBridgeJniTest : public ShellServicesTest {
  protected:
    void SetUp() override {
        ShellServicesTest::SetUp();
        ASSERT_NE(testing_support::embeddedJvm(), nullptr);
        jni = std::make_unique<engine::JniPort>(testing_support::embeddedJvm());
        JavaTestApp::reset();
        engine::JavaBridge::setPort(jni.get());
        scene()->addChild(engine::LayerColor::create(engine::Color4B(200, 40, 40, 255)));
        stepFrames(1);
    }
    void TearDown() override {
        if (JNIEnv* env = testing_support::embeddedEnv()) {
            EXPECT_FALSE(env->ExceptionCheck());
        }
        ShellServicesTest::TearDown();
    }
    static std::vector<JavaTestApp::Call> javaCallsOf(int action) {
        std::vector<JavaTestApp::Call> out;
        for (const JavaTestApp::Call& c : JavaTestApp::calls())
            if (c.action == action) out.push_back(c);
        return out;
    }

    std::unique_ptr<engine::JniPort> jni;
};

TEST_F(PhotoBridgeJniTest, TheWallViewerSharesItsPhotoFile) {
    std::vector<unsigned char> rgba(64 * 48 * 4, 90);
    engine::Image image;
    ASSERT_TRUE(image.initWithRawData(rgba.data(), 64, 48, true));
    ASSERT_TRUE(image.saveToFile(folder() + "photos_2_QwErTy.png", true));
    engine::UserDefault::getInstance()->setStringForKey("showPhotos1", "photos_2_QwErTy.png");

    ShowPhotoDialog* dialog = showDialog(ShowPhotoDialog::create("game/json/p013photoeframe.json", 1));
    ASSERT_NE(dialog, nullptr);
    tap(dialog->getLayerJson()->getSubNode("share"));
    const std::vector<JavaTestApp::Call> shares = javaCallsOf(8);
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].form, JavaTestApp::Void);
    const std::string path = folder() + "photos_2_QwErTy.png";
    EXPECT_EQ(shares[0].text, std::string(ShowPhotoDialog::kShareAppId) + "|" + path + "|");
}

TEST_F(PhotoBridgeJniTest, TheCardsDeviceAlbumPressSavesTheCaptureThroughTheJavaSide) {
    const std::string album = testing_support::makeTempDir("qz-album");
    JavaTestApp::scriptReturn(5, album.c_str());
    QZUtils::captureScreen(scene(), true);  // the scene base's capture for sharing and the album
    SavePhotoDialog* dialog = showDialog(SavePhotoDialog::create("game/json/savealbum.json", scene()));
    ASSERT_NE(dialog, nullptr);
    int albumPresses = 0;
    dialog->setClickButtonEndCallBack([&albumPresses](engine::Node* node, QZTouchEvent*) {
        if (node->getTag() != SavePhotoDialog::kTagDeviceAlbum) return;
        ++albumPresses;
        QZUtils::saveLastScreenShotToSystemAlbum("FrostGala", true, false);
    });

    tap(dialog->getLayerJson()->getSubNode("toipad"));
    EXPECT_EQ(albumPresses, 1);
    const std::vector<JavaTestApp::Call> told = javaCallsOf(17);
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
    EXPECT_EQ(javaCallsOf(17).size(), 1u);
    EXPECT_TRUE(engine::Log::contains("gave no album folder"));
    EXPECT_EQ(GameManager::getInstance()->getPhotosSum(), 0);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_NE(QZUtils::getLastScreenShotImage(), nullptr) << "the capture is still there to try again";
}

}  // namespace
