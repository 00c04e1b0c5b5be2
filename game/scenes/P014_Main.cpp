/*
 * Builds the hub map and runs it as either a title screen or a plain map, depending on the title
 * state held by GameManager. In the title state a fairy flies in, the logo and play button appear,
 * and the play press slides the map to its resting place before the map accepts touches. Otherwise
 * the map stands where the player left it and replays queued commands or offers the daily bonus. A
 * tap on a room stores the map position and room tag, then loads that room's first scene. The map
 * is kept in _layout, so initSceneJson has to run before the other set-up steps.
 */
#include "game/scenes/P014_Main.h"

#include <cstdio>
#include <string>
#include <vector>

#include "components/YQPopupMenu.h"
#include "components/YQSnapshotLayer.h"
#include "components/YQToolbar.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/DailyBonus.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/shell/Star.h"
#include "game/shell/ToolBar.h"
#include "game/shell/ZoomLayer.h"
#include "game/widgets/CreateSnowman.h"
#include "skeleton/AnimationState.h"

namespace {

const char* const kTag = "P014_Main";
// Nothing below refers to this object again: its constructor, run at static initialisation, is
// what hands PLoader the scene number with the create and preload functions.
const PLoader g_loader(GameP014Main, &P014_Main::createSceneNode, &P014_Main::asyncLoadSceneResource);

const char* const kTimelines[] = {"qiqiu", "pen", "tusepan", "pinkpen", "bluepen", "meijiapen"};
const char* const kRelativeParticles[] = {"particlelightroom001", "room004particle", "particle012"};

// The fairy's flight after the play press: seconds, then the relative move.
struct FairyLeg {
    float seconds, x, y;
};
// The legs last 5.9 s and, with the 0.7 s delay put before them, end at 6.6 s, together with the
// map's slide in onPlayPressed (1.1 + 5.0 + 0.5). They add up to (230, -250), so from the intro's
// end point at w - 150 the fairy finishes at w + 80, past the right edge. Change the timing here
// and there together.
const FairyLeg kFairyFlight[] = {{0.9f, -80, 0}, {0.3f, 10, 0},   {0.5f, 60, 0},     {0.3f, -10, 0},
                                 {0.5f, -60, 0}, {0.3f, 10, 0},   {0.5f, 60, 0},     {0.3f, -10, 0},
                                 {0.5f, -60, 0}, {0.3f, 10, 0},   {0.35f, 50, 0},    {0.2f, -10, 0},
                                 {0.3f, -40, 0}, {0.3f, 90, -50}, {0.35f, 210, -200}};

// Builds the layout's numbered node names, zero-padded to three digits: "room" and 7 give
// "room007". The text is cut at 31 characters, so prefixes have to stay short.
std::string threeDigits(const char* prefix, int n) {
    char text[32];
    std::snprintf(text, sizeof(text), "%s%03d", prefix, n);
    return text;
}

// Each step takes 0.05 s, so the count sets the duration: 24 steps of 30 degrees make two full
// turns in 1.2 s. The result is a Sequence, which is why callers may cast it to FiniteTimeAction.
engine::Action* turns(int count, float degrees) {
    std::vector<engine::FiniteTimeAction*> steps;
    for (int i = 0; i < count; ++i) steps.push_back(engine::RotateBy::create(0.05f, degrees));
    return engine::Sequence::create(steps);
}

}  // namespace

engine::Node* P014_Main::createSceneNode(void* parameter) {
    return createWithParameter<P014_Main>(parameter);
}

