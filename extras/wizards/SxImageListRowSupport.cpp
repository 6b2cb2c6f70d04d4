/*
 * Turns item tables or an archive group into the fields of a thumbnail list and has the list build
 * itself. The tables only point to the caller's arrays, so these must exist until sxSetUpRowList
 * has read them.
 */
#include "extras/wizards/SxImageListRowSupport.h"

#include "extras/wizards/GenericImageList.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxComponent.h"

SxImageListItems SxImageListItems::fromTables(int count, SxImageDataTable images, SxItemNameTable names,
                                              SxImageSizeTable sizes)
{
    SxImageListItems items;
    items.count = count;
    items.images = images;
    items.names = names;
    items.sizes = sizes;
    return items;
}

SxImageListItems SxImageListItems::fromGroup(const juce::String& group)
{
    SxImageListItems items;
    items.archiveGroup = group;
    items.fromArchive = true;
    return items;
}

int SxImageListItems::usableCount() const noexcept
{
    // A count of 10 with 8 images, 12 names and 8 sizes gives 8; a negative count gives 0.
    return juce::jmax(0, juce::jmin(count, images.length, names.length, sizes.length));
}

void sxSetUpRowList(SxComponent& row, GenericImageList& list, const SxImageListItems& items,
                    const SxImageListRowSettings& settings, const juce::String& boundsText)
{
    list.setName(settings.componentName);
    row.addAndMakeVisible(list);
    if (items.fromArchive)
    {
        list.setItemSource(items.archiveGroup, {});
    }
    else
    {
        const int count = items.usableCount();
        list.itemCount = count;
        list.itemKeys.clearQuick();
        list.embeddedImages = {};
        for (int i = 0; i < count; ++i)
        {
            // A null name is added as an empty key, so keys, pictures and sizes keep the same
            // index.
            list.itemKeys.add(juce::String::fromUTF8(items.names[i] != nullptr ? items.names[i] : ""));
            list.embeddedImages.data.push_back(items.images[i]);
            list.embeddedImages.sizes.push_back(items.sizes[i]);
        }
    }
    list.columns = 3;
    list.cellSize = 65;
    list.hasOpener = true;
    list.showNumberBadges = settings.showNumbers;
    list.showSelectionFrame = settings.showSelectionFrame;
    list.titleText = settings.title;
    // The size comes before the build, as an opener may take its bounds from it:
    // SxHorizontalMobileImageList makes its own 50 - 4 = 46 wide.
    list.setSize(50, 50);
    list.refreshList();
    setBoundsFromExpression(&list, boundsText);
}
