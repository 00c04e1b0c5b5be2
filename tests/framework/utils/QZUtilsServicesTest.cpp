// QZUtils platform service requests over the in-process Java port: the text each request sends,
// the conversion to view pixels, the ads switch, the interstitial counter, the debounces, the
// cached queries and the folder listing.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../FrameworkTest.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/storage/UserDefault.h"
#include "java/InProcessJavaPort.h"
#include "java/JavaBridge.h"
#include "support/TestPaths.h"

using engine::InProcessJavaPort;
using Call = InProcessJavaPort::Call;
using Form = engine::JavaPort::Form;

namespace engine {
// GoogleTest finds this printer by argument-dependent lookup, so it has to be in namespace engine,
// where the port class lives. A call prints as 12:0:"text"; the form is not part of the output.
void PrintTo(const InProcessJavaPort::Call& c, std::ostream* os) {
    *os << c.action << ":" << c.value << ":\"" << c.text << "\"";
}
}  // namespace engine

namespace {

// Fixture that puts an in-process port in place of the Java side. A test makes a request, takes
// the recorded calls and compares them, or scripts an answer first and checks how QZUtils reads
// it.
class QZUtilsServicesTest : public FrameworkTest {
  protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // The resets come first so that no state from an earlier test remains, and the port is
        // installed before start() so that anything start() sends goes to it. Clearing the calls
        // at the end lets each test begin with an empty record.
        QZUtils::resetBridgeForTests();
        QZUtils::resetServicesForTests();
        engine::JavaBridge::setPort(&port);
        QZUtils::start();
        port.clearCalls();
    }
    void TearDown() override {
        // The port is a member of the fixture and dies with it, so the bridge has to let go of it
        // here.
        engine::JavaBridge::setPort(nullptr);
        QZUtils::resetBridgeForTests();
        QZUtils::resetServicesForTests();
        // The view belongs to the shared director and outlives the test, so the size changed by
        // scaledView() is put back.
        view()->setFrameSize(engine::GLView::DESIGN_WIDTH, engine::GLView::DESIGN_HEIGHT);
        FrameworkTest::TearDown();
    }

    static engine::GLView* view() { return engine::Director::getInstance()->getOpenGLView(); }

    // Scale 1.5 on both axes, the viewport moved to (20, 10).
    void scaledView() {
        view()->setFrameSize(engine::GLView::DESIGN_WIDTH * 1.5f, engine::GLView::DESIGN_HEIGHT * 1.5f);
        // The viewport is read after the resize and only its origin is replaced, so its width and
        // height stay as they are for the new frame.
        engine::Rect vp = view()->getViewPortRect();
        vp.origin = engine::Vec2(20, 10);
        view()->setViewPortRect(vp);
    }

    // Empties the record as it returns it, so each check sees only what was sent since the
    // previous one.
    std::vector<Call> take() {
        std::vector<Call> calls = port.calls();
        port.clearCalls();
        return calls;
    }

    // Expected call without callback or answer; the value slot is unused and stays 0.
    static Call P(int action, const std::string& text) { return {Form::Void, action, 0, text}; }
    // Expected call with a callback. `value` is the tag the caller passed, or -1 for a message box
    // that was given none.
    static Call C(int action, int value, const std::string& text) {
        return {Form::VoidCallback, action, value, text};
    }
    // Expected call for a query that returns text; here, too, the value is 0.
    static Call R(int action, const std::string& text) { return {Form::ReturnString, action, 0, text}; }

    InProcessJavaPort port;
};

// Stands in where a request takes a callback but only the text it sends is of interest.
const QZUtils::ActionCallback kNoop = [](int, const char*) {};

