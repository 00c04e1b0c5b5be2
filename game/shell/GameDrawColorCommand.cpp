/*
 * Pairs piece sprites with stored colouring layers by picture file and puts a painted copy of each
 * matching layer into the layout. planCopies fills _copies, and makeCopy and paintCopy work on its
 * entries by index, the copy having to exist before it can be painted. execute runs all three
 * itself, so steps done ahead are skipped and the others are caught up, then empties the plan and
 * the layers.
 */
#include "game/shell/GameDrawColorCommand.h"

#include <string>

#include "engine/base/Log.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/PBase.h"

size_t GameDrawColorCommand::planCopies(QZLayerJson* layout) {
    // Asking again for the same layout keeps the plan, and with it the copies already made; a null
    // layout always goes on and leaves an empty plan with 0 pieces.
    if (layout && layout == _plannedFor.get()) return _copies.size();
    _plannedFor = layout;
    _copies.clear();
    _pieces = layout ? kMaxPieces : 0;
    for (int i = 1; layout && i <= kMaxPieces; ++i) {
        const std::string name = QZUtils::stringAddInt(kPiecePrefix, i, 3);
        QZSprite* piece = layout->getSubSprite(name.c_str());
        if (!piece) {
            // With t001 to t003 present and t004 missing, i is 4 here and 3 pieces are counted.
            _pieces = i - 1;
            break;
        }
        const std::string file = piece->getSpriteFileName();
        for (const auto& stored : _layers) {
            QZSprite* cover = stored->getSpriteCover();
            if (cover && cover->getSpriteFileName() == file) _copies.push_back(Copy{name, stored, nullptr});
        }
    }
    return _copies.size();
}

void GameDrawColorCommand::makeCopy(size_t k) {
    if (k >= _copies.size() || _copies[k].made) return;
    Copy& entry = _copies[k];
    // Set before the attempt, so a failed creation is neither repeated nor logged again.
    entry.made = true;
    entry.copy = DrawLayer::create(entry.stored->getSpriteCover(), entry.stored->getSpriteHigher());
    if (!entry.copy)
        engine::Log::print("GameDrawColorCommand", "no copy of the layer for \"%s\"", entry.piece.c_str());
}

void GameDrawColorCommand::paintCopy(size_t k) {
    if (k >= _copies.size() || _copies[k].painted || !_copies[k].copy) return;
    Copy& entry = _copies[k];
    entry.painted = true;
    entry.stored->cloneTo(entry.copy.get());
    entry.copy->setVisible(true);
    entry.copy->setIsCompleted(true);
    entry.copy->setDrawIndex(entry.stored->getDrawIndex());
}

void GameDrawColorCommand::execute(PBase* scene, const CompletedCallback& completed) {
    GameCommand::execute(scene, completed);
    QZLayerJson* layout = scene ? scene->getLayerJson() : nullptr;
    const size_t copies = planCopies(layout);
    for (size_t k = 0; k < copies; ++k) {
        makeCopy(k);
        paintCopy(k);
        if (_copies[k].copy) layout->replaceSubNode(_copies[k].piece.c_str(), _copies[k].copy.get(), true);
    }
    if (_onDrawNum) _onDrawNum(scene, _pieces);
    _copies.clear();
    _plannedFor = nullptr;
    _layers.clear();
    gotoNextCommand(scene, completed);
}
