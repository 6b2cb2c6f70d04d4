#pragma once

#include "extras/wizards/GenericImageList.h"
#include "tests/support/EncodedTestImages.h"

// What image-list tests share: a recording owner and the embedded tables.
struct RecordingImageListCallback : GenericImageListCallback
{
    void imageChosen(GenericImageList* list, int index) override
    {
        lists.add(list);
        indices.add(index);
    }
    juce::Array<GenericImageList*> lists;
    juce::Array<int> indices;
};

// The list's items become the table's pictures, keyed by their names.
inline void fillImageListFromTable(GenericImageList& list, const EncodedTestImages& images)
{
    list.itemCount = images.count();
    for (int i = 0; i < images.count(); ++i)
    {
        list.itemKeys.add(images.names[(size_t) i]);
        list.embeddedImages.data.push_back(images.data[(size_t) i]);
        list.embeddedImages.sizes.push_back(images.sizes[(size_t) i]);
    }
}

// Red and blue as PNG, green as JPEG.
inline EncodedTestImages primaryTestImages()
{
    EncodedTestImages images;
    images.add("red", juce::Colours::red);
    images.add("green", juce::Colour(0, 255, 0), EncodedTestImages::Format::jpeg);
    images.add("blue", juce::Colours::blue);
    return images;
}

inline int countChildrenNamed(juce::Component& parent, const juce::String& name)
{
    int n = 0;
    for (auto* child : parent.getChildren())
        n += child->getName() == name ? 1 : 0;
    return n;
}
