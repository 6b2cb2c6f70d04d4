/*
 * Keeps two process-wide lists of layer prototypes and makes new layers by calling createInstance
 * on the entry whose class key matches. Lookups call into the listed objects to get their keys, so
 * a prototype must be unregistered before it is deleted.
 */
#include "LayerPrototypes.h"

#include "Layer.h"
#include "core/SxUtilities.h"

namespace
{
    juce::Array<Layer*>& effectPrototypes()
    {
        // Built on first use, so a prototype can be registered however early the call comes.
        static juce::Array<Layer*> list;
        return list;
    }

    juce::Array<Layer*>& subLayerClasses()
    {
        static juce::Array<Layer*> list;
        return list;
    }

    Layer* findByKey(const juce::Array<Layer*>& list, const juce::String& key)
    {
        // The first match wins: of two entries with the same key, the one registered earlier is
        // used.
        for (auto* prototype : list)
            if (getLayerClassKey(*prototype) == key)
                return prototype;
        return nullptr;
    }

    Layer* findPrototype(const juce::String& key)
    {
        if (key.isEmpty())
            return nullptr;
        // A key present in both lists resolves to the effect; createSubLayerByClassName reaches
        // the other one.
        if (auto* prototype = findByKey(effectPrototypes(), key))
            return prototype;
        return findByKey(subLayerClasses(), key);
    }
}

// The caller gets a copy of the list, which later registrations do not change.
juce::Array<Layer*> getSubLayerClasses() { return subLayerClasses(); }

void registerEffectLayerPrototype(Layer* prototype)
{
    if (prototype != nullptr)
        effectPrototypes().addIfNotAlreadyThere(prototype);
}

void registerSubLayerClass(Layer* prototype)
{
    if (prototype != nullptr)
        subLayerClasses().addIfNotAlreadyThere(prototype);
}

void unregisterLayerPrototype(Layer* prototype)
{
    effectPrototypes().removeAllInstancesOf(prototype);
    subLayerClasses().removeAllInstancesOf(prototype);
}

bool isRegisteredLayerPrototype(const Layer* layer)
{
    if (layer == nullptr)
        return false;
    // The cast just matches the list's element type; contains compares addresses and does not
    // touch the layer.
    auto* key = const_cast<Layer*>(layer);
    return effectPrototypes().contains(key) || subLayerClasses().contains(key);
}

juce::String getLayerClassKey(const Layer& layer)
{
    return stripClassPrefix(layer.getClassKey());
}

Layer* createLayerByClassName(const juce::String& key)
{
    auto* prototype = findPrototype(key);
    return prototype != nullptr ? prototype->createInstance() : nullptr;
}

Layer* createSubLayerByClassName(const juce::String& key)
{
    if (key.isEmpty())
        return nullptr;
    auto* prototype = findByKey(subLayerClasses(), key);
    return prototype != nullptr ? prototype->createInstance() : nullptr;
}

bool isKnownLayerClass(const juce::String& key)
{
    return findPrototype(key) != nullptr;
}
