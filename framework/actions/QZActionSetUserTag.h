#pragma once
// Calls setUserTag(tag) on the mix-in of the node the action runs on; a target without the mix-in is logged
// and left alone. An instant action: it completes in the step in which it starts. clone() gives a fresh copy
// with the same arguments; reverse() gives none (null), as for the engine's instant actions.

#include "engine/actions/Action.h"

class QZActionSetUserTag : public engine::ActionInstant {
  public:
    static QZActionSetUserTag* create(float tag);
    bool init(float tag);

    QZActionSetUserTag* clone() const override;
    void update(float time) override;
    ~QZActionSetUserTag() override;

  private:
    float _tag = -1;
};
