// The Java side's answers: texts returned to requests, answers and events sent back through the
// bridge, and the UTF-8 / UTF-16 conversion every text crosses.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/core/Director.h"
#include "framework/utils/QZUtils.h"
#include "java/JavaBridge.h"
#include "java/JavaPort.h"
#include "java/JavaText.h"

namespace {

// Answers every text request with the next text of the input.
class FuzzPort : public engine::JavaPort {
  public:
    explicit FuzzPort(FuzzedDataProvider& input) : _input(input) {}
    bool callVoid(int, const std::string&) override { return true; }
    bool callVoidCallback(int, int, const std::string&) override { return true; }
    std::string callReturnString(int, const std::string&) override {
        return _input.ConsumeRandomLengthString(64);
    }

  private:
    FuzzedDataProvider& _input;
};

void crossTheBridge(const std::string& bytes) {
    bool malformed = false;
    const std::u16string utf16 = engine::JavaText::toUtf16(bytes, &malformed);
    if (!malformed && engine::JavaText::toUtf8(utf16) != bytes) __builtin_trap();
    const std::u16string units(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
    const std::string utf8 = engine::JavaText::toUtf8(units, &malformed);
    if (!malformed && engine::JavaText::toUtf16(utf8) != units) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    crossTheBridge(std::string(reinterpret_cast<const char*>(data), size));

    FuzzedDataProvider input(data, size);
    FuzzPort port(input);
    engine::JavaBridge::setPort(&port);
    (void)QZUtils::getAdsSize('B');
    (void)QZUtils::getAdsSize('F');
    (void)QZUtils::isAdsVisible();
    (void)QZUtils::getSystemUptime();
    (void)QZUtils::getTemporaryFolderPath();
    std::vector<std::string> files;
    QZUtils::getFolderFiles("/sdcard/photos", files, ".png", 1);
    // Answers and events the Java side sends on its own.
    static const int kActions[] = {53, 54, 55, 56, 91, 119, 120, 121, 122};
    while (input.remaining_bytes() > 0) {
        const int action = input.PickValueInArray(kActions);
        const int value = input.ConsumeIntegral<int>();
        engine::JavaBridge::receive(value, input.ConsumeRandomLengthString(64), action);
    }
    engine::JavaBridge::setPort(nullptr);
    // The answers post their events a moment later, as the game's frames would deliver them; an
    // advertisement's start stops the frame loop until its end.
    engine::Director* director = engine::Director::getInstance();
    director->startAnimation();
    for (int frame = 0; frame < 4; ++frame) director->stepFrame(0.25f);
    fuzz::endInput();
    return 0;
}
