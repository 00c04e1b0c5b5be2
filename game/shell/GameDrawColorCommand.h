#pragma once
// The painted regions of a colouring picture carried from the drawing scene into the show: every
// piece sprite "t001" ... "t010" of the show's layout (up to the first missing one) is replaced by
// a finished copy of each stored colouring layer whose mask has the piece's picture file: the copy
// shows the stored painting, is marked completed and keeps the stored layer's draw index. The
// scene is then told how many pieces it has. Queued by the drawing scene with the queue cleared,
// replayed once by the show.
//
// Each copy makes a colouring layer's render targets and draws the stored painting into them,
// which waits for the software rasteriser: the show has the copies made ahead, one step a frame
// behind the curtain (planCopies, makeCopy, paintCopy), and the replay puts in what was made and
// makes what was not.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "framework/layout/QZLayerJson.h"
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

    // Which copies the replay into `layout` puts in, in the order it puts them in (planned again
    // for another layout); their number.
    size_t planCopies(QZLayerJson* layout);
    // Makes planned copy `k`, then draws the stored painting into it; each does nothing when it
    // has been done, when `k` is outside the plan or (the painting) without the copy.
    void makeCopy(size_t k);
    void paintCopy(size_t k);

  private:
    struct Copy {
        std::string piece;  // the piece sprite's name
        engine::RefPtr<DrawLayer> stored;
        engine::RefPtr<DrawLayer> copy;  // null until made, or when it could not be made
        bool made = false, painted = false;
    };

    std::vector<engine::RefPtr<DrawLayer>> _layers;
    engine::RefPtr<QZLayerJson> _plannedFor;
    std::vector<Copy> _copies;
    int _pieces = 0;
    DrawNumCallback _onDrawNum;
};
