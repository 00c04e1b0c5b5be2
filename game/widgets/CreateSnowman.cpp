#include "game/widgets/CreateSnowman.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Sprite.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/FileWriteQueue.h"
#include "framework/base/QZTouchEvent.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/SoundTable.h"
#include "game/tables/ScrollItemTemplate.h"

using engine::Node;
using engine::Vec2;

namespace {

const char* const kTag = "CreateSnowman";
const char* const kElementNames[CreateSnowman::kPartCount] = {
    "P003_hat_",   "P003_eyes_",  "P003_nose_",  "P003_mouth_",
    "P003_scarf_", "P003_cloth_", "P003_handL_", "P003_hand_",
};
const char* const kPartNames[CreateSnowman::kPartCount] = {
    "hat", "eyes", "nose", "mouth", "scarf", "cloth", "handzuo", "handyou",
};
// The six value elements of a part, in file order.
const char* const kValueNames[] = {"name", "posX", "posY", "index", "isPlaced", "key"};
const int kValueCount = 6;
// Row numbers of the default snowman's parts (row number = list index + 1).
const int kDefaultRows[CreateSnowman::kPartCount] = {3, 4, 4, 8, 4, 2, 4, 4};

const int kEyes = 1, kNose = 2, kMouth = 3;
const char* const kClickSound = "P003:026";
const long kClickMs = 1200;
const float kPartIdleGap = 6.0f;

std::string rootName(int slot) {
    return QZUtils::stringAddInt("snowman", slot, 3);
}

std::string printed(const tinyxml2::XMLDocument& document) {
    tinyxml2::XMLPrinter printer(nullptr, false);
    document.Print(&printer);
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

// The six value texts of each of `document`'s parts (pointing into the document) in `texts`; false
// (logged, naming `path`) when it has no root of its slot or a part lacks a value.
bool collectTexts(const tinyxml2::XMLDocument& document, const std::string& path, int slot,
                  const char* texts[CreateSnowman::kPartCount][kValueCount]) {
    const tinyxml2::XMLElement* root = document.FirstChildElement(rootName(slot).c_str());
    if (!root) {
        engine::Log::print(kTag, "%s has no root %s", path.c_str(), rootName(slot).c_str());
        return false;
    }
    // By position alone, element names unread.
    const tinyxml2::XMLElement* part = root->FirstChildElement();
    for (int i = 0; i < CreateSnowman::kPartCount; ++i, part = part->NextSiblingElement()) {
        if (!part) {
            engine::Log::print(kTag, "%s holds %d parts, not %d", path.c_str(), i, CreateSnowman::kPartCount);
            return false;
        }
        const tinyxml2::XMLElement* value = part->FirstChildElement();
        for (int v = 0; v < kValueCount; ++v, value = value->NextSiblingElement()) {
            const char* found = value ? value->GetText() : nullptr;
            if (!found || !*found) {
                engine::Log::print(kTag, "%s: part %d has no %s (value %d)", path.c_str(), i, kValueNames[v],
                                   v + 1);
                return false;
            }
            texts[i][v] = found;
        }
    }
    return true;
}

// The file's text as its newest write left it: the text of a write still on its way to the disk,
// else the file's. False when there is neither.
bool descriptionText(const std::string& path, std::string* text) {
    if (engine::FileWriteQueue::getInstance()->pendingText(path, text)) return true;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(path)) return false;
    *text = files->getStringFromFile(path);
    return true;
}

// Writes leave the frame thread: a write ends with fsync, and the snowman scene's Next and the
// photo's saved craft write in the frame of a tap. Readers ask descriptionText first, so the next
// scene reads the new description even before it has landed.
bool writeDescription(const std::string& path, std::string text, const char* failure) {
    return engine::FileWriteQueue::getInstance()->writeSoon(path, std::move(text), [path, failure](bool ok) {
        if (!ok) engine::Log::print(kTag, "%s %s", path.c_str(), failure);
    });
}

// The slot's description parsed into `document`, with its texts in `texts` (see collectTexts);
// false (logged) when the file is missing (logged when `logMissing`), not XML, has no root of its
// slot or lacks a value.
bool readDescription(const std::string& path, int slot, tinyxml2::XMLDocument& document,
                     const char* texts[CreateSnowman::kPartCount][kValueCount], std::string* fileText,
                     bool logMissing = true) {
    std::string text;
    if (!descriptionText(path, &text)) {
        if (logMissing) engine::Log::print(kTag, "%s: no snowman file", path.c_str());
        return false;
    }
    if (fileText) *fileText = text;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        engine::Log::print(kTag, "%s is not XML (%s)", path.c_str(), document.ErrorStr());
        return false;
    }
    return collectTexts(document, path, slot, texts);
}

