#pragma once
// Calls setEnabled(enabled, recursive) on the mix-in of the node the action runs on; a target without the
// mix-in is logged and left alone. An instant action: it completes in the step in which it starts. clone()
// gives a fresh copy with the same arguments; reverse() gives none (null), as for the engine's instant
// actions.

#include "engine/actions/Action.h"

class QZActionSetEnabled : public engine::ActionInstant {
  public:
    static QZActionSetEnabled* create(bool enabled, bool recursive);
    bool init(bool enabled, bool recursive);

    QZActionSetEnabled* clone() const override;
    void update(float time) override;
    ~QZActionSetEnabled() override;

  private:
    bool _enabled = true;
    bool _recursive = false;
};
