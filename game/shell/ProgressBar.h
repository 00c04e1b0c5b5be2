#pragma once
// The three progress stars of a mini-game, read from a layout holding the sprites "star1",
// "star2" and "star3": the count (0 ... 3) only rises, and the sprites up to it show. Main thread
// only.

#include "framework/layout/QZLayerJson2x.h"

class ProgressBar : public QZLayerJson2x {
  public:
    static constexpr int kMaxStars = 3;
    static constexpr int kParticleZOrder = 1000;

    // The bar of `file`, anchored at its middle (used for positioning) at the window centre.
    // Autoreleased; null (logged by the reader) when the layout cannot be read.
    static ProgressBar* create(const char* file);

    int getStarNum() const { return _progressStar; }
    // Raises the count to `n` and shows the stars; announces the new top star with its sounds
    // ("Common:012", then "Common:028" / "029" / "030") and the star particles, as asked. A count
    // not above the current one, or above three, changes nothing.
    void setProgressStarNum(int n, bool playSound, bool playParticle);
    // Shows "star1" ... up to the count, hides the others.
    void resetProgressStar();

  private:
    int _progressStar = 0;
};