// Runs without a scene instance, so it repeats the conditions under which init and the intro need
// a picture or effect. An asset added to those steps should be added here under the same
// condition, or it is first read while the scene is being built or played.
void P014_Main::asyncLoadSceneResource() {
    QZLayerJsonPreload* preload = QZLayerJsonPreload::getInstance();
    preload->asyncPreload(kLayoutFile, nullptr, nullptr);
    // What the build loads in code rather than through the layout: the scene base's interface and
    // star counter, the snowman put in the map (its skeleton, parts and their pictures), the
    // screenshot frame (a whole-screen picture), the album icon and, in the title state, the fairy,
    // the play button, its glow, the for-parents button and the toolbar. Decoded here, none of it
    // is read on the frame that builds the hub.
    GameManager* game = GameManager::getInstance();
    preload->asyncPreload(Star::kLayoutFile, nullptr, nullptr);
    CreateSnowman::preloadSnowman(CreateSnowman::kCurrentSlot);
    std::vector<std::string> pictures = PBase::getInterfacePictures(true);
    pictures.emplace_back(YQSnapshotLayer::kFrameFile);
    pictures.emplace_back(kAlbumIconFile);
    // The effects the scene emits in code: their plists are read on a worker and their pictures
    // decoded there, so neither the build nor the intro's reveal nor a room's tap reads a plist.
    std::vector<std::string> particles = {kMagicFile};
    // The same test as in initPhotoSprite, which plays this effect on the album icon when at least
    // one photo is saved.
    if (game->getSavePhotosFileNum() >= 1) particles.emplace_back(kHintFile);
    if (game->isTitleState()) {
        const std::string fairy = kFairyFile;
        preload->asyncPreloadSpine((fairy + ".json").c_str(), (fairy + ".atlas").c_str(), nullptr, nullptr);
        for (const char* picture : {kPlayButtonFile, kGlowFile, kForParentsFile})
            pictures.emplace_back(picture);
        for (const std::string& picture : ToolBar::getPictures()) pictures.push_back(picture);
        particles.emplace_back(kFairyTrailFile);
        particles.emplace_back(kLogoSnowFile);
    }
    preload->asyncPreloadImages(pictures, nullptr, nullptr, particles);
    // A map-state entry without commands to replay offers the daily bonus as soon as it shows, the
    // title state after the play flow. Either way its pictures are read here: uploaded while the
    // splash or the curtain is up, not in a frame of the title's intro or of the play flow (a
    // picture's upload took 3-4 ms of the frame thread there). The play press asks again, which
    // finds them in the cache when this ran.
    if (!game->isExistGameCommand()) DailyBonus::preloadIfDue();
}

// Tags count from 1 and the table from 0, so tag 4 reads entry 3, GameP004Select. A tag outside 1
// ... 13 leads back to the hub itself, which is also where gotoNextScene ends up with tag 0.
GameNumber P014_Main::firstGameOfRoom(int roomTag) {
    static const GameNumber kFirst[] = {
        GameP001, GameP002,       GameP003,       GameP004Select, GameP005, GameP006Garland, GameP007MakeUp,
        GameP008, GameP009Choose, GameP010Inside, GameP011Choose, GameP012, GameP013};
    if (roomTag < 1 || roomTag > 13) return GameP014Main;
    return kFirst[roomTag - 1];
}

// Gives the name reported to the statistics for a room, in the same order as the table in
// firstGameOfRoom. Out of range gives null, and gotoNextScene then sends no event.
const char* P014_Main::roomCode(int roomTag) {
    static const char* const kCodes[] = {"P001", "P002", "P003", "P004", "P005", "P006", "P007",
                                         "P008", "P009", "P010", "P011", "P012", "P013"};
    if (roomTag < 1 || roomTag > 13) return nullptr;
    return kCodes[roomTag - 1];
}

// Starting from 0, the calls return 1, 2 and then 0 with the show flag set, so every third counted
// entry asks for the interstitial. showInterstitial may be null when just the counter is wanted.
int P014_Main::nextEntryCounter(int counter, bool* showInterstitial) {
    ++counter;
    const bool show = counter > 2;
    if (show) counter = 0;
    if (showInterstitial) *showInterstitial = show;
    return counter;
}

bool P014_Main::init() {
    if (!PBase::init()) return false;
    // Remembered here because onEnterTransitionDidFinish clears the manager's title state, while
    // the scene still has to know later how it was built.
    _titleAtCreation = GameManager::getInstance()->isTitleState();
    // The steps after this one look their nodes up through getMap(), so the map has to exist
    // first. If it could not be created they skip their map work, and init still returns true.
    initSceneJson(kLayoutFile);
    initJsonPosAndState();
    initEvent();
    initParticle();
    initPhotoSprite();
    return true;
}

// Null until initSceneJson has stored the map, and also when the layout failed to load, so callers
// check the result.
ZoomLayer* P014_Main::getMap() const {
    return dynamic_cast<ZoomLayer*>(_layout);
}

// In the title state this is false from set-up through the intro and the play flow, until
// onPlayFlowEnded enables the map again.
bool P014_Main::isMapEnabled() const {
    ZoomLayer* map = getMap();
    return map && map->isEnabled();
}

void P014_Main::initSceneJson(const char* file) {
    // A second call does nothing. The test stands before the star is moved because that move is
    // relative and would add up.
    if (_layout) return;
    if (_star) _star->setPosition(_star->getPosition() + engine::Vec2(-100, 10));
    ZoomLayer* map = ZoomLayer::create(file);
    if (!map) {
        engine::Log::print(kTag, "initSceneJson: no map from %s", file);
        return;
    }
    map->setZoomAble(false, false);
    map->setTouchSwallowsTouches(false);
    map->setClickAble(true);
    map->setVerticalMove(true);
    map->setHorizontalMove(false);
    map->noClickMoveEffect();
    // The x is worked out from the window, while the y is the one stored when the player left the
    // hub, so the map comes back at the same height. In the title state initJsonPosAndState
    // replaces it.
    map->setPosition(_windowSize.width / 2, GameManager::getInstance()->getMapPosition().y);
    const engine::Size& size = map->getContentSize();
    map->setCustomizeTouchRect(engine::Rect(0, 0, size.width, size.height), true);
    // The map is the scene's layout: the star and craft replays and the daily bonus look their
    // nodes up there.
    _layout = map;
    addChild(map, kZLayout);
}

