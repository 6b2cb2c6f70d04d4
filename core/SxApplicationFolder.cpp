/*
 * Keeps a callback that supplies the product name and turns that name into a folder under
 * application data. getApplicationFolder asks afresh on each call, so a source set or cleared
 * later changes the next answer.
 */
#include "SxApplicationFolder.h"

#include "../platform/KnownFolders.h"

#include <mutex>

namespace
{
    std::mutex productNameLock;
    std::function<juce::String()> productNameSource;
}

void setProductNameSource(std::function<juce::String()> source)
{
    const std::lock_guard<std::mutex> lock(productNameLock);
    productNameSource = std::move(source);
}

juce::String getRegisteredProductName()
{
    const std::lock_guard<std::mutex> lock(productNameLock);
    // The source runs with the lock held, so a source being replaced has finished before
    // setProductNameSource returns. It must not call either function itself, since std::mutex is
    // not recursive.
    return productNameSource ? productNameSource() : juce::String();
}

juce::File getApplicationFolder()
{
    const auto productName = getRegisteredProductName();
    if (productName.isEmpty())
        return {};
    if (! isPlainFileName(productName))
        return {};

    auto folder = KnownFolders::applicationData().getChildFile(productName);
    if (! folder.isDirectory() && ! folder.createDirectory())
        return {};
    return folder;
}

bool isPlainFileName(const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    return ! name.containsAnyOf("/\\") && ! name.containsChar(0);
}

bool isAcceptableTypedName(const juce::String& name)
{
    if (name.isEmpty() || name.startsWithChar('.') || name.contains("..") || name.containsAnyOf("/\\"))
        return false;
    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}
