/*
 * Builds the star bar from its layout and centres it in the window, then keeps the visible stars
 * in step with a count that setProgressStarNum raises and resetProgressStar turns into sprite
 * visibility.
 */
#include "game/shell/ProgressBar.h"

#include <string>

#include "engine/core/Director.h"
#include "game/shell/Common.h"
#include "game/shell/PUtils.h"

namespace {

const char* const kStarNames[ProgressBar::kMaxStars] = {"star1", "star2", "star3"};
const char* const kStarSounds[ProgressBar::kMaxStars] = {"Common:028", "Common:029", "Common:030"};
const char* const kStarParticle = "particles/starRank001.plist";

}  // namespace

ProgressBar* ProgressBar::create(const char* file) {
    ProgressBar* bar = createFromJsonFile<ProgressBar>(file);
    if (!bar) return nullptr;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    bar->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    bar->setIgnoreAnchorPointForPosition(false);
    bar->setPosition(engine::Vec2(win.width / 2, win.height / 2));
    return bar;
}

void ProgressBar::setProgressStarNum(int n, bool playSound, bool playParticle) {
    if (n <= _progressStar || n > kMaxStars) return;
    // Stored before the refresh, which reads the count to decide what shows.
    _progressStar = n;
    resetProgressStar();
    // A jump of several stars announces only the new top one.
    const int top = n - 1;
    if (playSound) {
        Common::playSound("Common:012");
        Common::playSound(kStarSounds[top]);
    }
    if (playParticle) {
        if (engine::Node* star = getSubNode(kStarNames[top])) {
            // The star's position is relative to its parent, so the particles get that same
            // parent.
            PUtils::playParticle(kStarParticle, star->getParent(), star->getPosition(), kParticleZOrder, -1);
        }
    }
}

void ProgressBar::resetProgressStar() {
    for (int i = 0; i < kMaxStars; ++i) {
        // With a count of 2, indices 0 and 1 show and index 2 hides; a star the layout lacks is
        // skipped.
        if (engine::Node* star = getSubNode(kStarNames[i])) star->setVisible(i < _progressStar);
    }
}
