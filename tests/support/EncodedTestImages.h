#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Small encoded pictures for image-list tests: each one filled with a single
// colour, as PNG or JPEG bytes. The bytes live as long as the object, which
// hands out the parallel pointer, size and name tables the lists read.
class EncodedTestImages
{
public:
    enum class Format
    {
        png,
        jpeg
    };

    void add(const char* name, juce::Colour colour, Format format = Format::png, int side = 8)
    {
        juce::Image image(juce::Image::RGB, side, side, false);
        image.clear(image.getBounds(), colour);
        juce::MemoryOutputStream output;
        if (format == Format::png)
            juce::PNGImageFormat().writeImageToStream(image, output);
        else
            juce::JPEGImageFormat().writeImageToStream(image, output);
        addBytes(name, output.getMemoryBlock());
    }

    void addBytes(const char* name, const juce::MemoryBlock& bytes)
    {
        blocks.push_back(bytes);
        names.push_back(name);
        refreshTables();
    }

    int count() const noexcept { return (int) blocks.size(); }

    std::vector<const void*> data;
    std::vector<int> sizes;
    std::vector<const char*> names;

private:
    void refreshTables()
    {
        data.clear();
        sizes.clear();
        for (const auto& block : blocks)
        {
            data.push_back(block.getData());
            sizes.push_back((int) block.getSize());
        }
    }

    std::vector<juce::MemoryBlock> blocks;
};

// The colour at the centre of a picture; transparent black for a null one.
inline juce::Colour centreColourOf(const juce::Image& picture)
{
    if (!picture.isValid())
        return {};
    return picture.getPixelAt(picture.getWidth() / 2, picture.getHeight() / 2);
}
