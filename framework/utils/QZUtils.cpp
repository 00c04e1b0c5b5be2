#include "framework/utils/QZUtils.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/base/EngineClock.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/TransitionFade.h"
#include "engine/math/AffineTransform.h"
#include "engine/storage/FileUtils.h"
#include "framework/utils/QZStringsInternal.h"
#include "framework/utils/QZUtilsTimer.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;
using qz::endsWith;
using qz::orEmpty;
using qz::startsWith;

namespace {

// The padding rule: a printf format built as "%" + digits with at least two digits + "d".
std::string formatPadded(int number, int digits, size_t limit) {
    char format[32];
    std::snprintf(format, sizeof(format), "%%%02dd", digits);
    std::string out(limit + 1, '\0');
    std::snprintf(&out[0], out.size(), format, number);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::map<std::string, long long>& clickTimes() {
    static std::map<std::string, long long> times;
    return times;
}

constexpr float kPi = 3.14159265358979323846f;

}  // namespace

bool QZUtils::s_isCaptureScreen = false;
bool QZUtils::s_isCaptureScreenFrameSize = false;
Vec2 QZUtils::s_isCaptureScreenOffset;

// ---------------------------------------------------------------- clock, dates, random

long long QZUtils::millisecond() {
    return static_cast<long long>(engine::EngineClock::instance().wallMillis());
}

std::string QZUtils::getSystemYMDHMS() {
    const engine::LocalDate d = engine::EngineClock::instance().localDate();
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%04d%02d%02d%02d%02d%02d", d.year, d.month, d.day, d.hour, d.minute,
                  d.second);
    return buf;
}

std::string QZUtils::getSystemYMD() {
    const engine::LocalDate d = engine::EngineClock::instance().localDate();
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%04d%02d%02d", d.year, d.month, d.day);
    return buf;
}

void QZUtils::randomize() {
    srand48(static_cast<long>(millisecond() / 1000));
}

void QZUtils::randomizeWithSeed(long seed) {
    srand48(seed);
}

int QZUtils::randomInt(int n) {
    if (n == 0) return 0;
    return static_cast<int>(lrand48() % n);
}

// ---------------------------------------------------------------- numbered keys

std::string& QZUtils::stringAddInt(std::string& text, int number, int digits) {
    text += formatPadded(number, digits, 19);
    return text;
}

std::string QZUtils::stringAddInt(const char* text, int number, int digits) {
    std::string out(orEmpty(text));
    stringAddInt(out, number, digits);
    return out;
}

// ---------------------------------------------------------------- node queries

bool QZUtils::isVisibleInParent(const Node* node) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

Vec2 QZUtils::getNodeToWorldScale(const Node* node) {
    Vec2 s(1, 1);
    for (const Node* n = node; n; n = n->getParent()) {
        s.x *= n->getScaleX();
        s.y *= n->getScaleY();
    }
    return s;
}

float QZUtils::getNodeToWorldRotation(const Node* node) {
    float r = 0;
    for (const Node* n = node; n; n = n->getParent()) r += n->getRotationSkewX();
    return r;
}

Vec2 QZUtils::getNodeToWorldRotationXY(const Node* node) {
    Vec2 r;
    for (const Node* n = node; n; n = n->getParent()) {
        r.x += n->getRotationSkewX();
        r.y += n->getRotationSkewY();
    }
    return r;
}

// ---------------------------------------------------------------- files and folders

bool QZUtils::fileExists(const char* path) {
    if (!path || !*path) return false;
    return engine::FileUtils::getInstance()->isFileExist(path);
}

std::string QZUtils::getWritableFolderPath(const char* sub) {
    const std::string root = engine::FileUtils::getInstance()->getWritablePath();
    if (!sub || !*sub) return root;
    std::string rel(sub);
    if (rel.back() != '/') rel += '/';
    // Create every level in order: "a/", then "a/b/".
    for (size_t pos = rel.find('/'); pos != std::string::npos; pos = rel.find('/', pos + 1)) {
        if (pos == 0) continue;
        const std::string level = root + rel.substr(0, pos);
        if (::mkdir(level.c_str(), 0755) != 0 && errno != EEXIST) {
            engine::Log::print("QZUtils", "getWritableFolderPath: cannot create %s (%s)", level.c_str(),
                               std::strerror(errno));
        }
    }
    return root + rel;
}

std::string QZUtils::getCachesFolderPath(const char* sub) {
    return getWritableFolderPath(sub);
}

int QZUtils::deleteFile(const char* path) {
    if (!path) return -1;
    return std::remove(path);
}