// Arguments are joined into one text, with "," or "|" depending on the request. Booleans become 1
// or 0, and a null string usually leaves its field empty, as in "to||body|x". In a few requests it
// drops out altogether: a null message title sends just "hi", without a separator.
TEST_F(QZUtilsServicesTest, EachRequestSendsItsActionAndText) {
    struct Case {
        const char* name;
        std::function<void()> request;
        // A list, because one request may send several calls in a fixed order: promptForRating
        // sends the rating request and then an event.
        std::vector<Call> sent;
    };
    // The fraction in 30.9 shows that rectangle values are cut to whole numbers in the text,
    // giving 10,20,30,40.
    const engine::Rect r1(10, 20, 30.9f, 40), r2(1, 2, 3, 4);
    // Numbers have their own forms in the text. Seconds are written with six decimals, 0.5 as
    // "0.500000", but a long value keeps fewer, 12345.5 as "12345.500". An interstitial location
    // is sent as its enum number, so a value cast from 3 goes out as "3".
    const std::vector<Case> cases = {
        {"hideAds", [] { QZUtils::hideAds(); }, {P(13, "")}},
        {"prepareAdsFullScreen", [] { QZUtils::prepareAdsFullScreen("full"); }, {P(41, "full")}},
        {"showAdsFullScreen", [] { QZUtils::showAdsFullScreen(); }, {P(42, "")}},
        {"showChartboost", [] { QZUtils::showChartboost(QZChartboostLocationResume); }, {P(31, "2")}},
        {"hub location", [] { QZUtils::showChartboost(static_cast<QZChartboostLocation>(3)); }, {P(31, "3")}},
        {"parentControl", [] { QZUtils::setChartboostParentControlEnabled(); }, {P(97, "")}},
        {"offerwall", [] { QZUtils::showOfferwall(); }, {P(92, "")}},
        {"offerwallReward", [] { QZUtils::checkOfferwallRewardOnStartup(); }, {P(96, "")}},
        {"showMoreGameButton",
         [] { QZUtils::showMoreGameButton(-1, 5, 100, 50, "a", nullptr, QZAlignmentNone, 'R'); },
         {P(19, "-1,5,100,50,R,a,")}},
        {"hideMoreGameButton", [] { QZUtils::hideMoreGameButton(); }, {P(20, "")}},
        {"setMoreGameFolder", [] { QZUtils::setMoreGameFolder("more"); }, {P(24, "more")}},
        {"showMoreGameDialog", [] { QZUtils::showMoreGameDialog("x", "y"); }, {P(25, "x,y")}},
        {"moreGameClick", [] { QZUtils::setMoreGameDialogClickCallbackEnabled(true); }, {P(83, "1")}},
        {"rateClick", [] { QZUtils::setRateClickCallbackEnabled(false); }, {P(86, "0")}},
        {"moreGameEvents", [] { QZUtils::setMoreGameEventCallbackEnabled(); }, {P(89, "")}},
        {"updateMoreGameData", [] { QZUtils::updateMoreGameData("d", true, "app1"); }, {P(21, "d,1,app1")}},
        {"callRating now", [] { QZUtils::callRating(true, nullptr, "m", "l", true); }, {P(23, ",m,l,1")}},
        {"checkRatingOnStartup",
         [] { QZUtils::checkRatingOnStartup("t", "m", "l", true); },
         {P(22, "t,m,l,1")}},
        {"firstTimeRating", [] { QZUtils::firstTimeRating("t", "m", "l"); }, {P(22, "t,m,l,0")}},
        {"promptForRating",
         [] { QZUtils::promptForRating("t", "m", "l", false); },
         {P(23, "t,m,l,0"), P(43, "initiativeRate")}},
        {"showMessage", [] { QZUtils::showMessage("hi"); }, {C(7, -1, "hi")}},
        {"showMessage titled", [] { QZUtils::showMessage("T", "hi"); }, {C(7, -1, "T|hi")}},
        {"showMessage null title", [] { QZUtils::showMessage(nullptr, "hi"); }, {C(7, -1, "hi")}},
        {"showMessageYesNo", [] { QZUtils::showMessageYesNo("q", 4, kNoop); }, {C(3, 4, "q")}},
        {"showMessageYesNo titled", [] { QZUtils::showMessageYesNo("T", "q", 5, kNoop); }, {C(3, 5, "T|q")}},
        {"showMessage3Button", [] { QZUtils::showMessage3Button("q", 6, kNoop); }, {C(27, 6, "q")}},
        {"showMessage3Button full",
         [] { QZUtils::showMessage3Button(nullptr, "q", "a", nullptr, "c", 7, kNoop); },
         {C(27, 7, "|q|a|c")}},
        {"openURL", [] { QZUtils::openURL("http://x"); }, {P(1, "http://x")}},
        {"openMossbrook", [] { QZUtils::openMossbrook("http://y"); }, {P(1, "http://y")}},
        {"sendEMail", [] { QZUtils::sendEMail("to", nullptr, "body", "x"); }, {P(2, "to||body|x")}},
        {"facebookUploadPhoto",
         [] { QZUtils::facebookUploadPhoto("/p.jpg", nullptr, "id"); },
         {P(8, "id|/p.jpg|")}},
        {"sharePhoto", [] { QZUtils::sharePhoto("/p.jpg", "t", nullptr); }, {P(8, "|/p.jpg|t")}},
        {"richSharePhoto", [] { QZUtils::richSharePhoto("/p.jpg", "t", 3, 4); }, {P(8, "|/p.jpg|t")}},
        {"showARCamera",
         [] { QZUtils::showARCamera(9, "T", true, false, true, false, kNoop, true, nullptr); },
         {C(30, 9, "T|1|0|1|0|1|")}},
        {"album",
         [] { QZUtils::selectPhotoFromDeviceAlbum(2, kNoop, true); },
         {C(30, 2, "|0|0|0|0|0|OPEN_ALBUM,1")}},
        {"camera",
         [] { QZUtils::selectPhotoFromDeviceCamera(3, kNoop, false); },
         {C(30, 3, "|0|0|0|0|0|OPEN_CAMERA,0")}},
        {"clearNotifications", [] { QZUtils::clearAllLocalNotifications(); }, {P(49, "")}},
        {"addLocalNotification",
         [] { QZUtils::addLocalNotification("m", 1.5f, true, nullptr); },
         {P(50, "m|1.500000|1|")}},
        {"talkingStartRecord",
         [] { QZUtils::talkingStartRecord(1, 2.5f, 3, false, 4, 8, kNoop); },
         {C(45, 8, "1.000000,2.500000,3.000000,0,4.000000")}},
        {"talkingStopRecord", [] { QZUtils::talkingStopRecord(); }, {P(46, "")}},
        {"talkingStartPlayLast",
         [] { QZUtils::talkingStartPlayLast(0.5f, 1, kNoop); },
         {C(47, 1, "0.500000")}},
        {"talkingStartPlayLast long",
         [] { QZUtils::talkingStartPlayLast(12345.5f, 1, kNoop); },
         {C(47, 1, "12345.500")}},
        {"talkingStopPlaying", [] { QZUtils::talkingStopPlaying(true); }, {P(48, "1")}},
        {"playVideo",
         [r1, r2] { QZUtils::playVideo("v.mp4", kNoop, nullptr, r1, r2); },
         {C(90, 0, "v.mp4||10,20,30,40|1,2,3,4")}},
        {"showAwardDialog", [] { QZUtils::showAwardDialog("a", "b"); }, {P(29, "a|b")}},
        {"showForParentDialog", [] { QZUtils::showForParentDialog("a", nullptr); }, {P(63, "a|")}},
        {"showVerificationDialog", [] { QZUtils::showVerificationDialog(42); }, {P(108, "42")}},
        {"umengEvent",
         [] { QZUtils::umengEvent("playGame", "P001", "x", nullptr); },
         {P(43, "playGame,P001,x")}},
        {"umengEvent0", [] { QZUtils::umengEvent0("e"); }, {P(43, "e")}},
        {"umengEvent1", [] { QZUtils::umengEvent1("e", "a"); }, {P(43, "e,a")}},
        {"playVibrateEffect", [] { QZUtils::playVibrateEffect(); }, {P(117, "")}},
        {"getLocalizedString", [] { QZUtils::getLocalizedString("key1"); }, {R(114, "key1")}},
        {"getDeviceOSFullname", [] { QZUtils::getDeviceOSFullname(); }, {R(106, "")}},
        {"getTarnwickStyleDeviceType", [] { QZUtils::getTarnwickStyleDeviceType(); }, {R(107, "")}},
        {"getAdsSize", [] { QZUtils::getAdsSize('B'); }, {R(102, "B")}},
        {"isInterstitialReady",
         [] { QZUtils::isInterstitialReady(QZChartboostLocationStartup); },
         {R(118, "")}},
        {"isGetFreeRewardVideoReady", [] { QZUtils::isGetFreeRewardVideoReady("loc"); }, {R(52, "")}},
    };
    for (const Case& c : cases) {
        c.request();
        // Comparing whole lists also catches an extra, missing or reordered call, and taking them
        // here keeps one row's calls out of the next.
        EXPECT_EQ(take(), c.sent) << c.name;
    }
}

