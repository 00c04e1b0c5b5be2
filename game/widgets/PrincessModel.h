#pragma once
// The heroine (character model 1), dressed item by item. Each kind of item (MakeItemType) changes
// her skeleton in its own way: the accessory, cape, crown, dress and gloves replace slot pictures
// from their table rows, the hair is the skin "hair" + the key's number. Items the player chose
// (byUser) play a sound, a reaction and an effect and are saved under "makeup" + the kind's name;
// init puts the saved outfit back: setup pose, accessory, cape, crown, dress, gloves, then the hair
// skin (an unsaved dress or hair is "P001_dress_001" or "P001_hair_001"). While gloves are worn the
// hand-pose animations' events "handy" / "handz" swap the glove pictures of the hand poses.
//
// A key that has no row in its table changes nothing (logged). The model is silent until a scene
// calls setplaySound(true). Main thread only.

#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/RefVector.h"
#include "game/widgets/MakeItemType.h"
#include "game/widgets/ModelBase.h"

namespace skel {
struct Event;
}

class PrincessModel : public ModelBase {
  public:
    static constexpr const char* kDefaultDress = "P001_dress_001";
    static constexpr const char* kDefaultHair = "P001_hair_001";
    // The picture that empties a slot.
    static constexpr const char* kNonePicture = "base/none.png";

    // Autoreleased; null (with the reason logged) when the model cannot be built.
    static PrincessModel* create(bool playIdle);
    // The pictures that putting on `key` of `kind` shows in the slots, each once, named as the
    // slots pass them to the texture cache: for a scene to decode them ahead of the choice. None
    // for the hair (its skins are regions of the skeleton's own atlas), a kind outside the six or
    // a key without a row.
    static std::vector<std::string> getItemPictures(int kind, const std::string& key);

    PrincessModel();
    // Seeds the random generator, builds model 1, restores the saved outfit, listens to the hand
    // events and schedules the per-frame update.
    bool init() override;
    // Brings "aniIdle" back on track 1 when another animation there has played once.
    void onCompletedListener(int track, int loopCount) override;
    // Releases the make-up sound hold once its time has passed.
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    // Starts the idle loop (when play idle is on).
    void onEnterTransitionDidFinish() override;
    // The skeleton's event listener: glove pictures of the hand poses.
    virtual void onSkeletonHandEvent(int track, const skel::Event* event, QZSkeletonAnimation* skeleton);

    // Put on one item; an empty key does nothing (the dress and the hair take their defaults).
    void onAccessoryChanged(const std::string& key, bool byUser);
    void onCappaChanged(const std::string& key, bool byUser);
    void onCrownChanged(const std::string& key, bool byUser);
    void onDressChanged(const std::string& key, bool byUser);
    void onGloveChanged(const std::string& key, bool byUser);
    // Back to the setup pose, the other saved items again, then the hair skin.
    void onHairChanged(const std::string& key, bool byUser);

    // Take one item off: its slots show kNonePicture and an empty key is saved for the kind.
    void cleanupAccessory(const std::string& key);
    void cleanupCrown(const std::string& key);
    // The cape's and the gloves' slots are those of the worn item's row.
    void cleanupCappa(const std::string& key);
    void cleanupGlove(const std::string& key);

    // The skeleton becomes click-able (a click reaction with two or more standby animations), lets
    // the touch through and shows no press effect.
    void setPrincessModelClickEvent();
    void onClickPrincessModel(engine::Node* node, QZTouchEvent* event);
    // "aniIdle" looping on track 1 when play idle is on.
    void playPrincessIdleAni();
    // onHairChanged(the saved hair, false): the whole saved outfit.
    void restoreSavedStatus();
    // The saved accessory, cape, crown, dress and gloves, in this order, not by the user.
    void restoreSavedMakeItem();
    // "game/03_minigame/p001/clothes/gloveSSS/clothGGG_gloveSSS.png" (SSS the slot number, GGG the
    // glove number - 1) when that file exists, else kNonePicture.
    std::string getGloveFileNameFromSlotIndex(int gloveNumber, int slotNumber) const;
    // Reads the paths of a change's sparks, once for the model; the first change reads them
    // otherwise. For the scene where the player changes the outfit, ahead of the first change.
    void readMakeupSparkPaths();
    // Plays the key unless an earlier make-up sound still holds for its seconds.
    void playMakeupSound(const char* key, float seconds);
    void setPrincessPlaySound(bool playSound) { setplaySound(playSound); }
    bool isMakeupSoundHeld() const { return _makeupSoundHold; }

  protected:
    // The reaction drawn for a kind (remembered as the last random animation also when it is not
    // played).
    std::string drawReaction(int kind);
    // Sound and save (byUser only), then the reaction and its effect.
    void finishItemChange(int kind, const std::string& key, bool byUser);
    // With byUser: the reaction once on track 1, then the dress sparks or the change particle.
    void playMakeUpEndAniAndParticle(int kind, bool byUser, const std::string& reaction);
    // The change particle at the skeleton's place in the model's parent, and sixteen sparks flying
    // the two paths of the spark plist.
    void playMakeupParticle(const char* file, int kind);
    void playMakeupSpark(size_t path);
    void setSlotPicture(const std::string& slot, const std::string& file);
    // Slots "glove007" ... "glove013" show kNonePicture.
    void cleanupChangeGloveSlot(QZSkeletonAnimation* skeleton);

    // The spark moves of the two paths, read at the first spark; each spark runs copies.
    std::vector<engine::Vector<engine::FiniteTimeAction*>> _sparkPaths;
    bool _sparkPathsRead = false;
    bool _makeupSoundHold = false;
    float _makeupSoundElapsed = 0;
    float _makeupSoundDuration = 0;
};
