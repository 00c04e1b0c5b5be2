#pragma once
// The painting canvas. For now it holds the program-wide render mode that canvases, pens and stamp
// sprites share; the painting layer's own members join this class.
//
// Queue mode (the default, and the only mode the game uses): render textures collect commands and
// draw when the renderer runs. Immediate mode: render textures draw at once, and stamp sprites
// draw themselves with GL calls as they are visited. Main thread.

class QZCanvas {
public:
    static void setUseRenderQueueMode(bool queue) { s_useRenderQueueMode = queue; }
    static bool isUseRenderQueueMode() { return s_useRenderQueueMode; }

    static bool s_useRenderQueueMode;
};