// Prepares the title look; a plain map entry returns at once and creates none of these nodes.
// Interface parts are faded out within 0.01 s so that the intro or onPlayFlowEnded can fade the
// same nodes in later.
void P014_Main::initJsonPosAndState() {
    if (!_titleAtCreation) return;
    const float w = _windowSize.width, h = _windowSize.height;
    if (ZoomLayer* map = getMap()) {
        // Puts the top of the map into view. With a window 768 high and a map 2000 high the y is
        // 768 - 1000 + 15 = -217; for a map anchored at its middle, the top edge then lies at 783,
        // 15 above the window.
        map->setPosition(w / 2, h - map->getContentSize().height / 2 + 15);
        map->setEnabled(false, true);
        if (QZSkeletonAnimation* logo = map->getSubSkeleton("logo")) logo->runActionFadeOut(0.01f);
    }
    if (_popupMenu) _popupMenu->runActionFadeOut(0.01f);
    if (_star) _star->runActionFadeOut(0.01f);

    _fairy = QZSkeletonAnimation::createWithFile(kFairyFile, 1);
    if (_fairy) {
        _fairy->setToSetupPose();
        _fairy->setPosition(-200, h - 80);
        _fairy->setSkin("ziguang");
        _fairy->setScaleX(-1);
        _fairy->playAnimation("jingling", true);
        addChild(_fairy, 1000);
        if (engine::ParticleSystem* trail = engine::ParticleSystem::create(kFairyTrailFile)) {
            trail->setAutoRemoveOnFinish(true);
            trail->setPositionType(engine::ParticleSystem::PositionType::RELATIVE);
            trail->setPosition(_fairy->getContentSize().width / 2, _fairy->getContentSize().height / 2);
            _fairy->addChild(trail, 0);
        }
    }

    _playButton = QZButton::create(kPlayButtonFile);
    if (_playButton) {
        _playButton->setPosition(w / 2, 200);
        // Disabled until buttonReveal has finished, as onPlayPressed tests this flag.
        _playButton->setEnabled(false);
        _playButton->setOnClick([this](engine::Node*, QZTouchEvent*) { onPlayPressed(); });
        addChild(_playButton, 500);
        // Saved before the button is shrunk, so the saved properties hold its full scale and not
        // 0.01.
        _playButton->saveCurrentProperties();
        _playButton->setScale(0.01f);
    }
    _glow = QZSprite::create(kGlowFile, true);
    if (_glow) {
        _glow->runActionFadeOut(0.01f);
        _glow->setPosition(w / 2, 200);
        addChild(_glow, 400);
    }
    _toolBar = new (std::nothrow) ToolBar();
    if (_toolBar && _toolBar->init()) {
        // Ownership passes to the autorelease pool only after init succeeded, and addChild then
        // keeps the bar alive. On failure it was never handed over, hence the plain delete in the
        // other branch, which also copes with a null pointer.
        _toolBar->autorelease();
        _toolBar->runActionFadeOut(0.01f);
        addChild(_toolBar, 50);
    } else {
        delete _toolBar;
        _toolBar = nullptr;
    }
    _forParents = QZButton::create(kForParentsFile);
    if (_forParents) {
        _forParents->setAnchorPoint(engine::Vec2(0, 1));
        // The anchor is the button's top left corner, so it sits 10 in from the left and 20 below
        // the top of the play area.
        _forParents->setPosition(_playRect.getMinX() + 10, _playRect.getMaxY() - 20);
        _forParents->setClickAble(true);
        _forParents->runActionFadeOut(0.01f);
        _forParents->setOnClick([this](engine::Node*, QZTouchEvent*) { onForParentsPressed(); });
        addChild(_forParents, 20);
        // Kept in a member because the intro has to know whether it may fade the button in. When
        // it is not offered, the button still exists but is scaled to 0, moved off to the left and
        // made invisible.
        _forParentsShown = QZUtils::getPlatformStoreName() != "Ardent_Wave" && QZUtils::isMoreGameEnabled();
        if (!_forParentsShown) {
            _forParents->setScale(0);
            _forParents->setPosition(_forParents->getPosition() + engine::Vec2(-500, 0));
            _forParents->setVisible(false);
        }
    }
}

