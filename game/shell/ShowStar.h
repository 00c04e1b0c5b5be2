#pragma once
// The star reward at the end of a mini-game: a modal dialog that plays one to three stars, stores a
// picture of the finished craft in the next slot of its kind, and 3 s after the last star queues
// the commands that make the hub fly the stars into the counter and show the new craft, then goes
// back to the hub. The picture is taken at once when the dialog opens, before the stars play, and
// written while they do.
// Built from "game/json/stars.json" (sprites "star01" ... "star03"). Main thread only.

#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "framework/layout/QZLayerJson2x.h"
#include "game/shell/CraftStore.h"
#include "game/shell/DiySaveType.h"
#include "game/shell/GameNumber.h"

namespace engine {
class RenderTexture;
}
class YQModalDialog;

class ShowStar : public QZLayerJson2x {
  public:
    using SaveCallback = std::function<void(DiySaveType kind, int slot)>;

    static constexpr const char* kLayoutFile = "game/json/stars.json";
    static constexpr const char* kShownNotification = "showcompleted";
    static constexpr int kActionTagPulse = 5536;
    static constexpr int kParticleZOrder = 50;
    static constexpr float kReturnDelay = 3.0f;
    static constexpr int kMaxStars = 3;
    // The effects of the opening and of each star, in the order they first play.
    static constexpr const char* kParticleFiles[] = {
        "particles/commonFirework.plist", "particles/opennning.plist", "particles/starEnd001.plist",
        "particles/starEnd002.plist"};

    // Autoreleased; null (logged) when the layout cannot be read.
    static ShowStar* create(int stars, bool queueCommands, GameNumber returnGameNumber);

    virtual const std::string& getDiySaveKey() const { return _diySaveKey; }
    virtual void setDiySaveKey(const std::string& key) { _diySaveKey = key; }
    virtual DiySaveType getDiyType() const { return _diyType; }
    virtual void setDiyType(DiySaveType kind) { _diyType = kind; }
    virtual GameNumber getReturnGameNumber() const { return _returnGameNumber; }
    virtual void setReturnGameNumber(GameNumber number) { _returnGameNumber = number; }
    virtual GameNumber getNowGameNumber() const { return _nowGameNumber; }
    virtual void setNowGameNumber(GameNumber number) { _nowGameNumber = number; }
    virtual bool init(int stars, bool queueCommands, GameNumber returnGameNumber);
    using QZLayerJson2x::init;
    // Wraps the dialog in a modal dialog (the back key does not close it) added to `parent` at
    // `zOrder`, stops every sound and disables a scene parent.
    virtual void show(engine::Node* parent, int zOrder);

    // Stores the craft picture of `node` for `kind` in its next slot and remembers its key. The
    // file is created at once; the picture is drawn on the next frame, read back on the one after
    // and written on a worker; the slot's keys, the dialog's key and the save callback follow once
    // the file is whole (finishSave, or a later frame). The node is kept until it was drawn. False, changing
    // no slot, counter or key and calling nothing, for kind 7, a null node, a kind without a table row, a
    // picture of no size or a file that cannot be created; a write that fails later is logged, removed and
    // changes nothing either. A store still running is finished first.
    bool saveItem(DiySaveType kind, engine::Node* node);
    // Waits for a store still running and records it.
    void finishSave();
    bool isSaving() const { return _store && !_store->isFinished(); }
    void setSaveDiyItemCallBack(const SaveCallback& callback) { _saveCallback = callback; }
    // gotoHomePage once, after `delay` seconds.
    void gotoHomeScheduce(float delay);
    // Queues the commands (when asked and stars were earned) and goes back to the return scene.
    void gotoHomePage();

    // The node drawn at the kind's save scale into a new render texture (autoreleased); the node's
    // anchor, position and scale are as before afterwards. Null (logged) for a size below a pixel.
    static engine::RenderTexture* visitNode(DiySaveType kind, engine::Node* node);
    // The size in pixels of visitNode's picture of `node`; false for a null node, a kind without
    // a table row or a size below a pixel. The node is as before afterwards.
    static bool pictureSize(DiySaveType kind, engine::Node* node, int& width, int& height);

    int getStarNum() const { return _stars; }
    YQModalDialog* getModalDialog() const { return _modal; }
    void onEnterTransitionDidFinish() override;
    // A store still running is finished before the dialog leaves.
    void onExit() override;

  private:
    void onDialogShown();
    void animateStar(int number);
    void onStarEnded(int number);
    void addParticle(const char* file);
    // The keys of a picture written whole into `folder` + `fileName` (`sum` crafts before it).
    void recordSavedItem(DiySaveType kind, int sum, int max, const std::string& folder,
                         const std::string& fileName);
    // Six letters of random case.
    static std::string randomLetters();

    DiySaveType _diyType = kDiySaveNone;
    std::string _diySaveKey;
    GameNumber _nowGameNumber = GameP001;
    GameNumber _returnGameNumber = GameHome;
    SaveCallback _saveCallback;
    bool _queueCommands = false;
    int _stars = 0;
    bool _animationStarted = false;
    YQModalDialog* _modal = nullptr;    // the parent once shown
    engine::RefPtr<CraftStore> _store;  // the last store started
};
