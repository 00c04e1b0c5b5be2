/*
 * Dresses a skeleton by looking up item keys in tables and writing each row's pictures into named
 * slots, while the hair is a change of skin. Each item change that succeeds ends in
 * finishItemChange(), which for a player's choice saves the key and starts the sounds, the
 * reaction and the particles. A hair change resets the whole pose and therefore puts the other
 * saved items back on, which is also how init() restores the outfit. Hand-pose events read the
 * saved glove key and not the pictures on show, so the saved keys have to keep up with what she
 * wears.
 */
#include "game/widgets/PrincessModel.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/storage/FileUtils.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/GameManager.h"
#include "game/shell/PUtils.h"
#include "game/tables/CappaTemplate.h"
#include "game/tables/ClothTemplate.h"
#include "game/tables/CrownTemplate.h"
#include "game/tables/GloveTemplate.h"
#include "game/tables/ScrollItemTemplate.h"
#include "skeleton/Event.h"

using engine::Node;
using engine::Vec2;

namespace {

const char* const kTag = "PrincessModel";
const char* const kChooseSound = "P001:001";
const char* const kDressSound = "P001:004";
const char* const kChangeSound = "P001:007";
const char* const kDressParticle = "particles/change02.plist";
const char* const kSparkParticle = "particles/change01.plist";
const char* const kChangeParticle = "change03.plist";
const char* const kSparkPaths = "game/03_minigame/p001/left.plist";
const int kParticleZOrder = 2000;
const int kSparkRounds = 8;
const float kSparkGap = 0.15f;
const float kSparkSegmentSeconds = 0.2f;
const char* const kHandPoses[] = {"aniChops01hand", "aniChops02hand", "aniChops03hand"};

// "glove" + the three-digit slot number.
std::string gloveSlot(int number) {
    return QZUtils::stringAddInt("glove", number, 3);
}

// The save goes by the kind's name and not its number, so renaming a kind loses touch with the
// keys already stored.
std::string makeupKey(int kind) {
    return GameManager::getInstance()->getMakeUpItemKeyFromName(makeItemTypeName(kind));
}

void saveMakeupKey(int kind, const std::string& key) {
    GameManager::getInstance()->setMakeUpItemKey(makeItemTypeName(kind), key);
}

template <class Row>
const Row* rowOf(const std::string& key, const char* what) {
    const Row* row = ConfigDataTemplate<Row>::Tem(key);
    if (!row) engine::Log::print(kTag, "%s \"%s\" has no table row; nothing changes", what, key.c_str());
    return row;
}

// Dress and glove pictures lie in the row's folder; cape and crown rows give full paths.
std::string folderOf(const ClothTemplate& row) {
    return row.folder;
}
std::string folderOf(const GloveTemplate& row) {
    return row.folder;
}
std::string folderOf(const CappaTemplate&) {
    return std::string();
}
std::string folderOf(const CrownTemplate&) {
    return std::string();
}

// The slot pictures set in this code pass through here, so they share one pixel format and the
// same flag.
void showPicture(QZSkeletonAnimation* skeleton, const std::string& slot, const std::string& file) {
    skeleton->setSlotTexture(slot.c_str(), file.c_str(), "RGBA8888", false);
}

// The picture slot i of the row shows, as it is passed to the texture cache.
template <class Row>
std::string slotPicture(const Row& row, int i) {
    return folderOf(row) + row.imageFile[i];
}

// Every slot of the key's row takes its picture (or, with `empty`, the picture that empties a
// slot). False when the key has no row.
template <class Row>
bool wearRow(QZSkeletonAnimation* skeleton, const std::string& key, const char* what, bool empty = false) {
    // The row also decides which slots are emptied, so taking an item off needs the key of the
    // item that is worn.
    const Row* row = rowOf<Row>(key, what);
    if (!row) return false;
    for (int i = 0; i < Row::kSlotCount; ++i)
        showPicture(skeleton, row->slotName[i], empty ? PrincessModel::kNonePicture : slotPicture(*row, i));
    return true;
}

// The key's row's slot pictures into `out`, each once; nothing for a key without a row.
template <class Row>
void addRowPictures(const std::string& key, std::vector<std::string>& out) {
    // Looks the row up directly and not through rowOf(), so asking for pictures ahead of a choice
    // logs nothing for a key without a row.
    const Row* row = ConfigDataTemplate<Row>::Tem(key);
    if (!row) return;
    for (int i = 0; i < Row::kSlotCount; ++i) {
        std::string picture = slotPicture(*row, i);
        // Several slots of a row may share a picture. The linear search drops repeats and keeps
        // the order of the slots.
        if (std::find(out.begin(), out.end(), picture) == out.end()) out.push_back(std::move(picture));
    }
}

// Relative to its parent, leaving it once finished; null (logged) when the file cannot be read.
engine::ParticleSystem* addChangeParticle(const char* file, Node* parent, const Vec2& at) {
    engine::ParticleSystem* particle = engine::ParticleSystem::create(file);
    if (!particle) {
        engine::Log::print(kTag, "%s cannot be read", file);
        return nullptr;
    }
    particle->setPositionType(engine::ParticleSystem::PositionType::RELATIVE);
    particle->setAutoRemoveOnFinish(true);
    particle->setPosition(at);
    parent->addChild(particle, kParticleZOrder);
    return particle;
}

}  // namespace