// Chains the whole intro on the fairy: it arrives at 2.0 s and the logo with its snow appears, and
// at 3.0 s the play button starts to grow. The callbacks check their nodes again because they run
// long after this method has returned.
void P014_Main::playFirstIntoGameAni() {
    if (!_fairy) return;
    const float w = _windowSize.width, h = _windowSize.height;
    auto logoReveal = engine::CallFunc::create([this, w, h]() {
        ZoomLayer* map = getMap();
        if (!map) return;
        if (QZSkeletonAnimation* logo = map->getSubSkeleton("logo")) logo->runActionFadeIn(0.5f);
        PUtils::playParticle(kLogoSnowFile, this, engine::Vec2(w / 2, h / 2), 1000, -1);
        PUtils::playParticle(kLogoSnowFile, this, engine::Vec2(w / 2 + 20, h / 2 + 50), 1000, -1);
        if (engine::ParticleSystem* plist = map->getSubParticle("logoplist")) plist->setVisible(true);
    });
    auto buttonReveal = engine::CallFunc::create([this]() {
        if (!_playButton) return;
        // The spawn lasts as long as its longer part, the 1.2 s of turning, although the scaling
        // ends after 1.0 s. RotateTo then settles the angle at 0, and the button becomes pressable
        // about 4.25 s after the intro began.
        _playButton->runAction(engine::Sequence::create(
            {engine::Spawn::create({engine::ScaleTo::create(1.0f, 1.0f),
                                    static_cast<engine::FiniteTimeAction*>(turns(24, 30))}),
             engine::RotateTo::create(0.05f, 0), engine::CallFunc::create([this]() {
                 _playButton->setEnabled(true);
                 // An endless pulse between 1.1 and 0.9, three seconds a cycle. onPlayPressed has
                 // to stop it before shrinking the button, or both would set the scale.
                 _playButton->runAction(engine::RepeatForever::create(engine::Sequence::create(
                     {engine::ScaleTo::create(1.5f, 1.1f), engine::ScaleTo::create(1.5f, 0.9f)})));
                 if (_toolBar) _toolBar->runActionFadeIn(0.5f);
                 if (_forParents && _forParentsShown) _forParents->runActionFadeIn(0.5f);
                 if (_glow) _glow->runActionFadeIn(0.5f);
             })}));
    });
    _fairy->runAction(engine::Sequence::create({engine::MoveTo::create(2.0f, engine::Vec2(w - 150, h - 250)),
                                                logoReveal, engine::DelayTime::create(1.0f), buttonReveal}));
}

// Starts the move from title to map. Disabling the button makes a second press end at the first
// test, so the flights are not started twice. The map stays disabled until onPlayFlowEnded.
void P014_Main::onPlayPressed() {
    if (!_playButton || !_playButton->isEnabled()) return;
    if (QZUtils::getPlatformStoreName() != "Quenda") Common::showChartBoostOnPlayButton(false);
    Common::hideVantorSignInButton();
    Common::sound.play("Home:005");
    Common::sound.play("Home:001");
    Common::showAds();
    // The flow ends with the daily bonus: its pictures decode on the workers meanwhile.
    DailyBonus::preloadIfDue();
    _playButton->setEnabled(false);
    _playButton->stopAllActions();
    // The 20 turning steps take 1.0 s, the same as the shrinking and fading, so all three end
    // together before the button is hidden.
    _playButton->runAction(engine::Sequence::create(
        {engine::Spawn::create({engine::ScaleTo::create(1.0f, 0), engine::FadeOut::create(1.0f),
                                static_cast<engine::FiniteTimeAction*>(turns(20, -30))}),
         engine::Hide::create()}));
    QZUtils::hideMoreGameButton();
    if (_toolBar) _toolBar->runActionFadeOut(0.5f);
    if (_forParents) _forParents->runActionFadeOut(0.5f);
    if (_glow) _glow->runActionFadeOut(0.5f);

    if (_fairy) {
        std::vector<engine::FiniteTimeAction*> flight;
        flight.push_back(engine::DelayTime::create(0.7f));
        for (const FairyLeg& leg : kFairyFlight)
            flight.push_back(engine::MoveBy::create(leg.seconds, engine::Vec2(leg.x, leg.y)));
        _fairy->runAction(engine::Sequence::create(flight));
    }
    if (ZoomLayer* map = getMap()) {
        const float w = _windowSize.width, h = _windowSize.height;
        // After a 1.1 s wait the map slides to the overshoot height, then settles at its resting
        // height in half a second. The end of the flow hangs on this sequence: stopping the map's
        // actions before it is over would leave the map disabled and the interface faded out.
        map->runAction(engine::Sequence::create(
            {engine::DelayTime::create(1.1f),
             engine::MoveTo::create(5.0f, engine::Vec2(w / 2, h + kMapPlayOvershoot)),
             engine::MoveTo::create(0.5f, engine::Vec2(w / 2, h + kMapRestAboveHeight)),
             engine::CallFunc::create([this]() { onPlayFlowEnded(); })}));
    }
}