// What counts as yes depends on the query: action 36 takes "Y" and not "1", while action 52 takes
// "1" and not "Y". An empty answer has its own meaning too: more games count as enabled, Wi-Fi as
// unavailable, and the uptime as 0.
TEST_F(QZUtilsServicesTest, AnswersAreReadAsTheirTypes) {
    struct Case {
        int action;
        std::string answer;
        std::function<std::string()> read;
        std::string expected;
    };
    // Turns a bool into text so that flags, numbers and paths can share one column of expected
    // values.
    auto yes = [](bool b) { return std::string(b ? "true" : "false"); };
    const std::vector<Case> cases = {
        {36, "Y", [&] { return yes(QZUtils::isAdsVisible()); }, "true"},
        {36, "1", [&] { return yes(QZUtils::isAdsVisible()); }, "false"},
        {57, "Y", [&] { return yes(QZUtils::isAdsReallyVisible()); }, "true"},
        {118, "1", [&] { return yes(QZUtils::isInterstitialReady(QZChartboostLocationStartup)); }, "true"},
        {52, "1", [&] { return yes(QZUtils::isGetFreeRewardVideoReady("x")); }, "true"},
        {52, "Y", [&] { return yes(QZUtils::isGetFreeRewardVideoReady("x")); }, "false"},
        {93, "1", [&] { return yes(QZUtils::isOfferwallReady()); }, "true"},
        {64, "Y", [&] { return yes(QZUtils::isNetworkAvailable()); }, "true"},
        {104, "", [&] { return yes(QZUtils::isWifiNetworkAvailable()); }, "false"},
        {79, "", [&] { return yes(QZUtils::isMoreGameEnabled()); }, "true"},
        {79, "0", [&] { return yes(QZUtils::isMoreGameEnabled()); }, "false"},
        {32, "1x", [&] { return yes(QZUtils::backPressed()); }, "true"},
        {32, "0", [&] { return yes(QZUtils::backPressed()); }, "false"},
        {80, "1234", [&] { return std::to_string(QZUtils::getSystemUptime()); }, "1234"},
        {80, "", [&] { return std::to_string(QZUtils::getSystemUptime()); }, "0"},
        {114, "Hallo", [&] { return QZUtils::getLocalizedString("hello"); }, "Hallo"},
        {40, "/tmp/t", [&] { return QZUtils::getTemporaryFolderPath(); }, "/tmp/t/"},
        {40, "/tmp/t/", [&] { return QZUtils::getTemporaryFolderPath(); }, "/tmp/t/"},
    };
    for (const Case& c : cases) {
        // The answer has to be scripted before the read, which asks for it at once. Clearing the
        // script afterwards keeps it from answering a later row.
        port.scriptReturn(c.action, c.answer);
        EXPECT_EQ(c.read(), c.expected) << "action " << c.action << " answer \"" << c.answer << "\"";
        port.clearScript();
    }
}

