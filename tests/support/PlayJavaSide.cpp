/*
 * Queries and default answers written once over the virtual calls() and scriptReturn(), so they
 * behave alike for whichever Java side is running. The in-process side adds its translation of the
 * port's record into Call. Each query builds a new list from the calls still on record.
 */
#include "support/PlayJavaSide.h"

namespace testing_support {

std::vector<PlayJavaSide::Call> PlayJavaSide::callsOf(int action) const {
    std::vector<Call> out;
    for (const Call& c : calls())
        if (c.action == action) out.push_back(c);
    return out;
}

std::vector<std::string> PlayJavaSide::textsOf(int action) const {
    std::vector<std::string> out;
    for (const Call& c : calls())
        if (c.action == action) out.push_back(c.text);
    return out;
}

void PlayJavaSide::scriptDefaults() {
    scriptReturn(kStoreChannelAction, "Google");
    scriptReturn(kMoreGamesAction, "1");
    scriptReturn(kBannerSizeAction, "{1363,60}");
    scriptReturn(kBoxStageAction, "");
}

std::vector<PlayJavaSide::Call> InProcessPlayJavaSide::calls() const {
    std::vector<Call> out;
    for (const auto& c : _port.calls()) {
        // Whatever is neither Void nor VoidCallback becomes 2, so a form added to the port needs
        // its own number here.
        const int form = c.form == engine::JavaPort::Form::Void           ? 0
                         : c.form == engine::JavaPort::Form::VoidCallback ? 1
                                                                          : 2;
        out.push_back({form, c.action, c.value, c.text});
    }
    return out;
}

}  // namespace testing_support
