#pragma once
// Runs actions one after the other.
//
// Timing is fixed at creation from the children's durations then (a child that changes its own
// duration when it starts does not move the others). When a step ends a child, the following
// instant children run in that same step, and the next timed child starts with the rest of the
// step's time. Retains its children.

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
    std::vector<FiniteTimeAction*> _actions;  // retained
    std::vector<float> _starts;               // creation-time start of each child, seconds
    std::vector<float> _lengths;              // creation-time duration of each child
    float _total = 0;
    int _current = -1;         // child being run, -1 before the first
    bool _childRunning = false;  // the current child has started and not been stopped
    bool _childFired = false;    // a zero-length current child has had its update(1)
};

}  // namespace engine