// Gives back what initJsonPosAndState and initPhotoSprite took away for the title: map touches,
// popup menu, star and, if there are photos to show, the album icon. The daily bonus comes here
// because the title branch of onEnterTransitionDidFinish does not offer it.
void P014_Main::onPlayFlowEnded() {
    if (ZoomLayer* map = getMap()) map->setEnabled(true, true);
    if (_popupMenu) _popupMenu->runActionFadeIn(0.5f);
    if (_star) _star->runActionFadeIn(0.5f);
    if (_albumIcon && GameManager::getInstance()->exitPhotosWithAlbumicon())
        _albumIcon->runActionFadeIn(0.5f);
    DailyBonus::showItIfNeed(this, kDailyBonusZOrder);
}

void P014_Main::onForParentsPressed() {
    if (!QZUtils::canClick("parents", 1500)) return;
    Common::sound.play("Common:button");
    QZUtils::showForParentDialog(Common::getSetting("Google:THIS_APP_ID").c_str(), kForParentsPage);
}

// Connects the map's nodes to their taps and starts their idle motions. Nodes are looked up by
// name and mostly skipped when the layout lacks them. Tappable nodes do not swallow touches, so a
// drag that begins on one can still move the map beneath.
void P014_Main::initEvent() {
    ZoomLayer* map = getMap();
    if (!map) return;
    if (QZSkeletonAnimation* swan = map->getSubSkeleton("swan")) {
        swan->setTouchSwallowsTouches(false);
        swan->setOnClick([swan](engine::Node*, QZTouchEvent*) {
            if (QZUtils::canClick("clickswan", 1500)) PUtils::playNodeScaleAniWithMaxScale(swan, 1, 0, 1.05f);
        });
    }
    initNodeBubbleAfterWaveAction("garland", 4.3f);
    initNodeBubbleAfterWaveAction("dream", 5.6f);
    initNodeBubbleAfterJumpAction("battle", 5.2f);
    if (engine::Node* post = map->getSubNode("post")) {
        // The four turns add up to 0, so the post does not drift over time. One cycle lasts 0.8 s
        // of swinging plus a 7.5 s rest.
        post->runAction(engine::RepeatForever::create(
            engine::Sequence::create({engine::RotateBy::create(0.2f, 5), engine::RotateBy::create(0.2f, -5),
                                      engine::RotateBy::create(0.2f, -5), engine::RotateBy::create(0.2f, 5),
                                      engine::DelayTime::create(7.5f)})));
    }
    // The letter is looked up at each tick; a null result is fine, since the effect returns on a
    // null node.
    schedule(
        [this](float) { playNodeJumpEffectAfterBubble(getMap() ? getMap()->getSubNode("letter") : nullptr); },
        5.0f, "P014_Main::letter");
    schedule([this](float) { playBothPopsRotateAction(); }, 6.5f, "P014_Main::pops");
    if (engine::Node* pose = poseSprite(1)) PUtils::playBubbleEffect(pose);
    for (int p = 2; p <= 3; ++p)
        if (engine::Node* pose = poseSprite(p)) pose->setVisible(false);

    CreateSnowman* store = CreateSnowman::getInstance();
    QZSkeletonAnimation* snowman = store->createSnowmanByXML(CreateSnowman::kCurrentSlot);
    // No snowman in the current slot is normal when its file does not exist, so this is logged
    // only if the file is there but could not be turned into a snowman. Both cases fall back to
    // slot 0.
    if (!snowman) {
        if (engine::FileUtils::getInstance()->isFileExist(
                CreateSnowman::snowmanFilePath(CreateSnowman::kCurrentSlot)))
            engine::Log::print(kTag,
                               "the saved snowman cannot be read: the default snowman stands in the hub");
        snowman = store->createSnowmanByXML(0);
    }
    if (snowman && map->getSubNode("snowman")) map->replaceSubNode("snowman", snowman, true);
    schedule([this](float) { cyclePose(); }, kPoseSeconds, "P014_Main::pose");

    if (engine::Node* letter = map->getSubNode("letter")) PUtils::playBubbleEffect(letter);
    for (int i = 1; i <= kRoomCount; ++i) {
        QZBase* room = map->getSubBase(threeDigits("room", i).c_str());
        if (!room) continue;
        // The tag is the link between node and scene: onClickRomm and gotoNextScene read it back
        // as the room number. Room 6 carries 6 and leads to GameP006Garland.
        room->setUserTag(static_cast<float>(i));
        room->noClickMoveEffect();
        room->setTouchSwallowsTouches(false);
        room->setOnClick([this](engine::Node* node, QZTouchEvent* event) { onClickRomm(node, event); });
    }
    if (QZBase* leaf = map->getSubBase("leaf")) {
        leaf->noClickMoveEffect();
        leaf->setTouchSwallowsTouches(false);
        leaf->setOnClick([this](engine::Node* node, QZTouchEvent* event) { onClickLeaf(node, event); });
    }
    playAllAnimation();
}

