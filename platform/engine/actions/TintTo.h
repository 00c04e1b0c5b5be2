#pragma once
// Tints the target's own colour to a colour over a duration. Not reversible (null, logged).

#include "engine/actions/Action.h"
#include "engine/math/Color.h"

namespace engine {

class TintTo : public ActionInterval {
  public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) {
        return create(duration, Color3B(r, g, b));
    }
    bool init(float duration, const Color3B& color);

    TintTo* clone() const override;
    TintTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Color3B _to;
    Color3B _from;
};

}  // namespace engine