// With scale 1.5 and the viewport at (20, 10), x = 100 becomes 150 without alignment, 170 with the
// viewport origin added once and 190 with it added twice. For y = 10 the viewport result is 15 +
// 10 = 25.
TEST_F(QZUtilsServicesTest, DesignUnitsBecomeViewPixels) {
    scaledView();
    EXPECT_EQ(QZUtils::design2RuntimeX(100, QZAlignmentNone), 150);
    EXPECT_EQ(QZUtils::design2RuntimeX(100, QZAlignmentViewport), 170);
    EXPECT_EQ(QZUtils::design2RuntimeX(100, QZAlignmentDouble), 190);
    EXPECT_EQ(QZUtils::design2RuntimeY(10, QZAlignmentViewport), 25);
    EXPECT_EQ(QZUtils::design2RuntimeW(3), 4);  // 4.5 truncated
    // Truncation goes towards zero, so -4.5 becomes -4 and not -5.
    EXPECT_EQ(QZUtils::design2RuntimeH(-3), -4);
    EXPECT_FLOAT_EQ(QZUtils::runtime2DesignW(150), 100.0f);
    EXPECT_FLOAT_EQ(QZUtils::runtime2DesignH(3), 2.0f);

    port.scriptReturn(102, "{300.7,75}");
    const engine::Size size = QZUtils::getAdsSize('B');
    // The width is cut to a whole pixel before it is scaled back: 300.7 becomes 300, and 300 / 1.5
    // is 200. Scaling first would give about 200.47.
    EXPECT_FLOAT_EQ(size.width, 200.0f);
    EXPECT_FLOAT_EQ(size.height, 50.0f);
    port.scriptReturn(102, "{300}");
    EXPECT_EQ(QZUtils::getAdsSize('B').width, 0.0f);
    EXPECT_TRUE(engine::Log::contains("getAdsSize: answer \"{300}\" is not {w,h}", "QZUtils"));
    // Numbers beyond int once overflowed their conversion.
    for (const char* answer : {"{3000000000,50}", "{300,-1e300}", "{nan,50}", "{1e999,1}"}) {
        SCOPED_TRACE(answer);
        port.scriptReturn(102, answer);
        // Cleared for each answer, so that the message found below belongs to this one.
        engine::Log::clear();
        EXPECT_EQ(QZUtils::getAdsSize('B'), engine::Size(0, 0));
        EXPECT_TRUE(engine::Log::contains("is out of range", "QZUtils"));
    }
    // Drops the size queries made above, which would otherwise appear in front of the banner
    // calls.
    port.clearCalls();

    // The banner: converted when non-negative / positive, negatives and zeros pass unchanged.
    QZUtils::showAds("ad1", 'B', 100, 10, 20, 40, QZAlignmentNone, engine::Vec2(2.9f, -2));
    // Negative positions and zero sizes are passed on as they are, even with viewport alignment,
    // so neither the scale nor the origin touches the -2.
    QZUtils::showAds("ad2", 'T', -2, -2, 0, 0, QZAlignmentViewport, engine::Vec2());
    // In the first call 100, 10, 20 and 40 are multiplied by 1.5. The offset is cut to whole units
    // before scaling: 2.9 becomes 2 and then 3, and -2 becomes -3.
    EXPECT_EQ(take(), (std::vector<Call>{P(12, "B,150,15,30,60,ad1,3,-3"), P(12, "T,-2,-2,0,0,ad2,0,0")}));
    // The remembered y is the value passed by the latest banner request in design units, not the
    // converted pixel value.
    EXPECT_EQ(QZUtils::getAdsLastPosY(), -2);

    QZUtils::showMoreGameButton(10, 20, 10, 10, "a", "b", QZAlignmentViewport, 'L');
    // Position and size are treated differently: x is 10 * 1.5 + 20 = 35 and y is 20 * 1.5 + 10 =
    // 40, while the sizes are only scaled to 15.
    EXPECT_EQ(take(), (std::vector<Call>{P(19, "35,40,15,15,L,a,b")}));
}

