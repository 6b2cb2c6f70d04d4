#include "SxImageAlphaByte.h"
#include "SxImageRgbaBytes.h"

// Interim: the property-set forms of the rasters are being written.
void SxImageRgbaBytes::saveToPropertySet(SxPropertySet&, const juce::String&) const {}
void SxImageAlphaByte::saveToPropertySet(SxPropertySet&, const juce::String&) const {}
