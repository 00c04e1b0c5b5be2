#pragma once
// One per-platform setting handed to the platform side: store identifiers and links, advertising
// units, the feedback and share e-mail templates. Keyed platform + ":" + setting name
// ("Google:GOOGLE_ADS_ID"); readers use `value` directly.

#include <string>

#include "game/tables/ConfigDataTemplate.h"

struct CommonTemplate {
    std::string key;
    std::string value;

    // Builds the 21 rows (platforms "iOS", "Amazon", "Google" x seven settings) on first use and
    // again after a change of the language name; "Chinese" has Chinese e-mail texts and its own
    // iOS store entries.
    static void InitData();
};
