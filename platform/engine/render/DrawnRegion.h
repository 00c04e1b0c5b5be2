#pragma once
// The part of a render target drawn since its shown copy was last brought up to date, as a box of
// whole pixels (y up, origin bottom-left). The renderer adds the extent of every batch it draws
// into the target; whatever draws without a known extent (its own GL calls, a clear without a
// scissor) adds the whole target, so the box always holds every pixel that may have changed.
// Copying only the box then gives the same picture as copying everything.

namespace engine {

class DrawnRegion {
  public:
    // Starts empty. A size below 1 makes every addition the whole (empty) target.
    void setSize(int width, int height);
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }

    void addWhole();
    // Pixels [x, x + w) x [y, y + h), clipped to the target.
    void addPixels(int x, int y, int w, int h);
    // A box in normalised device coordinates (-1..1) drawn through `viewport` (x, y, w, h in
    // pixels). The pixels it reaches are widened by one on each side: copying a pixel that did not
    // change is harmless, missing one that did is not. Non-finite coordinates add the whole target.
    // `scissor` (x, y, w, h in pixels, or null) limits the box as it limits the drawing.
    void addDeviceBox(float minX, float minY, float maxX, float maxY, const int viewport[4],
                      const int* scissor = nullptr);

    bool isEmpty() const { return _x1 <= _x0 || _y1 <= _y0; }
    bool isWhole() const { return _x0 == 0 && _y0 == 0 && _x1 == _width && _y1 == _height; }
    // The box: [x0, x1) x [y0, y1).
    int x0() const { return _x0; }
    int y0() const { return _y0; }
    int x1() const { return _x1; }
    int y1() const { return _y1; }
    void reset() { _x0 = _y0 = _x1 = _y1 = 0; }

  private:
    int _width = 0, _height = 0;
    int _x0 = 0, _y0 = 0, _x1 = 0, _y1 = 0;
};

}  // namespace engine
