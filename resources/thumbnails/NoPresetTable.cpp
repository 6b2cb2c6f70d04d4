// The product resource table of the preset thumbnail program alone. That
// program makes the real table (it renders the presets from their sources),
// so it is linked before the table exists and holds none.
#include "core/SxEmbeddedResources.h"

const SxEmbeddedResourceEntry productResourceTable[] = { { "", 0, nullptr } };
const int productResourceTableSize = 0;
