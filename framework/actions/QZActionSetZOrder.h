#pragma once
// Sets the local z-order of the node the action runs on.
// An instant action: it completes in the step in which it starts. clone() gives a fresh copy with
// the same arguments; reverse() gives none (null), as for the engine's instant actions.

#include "engine/actions/Action.h"

class QZActionSetZOrder : public engine::ActionInstant {
  public:
    static QZActionSetZOrder* create(int zOrder);
    bool init(int zOrder);

    QZActionSetZOrder* clone() const override;
    void update(float time) override;
    ~QZActionSetZOrder() override;

  private:
    int _zOrder = 0;
};
