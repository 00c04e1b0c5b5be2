#pragma once
// An RGBA8888 picture in memory, rows top-first, with the few drawing operations the stand-in
// pictures need. Not premultiplied: pixels are stored as a PNG stores them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Raster {
  public:
    Raster(int width, int height, Rgba fill = Rgba{0, 0, 0, 0});

    int width() const { return _width; }
    int height() const { return _height; }
    const std::vector<uint8_t>& pixels() const { return _pixels; }

    Rgba pixel(int x, int y) const;
    void setPixel(int x, int y, Rgba colour);  // out of range: ignored
    void fillRect(int x, int y, int w, int h, Rgba colour);
    // Sets the alpha of every pixel inside (or, with `outside`, outside) the ellipse inscribed in
    // the rectangle.
    void setAlphaEllipse(int x, int y, int w, int h, uint8_t alpha, bool outside);
    // Sets the alpha of every pixel whose centre lies outside the polygon (pixel units, y down).
    void clearOutsidePolygon(const std::vector<std::pair<double, double>>& points);
    // Blends `colour` over the pixel with the given coverage (0..255), keeping the alpha.
    void blend(int x, int y, Rgba colour, uint8_t coverage);
    // Copies another raster in at (x, y).
    void blit(const Raster& source, int x, int y);

    // A saturated, distinct colour derived from a hash of the name (FNV-1a), the same on every run.
    static Rgba colourFor(const std::string& name);
    // Black or white, whichever reads better on the colour.
    static Rgba textColourOn(Rgba background);

  private:
    int _width, _height;
    std::vector<uint8_t> _pixels;
};

}  // namespace assetgen