PrincessModel* PrincessModel::create(bool playIdle) {
    return engine::createWith<PrincessModel>([&](PrincessModel* model) {
        // Set before init() runs, so whatever init() calls already sees the chosen value.
        model->_playIdle = playIdle;
        return model->init();
    });
}

std::vector<std::string> PrincessModel::getItemPictures(int kind, const std::string& key) {
    std::vector<std::string> pictures;
    switch (kind) {
        case kMakeItemAccessory:
            // A row marked cancelItem or one without a path has no picture to decode ahead.
            if (const ScrollItemTemplate* row = ConfigDataTemplate<ScrollItemTemplate>::Tem(key))
                if (!row->cancelItem && !row->itemFilePath.empty()) pictures.push_back(row->itemFilePath);
            break;
        case kMakeItemCappa:
            addRowPictures<CappaTemplate>(key, pictures);
            break;
        case kMakeItemCrown:
            addRowPictures<CrownTemplate>(key, pictures);
            break;
        case kMakeItemDress:
            addRowPictures<ClothTemplate>(key, pictures);
            break;
        case kMakeItemGlove:
            addRowPictures<GloveTemplate>(key, pictures);
            break;
        default:
            break;  // the hair skins are regions of the skeleton's own atlas
    }
    return pictures;
}

PrincessModel::PrincessModel() {
    _modelNo = 1;
    _standbyIndex = -1;
    _playSound = false;
}

bool PrincessModel::init() {
    QZUtils::randomize();
    // The base has to succeed first, because restoring the outfit and setting the listener below
    // both use _skeleton.
    if (!ModelBase::init()) return false;
    _channel1Animation = kIdleAnimation;
    // Runs with byUser false throughout, so building the model plays no reaction or effect and
    // writes nothing back to the save.
    restoreSavedStatus();
    _skeleton->setEventListener(
        [this](int track, const skel::Event* event) { onSkeletonHandEvent(track, event, _skeleton); });
    scheduleUpdate();
    return true;
}

void PrincessModel::onEnter() {
    ModelBase::onEnter();
    // onExit stops the hold's clock; a model that comes back on stage needs it again.
    scheduleUpdate();
}

void PrincessModel::onExit() {
    unscheduleUpdate();
    ModelBase::onExit();
}

void PrincessModel::onEnterTransitionDidFinish() {
    ModelBase::onEnterTransitionDidFinish();
    playPrincessIdleAni();
}

