// Cake pops, the making (21): the three crumb bags and the frosting into the bowl, the mixer held
// and stirred until the mixing ends, five scoops of the dipper, the first stick cell tapped five
// times, then Next into the show (22).
#include <string>

#include "engine/core/Node.h"
#include "engine/math/Rect.h"
#include "framework/base/QZBase.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P012.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {

namespace {

// A skeleton tool is taken by the middle of its box (its origin lies at the box's lower edge) and
// carried until its origin reaches `to`.
void carry(PlayDriver& driver, engine::Node* node, const engine::Vec2& to) {
    QZBase* tool = QZBase::convertToQZBase(node);
    if (!tool) {
        driver.fail("no tool to carry");
        return;
    }
    const engine::Rect box = tool->getContentRectInWorld();
    const engine::Vec2 middle(box.getMidX(), box.getMidY());
    const engine::Vec2 origin = node->getParent()->convertToWorldSpace(node->getPosition());
    driver.dragAt(middle, to + (middle - origin));
}

void playCakePops(PlayDriver& driver) {
    if (!driver.enterScene(GameP012)) return;
    auto* scene = dynamic_cast<P012*>(driver.scene());
    engine::Node* bowl = driver.find("bowl");
    if (!scene || !bowl) return;
    driver.skipTalk();
    driver.wait(0.6f);
    const engine::Vec2 intoBowl = PlayDriver::centreOf(bowl);
    for (int bag = 1; bag <= P012::kBagCount; ++bag) {
        carry(driver, driver.find("bread00" + std::to_string(bag)), intoBowl);
        driver.waitUntil([scene, bag] { return scene->getBreadCount() >= bag; }, "the crumbs poured");
    }
    driver.wait(1.2f);
    carry(driver, driver.find("frostbowl"), intoBowl);

    // The mixer shows its stirring picture when it arrives and takes touches once the bowl shifted.
    auto* mixer = dynamic_cast<QZSprite*>(driver.find("mixericon"));
    driver.waitUntil(
        [mixer] {
            return mixer && mixer->isMoveAble() && mixer->getPositionX() < P012::kOffScreenX - 1 &&
                   mixer->getSpriteFileName().find("_s.") != std::string::npos;
        },
        "the mixer in place");
    driver.wait(0.4f);
    // Five circles of 1.5 s, then the move that finds none running ends the mixing.
    driver.dragAt(PlayDriver::centreOf(mixer), PlayDriver::centreOf(mixer) + engine::Vec2(-60, 40), 8.0f);
    auto* dipper = dynamic_cast<QZSkeletonAnimation*>(driver.find("dipper"));
    driver.waitUntil([dipper] { return dipper && dipper->getPositionX() < P012::kOffScreenX - 1; },
                     "the dipper coming in");
    driver.wait(1.2f);
    for (int ball = 1; ball <= P012::kBallCount; ++ball) {
        carry(driver, dipper, intoBowl);
        driver.waitUntil(
            [scene, dipper, ball] {
                // After the fifth the dipper leaves without getting ready again.
                return scene->getBallCount() >= ball &&
                       (ball == P012::kBallCount ||
                        static_cast<int>(dipper->getUserTag()) == P012::kTagDipperReady);
            },
            "a ball scooped");
        driver.wait(0.4f);
    }
    driver.waitUntil([scene] { return scene->getStickList() != nullptr; }, "the stick list");
    if (!driver.panelReady(scene->getStickList())) return;
    for (int stick = 0; stick < P012::kBallCount; ++stick) {
        driver.tapCell(scene->getStickList(), 0);
        driver.step(2);
    }
    driver.shot("P012");
    // The camera button slides off the next button's place once that shows.
    driver.wait(1.0f);
    driver.tapNext();
}

const PlayScript s_script(GameP012, "P012", playCakePops);

}  // namespace

}  // namespace testing_support
