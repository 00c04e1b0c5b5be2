/*
 * Translates between scene numbers and short names through one map, which the first lookup in
 * either direction fills from a fixed table. What the table lacks follows a rule instead: "P" and
 * padded digits one way, the digits after the first character the other way, so 20 becomes "P020"
 * and comes back as 20.
 */
#include "game/shell/Common.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "framework/utils/QZUtils.h"

std::map<GameNumber, std::string> Common::s_gameNamesMap;

namespace {

void fillGameNames(std::map<GameNumber, std::string>& names) {
    // A map with any entry counts as filled, so an entry put into this public map before the first
    // lookup would keep the table out.
    if (!names.empty()) return;
    // Number 20 has no name of its own and falls back to "P020".
    static const struct {
        GameNumber number;
        const char* name;
    } kNames[] = {
        {GameP001, "P001Welcome"},        {GameP002, "P002Catcher"},
        {GameP003, "P003Snowman"},        {GameP003TakePhotoes, "P003TakePhotoes"},
        {GameP004Select, "P004Sclect"},   {GameP004Game, "P004Game"},
        {GameP004Show, "P004Show"},       {GameP005, "P005Room"},
        {GameP006Garland, "P006Garland"}, {GameP006Deco, "P006Deco"},
        {GameP007MakeUp, "P007Makeup"},   {GameP008, "P008Nail"},
        {GameP009Choose, "P009Choose"},   {GameP009Line, "P009Line"},
        {GameP010Inside, "P010Inside"},   {GameP010Cover, "P010Cover"},
        {GameP010Post, "P010Post"},       {GameP011Choose, "P011Choose"},
        {GameP011Draw, "P011Draw"},       {GameP012, "P012cakepop"},
        {GameP012Show, "P012cakeshow"},   {GameP013, "P013Photo"},
        {GameP014Main, "P014Main"},
    };
    for (const auto& row : kNames) names.emplace(row.number, row.name);
}

}  // namespace

std::string Common::getGameName(GameNumber number) {
    fillGameNames(s_gameNamesMap);
    auto it = s_gameNamesMap.find(number);
    if (it != s_gameNamesMap.end()) return it->second;
    return QZUtils::stringAddInt("P", static_cast<int>(number), 3);
}

GameNumber Common::getGameNumber(const char* name) {
    if (!name || !*name) {
        engine::Log::print("Common", "getGameNumber: empty game name");
        return static_cast<GameNumber>(0);
    }
    fillGameNames(s_gameNamesMap);
    for (const auto& entry : s_gameNamesMap) {
        // The map is keyed by number, so a name takes a walk over the entries; the match is
        // case-sensitive.
        if (entry.second == name) return entry.first;
    }
    // The empty name has returned above, so `name + 1` is at worst the terminator, which gives 0.
    return static_cast<GameNumber>(std::atoi(name + 1));
}
