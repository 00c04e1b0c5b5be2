/*
 * Checks that reseeding with the same number repeats 1000 draws exactly and that they stay in [0,
 * 1).
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/RandomEngine.h"

using engine::RandomEngine;

TEST(RandomEngineTest, SeedRepeatsTheSequenceAndDrawsStayInTheUnitInterval) {
    RandomEngine::seed(42);
    std::vector<float> first;
    for (int i = 0; i < 1000; ++i) first.push_back(RandomEngine::random01());
    RandomEngine::seed(42);
    // Guards against a generator stuck at low values, which would pass the range checks.
    bool spread = false;
    for (int i = 0; i < 1000; ++i) {
        float v = RandomEngine::random01();
        EXPECT_EQ(v, first[i]);
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
        if (v > 0.9f) spread = true;
    }
    EXPECT_TRUE(spread);
}
