#include "engine/base/RandomEngine.h"

namespace engine {

std::mt19937& RandomEngine::shared() {
    static std::mt19937 engine{1u};
    return engine;
}

void RandomEngine::seed(unsigned value) {
    shared().seed(value);
}

float RandomEngine::random01() {
    std::uniform_real_distribution<float> dist(0.0f, 1.0f);
    float value = dist(shared());
    // Some standard libraries can round a float draw up to the upper bound itself.
    return value < 1.0f ? value : 0.0f;
}

}  // namespace engine
