/*
 * Shows the finished bottle between paired particle systems and lets the player switch pairs. init
 * runs the commands first, and their callback initBottleLayer finds the bottle, creates the
 * hidden-or-shown systems under their file names and opens the panel. From then on
 * onParticleOnclick finds the systems again by those names, hiding all of them before it shows the
 * chosen pair. The skeleton's user tag carries the alternation between the two click animations
 * from one tap to the next.
 */
#include "game/scenes/P004_Show.h"

#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextureCache.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/P004BottleCommand.h"
#include "game/shell/PLoader.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"

namespace {

const PLoader g_loader(GameP004Show, &P004_Show::createSceneNode, nullptr);

// The index counts from 0 and the file names from 1: index 0 with "particles/bottle%03d.plist"
// gives "particles/bottle001.plist". An index outside the pairs gives an empty string.
std::string pairFile(const char* format, int index) {
    if (index < 0 || index >= P004_Show::kParticlePairs) return std::string();
    char file[64];
    std::snprintf(file, sizeof(file), format, index + 1);
    return file;
}

}  // namespace

engine::Node* P004_Show::createSceneNode(void* parameter) {
    return createWithParameter<P004_Show>(parameter);
}

std::string P004_Show::frontParticle(int index) {
    return pairFile("particles/bottle%03d.plist", index);
}

std::string P004_Show::backParticle(int index) {
    return pairFile("particles/bottleshow%03d.plist", index);
}

bool P004_Show::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    // The bottle is looked up in the callback because the command decides which node stands under
    // that name in the layout.
    executeCommand(0, true, [this] { initBottleLayer(); });
    if (_sceneParameter) {
        // The star count is owned here: it is read, freed and its pointer cleared, so nothing
        // later can use or free it again.
        int* stars = static_cast<int*>(_sceneParameter);
        setProgressStarNum(*stars, false, false);
        delete stars;
        _sceneParameter = nullptr;
    }
    return true;
}

// Does nothing once a bottle layer has been found, so a second call cannot add the particle
// systems twice.
void P004_Show::initBottleLayer() {
    if (!_layout || _bottleLayer) return;
    _bottleLayer = _layout->getSubNode(P004BottleCommand::kBottleNode);
    if (!_bottleLayer) return;
    _bottleSkeleton = dynamic_cast<QZSkeletonAnimation*>(_bottleLayer->getChildByName("YQSpine_bottle"));
    if (_bottleSkeleton) {
        _bottleSkeleton->setVisible(true);
        _bottleSkeleton->noClickMoveEffect();
        _bottleSkeleton->setUserTag(1);
        _bottleSkeleton->setScale(1.1f);
        // The pieces inside stay where the game left them.
        for (engine::Node* child : _bottleSkeleton->getChildren()) {
            if (QZBase* base = QZBase::convertToQZBase(child)) {
                // Automatic registration is switched off along with removing the present listener,
                // so that the piece does not start to take touches again later.
                base->setAutoRegisterTouchEventListener(false, true);
                base->removeTouchEventListener();
            }
        }
        _bottleSkeleton->removeTouchEventListener();
        _bottleSkeleton->setOnClick([this](engine::Node* n, QZTouchEvent* e) { onClickBottle(n, e); });
    }
    const engine::Size& size = _layout->getContentSize();
    const engine::Vec2 centre(size.width / 2, size.height / 2);
    const int z = _bottleLayer->getLocalZOrder();
    // Each pair straddles the bottle in z-order: with the bottle at 5, the front system goes to 6
    // and the back one to 4. The systems must not remove themselves on finishing, since later
    // picks look them up by name.
    for (int i = 0; i < kParticlePairs; ++i) {
        const std::string files[2] = {frontParticle(i), backParticle(i)};
        for (int side = 0; side < 2; ++side) {
            engine::ParticleSystem* system = engine::ParticleSystem::create(files[side]);
            if (!system) continue;
            system->setAutoRemoveOnFinish(false);
            system->setPosition(centre);
            system->setName(files[side]);
            _layout->addChild(system, side == 0 ? z + 1 : z - 1);
        }
    }
    initScrollLayer();
}