void QZUtils::copyFile(const char* from, const char* to) {
    if (!from || !to || !*from || !*to) return;
    FILE* in = std::fopen(from, "rb");
    if (!in) {
        engine::Log::print("QZUtils", "copyFile: cannot open %s", from);
        return;
    }
    FILE* out = std::fopen(to, "wb");
    if (!out) {
        engine::Log::print("QZUtils", "copyFile: cannot write %s", to);
        std::fclose(in);
        return;
    }
    char buf[16384];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), in)) > 0) std::fwrite(buf, 1, n, out);
    std::fclose(in);
    std::fclose(out);
}

std::string QZUtils::getFilePath(const char* path) {
    const std::string p(orEmpty(path));
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

std::string QZUtils::getFileName(const char* path) {
    const std::string p(orEmpty(path));
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

int QZUtils::getFileNameNo(const char* path) {
    const std::string p(orEmpty(path));
    const size_t slash = p.rfind('/');
    const size_t dot = p.rfind('.');
    if (slash == std::string::npos || dot == std::string::npos) return -1;
    // A "." inside a folder name leaves no file-name part to read.
    if (dot < slash) return 0;
    return std::atoi(p.substr(slash + 1, dot - slash - 1).c_str());
}

char** QZUtils::createFileList(const char* prefix, int count, int first, int digits) {
    if (count <= 0) return nullptr;
    char** list = new char*[count];
    for (int i = 0; i < count; ++i) {
        list[i] = new char[100];
        // snprintf: a long prefix truncates instead of overflowing the fixed buffer.
        std::snprintf(list[i], 100, "%s%s.png", orEmpty(prefix), formatPadded(first + i, digits, 19).c_str());
    }
    return list;
}

void QZUtils::deleteFileList(char** list, int count) {
    if (!list) return;
    for (int i = 0; i < count; ++i) delete[] list[i];
    delete[] list;
}

std::string QZUtils::createFileName(const char* prefix, int number, int digits, const char* extension) {
    return std::string(orEmpty(prefix)) + formatPadded(number, digits, 29) + (extension ? extension : ".png");
}

std::string QZUtils::createFileNameSuffix(const char* prefix, int a, int b, int digits) {
    return std::string(orEmpty(prefix)) + formatPadded(a, digits, 19) + "-" + formatPadded(b, digits, 19) +
           ".png";
}

std::string QZUtils::removeFileSuffix(const char* path, const char* suffix) {
    std::string p(orEmpty(path));
    if (!suffix || !*suffix) return p;
    const size_t at = p.rfind(suffix);
    const size_t dot = p.rfind('.');
    if (at == std::string::npos || dot == std::string::npos) return p;
    const size_t slash = p.rfind('/');
    if (slash != std::string::npos && slash > at) return p;
    if (dot < at) return p;  // the suffix stands after the extension's dot: nothing to cut
    p.erase(at, dot - at);
    return p;
}

std::string QZUtils::addFileSuffix(const char* path, const char* suffix, const char* extra) {
    std::string p = removeFileSuffix(path, suffix);
    const size_t dot = p.rfind('.');
    if (dot == std::string::npos) return p;
    p.insert(dot, std::string(orEmpty(suffix)) + orEmpty(extra));
    return p;
}

std::string QZUtils::addFileSuffix(const char* path, const char* suffix, int number) {
    return addFileSuffix(path, suffix, std::to_string(number).c_str());
}

// ---------------------------------------------------------------- strings

void QZUtils::split(const std::string& text, const char* separators, std::vector<std::string>& parts) {
    const char* seps = orEmpty(separators);
    size_t pos = 0;
    while (true) {
        const size_t at = *seps ? text.find_first_of(seps, pos) : std::string::npos;
        if (at == std::string::npos) {
            parts.push_back(text.substr(pos));
            return;
        }
        parts.push_back(text.substr(pos, at - pos));
        pos = text.find_first_not_of(seps, at);
        if (pos == std::string::npos) return;
    }
}

void QZUtils::split(const char* text, const char* separators, std::vector<std::string>& parts) {
    split(std::string(orEmpty(text)), separators, parts);
}

bool QZUtils::replace(std::string& text, const char* from, const char* to) {
    if (!from || !*from) return false;
    const size_t at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, std::strlen(from), orEmpty(to));
    return true;
}

std::string QZUtils::replace(const char* text, const char* from, const char* to) {
    std::string out(orEmpty(text));
    replace(out, from, to);
    return out;
}

bool QZUtils::replaceAll(std::string& text, const char* from, const char* to) {
    if (!from || !*from) return true;
    const size_t fromLen = std::strlen(from);
    const std::string with(orEmpty(to));
    // Searching on after the inserted text gives the same result as restarting at the beginning
    // for replacements without the pattern, and terminates for those that contain it.
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, fromLen, with);
        pos += with.size();
    }
    return true;
}

