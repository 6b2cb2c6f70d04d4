#pragma once

#include "core/SxResourceArchive.h"
#include "resources/archive/SxArchiveWriter.h"
#include "tests/support/EncodedTestImages.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"

#include <gtest/gtest.h>

#include <unistd.h>

// A frame under a product name of the test's own, so that the archive it
// reads ("<name>.bin" beside the test program) is one the test writes.
class ImageListArchiveFrame : public TestFrame
{
public:
    ImageListArchiveFrame() { profile.productName = "SxImageListRowTest-" + juce::String((int) getpid()); }
};

// The frame, a HOME of the test's own, an archive with the groups "four"
// (four PNGs in folders) and "empty", the three colours red, green and blue as
// an item table, and a parent of the given width for the rows.
class ImageListRowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame.setSize(1000, 700);
        archiveFile = getResourceArchiveFile();
        ASSERT_NE(archiveFile, juce::File());
        SxArchiveGroupSource four;
        four.name = "four";
        for (const char* name : { "art\\one.png", "art\\two.png", "three.png", "four.png" })
            four.items.push_back({ name, pngBytes(juce::Colours::grey) });
        SxArchiveGroupSource empty;
        empty.name = "empty";
        ASSERT_TRUE(SxArchiveWriter::writeFile(archiveFile.getFullPathName().toStdString(),
                                               SxArchiveWriter::build({ four, empty })));
        loadResourceArchiveIndex();

        primaries.add("red", juce::Colours::red);
        primaries.add("green", juce::Colour(0, 255, 0), EncodedTestImages::Format::jpeg);
        primaries.add("blue", juce::Colours::blue);
        frame.addAndMakeVisible(parent);
        parent.setBounds(0, 0, 256, 200);
    }

    void TearDown() override
    {
        frame.removeChildComponent(&parent);
        archiveFile.deleteFile();
        loadResourceArchiveIndex();
    }

    static std::vector<uint8_t> pngBytes(juce::Colour colour)
    {
        juce::Image image(juce::Image::RGB, 6, 6, false);
        image.clear(image.getBounds(), colour);
        juce::MemoryOutputStream output;
        juce::PNGImageFormat().writeImageToStream(image, output);
        auto* data = static_cast<const uint8_t*>(output.getData());
        return { data, data + output.getDataSize() };
    }

    static juce::Colour openerColour(juce::Button* opener)
    {
        auto* button = dynamic_cast<juce::ImageButton*>(opener);
        return button != nullptr ? centreColourOf(button->getNormalImage()) : juce::Colour();
    }

    static int countNamed(juce::Component& parent, const juce::String& name)
    {
        int n = 0;
        for (auto* child : parent.getChildren())
            n += child->getName() == name ? 1 : 0;
        return n;
    }

    TemporaryHome home;
    ImageListArchiveFrame frame;
    juce::File archiveFile;
    EncodedTestImages primaries;
    juce::Component parent;
};
