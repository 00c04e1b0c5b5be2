#pragma once
// The finished invitation-card cover carried from the cover scene into the posting scene: each of
// the posting layout's five card panels "Panel_1" ... "Panel_5" is replaced by a copy of the cover,
// which takes the panel's place and look, its rotation being the panel's y rotation skew. Queued
// by the cover scene with the queue cleared, replayed once by the posting scene.

#include "engine/base/Ref.h"
#include "framework/nodes/QZLayer.h"
#include "game/shell/GameCommand.h"

class P010CoverLayerCommand : public GameCommand {
  public:
    static constexpr const char* kPanelPrefix = "Panel_";
    static constexpr int kPanelCount = 5;

    ENGINE_CREATE_FUNC(P010CoverLayerCommand)

    // Retained until the replay has copied it, or until the command goes unplayed.
    void setCoverLayer(QZLayer* cover) { _cover = cover; }
    QZLayer* getCoverLayer() const { return _cover.get(); }

    // A missing panel (logged) keeps its place empty of the cover; the chain goes on.
    void execute(PBase* scene, const CompletedCallback& completed) override;

  private:
    engine::RefPtr<QZLayer> _cover;
};
