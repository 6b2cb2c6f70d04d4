/*
 * Answers the registered frame as a PresetFrame, null when it isn't one.
 */
#include "ui/panels/PresetFrame.h"

PresetFrame* getRegisteredPresetFrame() noexcept { return dynamic_cast<PresetFrame*>(getRegisteredFrame()); }
