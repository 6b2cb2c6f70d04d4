#pragma once

#include "extras/wizards/GenericImageList.h"

// An image list shown as one strip of thumbnails along the bottom of the
// frame. Each thumbnail is composed once (cell background, picture, number
// badge) and flattened into a single picture. The strip appears and goes at
// once, without sliding, and has no auto-close box; its items are always the
// embedded pictures.
class SxHorizontalMobileImageList : public GenericImageList
{
public:
    // The name is not used.
    explicit SxHorizontalMobileImageList(const juce::String& unused);
    ~SxHorizontalMobileImageList() override;

    void buttonClicked(juce::Button* button) override;
    void closeList() override;
    void buildList(bool contentOnly) override;

    juce::Image getItemPicture(int index) const override { return embeddedImages.decode(index); }

    // The strip's sizes for a scroller of the given height: the cell side
    // (below 1: no thumbnails), the grid's width and the scroller's height
    // once built. A rows below 1 counts as 1, and a partly filled last column
    // still gets its place.
    struct Metrics
    {
        int cell = 0;
        int rows = 1;
        int gridWidth = 0;
        int scrollerHeight = 0;
    };
    static Metrics measure(int itemCount, int rows, int scrollerHeight);

    static constexpr int gap = 15;
    static constexpr int containerHeight = 120;
    static constexpr int bottomMargin = 10;
    static constexpr const char* stripCloseButtonArt = "butn_blk-dialog-r";
    static constexpr const char* stripCloseButtonDownArt = "butn_blk-dialog-r-down";

protected:
    int thumbnailInset() const override { return 0; }

private:
    void buildStripOpener();
    void buildStripContainer();
    void buildStripCallOut();
    void buildStripThumbnails(bool withItems);
    juce::Image flattenCell(const juce::Image& picture, int index) const;
    void showStrip();
    void leaveModalStateOnce();

    bool modalEntered = false;
};