std::string defaultKey(int position) {
    return QZUtils::stringAddInt(kElementNames[position], kDefaultRows[position], 3);
}

// Lives as the engine user object of the snowman built last: its destruction is the snowman's.
class SnowmanWatch : public engine::Ref {
  public:
    explicit SnowmanWatch(const QZSkeletonAnimation* snowman) : _snowman(snowman) {}
    ~SnowmanWatch() override { CreateSnowman::getInstance()->forgetSnowman(_snowman); }

  private:
    const QZSkeletonAnimation* _snowman;
};

}  // namespace

CreateSnowman* CreateSnowman::getInstance() {
    static CreateSnowman* instance = [] {
        auto* store = new CreateSnowman();  // kept for the whole run
        store->init();
        return store;
    }();
    return instance;
}

void CreateSnowman::resetForTests() {
    CreateSnowman* self = getInstance();
    self->_snowman = nullptr;
    self->_wandEffect.clear();
    self->init();
}

CreateSnowman::~CreateSnowman() = default;

bool CreateSnowman::init() {
    for (auto& part : _parts) part = std::make_unique<MarkDeco>();
    return true;
}

const char* CreateSnowman::partElementName(int position) {
    return position >= 0 && position < kPartCount ? kElementNames[position] : "";
}

const char* CreateSnowman::partName(int position) {
    return position >= 0 && position < kPartCount ? kPartNames[position] : "";
}

std::string CreateSnowman::snowmanFilePath(int slot) {
    return engine::FileUtils::getInstance()->getWritablePath() +
           QZUtils::stringAddInt("snowmanInfo", slot, 3) + ".xml";
}

MarkDeco* CreateSnowman::getPart(int position) const {
    return position >= 0 && position < kPartCount ? _parts[static_cast<size_t>(position)].get() : nullptr;
}

std::array<MarkDeco*, CreateSnowman::kPartCount> CreateSnowman::getParts() const {
    std::array<MarkDeco*, kPartCount> out{};
    for (int i = 0; i < kPartCount; ++i) out[static_cast<size_t>(i)] = getPart(i);
    return out;
}

// ---------------------------------------------------------------- the file

