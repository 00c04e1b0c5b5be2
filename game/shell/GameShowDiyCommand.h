#pragma once
// The craft the star dialog stored, shown in the hub: the hub's layout scrolls to the party room,
// the craft viewer opens, and when it closes the picture flies into the party room's icon.

#include <string>

#include "game/shell/DiySaveType.h"
#include "game/shell/GameCommand.h"

namespace engine {
class Node;
}
class YQModalDialog;

class GameShowDiyCommand : public GameCommand {
  public:
    static constexpr const char* kViewerFile = "game/json/savcediy.json";
    static constexpr const char* kRoomNode = "room005";
    static constexpr int kViewerZOrder = 1000;
    static constexpr int kFlightZOrder = 5000;

    ENGINE_CREATE_FUNC(GameShowDiyCommand)

    virtual const std::string& getDiySaveKey() const { return _diySaveKey; }
    virtual void setDiySaveKey(const std::string& key) { _diySaveKey = key; }
    virtual DiySaveType getDiyType() const { return _diyType; }
    virtual void setDiyType(DiySaveType kind) { _diyType = kind; }

    // An empty craft key hands on at once; so does a scene without a layout or a viewer.
    void execute(PBase* scene, const CompletedCallback& completed) override;
    // The picture flies from the closed viewer into "room005", then the chain goes on.
    void onDiyDialogClosed(YQModalDialog* dialog);

  protected:
    void openViewer();

    std::string _diySaveKey;
    DiySaveType _diyType = kDiySaveNone;
};
