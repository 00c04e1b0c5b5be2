#pragma once
// The painted regions of a colouring picture carried from the drawing scene into the show: every
// piece sprite "t001" ... "t010" of the show's layout (up to the first missing one) is replaced by
// a finished copy of each stored colouring layer whose mask has the piece's picture file: the copy
// shows the stored painting, is marked completed and keeps the stored layer's draw index. The
// scene is then told how many pieces it has. Queued by the drawing scene with the queue cleared,
// replayed once by the show.

#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "game/shell/GameCommand.h"
#include "game/widgets/DrawLayer.h"

class GameDrawColorCommand : public GameCommand {
  public:
    static constexpr const char* kPiecePrefix = "t";
    static constexpr int kMaxPieces = 10;
    // Receives the replaying scene and its number of pieces; the colouring show passes it on to
    // its own draw number (the queuing scene sets it, knowing the show).
    using DrawNumCallback = std::function<void(PBase*, int)>;

    ENGINE_CREATE_FUNC(GameDrawColorCommand)

    // Retained until the replay has copied them, or until the command goes unplayed.
    void addDrawLayer(DrawLayer* layer) {
        if (layer) _layers.emplace_back(layer);
    }
    const std::vector<engine::RefPtr<DrawLayer>>& getDrawLayers() const { return _layers; }
    void setDrawNumCallBack(const DrawNumCallback& callback) { _onDrawNum = callback; }

    // The count reported is the number of pieces before the first missing one (10 when none is
    // missing, 0 without a layout); the chain goes on in every case.
    void execute(PBase* scene, const CompletedCallback& completed) override;

  private:
    std::vector<engine::RefPtr<DrawLayer>> _layers;
    DrawNumCallback _onDrawNum;
};
