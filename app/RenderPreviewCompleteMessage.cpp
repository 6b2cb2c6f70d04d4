// RenderPreviewCompleteMessage::messageCallback lives beside the thread it
// completes, in RenderThread.cpp.
#include "RenderPreviewCompleteMessage.h"
