#pragma once
// The finished sand bottle carried from the sand-bottle game into the bottle show: the show's
// layout node "layer_bottle" is replaced by the bottle itself, which keeps that node's place and
// look. Queued by the game with the queue cleared, replayed once by the show.

#include "engine/base/Ref.h"
#include "game/shell/GameCommand.h"

namespace engine {
class Node;
}

class P004BottleCommand : public GameCommand {
  public:
    static constexpr const char* kBottleNode = "layer_bottle";

    ENGINE_CREATE_FUNC(P004BottleCommand)

    // Retained until the replay hands it to the show's layout, or until the command goes unplayed.
    void setBottleNode(engine::Node* bottle) { _bottle = bottle; }
    engine::Node* getBottleNode() const { return _bottle.get(); }

    // Without a bottle or a "layer_bottle" (logged) the layout stays as it is; the chain goes on.
    void execute(PBase* scene, const CompletedCallback& completed) override;

  private:
    engine::RefPtr<engine::Node> _bottle;
};
