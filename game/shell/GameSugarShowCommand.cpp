/*
 * Changes the stick sprites' textures in one pass and hands the chain on before execute returns. A
 * sprite's position picks the chosen number, and that number picks the table row holding the
 * picture's path. A gap at either step skips that sprite alone.
 */
#include "game/shell/GameSugarShowCommand.h"

#include <string>

#include "engine/base/Log.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/PBase.h"
#include "game/tables/ScrollItemTemplate.h"

namespace {
constexpr const char* kTag = "GameSugarShowCommand";
}  // namespace

void GameSugarShowCommand::execute(PBase* scene, const CompletedCallback& completed) {
    GameCommand::execute(scene, completed);
    QZLayerJson* layout = scene ? scene->getLayerJson() : nullptr;
    // Without a layout the loop never starts, and the chain still goes on.
    for (int i = 1; layout && i <= kStickCount; ++i) {
        const std::string name = QZUtils::stringAddInt(kStickSpritePrefix, i, 3);
        if (static_cast<size_t>(i) > _sticks.size()) {
            engine::Log::print(kTag, "no stick chosen for \"%s\"", name.c_str());
            continue;
        }
        // Sprites count from 1 but the list from 0: a first choice of 7 gives "s001" the row
        // "P012_stick_007".
        const std::string key =
            QZUtils::stringAddInt(kStickRowPrefix, _sticks[static_cast<size_t>(i - 1)], 3);
        const ScrollItemTemplate* row = ConfigDataTemplate<ScrollItemTemplate>::Tem(key);
        QZSprite* sprite = layout->getSubSprite(name.c_str());
        if (!row || !sprite) {
            engine::Log::print(kTag, "%s: no row \"%s\" or no sprite \"%s\"; skipped", "execute", key.c_str(),
                               name.c_str());
            continue;
        }
        sprite->loadSpriteTexture(row->itemFilePath.c_str(), false, true);
    }
    gotoNextCommand(scene, completed);
}
