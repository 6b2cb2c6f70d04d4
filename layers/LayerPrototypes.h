#pragma once

#include <juce_core/juce_core.h>

class Layer;

// Process-wide lists of layer prototypes from which saved layers are re-created
// by class key. The lists do not own their entries. A registered prototype may
// also live in a stack (the product effect does); stacks and parents then
// detach it instead of deleting it.
//
// The lists are filled while the frame initialises, on the message thread.

// Registers an effect layer class; a null or already listed pointer is ignored.
void registerEffectLayerPrototype(Layer* prototype);
// Registers a class that may be created as a sub-layer.
void registerSubLayerClass(Layer* prototype);
// The registered sub-layer classes ("gSubLayerEffectRegistry"), in the order
// registered.
juce::Array<Layer*> getSubLayerClasses();
// Removes the layer from both lists (before its owner deletes it).
void unregisterLayerPrototype(Layer* prototype);

// True when the layer is an entry of either list.
bool isRegisteredLayerPrototype(const Layer* layer);

// The key under which saved data stores the layer's class: its stated class
// name with every "Class " removed.
juce::String getLayerClassKey(const Layer& layer);

// A new instance of the first prototype (then sub-layer class) whose key equals
// key exactly; null when none matches. The caller owns the result.
Layer* createLayerByClassName(const juce::String& key);
// The same, searching only the sub-layer classes.
Layer* createSubLayerByClassName(const juce::String& key);
// Whether createLayerByClassName would make a layer for key.
bool isKnownLayerClass(const juce::String& key);
