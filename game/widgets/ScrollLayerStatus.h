#pragma once
// The states of a side panel: sliding in, in view, sliding out, out of view (also after creation)
// and being rebuilt with other cells.

enum ScrollLayerStatus : int {
    kScrollLayerShowing = 1,
    kScrollLayerShown = 2,
    kScrollLayerHiding = 3,
    kScrollLayerHidden = 4,
    kScrollLayerRebuilding = 5,
};
