#pragma once
// The game as the host starts it, for the benchmarks that play scenes by their scripts: a
// headless GL ES context (Mesa llvmpipe) at 1363 x 768, the stand-in asset pack, a fresh
// writable folder under /tmp, the virtual engine clock, the in-process Java side with the
// play-throughs' answers and the application launched (the splash's first frame done).

#include <memory>
#include <vector>

#include "engine/render/GLContext.h"
#include "game/shell/AppShell.h"
#include "support/PlayJavaSide.h"

namespace bench_support {

struct HeadlessGame {
    static constexpr int kWidth = 1363, kHeight = 768;

    // `folderTemplate` names the writable folder, ending in "XXXXXX" (mkdtemp).
    explicit HeadlessGame(const char* folderTemplate);

    std::unique_ptr<engine::GLContext> context;
    testing_support::InProcessPlayJavaSide java;
    std::unique_ptr<AppShell> app;
    // False when there is no context or the launch failed.
    bool ready = false;
};

// The q-quantile (0 ... 1) of the values; 0 for none.
double quantile(std::vector<double> values, double q);

}  // namespace bench_support