bool CreateSnowman::writeSnowmanInfo(const MarkDeco* const parts[kPartCount], int slot) {
    const std::string path = snowmanFilePath(slot);
    for (int i = 0; i < kPartCount; ++i) {
        if (!parts || !parts[i]) {
            engine::Log::print(kTag, "%s: part %d is missing; nothing written", path.c_str(), i);
            return false;
        }
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    document.InsertEndChild(document.NewDeclaration());
    tinyxml2::XMLElement* root = document.NewElement(rootName(slot).c_str());
    document.InsertEndChild(root);
    for (int i = 0; i < kPartCount; ++i) {
        const MarkDeco& record = *parts[i];
        char x[64], y[64], index[16];
        std::snprintf(x, sizeof x, "%f", static_cast<double>(record.x));
        std::snprintf(y, sizeof y, "%f", static_cast<double>(record.y));
        std::snprintf(index, sizeof index, "%d", record.index);
        const std::string key =
            QZUtils::stringAddInt(kElementNames[i], record.index == -1 ? 2 : record.index + 1, 3);
        const std::string texts[kValueCount] = {record.name, x, y, index, record.placed ? "1" : "0", key};

        tinyxml2::XMLElement* part = document.NewElement(kElementNames[i]);
        root->InsertEndChild(part);
        for (int v = 0; v < kValueCount; ++v) {
            tinyxml2::XMLElement* value = document.NewElement(kValueNames[v]);
            value->SetText(texts[v].c_str());
            part->InsertEndChild(value);
        }
    }
    // Indented, by the writer's worker through a temporary file renamed over the old one.
    if (!writeDescription(path, printed(document), "cannot be written")) return false;
    document.Print();
    return true;
}

bool CreateSnowman::readSnowmanInfo(int slot) {
    const std::string path = snowmanFilePath(slot);
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const char* texts[kPartCount][kValueCount] = {};
    std::string fileText;
    if (!readDescription(path, slot, document, texts, &fileText)) return false;
    // Every text is collected before a record changes, so a damaged description leaves the records
    // as they were.
    for (int i = 0; i < kPartCount; ++i) {
        MarkDeco& record = *_parts[static_cast<size_t>(i)];
        record.name = texts[i][0];
        record.x = static_cast<float>(std::atof(texts[i][1]));
        record.y = static_cast<float>(std::atof(texts[i][2]));
        record.index = std::atoi(texts[i][3]);
        record.placed = std::atoi(texts[i][4]) != 0;
        record.key = texts[i][5];
    }
    // The XML reader accepts some damaged documents whose printed copy it then refuses (text after
    // the root), or reads without a value (a carriage return given by reference is printed as it
    // is, and a value of white space alone is dropped when read); such a file is left as it is
    // rather than replaced by one that no longer reads. A file that already holds its indented
    // copy byte for byte is not written again: the write ends with fsync, and a snowman is read in
    // the frame of a tap (the party room's snowman cells).
    const std::string copy = printed(document);
    if (copy == fileText) return true;
    tinyxml2::XMLDocument check(true, tinyxml2::PRESERVE_WHITESPACE);
    const char* copyTexts[kPartCount][kValueCount] = {};
    if (check.Parse(copy.data(), copy.size()) != tinyxml2::XML_SUCCESS ||
        !collectTexts(check, path + "'s copy", slot, copyTexts)) {
        engine::Log::print(kTag, "%s is kept as it is: its copy would not read back", path.c_str());
    } else {
        // Through the writer too, so that it lands after a write of the slot still on its way.
        writeDescription(path, copy, "cannot be written back");
    }
    return true;
}

// ---------------------------------------------------------------- building

void CreateSnowman::loadDefaultSnowman() {
    for (int i = 0; i < kPartCount; ++i) {
        MarkDeco& record = *_parts[static_cast<size_t>(i)];
        record.name = kPartNames[i];
        record.key = defaultKey(i);
        // The index the key stands for, so that a written default gives back the same keys.
        record.index = kDefaultRows[i] - 1;
        record.placed = true;
    }
}

void CreateSnowman::preloadSnowman(int slot) {
    std::vector<std::string> keys;
    const std::string path = snowmanFilePath(slot);
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const char* texts[kPartCount][kValueCount] = {};
    if (slot > 0 && readDescription(path, slot, document, texts, nullptr, false)) {
        for (const auto& part : texts)
            if (std::atoi(part[4]) != 0) keys.emplace_back(part[5]);
    } else {
        for (int i = 0; i < kPartCount; ++i) keys.push_back(defaultKey(i));
    }
    QZLayerJsonPreload* preloader = QZLayerJsonPreload::getInstance();
    const std::string skeleton = kSkeletonFile;
    preloader->asyncPreloadSpine((skeleton + ".json").c_str(), (skeleton + ".atlas").c_str(), nullptr,
                                 nullptr);
    std::vector<std::string> pictures;
    for (const std::string& key : keys) {
        const ScrollItemTemplate* row = ConfigDataTemplate<ScrollItemTemplate>::Tem(key);
        if (!row || row->itemFilePath.empty()) continue;  // createBody logs it
        if (row->dragOutType == 0) {
            pictures.push_back(row->itemFilePath);
        } else if (row->dragOutType == 1) {
            preloader->asyncPreloadSpine((row->itemFilePath + ".json").c_str(),
                                         (row->itemFilePath + ".atlas").c_str(), nullptr, nullptr);
        }
    }
    if (!pictures.empty()) preloader->asyncPreloadImages(pictures, nullptr, nullptr);
}

QZSkeletonAnimation* CreateSnowman::createSnowmanByXML(int slot) {
    // The description first: a failed read must not leave a new, soon freed skeleton behind as
    // the snowman that click reactions play on.
    if (slot > 0 && !readSnowmanInfo(slot)) return nullptr;
    QZSkeletonAnimation* snowman = QZSkeletonAnimation::createWithFile(kSkeletonFile, 1.0f);
    if (!snowman) {
        engine::Log::print(kTag, "the snowman skeleton %s cannot be loaded", kSkeletonFile);
        return nullptr;
    }
    if (slot <= 0) loadDefaultSnowman();

    snowman->setUserObject(engine::createWith<SnowmanWatch>(
        [](SnowmanWatch*) { return true; }, static_cast<const QZSkeletonAnimation*>(snowman)));
    _snowman = snowman;
    snowman->playAnimation("aniIdle", true, 0);
    for (auto& part : _parts) part->node = nullptr;  // nodes of an earlier build are not this one's
    for (int i = 0; i < kPartCount; ++i) {
        if (!_parts[static_cast<size_t>(i)]->placed) continue;
        createBody(i);
        bindBodyToSnowman(i);
    }
    return snowman;
}

void CreateSnowman::createBody(int position) {
    MarkDeco* record = getPart(position);
    if (!record) return;
    record->node = nullptr;
    const ScrollItemTemplate* row = ConfigDataTemplate<ScrollItemTemplate>::Tem(record->key);
    if (!row) {
        engine::Log::print(kTag, "part %d: \"%s\" has no item row; not shown", position, record->key.c_str());
        return;
    }
    if (row->dragOutType == 0) {
        record->node = QZSprite::create(row->itemFilePath.c_str(), true);
    } else if (row->dragOutType == 1) {
        QZSkeletonAnimation* part = QZSkeletonAnimation::createWithFile(row->itemFilePath.c_str(), 1.0f);
        // "aniIdle" once every 6 s for as long as the part lives. A scheduler entry rather than an
        // action: the action manager would retain a part whose snowman is never shown, and it
        // would outlive the snowman.
        if (part) {
            part->playAnimation("aniIdle", false, 0);
            part->schedule([part](float) { part->playAnimation("aniIdle", false, 0); }, kPartIdleGap,
                           engine::Scheduler::REPEAT_FOREVER, 0.0f, "partIdle");
        }
        record->node = part;
    } else {
        engine::Log::print(kTag, "part %d: \"%s\" is of drag type %d; not shown", position,
                           record->key.c_str(), row->dragOutType);
        return;
    }
    if (!record->node)
        engine::Log::print(kTag, "part %d: %s cannot be loaded", position, row->itemFilePath.c_str());
}

void CreateSnowman::bindBodyToSnowman(int position) {
    MarkDeco* record = getPart(position);
    if (!record || !record->node) return;
    Node* node = record->node;
    // A node that is not attached is not parented either and goes with the frame's pool.
    record->node = nullptr;
    if (!_snowman) {
        engine::Log::print(kTag, "part %d: no snowman to attach it to", position);
        return;
    }
    if (position == kEyes || position == kNose || position == kMouth) {
        Vec2 offset(0, 0);
        if (position == kEyes) offset = Vec2(10, 20);
        if (position == kNose) offset = Vec2(record->index == 5 ? 38.0f : 33.0f, 0);
        if (!_snowman->bindNodeToBone(node, record->name, offset, false, 0, false, 1.0f)) {
            engine::Log::print(kTag, "part %d: the snowman has no bone \"%s\"", position,
                               record->name.c_str());
            return;
        }
        _snowman->addChild(node, position == kMouth ? 200 : 100);
        record->node = node;
        return;
    }
    // Slot parts lend their picture; the node itself is not kept.
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    if (!sprite || !_snowman->setSlotTexture(record->name.c_str(), sprite->getTexture(), false)) {
        engine::Log::print(kTag, "part %d: no picture for the snowman's slot \"%s\"", position,
                           record->name.c_str());
    }
}

void CreateSnowman::forgetSnowman(const QZSkeletonAnimation* snowman) {
    if (!snowman || snowman != _snowman) return;
    _snowman = nullptr;
    for (auto& part : _parts) part->node = nullptr;  // they were the snowman's children
}

// ---------------------------------------------------------------- clicks

void CreateSnowman::playClickSnowManAni(Node* node, QZTouchEvent* touch, bool withSound) {
    if (touch) {
        if (!node) return;
        engine::Rect box = node->getBoundingBox();
        box.origin.x += 200;
        box.size.width -= 350;
        box.size.height -= 200;
        if (!box.containsPoint(touch->point)) return;
    }
    if (!_snowman) return;
    _snowman->playAnimation("aniClick", false, 0);
    _snowman->addAnimation("aniIdle", true, 0, 0);
    if (withSound) Common::playSound(kClickSound);
}

void CreateSnowman::onClickSnowman(Node* node, QZTouchEvent* touch) {
    if (!QZUtils::canClick("clickSnowman", kClickMs)) return;
    playClickSnowManAni(node, touch, true);
}
