#pragma once
// An int wrapped as an engine object, for containers of refs and `void*` event payloads.

#include "engine/base/Ref.h"

namespace engine {

class Integer : public Ref {
  public:
    // Autoreleased; never null.
    static Integer* create(int value);

    int getValue() const { return _value; }
    void setValue(int value) { _value = value; }

    bool init(int value) {
        _value = value;
        return true;
    }

  private:
    int _value = 0;
};

}  // namespace engine
