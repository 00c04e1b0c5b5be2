#pragma once
// Removes the target from its parent, with cleanup by default (its actions, this one included,
// stop and its scheduled entries go). Safe inside a sequence: the target stays alive until the
// action step is over. The reverse is a copy (there is nothing to undo).

#include "engine/actions/Action.h"

namespace engine {

class RemoveSelf : public ActionInstant {
  public:
    static RemoveSelf* create(bool cleanup = true);
    bool init(bool cleanup);

    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
    void update(float time) override;

  protected:
    bool _cleanup = true;
};

}  // namespace engine