void PrincessModel::onCompletedListener(int track, int loopCount) {
    // Only the first completion on track 1 counts; later rounds of a looping animation are
    // ignored.
    if (track != 1 || loopCount != 1) return;
    // When the idle animation itself has completed it is already looping, and starting it again
    // would make it jump.
    if (_skeleton->getAnimationName(1) != _channel1Animation)
        _skeleton->playAnimation(kIdleAnimation, true, 1);
}

void PrincessModel::update(float dt) {
    if (!_makeupSoundHold) return;
    _makeupSoundElapsed += dt;
    // The hold ends on the first frame past its time, not on the exact second: with 1 second and
    // steps of 0.25 it is released at 1.25.
    if (_makeupSoundElapsed > _makeupSoundDuration) {
        _makeupSoundHold = false;
        _makeupSoundElapsed = 0;
        _makeupSoundDuration = 0;
    }
}

void PrincessModel::playPrincessIdleAni() {
    playIdleLoop();
}

void PrincessModel::setPrincessModelClickEvent() {
    setSkeletonClick([this](Node* node, QZTouchEvent* event) { onClickPrincessModel(node, event); });
}

void PrincessModel::onClickPrincessModel(Node*, QZTouchEvent*) {
    if (_standbyAnimations.size() >= 2) startPlayClickStandbyAnimation();
}

void PrincessModel::playMakeupSound(const char* key, float seconds) {
    // A sound asked for during the hold is dropped, not queued, and does not lengthen the hold.
    if (_makeupSoundHold) return;
    playSoundWithPlayAni(key);
    _makeupSoundHold = true;
    _makeupSoundElapsed = 0;
    _makeupSoundDuration = seconds;
}

// ---------------------------------------------------------------- putting items on

void PrincessModel::setSlotPicture(const std::string& slot, const std::string& file) {
    showPicture(_skeleton, slot, file);
}

void PrincessModel::onAccessoryChanged(const std::string& key, bool byUser) {
    // An empty key means nothing is saved for this kind, so the slot stays as it is; emptying it
    // is the work of cleanupAccessory().
    if (key.empty()) return;
    const ScrollItemTemplate* row = rowOf<ScrollItemTemplate>(key, "accessory");
    if (!row) return;
    setSlotPicture("acc", row->itemFilePath);
    finishItemChange(kMakeItemAccessory, key, byUser);
}

void PrincessModel::onCappaChanged(const std::string& key, bool byUser) {
    if (!key.empty() && wearRow<CappaTemplate>(_skeleton, key, "cape"))
        finishItemChange(kMakeItemCappa, key, byUser);
}

void PrincessModel::onCrownChanged(const std::string& key, bool byUser) {
    if (!key.empty() && wearRow<CrownTemplate>(_skeleton, key, "crown"))
        finishItemChange(kMakeItemCrown, key, byUser);
}

void PrincessModel::onDressChanged(const std::string& key, bool byUser) {
    // The default key replaces the empty one from here on, so a choice by the player saves the
    // default's name and not an empty string.
    const std::string dress = key.empty() ? kDefaultDress : key;
    if (wearRow<ClothTemplate>(_skeleton, dress, "dress")) finishItemChange(kMakeItemDress, dress, byUser);
}

void PrincessModel::onGloveChanged(const std::string& key, bool byUser) {
    if (!key.empty() && wearRow<GloveTemplate>(_skeleton, key, "glove"))
        finishItemChange(kMakeItemGlove, key, byUser);
}

