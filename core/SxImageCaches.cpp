#include "SxImageCaches.h"

// Both cache classes are defined in the header; this file gives them one
// home for their vtables.
template class SxNamedImageCache<SxImageRgbaBytes>;
template class SxNamedImageCache<SxImageAlphaByte>;
