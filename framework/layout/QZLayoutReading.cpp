#include "framework/layout/QZLayoutReading.h"

#include <algorithm>
#include <vector>

#include "engine/core/Node.h"
#include "engine/storage/FileUtils.h"
#include "framework/base/QZBase.h"
#include "framework/lists/QZScrollLayer.h"

namespace {

// Full paths of the files being read, outermost first.
std::vector<std::string>& filesBeingRead() {
    static std::vector<std::string> files;
    return files;
}

std::string resolved(const char* file) {
    if (!file || !*file) return std::string();
    std::string full = engine::FileUtils::getInstance()->fullPathForFilename(file);
    return full.empty() ? std::string(file) : full;
}

}  // namespace

QZLayoutReading::FileGuard::FileGuard(const char* file) {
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
    const float excess = first->getPositionY() +
                         first->getContentSize().height * (1 - first->getAnchorPoint().y) -
                         list->getContentSize().height;
    if (excess <= 0) return;
    for (engine::Node* child : list->getChildren()) {
        child->setPositionY(child->getPositionY() - excess);
        if (QZBase* base = QZBase::convertToQZBase(child)) base->saveCurrentPosition();
    }
}
