#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

class GenericImageList;
class SxComponent;

// A caller's table with its length: a C array, a vector, or a pointer and a
// count. The rows read at most the shortest table's worth of items.
template <typename T>
struct SxItemTable
{
    const T* items = nullptr;
    int length = 0;

    SxItemTable() = default;
    SxItemTable(const T* first, int count) : items(first), length(first != nullptr ? juce::jmax(0, count) : 0) {}
    template <size_t N>
    SxItemTable(const T (&array)[N]) : items(array), length((int) N) {}
    SxItemTable(const std::vector<T>& vector) : items(vector.data()), length((int) vector.size()) {}

    T operator[](int index) const { return items[index]; }
};

using SxImageDataTable = SxItemTable<const void*>;
using SxItemNameTable = SxItemTable<const char*>;
using SxImageSizeTable = SxItemTable<int>;

// Where a list's items come from: the caller's encoded pictures, or a group of
// the resource archive.
struct SxImageListItems
{
    int count = 0;
    SxImageDataTable images;
    SxItemNameTable names;
    SxImageSizeTable sizes;
    juce::String archiveGroup;
    bool fromArchive = false;

    static SxImageListItems fromTables(int count, SxImageDataTable images, SxItemNameTable names, SxImageSizeTable sizes);
    static SxImageListItems fromGroup(const juce::String& group);

    // The count no table runs short of.
    int usableCount() const noexcept;
};

// What a row passes on to each of its lists.
struct SxImageListRowSettings
{
    juce::String componentName;
    juce::String title;
    bool showNumbers = true;
    bool showSelectionFrame = true;
};

// Gives the list its items, the row's settings (three columns, 65-px cells,
// the chosen picture on its opener), the 50 x 50 size, builds it, adds it to
// the row and places it by the expression.
void sxSetUpRowList(SxComponent& row, GenericImageList& list, const SxImageListItems& items,
                    const SxImageListRowSettings& settings, const juce::String& boundsText);