TEST_F(QZUtilsServicesTest, AdsSwitchSilencesAdRequestsButNotTheHideOrTheBannerY) {
    // -1 is what callers get until a banner has been requested.
    EXPECT_EQ(QZUtils::getAdsLastPosY(), -1);
    QZUtils::setAdsDisabled(true);
    EXPECT_TRUE(QZUtils::isAdsDisabled());
    // The Java side would say that an interstitial is ready, so the false below can only come from
    // the switch.
    port.scriptReturn(118, "1");
    QZUtils::showAds("ad", 'B', 1, 77, 1, 1, QZAlignmentNone, engine::Vec2());
    QZUtils::prepareAdsFullScreen("x");
    QZUtils::showAdsFullScreen();
    QZUtils::showChartboost(QZChartboostLocationStartup);
    QZUtils::showChartboost(1, true, true, QZChartboostLocationStartup);
    EXPECT_FALSE(QZUtils::isInterstitialReady(QZChartboostLocationStartup));
    QZUtils::hideAds();
    // Only the hide request gets through. The readiness query is missing as well, so with ads off
    // the Java side is not even asked.
    EXPECT_EQ(take(), (std::vector<Call>{P(13, "")}));
    // The banner's y is stored even though the banner itself was not sent, so layout code that
    // relies on it still gets a position.
    EXPECT_EQ(QZUtils::getAdsLastPosY(), 77);
}

