#pragma once
// The screenshot tour (--tour DIR): the built scenes' play-through scripts run one after another
// headless on the engine clock, from the launch (the splash, then the hub's script) through every
// other scene entered behind the curtain from the hub, or where the last script left the game
// when that is the scene's own (a mini-game's scenes hand over to each other). Each scene's picture is
// written as DIR/<name>.png where its script asks for it (at the script's end when it never does), and all of
// them together as DIR/contact-sheet.png. The Java side is the in-process port with the play-throughs'
// answers. A script that fails is reported and the tour goes on with the next. Every frame is
// timed on the way: the table per scene is printed and written as DIR/frames.md and DIR/frames.csv.

#include <memory>
#include <string>
#include <vector>

#include "TourFrames.h"
#include "engine/base/Ref.h"

namespace engine {
class GLContext;
class Image;
}  // namespace engine
namespace testing_support {
class InProcessPlayJavaSide;
}

namespace host {

class Tour {
  public:
    static constexpr const char* kSheetFile = "contact-sheet.png";
    static constexpr int kSheetColumns = 3;
    // Each picture on the sheet is this share of its size.
    static constexpr int kSheetShrink = 3;

    explicit Tour(std::string dir);
    ~Tour();
    Tour(const Tour&) = delete;
    Tour& operator=(const Tour&) = delete;

    // Installs the tour's Java side and a fresh store of saves in DIR/saves/; call before the game
    // launches.
    void prepare();
    // Plays every script after the launch and writes the pictures; the number of scripts that
    // failed, or -1 when a picture or the sheet could not be written.
    int run(engine::GLContext* context);

    // The pictures side by side, kSheetColumns to a row, each shrunk kSheetShrink times (nearest
    // sample); null for no pictures. The caller owns the image.
    static engine::Image* makeContactSheet(const std::vector<engine::Image*>& shots);

  private:
    std::string _dir;
    std::unique_ptr<testing_support::InProcessPlayJavaSide> _java;
    std::vector<engine::RefPtr<engine::Image>> _shots;
    TourFrames _frames;
};

}  // namespace host
