#pragma once
// Makes a given node invisible (not the node the action runs on). The node is not retained: it must outlive
// the action. An instant action: it completes in the step in which it starts. clone() gives a fresh copy with
// the same arguments; reverse() gives none (null), as for the engine's instant actions.

#include "engine/actions/Action.h"

class QZActionHide : public engine::ActionInstant {
  public:
    static QZActionHide* create(engine::Node* node);
    bool init(engine::Node* node);

    QZActionHide* clone() const override;
    void update(float time) override;
    ~QZActionHide() override;

  private:
    engine::Node* _node = nullptr;  // not retained
};
