// The keys of stickers and speech bubbles as an owner stores them in a
// project: a property set (here as its byte stream) read into a sticker and
// a bubble on a fixed working image, saved again, and the bubble's text drawn.
// The bubble starts from fixed values (one font, a fixed greeting) rather
// than a random pick among the installed fonts, so an input always takes the
// same path.
#include "fuzz/FuzzTarget.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "layers/LayerCallback.h"
#include "layers/LayerFrame.h"
#include "layers/SxBubbleItem.h"
#include "layers/SxFunItem.h"

#include <cmath>
#include <cstdlib>

namespace
{
    // The frame as the items ask it: a 640 x 480 working image, renders ignored.
    class FunItemFuzzFrame : public LayerFrame, public LayerCallback
    {
    public:
        FunItemFuzzFrame() : working(640, 480) {}

        bool usesToolTabBar() const override { return false; }
        int getMaxLayerCount() const override { return -1; }
        void renderRegion(const SxRect&, bool) override {}
        LayerCallback* getFrameLayerCallback() override { return this; }
        SxImageRgbaBytes* getWorkingImage() override { return &working; }

    private:
        SxImageRgbaBytes working;
    };

    void requireFinitePlacement(const SxFunItem& item)
    {
        if (! item.size.isFinite() || ! item.centre.isFinite())
            std::abort();
    }
}

SX_FUZZ_TARGET(fun_item_keys)
{
    SxFuzz::initialiseOnce();
    static FunItemFuzzFrame frame;
    registerLayerFrame(&frame);

    juce::MemoryInputStream input(data, size, false);
    SxPropertySet set;
    set.readFromStream(input);

    SxFunItem sticker;
    sticker.loadItem(set);
    requireFinitePlacement(sticker);
    SxPropertySet stickerOut;
    sticker.saveItemSettings(stickerOut);

    SxBubbleItem bubble;
    bubble.fonts = { juce::Font(juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain) };
    bubble.fontIndex = 0;
    bubble.text = "Hi";
    bubble.loadItemSettings(set, {});
    requireFinitePlacement(bubble);
    SxPropertySet bubbleOut;
    bubble.saveItemSettings(bubbleOut);

    bubble.image = new SxImageRgbaBytes(64, 48);
    bubble.textArea = SxRect(4.0f, 4.0f, 59.0f, 43.0f);
    bubble.renderText();

    unregisterLayerFrame(&frame);
    return 0;
}
