#include "game/shell/GameDrawColorCommand.h"

#include <string>

#include "engine/base/Log.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/PBase.h"

void GameDrawColorCommand::execute(PBase* scene, const CompletedCallback& completed) {
    GameCommand::execute(scene, completed);
    QZLayerJson* layout = scene ? scene->getLayerJson() : nullptr;
    int pieces = layout ? kMaxPieces : 0;
    for (int i = 1; layout && i <= kMaxPieces; ++i) {
        const std::string name = QZUtils::stringAddInt(kPiecePrefix, i, 3);
        QZSprite* piece = layout->getSubSprite(name.c_str());
        if (!piece) {
            pieces = i - 1;
            break;
        }
        const std::string file = piece->getSpriteFileName();
        for (const auto& stored : _layers) {
            QZSprite* cover = stored->getSpriteCover();
            if (!cover || cover->getSpriteFileName() != file) continue;
            DrawLayer* copy = DrawLayer::create(cover, stored->getSpriteHigher());
            if (!copy) {
                engine::Log::print("GameDrawColorCommand", "no copy of the layer for \"%s\"", name.c_str());
                continue;
            }
            stored->cloneTo(copy);
            copy->setVisible(true);
            copy->setIsCompleted(true);
            copy->setDrawIndex(stored->getDrawIndex());
            layout->replaceSubNode(name.c_str(), copy, true);
        }
    }
    if (_onDrawNum) _onDrawNum(scene, pieces);
    _layers.clear();
    gotoNextCommand(scene, completed);
}
