#pragma once

// The application icon as PNG bytes, written by the build's resource generator
// together with the two tables of SxEmbeddedResources.h.
extern const unsigned char sxGeneratedIconPng[];
extern const int sxGeneratedIconPngSize;