engine::Node* P014_Main::poseSprite(int pose) const {
    ZoomLayer* map = getMap();
    return map ? map->getSubNode(threeDigits("nelvi", pose).c_str()) : nullptr;
}

// Runs every kPoseSeconds: animates the snowman, swaps the visible pose and shakes the leaf. The
// old pose is hidden before _pose moves on, so one pose shows at a time.
void P014_Main::cyclePose() {
    ZoomLayer* map = getMap();
    if (!map) return;
    if (engine::Node* snowman = map->getSubNode("snowman"))
        CreateSnowman::getInstance()->playClickSnowManAni(snowman, nullptr, false);
    if (engine::Node* old = poseSprite(_pose)) old->setVisible(false);
    _pose = nextPose(_pose);
    if (engine::Node* now = poseSprite(_pose)) {
        now->setVisible(true);
        PUtils::playBubbleEffect(now);
    }
    // The null event marks a shake that no tap caused, which onClickLeaf plays without sound.
    onClickLeaf(nullptr, nullptr);
}

void P014_Main::initNodeBubbleAfterWaveAction(const char* name, float delay) {
    initIdleEffect(name, delay, &P014_Main::playNodeWaveEffectAfterBubble);
}

// Shared set-up for nodes that play an effect both when tapped and on a timer. The effect is a
// member function pointer, so the wave and jump versions differ in that argument alone. A name
// missing from the map is skipped.
void P014_Main::initIdleEffect(const char* name, float delay, void (P014_Main::*effect)(engine::Node*)) {
    ZoomLayer* map = getMap();
    QZBase* base = map ? map->getSubBase(name) : nullptr;
    engine::Node* node = map ? map->getSubNode(name) : nullptr;
    if (!base || !node) return;
    // The resting pose has to be saved before the bubble effect starts moving the node, because
    // the effects return to this saved state.
    base->saveCurrentProperties();
    PUtils::playBubbleEffect(node);
    base->noClickMoveEffect();
    base->setTouchSwallowsTouches(false);
    base->setOnClick([this, effect](engine::Node* n, QZTouchEvent*) { (this->*effect)(n); });
    // The random part of the period is drawn once, at set-up.
    const float every = delay + static_cast<float>(QZUtils::randomInt(3));
    // Runs on the scene and not on the node: the effects call stopAllActions on the node, which
    // would also end a timer kept there. The callback holds a plain pointer, so the node has to
    // stay in the map while the scene runs. For "garland" a draw of 1 gives a period of 5.3 s.
    runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::DelayTime::create(every),
         engine::CallFunc::create([this, node, effect]() { (this->*effect)(node); })})));
}

// The tag lets a wave in progress finish: a tap or timer tick that comes meanwhile is ignored.
// Otherwise the bubble effect is stopped, possibly halfway, and the saved pose is restored so the
// wave starts from rest.
void P014_Main::playNodeWaveEffectAfterBubble(engine::Node* node) {
    auto* base = dynamic_cast<QZBase*>(node);
    if (!node || !base || node->getActionByTag(kActionTagWave)) return;
    node->stopAllActions();
    base->restoreSavedPosition(0);
    base->restoreSavedRotation(0);
    base->restoreSavedScale(0);
    // The angle runs 8, 0, -8, 0 twice over in 1.6 s and ends at 0, so the node is upright when
    // the bubble effect starts again.
    const float steps[] = {8, -8, -8, 8, 8, -8, -8, 8};
    std::vector<engine::FiniteTimeAction*> wave;
    for (float degrees : steps) wave.push_back(engine::RotateBy::create(0.2f, degrees));
    wave.push_back(engine::CallFunc::create([node]() { PUtils::playBubbleEffect(node); }));
    engine::Action* action = engine::Sequence::create(wave);
    action->setTag(kActionTagWave);
    node->runAction(action);
}

void P014_Main::initNodeBubbleAfterJumpAction(const char* name, float delay) {
    initIdleEffect(name, delay, &P014_Main::playNodeJumpEffectAfterBubble);
}

