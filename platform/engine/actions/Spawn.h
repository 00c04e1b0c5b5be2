#pragma once
// Runs actions at the same time; lasts as long as the longest. Shorter children finish early
// (they hold their end state), zero-length children run in the first step. Retains its children.

#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class Spawn : public ActionInterval {
  public:
    // Null (logged) when an element is null; an empty list gives a spawn that does nothing.
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <typename... More>
    static Spawn* create(FiniteTimeAction* first, More*... more) {
        return create(std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(more)...});
    }
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;

    // Null (logged) when a child has no copy / reverse.
    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

    const std::vector<FiniteTimeAction*>& getActions() const { return _actions; }

  protected:
    std::vector<FiniteTimeAction*> _actions;  // retained
    std::vector<float> _lengths;              // creation-time durations
    std::vector<bool> _fired;                 // zero-length children already run
    bool _running = false;
};

}  // namespace engine
