#pragma once
// A freshly saved craft picture shown for three seconds: the layout sprite "diyplace" takes the
// picture named under the craft's user-default key at the craft kind's show scale (a snowman
// photo sits 20 points higher). It closes on a tap anywhere, on the back key, or by itself 3 s
// after its entry transition; the timer is an action on the dialog, so any close cancels it and
// the close runs once. Removed after closing; it writes no state. Main thread only.

#include <string>

#include "game/shell/DiySaveType.h"
#include "game/shell/TipDialog.h"

class QZSprite;

class ShowDiyDialog : public TipDialog {
  public:
    static constexpr float kAutoCloseSeconds = 3;
    static constexpr int kAutoCloseActionTag = 3141;

    // Autoreleased; null (logged) when the layout cannot be loaded. A craft file that is missing
    // or unreadable leaves the layout without a picture.
    static ShowDiyDialog* create(const char* file, const std::string& key, int kind);

    virtual const std::string& getDiySaveKey() const { return _diySaveKey; }
    virtual void setDiySaveKey(const std::string& key) { _diySaveKey = key; }
    virtual int getDiyType() const { return _diyType; }
    virtual void setDiyType(int kind) { _diyType = kind; }
    virtual QZSprite* getDiySprite() const { return _diySprite; }
    virtual void setDiySprite(QZSprite* sprite) { _diySprite = sprite; }
    virtual bool init(const char* file, const std::string& key, int kind);
    using TipDialog::init;

    // Starts the 3 s auto-close.
    void onEnterTransitionDidFinish() override;

  private:
    // Loads the craft picture into "diyplace"; false when there is none to show.
    bool loadCraftPicture();

    std::string _diySaveKey;
    QZSprite* _diySprite = nullptr;  // a layout sprite, or null
    int _diyType = kDiySaveNone;
};