// Works like the wave but with its own tag, so a tap during the hops does not restart them. The
// letter's timer and room 10's neighbours in initEvent share it through a null-tolerant node
// argument.
void P014_Main::playNodeJumpEffectAfterBubble(engine::Node* node) {
    auto* base = dynamic_cast<QZBase*>(node);
    if (!node || !base || node->getActionByTag(kActionTagJump)) return;
    base->restoreSavedPosition(0);
    base->restoreSavedRotation(0);
    base->restoreSavedScale(0);
    node->stopAllActions();
    // Both jumps have no offset, so the node lands where it started: four hops 45 high in one
    // second, then the bubble effect resumes.
    engine::Action* action =
        engine::Sequence::create({engine::JumpBy::create(0.5f, engine::Vec2(0, 0), 45, 2),
                                  engine::JumpBy::create(0.5f, engine::Vec2(0, 0), 45, 2),
                                  engine::CallFunc::create([node]() { PUtils::playBubbleEffect(node); })});
    action->setTag(kActionTagJump);
    node->runAction(action);
}

// Swings the five lollipops one after the other. Pop k waits 0.2 * k seconds, so the first starts
// at 0.2 s, when the 0.2 s return to the saved angle is over, and the last ends at 1.6 s, well
// inside the 6.5 s timer.
void P014_Main::playBothPopsRotateAction() {
    ZoomLayer* map = getMap();
    if (!map) return;
    for (int k = 1; k <= 5; ++k) {
        const std::string name = "bangbangtang_" + std::to_string(k);
        engine::Node* pop = map->getSubNode(name.c_str());
        auto* base = dynamic_cast<QZBase*>(pop);
        if (!pop || pop->getActionByTag(kActionTagWave)) continue;
        pop->stopAllActions();
        if (base) base->restoreSavedRotation(0.2f);
        pop->runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.2f * static_cast<float>(k)), engine::RotateBy::create(0.15f, 10),
             engine::RotateBy::create(0.15f, -10), engine::RotateBy::create(0.15f, -10),
             engine::RotateBy::create(0.15f, 10)}));
    }
}

// Called by a tap and, with null arguments, by cyclePose. A shake still under way is left to
// finish: with an end time of 1.2, a call at 0.5 is ignored and one at 1.2 starts it again.
void P014_Main::onClickLeaf(engine::Node* /*node*/, QZTouchEvent* event) {
    ZoomLayer* map = getMap();
    QZSkeletonAnimation* leaf = map ? map->getSubSkeleton("leaf") : nullptr;
    if (!leaf) return;
    // A one-shot animation that has run to its end still holds the track, but no longer plays.
    const skel::TrackEntry* current = leaf->getCurrent(0);
    if (current && (current->loop || current->time < current->getEndTime())) return;
    if (event) Common::sound.play("Home:004");
    leaf->playAnimation("aniShake", false);
}

void P014_Main::initParticle() {
    ZoomLayer* map = getMap();
    if (!map) return;
    // Relative particles follow their emitter, so the ones already in the air move along when the
    // map is dragged.
    for (const char* name : kRelativeParticles)
        if (engine::ParticleSystem* p = map->getSubParticle(name))
            p->setPositionType(engine::ParticleSystem::PositionType::RELATIVE);
}

void P014_Main::initPhotoSprite() {
    _albumIcon = QZSprite::create(kAlbumIconFile, true);
    if (!_albumIcon) return;
    // The icon is a child of the scene and not of the map, so it keeps its place while the map
    // scrolls. The advert height lifts it clear of the banner.
    _albumIcon->setPosition(80, Common::getAdsSize().height + 110);
    _albumIcon->setClickAble(true);
    _albumIcon->noClickMoveEffect();
    _albumIcon->setOnClick(
        [this](engine::Node* node, QZTouchEvent* event) { onClickPhotoSprite(node, event); });
    addChild(_albumIcon, 100);
    PUtils::playSuspenEffect(_albumIcon);
    GameManager* game = GameManager::getInstance();
    _albumIcon->setVisible(game->exitPhotosWithAlbumicon());
    if (_titleAtCreation) _albumIcon->runActionFadeOut(0.01f, 0, false);
    if (game->getSavePhotosFileNum() >= 1)
        PUtils::playParticelFromNodeCenter(kHintFile, _albumIcon, 1000, -1);
}

void P014_Main::onClickPhotoSprite(engine::Node* /*node*/, QZTouchEvent* /*event*/) {
    if (!QZUtils::canClick("showphotos", 1500)) return;
    Common::sound.play("Home:003");
    // The whole scene is disabled first so that no room can be tapped while the photo wall loads.
    // The map position is then stored for initSceneJson to use on the way back.
    setEnabled(false, true);
    if (ZoomLayer* map = getMap()) GameManager::getInstance()->setMapPosition(map->getPosition());
    Loading::gotoScene(GameP013, nullptr);
}

