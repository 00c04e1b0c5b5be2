#pragma once
// A page indicator: a row of identical dots, one per page, and a marker picture covering the dot
// of the selected page (that dot is hidden while covered). Positioned by its centre. Create with
// engine::createAndInit<QZTrackBar>(). Main thread only.

#include "framework/nodes/QZLayer.h"

class QZSprite;

class QZTrackBar : public QZLayer {
  public:
    // The layer's initialisation, then the bar is placed by its centre (anchor (0.5, 0.5)).
    bool init() override;

    // The file texts are kept as pointers and read at every rebuild: they must outlive the bar.
    void setSpriteFile(const char* dotFile, const char* markerFile, float scale, float spacing);
    // n <= 0 is ignored; otherwise rebuilds and selects the second dot (index 1).
    void setCount(int n);
    int getCount() const { return _count; }
    // Out of 0 ... count - 1, or without a marker, nothing changes.
    void setSelectIndex(int index);
    int getSelectedIndex() const { return _selectedIndex; }
    // Dots at z 0 with tag i, the hidden marker at z 1 with tag -1; nothing without a count, a dot
    // file or a loadable marker.
    void recreateSprites();
    QZSprite* getMarker() const { return _marker; }

    QZBase* clone(bool withEvents, bool deep) override;

  private:
    int _selectedIndex = -1;
    int _count = 0;
    const char* _dotFile = nullptr;
    const char* _markerFile = nullptr;
    float _scale = 1.0f;
    float _spacing = 0;
    QZSprite* _marker = nullptr;  // a child of the bar
};
