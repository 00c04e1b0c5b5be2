/*
 * Keeps a stack of the layout files being read, answers member lookups on parsed JSON, and pulls
 * down vertical lists that overflow their top. A FileGuard pushes its path and pops the last one
 * when destroyed, so guards must nest. A MemberIndex becomes its thread's current index; the typed
 * getters go through member(), which uses that index for the object it was built on and otherwise
 * asks the JSON object itself.
 */
#include "framework/layout/QZLayoutReading.h"

#include <algorithm>
#include <vector>

#include "engine/core/Node.h"
#include "engine/storage/FileUtils.h"
#include "framework/base/QZBase.h"
#include "framework/lists/QZScrollLayer.h"
#include "skeleton/Json.h"

namespace {

// Full paths of the files being read, outermost first.
std::vector<std::string>& filesBeingRead() {
    static std::vector<std::string> files;
    return files;
}

thread_local QZLayoutReading::MemberIndex* t_index = nullptr;

unsigned char lowerAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Folds case first, so "Width" and "width" both land in bucket 22; a digit, an underscore or an
// empty key lands in 26.
int bucketOf(const char* key) {
    const unsigned char c = lowerAscii(static_cast<unsigned char>(*key));
    return c >= 'a' && c <= 'z' ? c - 'a' : 26;
}

bool sameKey(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const unsigned char x = lowerAscii(static_cast<unsigned char>(*a));
        if (x != lowerAscii(static_cast<unsigned char>(*b))) return false;
        if (x == 0) return true;
    }
}

// Falls back to the name as given when the lookup finds nothing, so a guard and a later check
// still compare the same string. Null or empty gives an empty string.
std::string resolved(const char* file) {
    if (!file || !*file) return std::string();
    std::string full = engine::FileUtils::getInstance()->fullPathForFilename(file);
    return full.empty() ? std::string(file) : full;
}

}  // namespace

QZLayoutReading::FileGuard::FileGuard(const char* file) {
    // An empty name is pushed too: the destructor pops unconditionally, and the entry counts in
    // depth().
    filesBeingRead().push_back(resolved(file));
}

QZLayoutReading::FileGuard::~FileGuard() {
    filesBeingRead().pop_back();
}

bool QZLayoutReading::isBeingRead(const char* file) {
    const std::string full = resolved(file);
    const auto& files = filesBeingRead();
    return !full.empty() && std::find(files.begin(), files.end(), full) != files.end();
}

int QZLayoutReading::depth() {
    return static_cast<int>(filesBeingRead().size());
}

void QZLayoutReading::alignVerticalList(engine::Node* node) {
    auto* list = dynamic_cast<QZScrollLayer*>(node);
    if (!list || list->isHScrollbox() || list->getChildren().empty()) return;
    engine::Node* first = list->getChildren().front();
    // Top edge of the first child less the list's height: y 460, height 100 and anchor 0.5 in a
    // list 480 high give 460 + 50 - 480 = 30, so the children drop by 30.
    const float excess = first->getPositionY() +
                         first->getContentSize().height * (1 - first->getAnchorPoint().y) -
                         list->getContentSize().height;
    if (excess <= 0) return;
    for (engine::Node* child : list->getChildren()) {
        child->setPositionY(child->getPositionY() - excess);
        if (QZBase* base = QZBase::convertToQZBase(child)) base->saveCurrentPosition();
    }
}

// --- member lookups ---

QZLayoutReading::MemberIndex::MemberIndex(const skel::Json* object) : _object(object), _previous(t_index) {
    // Installed even when the check below leaves it unindexed; member() then falls through to the
    // plain search.
    t_index = this;
    // Small objects search as fast linearly.
    if (!object || !object->isObject() || object->size < 8 || object->size > kMaxMembers) return;
    _indexed = true;
    signed char tail[kBuckets];
    for (int b = 0; b < kBuckets; ++b) _head[b] = -1;
    int count = 0;
    for (const skel::Json* child = object->child; child; child = child->next) {
        if (!child->key) continue;
        const int bucket = bucketOf(child->key);
        _items[count] = child;
        _next[count] = -1;
        if (_head[bucket] < 0) {
            _head[bucket] = static_cast<signed char>(count);
        } else {
            // Appending at the tail keeps file order, so of two keys equal but for case the first
            // is found.
            _next[tail[bucket]] = static_cast<signed char>(count);
        }
        tail[bucket] = static_cast<signed char>(count);
        ++count;
    }
}

QZLayoutReading::MemberIndex::~MemberIndex() {
    t_index = _previous;
}

const skel::Json* QZLayoutReading::MemberIndex::find(const char* key, bool* indexed) const {
    *indexed = _indexed;
    if (!_indexed) return nullptr;
    // A bucket shares only the first letter, so the whole key is still compared.
    for (int i = _head[bucketOf(key)]; i >= 0; i = _next[i]) {
        if (sameKey(_items[i]->key, key)) return _items[i];
    }
    return nullptr;
}

const skel::Json* QZLayoutReading::member(const skel::Json* object, const char* key) {
    if (!object || !key) return nullptr;
    if (t_index && t_index->object() == object) {
        bool indexed = false;
        const skel::Json* found = t_index->find(key, &indexed);
        // From an index, null is a definite absence and no linear search follows.
        if (indexed) return found;
    }
    return object->getItem(key);
}

const char* QZLayoutReading::getString(const skel::Json* object, const char* key, const char* defaultValue) {
    const skel::Json* item = member(object, key);
    return item ? item->valueString : defaultValue;
}

int QZLayoutReading::getInt(const skel::Json* object, const char* key, int defaultValue) {
    const skel::Json* item = member(object, key);
    return item ? item->valueInt : defaultValue;
}

float QZLayoutReading::getFloat(const skel::Json* object, const char* key, float defaultValue) {
    const skel::Json* item = member(object, key);
    return item ? item->valueFloat : defaultValue;
}