void PrincessModel::onHairChanged(const std::string& key, bool byUser) {
    const std::string hair = key.empty() ? kDefaultHair : key;
    // The old skin is dropped before the pose is reset, so the setup look is rebuilt without the
    // previous hair.
    _skeleton->setSkin("");
    _skeleton->setToSetupPose();  // every slot picture back to the setup look
    // The reset also wiped the other items, so they go back on from their saved keys; an item that
    // was shown without being saved is lost here. None of the five calls comes back to
    // onHairChanged(), so this does not recurse.
    restoreSavedMakeItem();
    // "P001_hair_004" wears the skin "hair004". A stored key too short to carry its number leaves
    // the setup look (substr would throw on it).
    if (hair.size() > 10) {
        _skeleton->setSkin("hair" + hair.substr(10, 3));
    } else {
        engine::Log::print(kTag, "hair \"%s\" names no hair skin", hair.c_str());
    }
    finishItemChange(kMakeItemHair, hair, byUser);
}

void PrincessModel::finishItemChange(int kind, const std::string& key, bool byUser) {
    if (byUser) {
        playSoundWithPlayAni(kChooseSound);
        saveMakeupKey(kind, key);
    }
    // The reaction is drawn as an argument, before byUser is tested inside the call, so a restore
    // also goes through the random draw.
    playMakeUpEndAniAndParticle(kind, byUser, drawReaction(kind));
}

std::string PrincessModel::drawReaction(int kind) {
    switch (kind) {
        case kMakeItemAccessory:
            return playRandomAnimal("start", "aniLookup", "aniCoversmile", "aniLookdown2", "end");
        case kMakeItemCappa:
            return playRandomAnimal("start", "aniWow", "aniWave", "aniCoversmile", "aniSmile", "end");
        case kMakeItemCrown:
            return playRandomAnimal("start", "aniLookup", "aniCoversmile", "end");
        case kMakeItemDress:
            return playRandomAnimal("start", "aniSmile", "aniCoversmile", "aniNod", "aniShoke", "end");
        case kMakeItemGlove:
            return playRandomAnimal("start", "aniWave", "aniLookdown", "aniCoversmile", "end");
        // Serves the hair as well as any kind not listed above.
        default:
            return playRandomAnimal("start", "aniHappy", "aniSmile", "aniCoversmile", "end");
    }
}

void PrincessModel::playMakeUpEndAniAndParticle(int kind, bool byUser, const std::string& reaction) {
    if (!byUser) return;
    // Played once and not looped; onCompletedListener() then brings the idle animation back on
    // track 1.
    playAnimation(reaction.c_str(), false, 1);
    if (kind == kMakeItemDress) {
        playSoundWithPlayAni(kDressSound);
        playMakeupParticle(kDressParticle, 1);
    } else {
        playSoundWithPlayAni(kChangeSound);
        // The effect is placed in the model's parent, so it starts from the skeleton's position
        // and is shifted by 70 and -100.
        const Vec2 at = _skeleton->getPosition();
        PUtils::playParticle(kChangeParticle, getParent(), Vec2(at.x + 70, at.y - 100), kParticleZOrder, -1);
    }
}

void PrincessModel::playMakeupParticle(const char* file, int) {
    Node* parent = getParent();
    if (!parent) {
        engine::Log::print(kTag, "%s: the model has no parent to show it in", file);
        return;
    }
    addChangeParticle(file, parent, _skeleton->getPosition());
    // Eight rounds of two sparks start 0.15 seconds apart, from 0 to 1.05 seconds. Each round is
    // scheduled under a key of its own, "makeupSpark0" to "makeupSpark7", to keep the rounds
    // apart.
    for (int i = 0; i < kSparkRounds; ++i) {
        scheduleOnce(
            [this](float) {
                playMakeupSpark(0);
                playMakeupSpark(1);
            },
            i * kSparkGap, QZUtils::stringAddInt("makeupSpark", i, 1));
    }
}

void PrincessModel::readMakeupSparkPaths() {
    // The sixteen sparks of a change fly the same two paths: the path file is read once for the
    // model (reading and parsing it took most of a spark's time, two sparks a frame) and each
    // spark runs copies of its moves.
    if (_sparkPathsRead) return;
    // Set before the reading, so a file that yields no paths is not read again for each spark;
    // playMakeupSpark() then logs the missing path.
    _sparkPathsRead = true;
    _sparkPaths = QZUtils::readBezierActionPlist(kSparkPaths, kSparkSegmentSeconds, false);
}