void P004_Show::initScrollLayer() {
    if (_panel || !_layout) return;
    _panel = ScrollLayer::create("P004_particle_", kScrollDragLeft, kParticlePairs, true, true);
    if (!_panel) return;
    _panel->setPosition(getSidePanelPosition(_layout));
    _panel->setClickScrollItemEvent(
        [this](engine::Node* n, QZTouchEvent* e, QZScrollLayer* l) { onParticleOnclick(n, e, l); });
    _layout->addChild(_panel, 9999);
    _panel->show(0.5f, 65);
    // Picks pair 0 as the start state. The null event marks it as no real tap, so it plays no
    // sound and does not bring up the Next button.
    onParticleOnclick(_panel->getItemFromIndex(0), nullptr, nullptr);
}

// Makes the layout's system of that name visible again if there is one, and otherwise plays the
// effect anew at the layout's centre.
void P004_Show::showParticle(const std::string& name, int z) {
    if (auto* system = dynamic_cast<engine::ParticleSystem*>(_layout->getChildByName(name))) {
        system->setVisible(true);
        return;
    }
    const engine::Size& size = _layout->getContentSize();
    QZUtils::playParticle(name.c_str(), _layout, z, true, false,
                          engine::Vec2(size.width / 2, size.height / 2), 1, 0);
}

void P004_Show::onParticleOnclick(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* /*panel*/) {
    if (!_layout) return;
    if (event) {
        Common::sound.play("P004:014");
        showNextButton(true, 0);
    }
    // Everything is hidden first, whichever pair was shown before. On the first call this also
    // hides the systems that were created visible for the other pairs.
    for (int i = 0; i < kParticlePairs; ++i) {
        for (const std::string& name : {frontParticle(i), backParticle(i)})
            if (engine::Node* system = _layout->getChildByName(name)) system->setVisible(false);
    }
    auto* item = dynamic_cast<ScrollItem*>(cell);
    // A null cell or one of another type falls back to pair 0.
    const int index = item ? item->getItemIndex() : 0;
    if (index >= 0 && index < kParticlePairs) {
        const int z = _bottleLayer ? _bottleLayer->getLocalZOrder() : 0;
        showParticle(frontParticle(index), z + 1);
        showParticle(backParticle(index), z - 1);
        _shownPair = index;
    }
    // A running "aniClick1" is left to finish instead of being restarted. The idle is queued
    // behind the click animation so that the bottle does not freeze on its last frame.
    if (_bottleSkeleton && _bottleSkeleton->getPlayingAnimationName(0) != "aniClick1") {
        _bottleSkeleton->playAnimation("aniClick1", false, 0);
        _bottleSkeleton->addAnimation("aniIdle", true, 0);
    }
    engine::TextureCache::getInstance()->removeUnusedTextures();
}

void P004_Show::onClickBottle(engine::Node* node, QZTouchEvent* /*event*/) {
    auto* skeleton = dynamic_cast<QZSkeletonAnimation*>(node);
    if (!skeleton) return;
    Common::sound.play("P004:018");
    const float before = skeleton->getUserTag();
    // The tag flips on each tap, even when a running click animation keeps this tap from starting
    // its own. From tag 1 a tap plays "aniClick1" and leaves 0; the next plays "aniClick2" and
    // leaves 1.
    skeleton->setUserTag(nextClickTag(before));
    const std::string playing = skeleton->getPlayingAnimationName(0);
    if (playing == "aniClick1" || playing == "aniClick2") return;
    skeleton->playAnimation(clickAnimation(before), false, 0);
    skeleton->addAnimation("aniIdle", true, 0);
}

void P004_Show::onClickNextButton(engine::Node* node, QZTouchEvent* event) {
    PBase::onClickNextButton(node, event);
    showStarDialog(kDiySaveBottle, _bottleSkeleton, 1);
}

void P004_Show::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    scheduleOnce([](float) { Common::sound.play("P004:010"); }, 2.0f, "P004_Show::voice");
}