TEST_F(QZUtilsServicesTest, BannerAndMoreGamesBeforeStartEndTheApp) {
    // Undoes the start() made in SetUp, since this test needs the state before it.
    QZUtils::resetBridgeForTests();
    QZUtils::showAds("ad", 'B', 1, 1, 1, 1, QZAlignmentNone, engine::Vec2());
    EXPECT_TRUE(engine::Log::contains("showAds: please call ::start", "QZUtils"));
    stepFrames(1);  // the director ends at the next frame
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
    // Unlike a banner silenced by the ads switch, one requested before start() does not record its
    // y.
    EXPECT_EQ(QZUtils::getAdsLastPosY(), -1);

    // The placeholder app id is reported in a box, and the data is not sent before start().
    QZUtils::updateMoreGameData("d", false, "debug_appid");
    EXPECT_TRUE(engine::Log::contains("updateMoreGameData: please call ::start", "QZUtils"));
    EXPECT_EQ(take(), (std::vector<Call>{C(7, -1, "ERROR|please set APPID")}));

    QZUtils::start();
    port.clearCalls();
    QZUtils::updateMoreGameData("d", false, nullptr);
    // After start() a null app id is reported in the same box as the placeholder, but the data is
    // sent all the same, with the last field left empty.
    EXPECT_EQ(take(), (std::vector<Call>{C(7, -1, "ERROR|please set APPID"), P(21, "d,0,")}));
}

TEST_F(QZUtilsServicesTest, InterstitialCounterIsSharedAndResetByForcedCalls) {
    // Runs one request and returns the number of calls it sent, so 1 means an interstitial was
    // shown and 0 that the request was only counted.
    auto shows = [&](std::function<void()> call) {
        call();
        return take().size();
    };
    const auto every3 = [] { QZUtils::showChartboost(3, false, false, QZChartboostLocationStartup); };
    // Elements of a braced list are evaluated from left to right, so the requests run in the order
    // written. After the fourth the count is 1; the forced fifth shows at once and resets it, so
    // three more are needed. Without the reset the seventh would already show.
    const std::vector<size_t> pattern = {shows(every3),
                                         shows(every3),
                                         shows(every3),
                                         shows(every3),
                                         shows([] { QZUtils::showChartboostOnAppResume(false, true, 3); }),
                                         shows(every3),
                                         shows(every3),
                                         shows(every3)};
    EXPECT_EQ(pattern, (std::vector<size_t>{0, 0, 1, 0, 1, 0, 0, 1}));

    // The first run after installation shows nothing at start-up, and neither does `skip`.
    ASSERT_TRUE(QZUtils::isFirstRunAfterInstall());
    QZUtils::showChartboostOnAppStartup(false, true, true, 1);
    // Ends the first-run state, so that the silence of the following call is due to `skip` alone.
    engine::UserDefault::getInstance()->setBoolForKey("isFirstRunAfterInstall", false);
    QZUtils::showChartboostOnAppStartup(true, true, true, 1);
    EXPECT_TRUE(take().empty());
    // With neither reason to hold back, an interval of 1 is reached on the first count and the
    // interstitial is shown.
    QZUtils::showChartboostOnAppStartup(false, false, false, 1);
    EXPECT_EQ(take(), (std::vector<Call>{P(31, "1")}));
}

