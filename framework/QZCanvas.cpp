/*
 * Gives the shared render-mode switch its storage and its start value.
 */
#include "framework/QZCanvas.h"

bool QZCanvas::s_useRenderQueueMode = true;