void PrincessModel::playMakeupSpark(size_t path) {
    Node* parent = getParent();
    // The sparks are delayed calls, so the parent is checked again here: the model may have left
    // it since the change.
    if (!parent) return;
    readMakeupSparkPaths();
    if (path >= _sparkPaths.size() || _sparkPaths[path].empty()) {
        engine::Log::print(kTag, "%s has no spark path %d", kSparkPaths, static_cast<int>(path));
        return;
    }
    // The position is read when the spark starts, so later sparks follow a skeleton that has moved
    // in the meantime.
    engine::ParticleSystem* spark = addChangeParticle(kSparkParticle, parent, _skeleton->getPosition());
    if (!spark) return;
    std::vector<engine::FiniteTimeAction*> steps;
    // An action works on one target at a time, and sparks of later rounds can start while earlier
    // ones still fly, so the stored moves serve only as patterns. A move that cannot be copied is
    // left out and the rest of the path still runs.
    for (engine::FiniteTimeAction* move : _sparkPaths[path]) {
        if (engine::FiniteTimeAction* copy = move->clone()) steps.push_back(copy);
    }
    steps.push_back(engine::Hide::create());
    // Takes the spark away at the end of its path, even if its particles would have gone on
    // longer.
    steps.push_back(engine::RemoveSelf::create());
    spark->runAction(engine::Sequence::create(steps));
}

// ---------------------------------------------------------------- restoring and taking off

void PrincessModel::restoreSavedStatus() {
    // One call is enough, because the hair change puts the other five kinds back on before it sets
    // the skin.
    onHairChanged(makeupKey(kMakeItemHair), false);
}

void PrincessModel::restoreSavedMakeItem() {
    // Kinds with an empty saved key are passed over, except the dress, which falls back to its
    // default. With byUser false the saved keys are read and not rewritten.
    onAccessoryChanged(makeupKey(kMakeItemAccessory), false);
    onCappaChanged(makeupKey(kMakeItemCappa), false);
    onCrownChanged(makeupKey(kMakeItemCrown), false);
    onDressChanged(makeupKey(kMakeItemDress), false);
    onGloveChanged(makeupKey(kMakeItemGlove), false);
}

void PrincessModel::cleanupAccessory(const std::string&) {
    // There is a single accessory slot, so the key is not needed to find it.
    setSlotPicture("acc", kNonePicture);
    saveMakeupKey(kMakeItemAccessory, "");
}

void PrincessModel::cleanupCrown(const std::string&) {
    // The two crown slots are emptied by name whichever crown is worn, so the key plays no part. A
    // crown row that uses another slot needs that slot added here.
    setSlotPicture("crown", kNonePicture);
    setSlotPicture("crown001", kNonePicture);
    saveMakeupKey(kMakeItemCrown, "");
}

void PrincessModel::cleanupCappa(const std::string& key) {
    // The slots to empty come from the row of the key, so the caller passes the cape that is worn;
    // the key of another cape may name other slots.
    wearRow<CappaTemplate>(_skeleton, key, "cape", true);
    saveMakeupKey(kMakeItemCappa, "");
}

void PrincessModel::cleanupGlove(const std::string& key) {
    // Works on the slots of the glove's row only. Pictures that a hand pose put into other slots
    // are cleared by cleanupChangeGloveSlot() at a later hand event.
    wearRow<GloveTemplate>(_skeleton, key, "glove", true);
    saveMakeupKey(kMakeItemGlove, "");
}

// ---------------------------------------------------------------- hand poses

