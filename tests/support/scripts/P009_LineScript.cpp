// The connect-the-stars drawing (14): the first star, then every line by a tap on its end star as
// soon as it is drawable; a line counts once its picture, read back from where it is drawn, shows
// the line half way between its stars. The completion run ends with the Next button, the star
// reward goes back to the hub.
#include <string>

#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "game/scenes/P009_Line.h"
#include "game/widgets/LineLayer.h"
#include "support/PlayDriver.h"
#include "support/PlayScript.h"

namespace testing_support {
namespace {

// Whether the line's picture is lit half way between its stars.
bool drawnHalfWay(LineLayer* line) {
    engine::Image* image = line->newPictureImage();
    if (!image) return false;
    const int y = static_cast<int>((line->getStartPoint().y + line->getEndPoint().y) / 2);
    const bool lit = image->getPixel(static_cast<int>(line->getStartPoint().x), y).a > 0;
    image->release();
    return lit;
}

void play(PlayDriver& driver) {
    if (!driver.enterScene(GameP009Line)) return;
    auto* game = dynamic_cast<P009_Line*>(driver.scene());
    if (!game || game->getLines().empty()) {
        driver.fail("no connect-the-stars drawing with its lines");
        return;
    }
    if (!driver.tap(game->getStarSprite(1), "the first star")) return;
    for (LineLayer* line : game->getLines()) {
        const std::string what = "line " + std::to_string(line->getLineIndex());
        if (!driver.waitUntil([line] { return line->getIsDrawedAble(); }, 5, what + " drawable")) return;
        driver.tap(line->getStar2(), "the end star of " + what);
        if (!driver.waitUntil([line] { return line->getIsCompleted() && drawnHalfWay(line); }, 3,
                              what + " drawn in its picture"))
            return;
    }
    if (!driver.waitUntil([game] { return game->getProgressStarNum() == 3; }, 3, "the third star")) return;
    // The animal of the constellation, once the Next button shows it is done.
    QZButton* next = game->getNextButton();
    if (!driver.waitUntil([next] { return next && next->isVisible(); }, 20, "the next button shown")) return;
    driver.wait(1.0f);
    driver.shot("P009_Line");
    if (!driver.tapNext()) return;
    driver.starDialogToHub();
}

const PlayScript s_script(GameP009Line, "P009_Line", play);

}  // namespace
}  // namespace testing_support
