#pragma once
// The place for an item tapped in a list, shared by the decoration widgets whose places take one
// item each (the dream catcher's anchors, the wreath's flower places). `free` holds the indices of
// the places still offered; it is brought up to date first (placed ones leave it; an empty list
// starts over with every place). While it holds every place, the choice is among the places that
// do not hold this item already (all of them when each does) and nothing is marked; otherwise a
// free place is chosen and marked placed at once, so a second tap takes another one. Null for no
// places. The random numbers are QZUtils::randomInt's.

#include <algorithm>
#include <vector>

#include "framework/utils/QZUtils.h"

template <class Place>
Place* pickRandomPlace(std::vector<Place*>& places, std::vector<int>& free, int item) {
    const int count = static_cast<int>(places.size());
    if (count == 0) return nullptr;
    for (int i = 0; i < count; ++i) {
        if (!places[i]->placed) continue;
        auto it = std::find(free.begin(), free.end(), i);
        if (it != free.end()) free.erase(it);
    }
    if (free.empty())
        for (int i = 0; i < count; ++i) free.push_back(i);
    if (static_cast<int>(free.size()) == count) {
        std::vector<int> others;
        for (int i : free)
            if (places[i]->index != item) others.push_back(i);
        const std::vector<int>& from = others.empty() ? free : others;
        return places[from[QZUtils::randomInt(static_cast<int>(from.size()))]];
    }
    Place* chosen = places[free[QZUtils::randomInt(static_cast<int>(free.size()))]];
    chosen->placed = true;
    return chosen;
}
