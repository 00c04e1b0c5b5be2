#pragma once
// Holds PNG premultiplication off for the calling thread while alive, when asked to: the PNG
// decodes it covers keep their data as stored (still flagged premultiplied). It pairs the two calls
// of Image::setPNGPremultipliedAlphaEnabled, so that no return path can leave the switch, and the
// process-wide lock that comes with it, held.
//   PngPremultiplyOff keepStored(!premultiplied);

#include "engine/render/Image.h"

namespace engine {

class PngPremultiplyOff {
  public:
    // `off` false: does nothing.
    explicit PngPremultiplyOff(bool off = true) : _off(off) {
        if (_off) Image::setPNGPremultipliedAlphaEnabled(false);
    }
    ~PngPremultiplyOff() {
        if (_off) Image::setPNGPremultipliedAlphaEnabled(true);
    }
    PngPremultiplyOff(const PngPremultiplyOff&) = delete;
    PngPremultiplyOff& operator=(const PngPremultiplyOff&) = delete;

  private:
    bool _off;
};

}  // namespace engine
