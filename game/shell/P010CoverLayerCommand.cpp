/*
 * Swaps the layout's numbered panels one after another for fresh clones of the carried cover;
 * whatever is absent is logged and passed over, and control still reaches the next command.
 */
#include "game/shell/P010CoverLayerCommand.h"

#include <string>

#include "engine/base/Log.h"
#include "framework/layout/QZLayerJson.h"
#include "game/shell/PBase.h"

namespace {
constexpr const char* kTag = "P010CoverLayerCommand";
}  // namespace

void P010CoverLayerCommand::execute(PBase* scene, const CompletedCallback& completed) {
    GameCommand::execute(scene, completed);
    QZLayerJson* layout = scene ? scene->getLayerJson() : nullptr;
    if (!_cover || !layout) {
        engine::Log::print(kTag, "no cover or no layout to show it in: skipped");
    } else {
        for (int i = 1; i <= kPanelCount; ++i) {
            const std::string name = kPanelPrefix + std::to_string(i);
            engine::Node* panel = layout->getSubNode(name.c_str());
            if (!panel) {
                engine::Log::print(kTag, "no \"%s\" in the scene's layout", name.c_str());
                continue;
            }
            // The editor keeps a panel's turn in its rotation skews; the copy takes the y one.
            panel->setRotation(panel->getRotationSkewY());
            // Each panel needs its own clone, since a node can have only one parent.
            QZBase* copy = _cover->clone(false, true);
            if (!copy || !copy->nodeInstance()) {
                engine::Log::print(kTag, "the cover could not be copied for \"%s\"", name.c_str());
                // The original panel stays in the layout, already turned to its y skew.
                continue;
            }
            layout->replaceSubNode(name.c_str(), copy->nodeInstance(), true);
        }
    }
    // Both branches let the cover go before the chain moves on, so executing again without a new
    // cover only logs.
    _cover.reset();
    gotoNextCommand(scene, completed);
}