// Blocks further input, plays a room's effect and leaves one second later, which gives the effect
// time to be seen. Rooms 9, 10 and 12 also move a neighbouring node: the swan, the letter or the
// lollipops.
void P014_Main::onClickRomm(engine::Node* node, QZTouchEvent* /*event*/) {
    auto* room = dynamic_cast<QZBase*>(node);
    if (!room) return;
    Common::sound.play("Common:015");
    setEnabled(false, true);
    runAction(engine::Sequence::create({engine::DelayTime::create(1.0f),
                                        engine::CallFunc::create([this, node]() { gotoNextScene(node); })}));
    ZoomLayer* map = getMap();
    const int tag = static_cast<int>(room->getUserTag());
    if (tag == 10 && map) PUtils::playNodeJumpEffectWithHeight(map->getSubNode("letter"), 2, 25);
    if (tag == 12) playBothPopsRotateAction();
    if (tag == 9) {
        if (map) PUtils::playNodeScaleAni(map->getSubNode("swan"), 1, 1.5f);
        // Room 9 shows the sparkle 300 to the right of its own position, so it is added to the
        // node's parent, in whose coordinates that position is given.
        PUtils::playParticle(kMagicFile, node->getParent(), node->getPosition() + engine::Vec2(300, 0), 100,
                             -1);
    } else {
        PUtils::playParticelFromNodeCenter(kMagicFile, node, 100, -1);
    }
}

// The map position and last room are stored before the scene change, since the next hub is built
// from them. Tag 4, for example, reports "P004" and opens GameP004Select.
void P014_Main::gotoNextScene(engine::Node* room) {
    auto* base = dynamic_cast<QZBase*>(room);
    const int tag = base ? static_cast<int>(base->getUserTag()) : 0;
    GameManager* game = GameManager::getInstance();
    if (ZoomLayer* map = getMap()) game->setMapPosition(map->getPosition());
    game->setLastRoom(tag);
    if (const char* code = roomCode(tag)) QZUtils::umengEvent1("playGame", code);
    Loading::gotoScene(firstGameOfRoom(tag), nullptr);
}

// Phase 1 shows the small snow and phase 2 the big snow; in any other phase both are hidden.
void P014_Main::putSnowIntoSceneTimer(float /*dt*/) {
    _snowPhase = nextSnowPhase(_snowPhase);
    ZoomLayer* map = getMap();
    if (!map) return;
    engine::ParticleSystem* small = map->getSubParticle("smallsnow");
    engine::ParticleSystem* big = map->getSubParticle("bigsnow");
    if (small) small->setVisible(_snowPhase == 1);
    if (big) big->setVisible(_snowPhase == 2);
}

void P014_Main::playAllAnimation() {
    ZoomLayer* map = getMap();
    if (!map) return;
    for (const char* name : kTimelines) map->playAnimation(name, false, true, nullptr, nullptr);
}

// Chooses what the entry starts with once the transition is over. A title entry plays the intro
// and leaves the bonus to the play flow; a map entry replays its queued commands or, if there are
// none, offers the bonus.
void P014_Main::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    GameManager* game = GameManager::getInstance();
    if (game->isTitleState()) {
        // Cleared at once, so coming back from a room shows the plain map and not the title again.
        game->setTitleState(false);
        Common::showVantorSignInButton();
        playFirstIntoGameAni();
    } else {
        Common::showAds();
        if (game->isExistGameCommand()) {
            executeCommand(0.5f, false, nullptr);
        } else {
            DailyBonus::showItIfNeed(this, kDailyBonusZOrder);
        }
    }
    bool interstitial = false;
    // Title and map entries both count. The new value is kept in GameManager because this scene
    // object does not outlive the visit.
    game->setHubEntryCounter(nextEntryCounter(game->getHubEntryCounter(), &interstitial));
    if (interstitial) Common::showChartBoost(QZChartboostLocationHub, true, false);
    schedule([this](float dt) { putSnowIntoSceneTimer(dt); }, kSnowSeconds, "P014_Main::snow");
}

void P014_Main::onPopupMenuClick(engine::Node* node, QZTouchEvent* event) {
    if (node && node->getTag() == YQToolbar::kTagHome) {
        // Set before the base handles the click, so that a hub created from there already preloads
        // and builds the title. The reset counter puts the next interstitial three entries away.
        GameManager::getInstance()->setTitleState(true);
        GameManager::getInstance()->setHubEntryCounter(0);
    }
    PBase::onPopupMenuClick(node, event);
}

void P014_Main::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    Common::showAds();
}

void P014_Main::onExit() {
    // Matches the schedule call in onEnterTransitionDidFinish, which adds the timer again on each
    // entry.
    unschedule("P014_Main::snow");
    PBase::onExit();
    // Commands serve one visit. What is still queued is dropped here, so a command meant for the
    // next hub entry has to be added after this scene has exited.
    GameManager::getInstance()->cleanAllGameCommandFromVector();
}
