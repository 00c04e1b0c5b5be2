#pragma once
// The engine's one shared pseudo-random engine, for effects that want uniform floats (random stamp
// sizes, jitter) rather than the lrand48 integers of the framework. Seeded with 1 at start, so a
// run is reproducible until something reseeds it. Main thread only.

#include <random>

namespace engine {

class RandomEngine {
  public:
    RandomEngine() = delete;

    static std::mt19937& shared();
    static void seed(unsigned value);
    // Uniform in [0, 1).
    static float random01();
};

}  // namespace engine