std::string PrincessModel::getGloveFileNameFromSlotIndex(int gloveNumber, int slotNumber) const {
    const std::string slot = gloveSlot(slotNumber);
    // Folder numbers start at 0 and glove numbers at 1. Glove 3 in slot 9 gives
    // "cloth002_glove009.png" in the folder "glove009".
    const std::string picture = QZUtils::stringAddInt("cloth", gloveNumber - 1, 3) + "_" + slot + ".png";
    const std::string file = "game/03_minigame/p001/clothes/" + slot + "/" + picture;
    // Not every glove has a picture for each pose slot; the empty picture stands in where the file
    // is not found.
    return engine::FileUtils::getInstance()->fullPathForFilename(file).empty() ? kNonePicture : file;
}

void PrincessModel::cleanupChangeGloveSlot(QZSkeletonAnimation* skeleton) {
    for (int s = 7; s <= 13; ++s) showPicture(skeleton, gloveSlot(s), kNonePicture);
}

void PrincessModel::onSkeletonHandEvent(int track, const skel::Event* event, QZSkeletonAnimation* skeleton) {
    if (!event || !event->data || !skeleton) return;
    const std::string& name = event->data->name;
    if (name != "handy" && name != "handz") return;
    const std::string& value = event->stringValue;
    if (value.empty()) return;
    const std::string gloveKey = makeupKey(kMakeItemGlove);
    // With no gloves saved the hands are bare, and the pose events must not put glove pictures on
    // them.
    if (gloveKey.empty()) return;
    const GloveTemplate* row = rowOf<GloveTemplate>(gloveKey, "glove");
    if (!row) return;
    // The number picks the file names of the pose pictures, while the row gives the folder and the
    // ordinary pictures.
    const int glove = GameManager::getInstance()->getDressUpIndexFromKey(gloveKey);

    auto show = [skeleton](const std::string& slot, const std::string& file) {
        showPicture(skeleton, slot, file);
    };
    // Old pose pictures go before new ones are shown, otherwise two hands would be drawn at once.
    // "glove003" is emptied for each valid event, and only the "glove012" branch fills it again
    // from the row.
    show("glove003", kNonePicture);
    if (value == "glove011" || value == "glove012") show("glove004", kNonePicture);
    // "glove013" is shown on top of the pose pictures already there, so the slots 7 to 13 keep
    // what they have.
    if (value != "glove013") cleanupChangeGloveSlot(skeleton);

    // This pose is made of two pictures, so one event fills both slots 9 and 11.
    if (value == "glove011") {
        show("glove009", getGloveFileNameFromSlotIndex(glove, 9));
        show("glove011", getGloveFileNameFromSlotIndex(glove, 11));
        return;
    }
    // Despite its number this value fills no slot 12: it brings back the row's own third and
    // fourth pictures in "glove003" and "glove004".
    if (value == "glove012") {
        show("glove003", row->folder + row->imageFile[2]);
        show("glove004", row->folder + row->imageFile[3]);
        return;
    }
    int slot = 0;
    char rest = 0;
    // The extra %c catches trailing characters: "glove009" converts one value and passes with slot
    // 9, while "glove09x" converts two and is turned down. The length test turns down shorter
    // numbers such as "glove9".
    if (value.size() != 8 || std::sscanf(value.c_str(), "glove%3d%c", &slot, &rest) != 1) {
        engine::Log::print(kTag, "hand event %s names \"%s\", not a glove slot", name.c_str(), value.c_str());
        return;
    }
    // During the three chopstick animations slot 4 keeps its present picture. The return comes
    // after the clearing above, so "glove003" and the slots 7 to 13 are empty by then.
    if (slot == 4) {
        const std::string playing = skeleton->getPlayingAnimationName(track);
        for (const char* pose : kHandPoses) {
            if (playing == pose) return;
        }
    }
    // The slot number picks both the slot and the file, so a glove without a picture for this pose
    // empties the slot.
    show(gloveSlot(slot), getGloveFileNameFromSlotIndex(glove, slot));
}
