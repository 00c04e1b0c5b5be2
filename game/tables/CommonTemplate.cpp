#include "game/tables/CommonTemplate.h"

// These are deployment settings of the build. The values below are neutral placeholders of the
// right form (a reserved example package, zero advertising publisher, example.com addresses): they
// name no real app, account or advertiser, and are replaced by the release settings.
//
// "EMAIL_FEEDBACK" is "address|subject"; the reader appends the app's version after the final "V".
// "EMAIL_SHARE" is "|subject|body|" (no recipients); the reader puts the long store link in place of
// "%s". The Android bodies hold no other '%', so the template is safe to format either way.

namespace {

struct Setting {
    const char* key;
    const char* chinese;
    const char* other;
};

#define QZ_PACKAGE "com.example.frostgala"

const char* const kAndroidShareBody =
    "Hi!\n\n"
    "I found a lovely game: help Nelvi get ready for the Frost Gala, make dream catchers, build snowmen and "
    "decorate the party room.\n\n"
    "Give it a try, it is free:\n%s";
const char* const kAndroidShareBodyChinese =
    "你好！\n\n"
    "我发现了一款可爱的游戏：帮奈尔薇准备冰雪舞会，做捕梦网、堆雪人、布置派对房间。\n\n"
    "快来免费试试吧：\n%s";

const Setting kSettings[] = {
    {"iOS:THIS_APP_ID", "0987654321", "0123456789"},
    {"iOS:THIS_APP_STORE_URL", " https://example.com/r/frostgala-cn", " https://example.com/r/frostgala"},
    {"iOS:THIS_APP_STORE_URL_LONG", "https://apps.apple.com/cn/app/frost-gala/id0987654321",
     "https://apps.apple.com/app/frost-gala/id0123456789"},
    {"iOS:GOOGLE_ADS_ID", "ca-app-pub-0000000000000000/0000000002", "ca-app-pub-0000000000000000/0000000001"},
    {"iOS:GOOGLE_ADS_ID_INTERSTITIAL", "none", "none"},
    {"iOS:EMAIL_FEEDBACK", "feedback@example.com|关于《奈尔薇的冰雪舞会》的意见反馈 V",
     "feedback@example.com|Feedback on Nelvi's Frost Gala V"},
    {"iOS:EMAIL_SHARE",
     "|奈尔薇的冰雪舞会!|<html><body><p>我发现了一款可爱的游戏：<a href='%s'>%s</a></p>"
     "<p><a href='%s'><img src='data:image/png;base64,%%@'/></a></p></body></html>|",
     "|Nelvi's Frost Gala!|<html><body><p>I found a lovely game: <a href='%s'>%s</a></p>"
     "<p><a href='%s'><img src='data:image/png;base64,%%@'/></a></p></body></html>|"},

    {"Amazon:THIS_APP_ID", "EXAMPLEAPP001", "EXAMPLEAPP001"},
    {"Amazon:THIS_APP_STORE_URL", "amzn://apps/android?p=" QZ_PACKAGE, "amzn://apps/android?p=" QZ_PACKAGE},
    {"Amazon:THIS_APP_STORE_URL_LONG", "https://www.amazon.com/gp/mas/dl/android?p=" QZ_PACKAGE,
     "https://www.amazon.com/gp/mas/dl/android?p=" QZ_PACKAGE},
    {"Amazon:GOOGLE_ADS_ID", "ca-app-pub-0000000000000000/0000000003",
     "ca-app-pub-0000000000000000/0000000003"},
    {"Amazon:GOOGLE_ADS_ID_INTERSTITIAL", "ca-app-pub-0000000000000000/0000000004",
     "ca-app-pub-0000000000000000/0000000004"},
    {"Amazon:EMAIL_FEEDBACK",
     "feedback@example.com|关于《奈尔薇的冰雪舞会》的意见反馈 (Kindle Fire Edition) V",
     "feedback@example.com|Feedback on Nelvi's Frost Gala (Kindle Fire Edition) V"},
    {"Amazon:EMAIL_SHARE", nullptr, nullptr},

    {"Google:THIS_APP_ID", "EXAMPLEAPP001", "EXAMPLEAPP001"},
    {"Google:THIS_APP_STORE_URL", "market://details?id=" QZ_PACKAGE, "market://details?id=" QZ_PACKAGE},
    {"Google:THIS_APP_STORE_URL_LONG", "https://play.google.com/store/apps/details?id=" QZ_PACKAGE,
     "https://play.google.com/store/apps/details?id=" QZ_PACKAGE},
    {"Google:GOOGLE_ADS_ID", "ca-app-pub-0000000000000000/0000000005",
     "ca-app-pub-0000000000000000/0000000005"},
    {"Google:GOOGLE_ADS_ID_INTERSTITIAL", "ca-app-pub-0000000000000000/0000000006",
     "ca-app-pub-0000000000000000/0000000006"},
    {"Google:EMAIL_FEEDBACK", "feedback@example.com|关于《奈尔薇的冰雪舞会》的意见反馈 (Android) V",
     "feedback@example.com|Feedback on Nelvi's Frost Gala (Android) V"},
    {"Google:EMAIL_SHARE", nullptr, nullptr},
};

#undef QZ_PACKAGE

}  // namespace

void CommonTemplate::InitData() {
    using Table = ConfigDataTemplate<CommonTemplate>;
    if (!Table::beginBuild()) return;
    const bool chinese = Table::lastLoadLanguage == "Chinese";
    // Both Android stores share one plain-text share mail.
    const std::string androidShare = std::string("|") +
                                     (chinese ? "奈尔薇的冰雪舞会!|" : "Nelvi's Frost Gala!|") +
                                     (chinese ? kAndroidShareBodyChinese : kAndroidShareBody) + "|";
    for (const Setting& s : kSettings) {
        CommonTemplate row;
        row.key = s.key;
        row.value = s.chinese == nullptr ? androidShare : (chinese ? s.chinese : s.other);
        Table::add(row);
    }
}