TEST_F(QZUtilsServicesTest, PlayButtonAndRewardVideoAreDebounced) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    QZUtils::showChartboostOnPlayButton(true, true, false, 1);  // very first play: nothing shown
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(store->getBoolForKey("isFirstPlay", true));
    // The first play is on disk: a relaunch does not take its next play for the first.
    engine::UserDefault::resetForTests();
    store = engine::UserDefault::getInstance();
    EXPECT_FALSE(store->getBoolForKey("isFirstPlay", true));
    stepTime(1.0f);
    QZUtils::showChartboostOnPlayButton(true, true, false, 1);  // within 3 s
    EXPECT_TRUE(take().empty());
    stepTime(2.5f);
    // This is 3.5 s after the first play but only 2.5 s after the silent one, so a suppressed
    // press does not start the 3 s wait again.
    QZUtils::showChartboostOnPlayButton(true, true, false, 1);
    EXPECT_EQ(take(), (std::vector<Call>{P(31, "1")}));

    QZUtils::playGetFreeRewardVideo("a");
    stepTime(1.5f);
    QZUtils::playGetFreeRewardVideo("b");
    EXPECT_EQ(take(), (std::vector<Call>{P(51, "")}));
    stepTime(1.0f);
    // The same rule with a shorter wait: "c" comes 2.5 s after "a" and is sent, although the
    // dropped "b" was only 1 s ago. The location name does not appear in the text that is sent.
    QZUtils::playGetFreeRewardVideo("c");
    EXPECT_EQ(take(), (std::vector<Call>{P(51, "")}));
}

TEST_F(QZUtilsServicesTest, DeviceAndStoreAnswersAreKeptOnceNonEmpty) {
    // Empty answers are asked again; the device tests marked "once" keep their first result.
    EXPECT_FALSE(QZUtils::isIPhone5());
    EXPECT_FALSE(QZUtils::isIosLowPerformanceDevice());
    EXPECT_EQ(QZUtils::getPlatformStoreName(), "");
    port.scriptReturn(33, "iPhone5");
    port.scriptReturn(78, "google");
    port.scriptReturn(126, "chan");
    // The type is now known to be iPhone5, but this test was first made while the answer was empty
    // and keeps its false. isSmallScreen was not asked before, so it sees the new type.
    EXPECT_FALSE(QZUtils::isIPhone5());
    EXPECT_TRUE(QZUtils::isSmallScreen());
    EXPECT_EQ(QZUtils::getPlatformStoreName(), "google");
    EXPECT_EQ(QZUtils::getTavimoChannel(), "chan");
    port.clearCalls();
    // The answers change here so that a value asked for again would differ from the kept one. The
    // empty record at the end shows that no query went out at all.
    port.scriptReturn(33, "iPad2");
    port.scriptReturn(78, "amazon");
    EXPECT_EQ(QZUtils::getDeviceType(), "iPhone5");
    EXPECT_EQ(QZUtils::getPlatformStoreName(), "google");
    EXPECT_EQ(QZUtils::getTavimoChannel(), "chan");
    EXPECT_TRUE(take().empty());

    struct Case {
        const char* type;
        // The flags differ in reach: among the iPads in the table, `ipad2` holds for iPad1 and
        // iPad2, and `ipad2mini1` adds iPadMini1.
        bool lowPerf, ipad2, ipad2mini1, small;
    };
    const std::vector<Case> cases = {
        {"iPhone", true, true, true, true},       {"Android-Pixel", true, false, false, false},
        {"iPad1", false, true, true, false},      {"iPad2", false, true, true, false},
        {"iPadMini1", false, false, true, false}, {"iPhone6", false, false, false, true},
    };
    for (const Case& c : cases) {
        // Both the device type and the results of the tests are kept, so without this reset every
        // row would see the first row's device.
        QZUtils::resetServicesForTests();
        port.scriptReturn(33, c.type);
        EXPECT_EQ(QZUtils::isLowPerformanceDevice(), c.lowPerf) << c.type;
        EXPECT_EQ(QZUtils::isIosLowPerformanceDeviceIPad2(), c.ipad2) << c.type;
        EXPECT_EQ(QZUtils::isIosLowPerformanceDeviceIPad2Mini1(), c.ipad2mini1) << c.type;
        EXPECT_EQ(QZUtils::isSmallScreen(), c.small) << c.type;
    }
    // No answer is scripted for these three, so they show the fallback values.
    EXPECT_EQ(QZUtils::getDeviceOSVersion(), 0);
    EXPECT_EQ(QZUtils::getSystemLanguage(), "CN");
    EXPECT_EQ(QZUtils::getDeviceOrientation(), "0");
}

