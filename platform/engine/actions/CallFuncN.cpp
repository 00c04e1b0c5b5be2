#include "engine/actions/CallFuncN.h"

namespace engine {

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function) {
    return createAndInit<CallFuncN>(function);
}

bool CallFuncN::init(const std::function<void(Node*)>& function) {
    _function = function;
    return true;
}

CallFuncN* CallFuncN::clone() const {
    return create(_function);
}

CallFuncN* CallFuncN::reverse() const {
    return create(_function);
}

void CallFuncN::update(float) {
    // A copy: the call may destroy this action (and the function with it).
    if (_function) {
        std::function<void(Node*)> f = _function;
        f(_target);
    }
}

}  // namespace engine
