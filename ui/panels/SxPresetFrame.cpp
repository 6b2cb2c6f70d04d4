/*
 * Looks up the registered frame as the preset panels' wider interface.
 */
#include "ui/panels/SxPresetFrame.h"

SxPresetFrame* getRegisteredPresetFrame() noexcept { return dynamic_cast<SxPresetFrame*>(getRegisteredFrame()); }
