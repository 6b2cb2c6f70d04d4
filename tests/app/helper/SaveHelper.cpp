// A child for the killed-save tests: builds a large project or photo in
// memory, says "ready" on its standard output, then saves it to the target
// with the program's own writer. The content depends only on the kind, so
// every run writes the same bytes.
//
//   sx_save_helper project|jpeg <target>

#include "app/PhotoFileWriter.h"
#include "app/PresetContainerFile.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"

#include <cstdio>
#include <cstring>

namespace
{
    SxImageRgbaBytes* makePicture(int width, int height)
    {
        auto* image = new SxImageRgbaBytes(width, height);
        uint32_t state = 12345;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                state = state * 1103515245u + 12345u;
                image->setPixel(0xff000000u | (state >> 8), x, y);
            }
        return image;
    }

    void sayReady()
    {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    }
}

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const juce::File target(juce::String::fromUTF8(argv[2]));

    if (std::strcmp(argv[1], "project") == 0)
    {
        SxPropertySet set;
        // Few keys with long values: each new key is looked up through all
        // before it, so thousands of keys cost far more to build than to save.
        for (int i = 0; i < 400; ++i)
            set.setString("EffectDictionary" + juce::String(i), juce::String::repeatedString("stored layer ", 4000));
        auto* picture = makePicture(1200, 900);
        sayReady();
        const bool ok = writeContainerFile(target, set, picture);
        picture->release();
        return ok ? 0 : 1;
    }
    if (std::strcmp(argv[1], "jpeg") == 0)
    {
        auto* picture = makePicture(4000, 3000);
        juce::String reason;
        sayReady();
        const bool ok = writePhotoFile(*picture, target, {}, 72.0f, 72.0f, reason);
        picture->release();
        return ok ? 0 : 1;
    }
    return 2;
}