TEST_F(QZUtilsServicesTest, ProductLinkIsASetting) {
    // A null link means the product link that was set. With none set there is nothing to open, so
    // the request is only logged.
    QZUtils::openMossbrook(nullptr);
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(engine::Log::contains("openMossbrook: no product link set", "QZUtils"));
    QZUtils::setMossbrookLink("market://product");
    QZUtils::openMossbrook(nullptr);
    EXPECT_EQ(take(), (std::vector<Call>{P(1, "market://product")}));
}

TEST_F(QZUtilsServicesTest, FolderFilesFromTheJavaSideAndFromDisk) {
    port.scriptReturn(28, "b.png|a.png|c.png");  // the last name has no "|": not taken
    std::vector<std::string> files = {"/x/z.png"};
    QZUtils::getFolderFiles("/sdcard/pics", files, ".png", 1);
    EXPECT_EQ(take(), (std::vector<Call>{R(28, "/sdcard/pics|.png")}));
    // New names get the folder in front and join what the list already held. Order 1 applies to
    // the whole list, so the old entry /x/z.png is ordered along with the new ones.
    EXPECT_EQ(files, (std::vector<std::string>{"/sdcard/pics/a.png", "/sdcard/pics/b.png", "/x/z.png"}));
    port.scriptReturn(28, "c.png|");
    QZUtils::getFolderFiles("/sdcard/pics", files, ".png", 2);
    // Order 2 turns the list round after appending instead of sorting it by name: a, b, z, c
    // becomes c, z, b, a, which puts /x/z.png between two names from the folder.
    EXPECT_EQ(files, (std::vector<std::string>{"/sdcard/pics/c.png", "/x/z.png", "/sdcard/pics/b.png",
                                               "/sdcard/pics/a.png"}));
    port.clearCalls();

    // The direct listing: files only, no hidden names, the suffix must end the name.
    std::string dir = testing_support::makeTempDir("qz-folder");
    // Without a trailing slash the expected paths can be built as dir + "/" + name, with no
    // doubled separator.
    if (dir.back() == '/') dir.pop_back();
    for (const char* name : {"one.png", "two.png", ".hidden.png", "three.jpg", "png"})
        std::ofstream(dir + "/" + name) << "x";
    // A folder whose name ends in .png passes the suffix test, so only the check for regular files
    // can keep it out of the list.
    mkdir((dir + "/sub.png").c_str(), 0755);
    struct Case {
        const char* suffix;
        std::vector<std::string> names;
    };
    // An empty suffix accepts every visible file. The name "png" lacks the dot and so fails
    // ".png", and "long-suffix.png" is longer than any file name here, so the comparison must cope
    // with names shorter than the suffix.
    for (const Case& c : std::vector<Case>{{".png", {"one.png", "two.png"}},
                                           {"", {"one.png", "png", "three.jpg", "two.png"}},
                                           {"long-suffix.png", {}}}) {
        std::vector<std::string> listed;
        QZUtils::listFolderFiles(dir.c_str(), listed, c.suffix);
        // A directory is read in no particular order, so the result is sorted before it is
        // compared; the expected names are already written in sorted order.
        std::sort(listed.begin(), listed.end());
        std::vector<std::string> expected;
        for (const std::string& n : c.names) expected.push_back(dir + "/" + n);
        EXPECT_EQ(listed, expected) << "suffix " << c.suffix;
    }
    std::vector<std::string> none;
    // A folder that does not exist simply adds nothing to the list.
    QZUtils::listFolderFiles((dir + "/missing").c_str(), none, "");
    EXPECT_TRUE(none.empty());
    // A data-area folder is never asked of the Java side.
    QZUtils::getFolderFiles("/data/data/qz.app/files", none, ".png", 0);
    EXPECT_TRUE(take().empty());
}

}  // namespace