std::string QZUtils::replaceAll(const char* text, const char* from, const char* to) {
    std::string out(orEmpty(text));
    replaceAll(out, from, to);
    return out;
}

bool QZUtils::startWith(const std::string& text, const char* prefix) {
    return startsWith(text, orEmpty(prefix));
}

bool QZUtils::startWith(const char* text, const char* prefix) {
    return startWith(std::string(orEmpty(text)), prefix);
}

bool QZUtils::endWith(const std::string& text, const char* suffix) {
    return endsWith(text, orEmpty(suffix));
}

bool QZUtils::endWith(const char* text, const char* suffix) {
    return endWith(std::string(orEmpty(text)), suffix);
}

bool QZUtils::equals(const std::string& a, const char* b) {
    return a == orEmpty(b);
}

bool QZUtils::equals(const char* a, const char* b) {
    return std::strcmp(orEmpty(a), orEmpty(b)) == 0;
}

void QZUtils::parsePositionCString(const char* text, float& x, float& y) {
    const std::string t(orEmpty(text));
    const size_t comma = t.find(',');
    if (comma == std::string::npos) return;
    const std::string xs = comma > 1 ? t.substr(1, comma - 1) : std::string();
    const std::string rest = t.substr(comma + 1);
    const std::string ys = rest.empty() ? std::string() : rest.substr(0, rest.size() - 1);
    x = static_cast<float>(std::strtod(xs.c_str(), nullptr));
    y = static_cast<float>(std::strtod(ys.c_str(), nullptr));
}

void QZUtils::parsePositionString(const std::string& text, float& x, float& y) {
    parsePositionCString(text.c_str(), x, y);
}

engine::Color3B QZUtils::parseColorString(const std::string& text) {
    const size_t first = text.find('|');
    if (first == std::string::npos) return engine::Color3B::black();
    const size_t second = text.find('|', first + 1);
    if (second == std::string::npos) return engine::Color3B::black();
    const int r = std::atoi(text.substr(0, first).c_str());
    const int g = std::atoi(text.substr(first + 1, second - first - 1).c_str());
    const int b = std::atoi(text.substr(second + 1).c_str());
    return engine::Color3B{static_cast<uint8_t>(r & 0xff), static_cast<uint8_t>(g & 0xff),
                           static_cast<uint8_t>(b & 0xff)};
}

void QZUtils::parseIntString(const char* text, std::vector<int>& numbers) {
    const std::string t(orEmpty(text));
    if (t.empty()) return;
    size_t start = 0;
    size_t searchFrom = 1;  // every field counts at least one character
    while (true) {
        const size_t comma = searchFrom < t.size() ? t.find(',', searchFrom) : std::string::npos;
        if (comma == std::string::npos) {
            if (start < t.size()) numbers.push_back(std::atoi(t.substr(start).c_str()));
            return;
        }
        numbers.push_back(std::atoi(t.substr(start, comma - start).c_str()));
        start = comma + 1;
        searchFrom = comma + 2;
    }
}

// ---------------------------------------------------------------- angles and rectangles

float QZUtils::radianToDegree(float radians) {
    return radians * 57.29578f;
}

float QZUtils::degreeToRadian(float degrees) {
    return degrees * 0.017453292f;
}

float QZUtils::twoPointRadian(const Vec2& a, const Vec2& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    if (dy == 0) return 0;
    if (dx == 0) return kPi / 2;
    return std::atan(dy / dx);
}

float QZUtils::twoPointRadianNormal(const Vec2& a, const Vec2& b) {
    const float r = twoPointRadian(a, b);
    if (a.x > b.x) return (a.y > b.y || r >= 0) ? r : r + 2 * kPi;
    return (a.y > b.y && r >= 0) ? r : r + kPi;
}

float QZUtils::twoPointDegreeNormal(const Vec2& a, const Vec2& b) {
    return twoPointRadianNormal(a, b) * 57.29578f;
}

float QZUtils::subDegree(float a, float b) {
    const float d = a - b;
    if (d < -180) return d + 360;
    if (d < 0) return -d;
    if (d > 180) return 360 - d;
    return d;
}

