#pragma once
// Runs actions one after the other.
//
// Timing is fixed at creation from the children's durations then (a child that changes its own
// duration when it starts does not move the others). When a step ends a child, the following
// instant children run in that same step, and the next timed child starts with the rest of the
// step's time. Each child is started when it is reached and stopped when the sequence stops (ends
// or is removed), so that an easing curve swinging back across a boundary rewinds the later
// child (update(0)) and resumes the earlier one where it was; instant children run once per run.
// Retains its children.

#include <cstddef>
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class Sequence : public ActionInterval {
  public:
    // Null (logged) when an element is null; an empty list gives a sequence that does nothing.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <typename... More>
    static Sequence* create(FiniteTimeAction* first, More*... more) {
        return create(std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(more)...});
    }
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    // Null (logged) when a child has no reverse.
    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

    const std::vector<FiniteTimeAction*>& getActions() const { return _actions; }

  protected:
    // Updates one child (zero-length children once per run); false when that stopped or
    // restarted this sequence.
    bool runChild(size_t index, float progress, unsigned int generation);
    void stopStarted();

    std::vector<FiniteTimeAction*> _actions;  // retained
    std::vector<float> _starts;               // creation-time start of each child, seconds
    std::vector<float> _lengths;              // creation-time duration of each child
    float _total = 0;
    int _current = -1;         // child owning the latest update, -1 before the first
    size_t _started = 0;       // children [0, _started) have been started and not stopped
    std::vector<bool> _fired;  // zero-length children that have run in this run
};

}  // namespace engine
