#include "engine/actions/CallFunc.h"

namespace engine {

CallFunc* CallFunc::create(const std::function<void()>& function) {
    return createAndInit<CallFunc>(function);
}

bool CallFunc::init(const std::function<void()>& function) {
    _function = function;
    return true;
}

CallFunc* CallFunc::clone() const {
    return create(_function);
}

CallFunc* CallFunc::reverse() const {
    return create(_function);
}

void CallFunc::update(float) {
    // A copy: the call may destroy this action (and the function with it).
    if (_function) {
        std::function<void()> f = _function;
        f();
    }
}

}  // namespace engine