void QZUtils::zoomRect(Rect& rect, float factor) {
    rect.origin.x -= rect.size.width * (factor - 1) / 2;
    rect.origin.y -= rect.size.height * (factor - 1) / 2;
    rect.size.width *= factor;
    rect.size.height *= factor;
}

// ---------------------------------------------------------------- nodes

Node* QZUtils::findChildByTag(Node* node, int tag) {
    if (!node) return nullptr;
    if (Node* own = node->getChildByTag(tag)) return own;
    for (Node* child : node->getChildren()) {
        if (Node* found = findChildByTag(child, tag)) return found;
    }
    return nullptr;
}

Node* QZUtils::findChildByNameStartWith(Node* node, const std::string& prefix) {
    if (!node) return nullptr;
    for (Node* child : node->getChildren()) {
        if (startWith(child->getName(), prefix.c_str())) return child;
    }
    for (Node* child : node->getChildren()) {
        if (Node* found = findChildByNameStartWith(child, prefix)) return found;
    }
    return nullptr;
}

Rect QZUtils::calculateAABBInWorld(const Node* node) {
    if (!node) return Rect();
    const Rect box = node->getBoundingBox();
    const Node* parent = node->getParent();
    if (!parent) return box;
    return parent->getNodeToWorldAffineTransform().applyToRect(box);
}

Rect QZUtils::combineAABBInWorld(const Rect& rect, const Node* node) {
    if (!node) return rect;
    return rect.unionWithRect(calculateAABBInWorld(node));
}

Rect QZUtils::combineAABBInWorld(const Node* first, ...) {
    if (!first) return Rect();
    Rect out = calculateAABBInWorld(first);
    va_list args;
    va_start(args, first);
    while (const Node* next = va_arg(args, const Node*)) out = out.unionWithRect(calculateAABBInWorld(next));
    va_end(args);
    return out;
}

void QZUtils::setNodeAnchorPoint(Node* node, const Vec2& anchor) {
    if (!node) return;
    const Vec2 p = node->getPosition();
    const Vec2 o = node->getAnchorPoint();
    const engine::Size s = node->getContentSize();
    node->setPosition(Vec2(p.x - (o.x - anchor.x) * s.width * node->getScaleX(),
                           p.y - (o.y - anchor.y) * s.height * node->getScaleY()));
    node->setAnchorPoint(anchor);
}

void QZUtils::setNodeAnchorPoint2(Node* node, const Vec2& anchor) {
    if (!node) return;
    if (!node->isIgnoreAnchorPointForPosition() && node->getParent()) {
        const engine::Size s = node->getContentSize();
        const Vec2 world = node->convertToWorldSpace(Vec2(s.width * anchor.x, s.height * anchor.y));
        node->setPosition(node->getParent()->convertToNodeSpace(world));
    }
    node->setAnchorPoint(anchor);
}

void QZUtils::showScene(engine::Scene* scene, float fadeSeconds) {
    if (!scene) {
        engine::Log::print("QZUtils", "showScene: no scene");
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    if (fadeSeconds != 0) {
        if (engine::Scene* fade = engine::TransitionFade::create(fadeSeconds, scene)) {
            director->replaceScene(fade);
            return;
        }
    }
    director->replaceScene(scene);
}

void QZUtils::showScene(engine::Scene* transition) {
    showScene(transition, 0);
}

std::vector<Vec2*>* QZUtils::cloneCcpArray(const std::vector<Vec2*>& points) {
    auto* out = new std::vector<Vec2*>();
    out->reserve(points.size());
    for (const Vec2* p : points) out->push_back(new Vec2(p ? *p : Vec2()));
    return out;
}

void QZUtils::clearCcpArray(std::vector<Vec2*>& points) {
    for (Vec2* p : points) delete p;
    points.clear();
}

void QZUtils::releaseCcpArray(std::vector<Vec2*>* points) {
    if (!points) return;
    clearCcpArray(*points);
    delete points;
}

// ---------------------------------------------------------------- deferred calls and debounce

void QZUtils::delayExecute(float seconds, const std::function<void(float)>& function) {
    QZUtilsTimer::delayExecute(seconds, function);
}

bool QZUtils::canClick(const char* name, long ms) {
    const long long now = millisecond();
    auto& times = clickTimes();
    const std::string key(orEmpty(name));
    auto it = times.find(key);
    if (it == times.end() || now - it->second > ms) {
        times[key] = now;
        return true;
    }
    return false;
}

void QZUtils::resetClickDebounce() {
    clickTimes().clear();
}
