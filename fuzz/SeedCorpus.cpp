// Writes the seed corpus of every fuzz target with the program's own writers
// and the tests' image fixtures: a few small real files per target.
//
//   fuzz_seed_corpus <corpus folder>
//
// Run again after a format changes; the files are committed under
// fuzz/corpus/<target>/.

#include "app/HandOffRecords.h"
#include "app/HostSettingsStream.h"
#include "app/PhotoFileWriter.h"
#include "app/PresetContainerFile.h"
#include "core/SxApplicationFolder.h"
#include "core/SxExifOrientation.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageFormatRegistry.h"
#include "core/SxImageBridges.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageStorage.h"
#include "core/SxPlistDocument.h"
#include "core/SxPointList.h"
#include "core/SxPropertySet.h"
#include "core/SxSettingsFile.h"
#include "extras/wizards/SxImageCacheDatabase.h"
#include "gpu/sprites/BrushMaskGenerator.h"
#include "gpu/sprites/SxSpriteList.h"
#include "imaging/strokes/SelectMaskData.h"
#include "imaging/strokes/SxBezierCurve.h"
#include "imaging/relief/SxCreaseData.h"
#include "imaging/relief/SxShading.h"
#include "imaging/strokes/SxHandTintStroke.h"
#include "imaging/strokes/SxMaskTracing.h"
#include "imaging/strokes/SxStroke.h"
#include "layers/Layer.h"
#include "layers/LayerPersistence.h"
#include "layers/SxBubbleItem.h"
#include "layers/SxFunItem.h"
#include "online/SxNewsObject.h"
#include "platform/SingleInstanceChannel.h"
#include "resources/archive/SxArchiveWriter.h"
#include "tests/app/HandOffFixture.h"
#include "tests/core/ImageTestFixtures.h"
#include "tools/addons/EllipseAddon.h"
#include "ui/kit/ColorHistoryAddon.h"
#include "ui/kit/SxPackedColour.h"
#include "tools/addons/HandTintBrushPointListAddon.h"

#include <lcms2.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <tuple>

namespace
{
    using ImageFixtures::Bytes;

    // Set by main before the first seed function runs. The writers below build their paths from
    // it, one subfolder per fuzz target.
    juce::File corpusRoot;

    // The other overloads and copySeed() all end here. A seed of the same name is replaced, so a
    // second run refreshes the files, but a seed that is no longer written stays in the folder
    // until it is removed by hand. With a size of zero, JUCE's replaceWithData() deletes the file
    // instead of leaving an empty one.
    void writeSeed(const juce::String& target, const juce::String& name, const void* data, size_t size)
    {
        const auto folder = corpusRoot.getChildFile(target);
        folder.createDirectory();
        folder.getChildFile(name).replaceWithData(data, size);
    }

    void writeSeed(const juce::String& target, const juce::String& name, const Bytes& bytes)
    {
        writeSeed(target, name, bytes.data(), bytes.size());
    }

    void writeSeed(const juce::String& target, const juce::String& name, const juce::MemoryBlock& block)
    {
        writeSeed(target, name, block.getData(), block.getSize());
    }

    // Writes the UTF-8 bytes without the closing NUL, because getNumBytesAsUTF8() does not count
    // it. The older project layout needs that NUL and adds it itself.
    void writeSeed(const juce::String& target, const juce::String& name, const juce::String& text)
    {
        writeSeed(target, name, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // For writers that can only produce a file. The bytes are read at once, so the caller may
    // reuse the same scratch file for its next seed, and the seed's name does not depend on the
    // scratch name.
    void copySeed(const juce::String& target, const juce::String& name, const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData(block);
        writeSeed(target, name, block);
    }

    // Colours for the image fixtures, computed from the position alone so that each run gives the
    // same bytes. The pixel (3, 2) becomes 120, 100, 54 with alpha 225. The casts wrap: red at x =
    // 7 is 280, stored as 24, so wide pictures repeat their ramps.
    void gradient(int x, int y, uint8_t* rgba)
    {
        rgba[0] = (uint8_t) (x * 40);
        rgba[1] = (uint8_t) (y * 50);
        rgba[2] = (uint8_t) (x * y * 9);
        rgba[3] = (uint8_t) (255 - x * 10);
    }

    // The caller owns the image and gives it up with release(), not delete. Pixels are opaque and
    // differ in the lowest byte only: (2, 1) holds 2 * 37 + 11 = 85, or 0xff000055. The largest
    // raster made here, 6 x 4, reaches 218, so the sum does not spill into the next byte.
    SxImageRgbaBytes* smallRaster(int width, int height)
    {
        auto* image = new SxImageRgbaBytes(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image->setPixel(0xff000000u | (uint32_t) (x * 37 + y * 11), x, y);
        return image;
    }

    // One key through each of five typed setters (text, float, int, bool and colour), so a format
    // that writes this set has to deal with each of those kinds of value. Most of the settings
    // seeds below start from it.
    SxPropertySet effectSettings()
    {
        SxPropertySet set;
        set.setString("layerName", "Watercolour");
        set.setFloat("strength", 0.75f);
        set.setInt("brushSize", 12);
        set.setBool("enabled", true);
        set.setColourValue("paperColour", 0xf0e0d0ffu);
        return set;
    }

    // Numbers the framework's readers get wrong or undefined: an exponent
    // longer than an int adds up, NaN, infinities, a double no float holds
    // and whole numbers past the int's range.
    const char* const unreadableNumbers[] = { "1e4294967297", "-1e-99999999999", "nan", "inf", "-inf",
                                              "1e300", "4294967297", "-99999999999999999999" };

    // Every value of a layer, the product effect's parameters among them,
    // stored as the number at index (wrapping round the list).
    SxPropertySet settingsOfUnreadableNumbers(size_t first)
    {
        // Plain text keys, since the typed setters could not hold such numbers. There are fourteen
        // keys and eight numbers, so one set uses the whole list whatever first is, and the keys
        // past the eighth start the list again.
        const char* const keys[] = { "layerOpacity", "visible", "compositeMode", "preSharpen", "preSharpenSize",
                                     "colorizeEdges", "strokeLength", "sharpen", "brightenLight", "smoothing",
                                     "postSharpen", "saturation", "contrast", "strokeStyle" };
        constexpr size_t numberCount = sizeof(unreadableNumbers) / sizeof(unreadableNumbers[0]);
        SxPropertySet set;
        // With first = 0 layerOpacity gets "1e4294967297" and brightenLight, eight keys on, gets
        // it again. With first = 4 layerOpacity gets "-inf" instead.
        size_t index = first;
        for (const char* key : keys)
            set.setString(key, unreadableNumbers[index++ % numberCount]);
        return set;
    }

    // The counts claim far more than is stored: just layer 1 and its sub layer 1 have keys.
    // 4294967297 is 2^32 + 1, so a reader that keeps only the low 32 bits sees one layer, while
    // one that clamps sees a huge count and has to cope with the absent keys.
    SxPropertySet storedStackOfUnreadableNumbers()
    {
        SxPropertySet set;
        set.setString("LayerCount", "4294967297");
        set.setString("SelectedLayer", "-99999999999999999999");
        set.setString("ActiveUndoLayer", "4294967297");
        set.setString("ClassName1", "TessarynEffect");
        writeChildSetAsText(settingsOfUnreadableNumbers(0), set, "EffectDictionary1");
        // The sub layer starts the number list at 3 where its parent starts at 0, so the same key
        // meets two different values in one file: layerOpacity is "1e4294967297" in the layer and
        // "inf" in the sub layer.
        set.setString("SubLayerCount1", "99999999999");
        set.setString("SubLayerClassName1Sub1", "FuzzSubLayer");
        writeChildSetAsText(settingsOfUnreadableNumbers(3), set, "SubLayerEffectDictionary1Sub1");
        return set;
    }

    // A layer's settings as the detail-ellipse and hand-tint add-ons write
    // them, two ellipses and the brush keys.
    SxPropertySet addonLayerSettings()
    {
        Layer layer;
        auto* ellipses = new EllipseAddon(layer, 0);
        // Made only for its effect on the layer it is given, so no pointer is kept.
        new HandTintBrushPointListAddon(layer, 0);
        SxEllipseShape wide, small;
        wide.centre = { 600.0f, 400.0f };
        wide.radii = { 300.0f, 200.0f };
        wide.orientation = 0.3;
        small.centre = { 100.0f, 900.0f };
        small.radii = { 40.0f, 25.0f };
        // The shapes have to be in the add-on before saveSettings() below collects the keys. One
        // ellipse is turned by 0.3 and the other keeps its default orientation.
        ellipses->getEllipses() = { wide, small };
        SxPropertySet set;
        layer.saveSettings(set, false);
        return set;
    }

    // The smallest stack that carries add-on keys: one layer, selected, without a sub layer count.
    // Its class name differs from that of storedStack(), so a reader has to know a layer class
    // under this name to get at the add-on keys.
    SxPropertySet storedStackWithAddons()
    {
        SxPropertySet set;
        set.setInt("LayerCount", 1);
        set.setInt("SelectedLayer", 1);
        set.setString("ClassName1", "FuzzAddonLayer");
        writeChildSetAsText(addonLayerSettings(), set, "EffectDictionary1");
        return set;
    }

    // Layers and sub layers are numbered from 1 in the key names, and LayerCount and the
    // SubLayerCount keys have to agree with the numbered keys that follow. A sub layer's keys
    // carry both numbers: SubLayerClassName1Sub1 is the first sub layer of the first layer.
    SxPropertySet storedStack()
    {
        SxPropertySet set;
        set.setInt("LayerCount", 2);
        set.setInt("SelectedLayer", 1);
        set.setString("ClassName1", "TessarynEffect");
        writeChildSetAsText(effectSettings(), set, "EffectDictionary1");
        set.setInt("SubLayerCount1", 1);
        set.setString("SubLayerClassName1Sub1", "FuzzSubLayer");
        writeChildSetAsText(effectSettings(), set, "SubLayerEffectDictionary1Sub1");
        set.setString("ClassName2", "TessarynEffect");
        // The second layer has an empty settings set and no sub layers, so one file covers both a
        // full and a bare layer.
        writeChildSetAsText(SxPropertySet(), set, "EffectDictionary2");
        set.setInt("SubLayerCount2", 0);
        return set;
    }

    // Samples wider than the RGBA reader takes (16-bit CMYK, 12-bit grey),
    // each row a ramp, LZW strips of two rows.
    void writeWideSampleTiff(const juce::File& file, uint16_t bits, uint16_t samples, uint16_t photometric)
    {
        TIFF* tiff = TIFFOpen(file.getFullPathName().toRawUTF8(), "w");
        if (tiff == nullptr)
            return;
        // With two rows to a strip the four rows make two strips, so a reader has to go on from
        // one LZW strip to the next.
        constexpr uint32_t width = 5, height = 4;
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // TIFFSetField() takes its values as variadic arguments and reads this one as a 32-bit
        // unsigned number, hence the u suffix.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2u);
        // The size is worked out from the tags, so this has to come after they are set. Five
        // pixels of four 16-bit samples need 40 bytes; five 12-bit samples are 60 bits, rounded up
        // to 8 bytes.
        std::vector<uint8_t> row((size_t) TIFFScanlineSize64(tiff));
        for (uint32_t y = 0; y < height; ++y)
        {
            // The ramp runs over bytes, not samples, so it needs no case for each depth. Byte 3 of
            // row 1 is 3 * 29 + 7 = 94; byte 9 of row 0 is 261, which wraps to 5.
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = (uint8_t) (i * 29 + y * 7);
            // LZW data cannot be written at random places, so the rows have to go in from top to
            // bottom.
            TIFFWriteScanline(tiff, row.data(), y, 0);
        }
        TIFFClose(tiff);
    }

    // Grey with restart markers after every MCU row and a short interval
    // inside the file, which libjpeg decodes around.
    Bytes damagedRestartJpeg()
    {
        ImageFixtures::JpegOptions options;
        options.greyscale = true;
        options.restartInRows = 1;
        // A grey JPEG has blocks of 8 x 8 as its units, so 16 x 32 gives four rows of two. With a
        // restart after each row, the markers 0xd0, 0xd1 and 0xd2 stand between them.
        auto jpeg = ImageFixtures::makeJpeg(16, 32, options, gradient);
        for (size_t i = 0; i + 1 < jpeg.size(); ++i)
            if (jpeg[i] == 0xff && jpeg[i + 1] == 0xd1 && i > 8)
            {
                // Cuts the six bytes before the second restart marker and keeps the marker itself:
                // found at 200, the bytes 194 to 199 go. Inside the coded data a 0xff is followed
                // by a stuffed zero, so this pair cannot be picture data there. The test i > 8
                // keeps the start of the cut inside the file.
                jpeg.erase(jpeg.begin() + (long) i - 6, jpeg.begin() + (long) i);
                // The erase has moved everything behind it, and one short interval is enough, so
                // the search ends here.
                break;
            }
        return jpeg;
    }

    // Writes the seeds of the picture readers: the format registry, the cache file, Exif, TIFF,
    // the raw copy and the image block. Pictures that suit two readers are made once and written
    // under both targets. The TIFF seeds go through one scratch file, and the raster made for one
    // of them is used again by the raw and block seeds at the end.
    void imageSeeds()
    {
        ImageFixtures::PngOptions rgba;
        // In PNG, colour type 6 is RGB with alpha and type 3, used next, is a palette.
        rgba.colourType = 6;
        writeSeed("image_registry", "rgba.png", ImageFixtures::makePng(5, 4, rgba, gradient));
        ImageFixtures::PngOptions palette;
        palette.colourType = 3;
        palette.transparentIndex = true;
        palette.interlaced = true;
        palette.physChunk = true;
        // Only the first byte varies, and it stays between 0 and 3: the pixel (5, 4) gives 9 % 4 =
        // 1. The other bytes are constant because a palette picture has a single index per pixel.
        const auto fourIndexes = [](int x, int y, uint8_t* rgba) { rgba[0] = (uint8_t) ((x + y) % 4); rgba[1] = rgba[2] = 0; rgba[3] = 255; };
        writeSeed("image_registry", "palette-interlaced.png", ImageFixtures::makePng(6, 5, palette, fourIndexes));

        ImageFixtures::JpegOptions jpeg;
        jpeg.quality = 50;
        // 0xe1 is the APP1 segment, where JPEG files keep Exif data, and 0xfe is a comment
        // segment, here with two bytes of text. The finished file is kept in a variable because
        // the Exif target takes it as well.
        jpeg.markers.push_back({ 0xe1, ImageFixtures::makeExifPayload(6) });
        jpeg.markers.push_back({ 0xfe, { 'h', 'i' } });
        const auto exifJpeg = ImageFixtures::makeJpeg(8, 6, jpeg, gradient);
        writeSeed("image_registry", "exif.jpg", exifJpeg);
        ImageFixtures::JpegOptions grey;
        grey.greyscale = true;
        // Without the JFIF segment the file goes straight from the start marker to the tables, so
        // a reader cannot count on finding one.
        grey.writeJfif = false;
        writeSeed("image_registry", "grey.jpg", ImageFixtures::makeJpeg(4, 4, grey, gradient));
        ImageFixtures::JpegOptions cmyk;
        cmyk.invertedCmyk = true;
        writeSeed("image_registry", "cmyk.jpg", ImageFixtures::makeJpeg(4, 3, cmyk, gradient));
        writeSeed("image_registry", "transparent.gif", ImageFixtures::makeGif(4, 2, true, { 0, 1, 2, 3, 1, 1, 0, 2 }));
        // A comment of many one-byte sub-blocks between the header and the frame.
        auto commented = ImageFixtures::makeGif(2, 2, false, { 0, 1, 2, 3 });
        // 0x21 opens a GIF extension and 0xfe says that it is a comment.
        Bytes comment { 0x21, 0xfe };
        // Each sub-block is a length byte of 1 and one data byte. With the two opening bytes and
        // the closing zero, the 2000 sub-blocks make a comment of 4003 bytes.
        for (int i = 0; i < 2000; ++i)
            comment.insert(comment.end(), { 1, (uint8_t) i });
        // A sub-block of length zero ends the comment. Without it a reader would take the frame
        // that follows for more comment data.
        comment.push_back(0);
        // The GIF header takes 6 bytes, the screen descriptor 7 and the palette of four colours
        // 12, so offset 25 is the first place where an extension may stand. Another palette size
        // would move it.
        commented.insert(commented.begin() + 13 + 12, comment.begin(), comment.end());
        writeSeed("image_registry", "long-comment.gif", commented);

        // One picture has an alpha channel with a single opaque pixel, and the RGB one below has
        // none, so the cache file reader gets both pixel layouts.
        juce::Image picture(juce::Image::ARGB, 3, 2, true);
        picture.setPixelAt(1, 1, juce::Colours::orange);
        juce::MemoryOutputStream jra;
        SxImageFormatRegistry::getInstance().write(picture, jra, "JRA");
        writeSeed("image_registry", "small.jra", jra.getMemoryBlock());
        writeSeed("image_cache_file", "small.jra", jra.getMemoryBlock());
        juce::Image opaque(juce::Image::RGB, 2, 3, true);
        juce::MemoryOutputStream opaqueJra;
        SxImageFormatRegistry::getInstance().write(opaque, opaqueJra, "JRA");
        writeSeed("image_cache_file", "opaque.jra", opaqueJra.getMemoryBlock());

        writeSeed("exif", "payload-le.bin", ImageFixtures::makeExifPayload(8, true));
        writeSeed("exif", "payload-be.bin", ImageFixtures::makeExifPayload(3, false));
        writeSeed("exif", "exif.jpg", exifJpeg);
        auto cutShort = ImageFixtures::makeExifPayload(6);
        // The Exif mark takes six bytes and the TIFF header eight, so offset 14 is the low byte of
        // the little-endian entry count.
        cutShort[14] = 32; // IFD0 says 32 entries; two are there
        writeSeed("exif", "payload-cut-short.bin", cutShort);
        writeSeed("image_registry", "damaged-restart.jpg", damagedRestartJpeg());

        // Each writer below overwrites this one file, and copySeed() has to take its bytes before
        // the next writer runs.
        const auto scratch = juce::File::createTempFile(".tif");
        ImageFixtures::writeTiff(scratch, 4, 3, gradient);
        copySeed("tiff_file", "rgba.tif", scratch);
        ImageFixtures::writeTiff(scratch, 4, 3, gradient, (int) SxStoredOrientation::rightBottom);
        copySeed("tiff_file", "turned.tif", scratch);
        auto* raster = smallRaster(3, 2);
        juce::String reason;
        writeTiffImage(*raster, scratch, 300.0f, 150.0f, reason);
        copySeed("tiff_file", "resolution.tif", scratch);
        writeWideSampleTiff(scratch, 16, 4, PHOTOMETRIC_SEPARATED);
        copySeed("tiff_file", "cmyk-16-bit.tif", scratch);
        writeWideSampleTiff(scratch, 12, 1, PHOTOMETRIC_MINISBLACK);
        copySeed("tiff_file", "grey-12-bit.tif", scratch);
        scratch.deleteFile();

        // Tags and strip tables claiming about 1 GiB in a file of a few bytes.
        using Entry = ImageFixtures::TiffEntry;
        // Each entry gives a tag, a type, a count and either a value or the offset of the values.
        // The LONG entry asks for a quarter of a gibibyte in items of four bytes, which again
        // makes 1 GiB. The two tables of 100 million rows claim 400 MB each.
        constexpr uint32_t gibibyte = 1u << 30, manyRows = 100 * 1000 * 1000;
        writeSeed("tiff_file", "claimed-description.tif",
                  ImageFixtures::makeGreyTiff({ Entry { TIFFTAG_IMAGEDESCRIPTION, TIFF_ASCII, gibibyte, 4096 } }));
        writeSeed("tiff_file", "claimed-unknown-tag.tif",
                  ImageFixtures::makeGreyTiff({ Entry { 65000, TIFF_LONG, gibibyte / 4, 4096 } }));
        // The strip itself makes the claim here: its byte count says 1 GiB, and the compression
        // tag sends the reader through the LZW decoder.
        writeSeed("tiff_file", "claimed-lzw-strip.tif",
                  ImageFixtures::makeGreyTiff({ Entry { TIFFTAG_COMPRESSION, TIFF_SHORT, 1, COMPRESSION_LZW },
                                                Entry { TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, 1, gibibyte } }));
        // The image height and both table counts have to agree on the number of rows, or a reader
        // could turn the file down for the mismatch before it ever looks at the size of the
        // tables.
        writeSeed("tiff_file", "claimed-strip-table.tif",
                  ImageFixtures::makeGreyTiff({ Entry { TIFFTAG_IMAGELENGTH, TIFF_LONG, 1, manyRows },
                                                Entry { TIFFTAG_STRIPOFFSETS, TIFF_LONG, manyRows, 4096 },
                                                Entry { TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, manyRows, 8192 } }));

        // Two 16-bit sizes, then four bytes per pixel without any mark or length in front: the 3 x
        // 2 raster gives 4 + 24 = 28 bytes.
        juce::MemoryOutputStream rawLayout;
        rawLayout.writeShort((short) raster->width);
        rawLayout.writeShort((short) raster->height);
        rawLayout.write(raster->pixels, (size_t) raster->width * (size_t) raster->height * 4);
        writeSeed("raw_copy", "small.raw", rawLayout.getMemoryBlock());

        juce::MemoryOutputStream block;
        writeImageBlockToStream(*raster, block);
        writeSeed("image_block", "imag.bin", block.getMemoryBlock());
        // Two sets hold the same two images. Here the mask is saved with the extra flag, and in
        // rawImages below the raster is, so over the two files each image is stored once with the
        // flag and once without it.
        SxPropertySet withImages;
        raster->saveToPropertySet(withImages, "image");
        auto* mask = new SxImageAlphaByte(3, 2);
        mask->saveToPropertySet(withImages, "mask", true);
        writeSeed("image_block", "property-images.bin", withImages.toMemoryBlock());
        SxPropertySet rawImages;
        raster->saveToPropertySet(rawImages, "image", true);
        mask->saveToPropertySet(rawImages, "mask");
        writeSeed("image_block", "property-raw-images.bin", rawImages.toMemoryBlock());
        // Both images were made with new and are given up here, after the last seed that reads
        // them.
        mask->release();
        raster->release();
    }

    // Sends a few settings sets through each format that can hold them: the binary stream, plist
    // XML, the plain and compressed files, the preset and project containers and the host
    // settings. The same content under several targets is intended, because each reader has its
    // own corpus folder.
    void propertySetSeeds()
    {
        const auto settings = effectSettings();
        writeSeed("property_stream", "settings.bin", settings.toMemoryBlock());
        writeSeed("property_stream", "stack.bin", storedStack().toMemoryBlock());
        writeSeed("layer_text", "stack.bin", storedStack().toMemoryBlock());
        // A copy, so that the extra key marks this file alone as an undo step and the ordinary
        // stack seeds stay as they are.
        SxPropertySet undoStep = storedStack();
        undoStep.setInt("ActiveUndoLayer", 1);
        writeSeed("layer_text", "undo-step.bin", undoStep.toMemoryBlock());
        writeSeed("layer_text", "unreadable-numbers.bin", storedStackOfUnreadableNumbers().toMemoryBlock());
        writeSeed("layer_text", "addon-keys.bin", addonLayerSettings().toMemoryBlock());
        writeSeed("layer_text", "stack-with-addons.bin", storedStackWithAddons().toMemoryBlock());
        // The two starting points give each key two different numbers, and each set is written
        // both as a ver2 stream and as XML. The starting point goes into the file name, so the
        // files do not overwrite each other.
        for (size_t first : { 0, 4 })
        {
            const auto name = "unreadable-numbers-" + juce::String((int) first);
            writeSeed("preset_container", name + ".ver2", HostSettingsStream::write(settingsOfUnreadableNumbers(first)));
            writeSeed("preset_container", name + ".xml", settingsOfUnreadableNumbers(first).toPlistXml({})->toString());
        }

        writeSeed("property_xml", "settings.xml",
                  settings.toPlistXml({})->toString(juce::XmlElement::TextFormat().singleLine()));
        SxPropertySet withImage = settings;
        auto* raster = smallRaster(2, 2);
        // The raster is released before the set is written out, so the set itself has to keep what
        // it needs of the picture.
        withImage.addImage(raster, "photo.png");
        raster->release();
        writeSeed("property_xml", "with-image.xml",
                  withImage.toPlistXml({})->toString(juce::XmlElement::TextFormat().singleLine()));

        // One scratch file serves the property files, the plist document and the container in
        // turn. Its .bin ending does not matter, since copySeed() gives each seed its own name.
        const auto scratch = juce::File::createTempFile(".bin");
        settings.saveBinaryFile(scratch, false);
        copySeed("property_file", "plain.prop", scratch);
        settings.saveBinaryFile(scratch, true);
        copySeed("property_file", "compressed.cprp", scratch);

        SxPlistDocument document;
        document.addString("name", "Tessaryn");
        document.addInteger("count", 3);
        document.addFloat("scale", 1.5f);
        document.addBool("shown", true);
        document.saveToFile(scratch);
        copySeed("plist_document", "document.plist", scratch);

        // A container without a photo. The same bytes go to the preset and the project reader;
        // projectSeeds() writes one with a photo.
        writeContainerFile(scratch, settings, nullptr);
        copySeed("preset_container", "preset.ver3", scratch);
        copySeed("project_container", "project.ver3", scratch);
        scratch.deleteFile();
        writeSeed("preset_container", "preset.ver2", HostSettingsStream::write(settings));
        writeSeed("property_pairs", "pairs.bin", settings.toMemoryBlock());
        writeSeed("preset_container", "preset.xml", settings.toPlistXml({})->toString());
        writeSeed("host_settings", "settings.ver2", HostSettingsStream::write(settings));
        writeSeed("host_settings", "stack.ver2", HostSettingsStream::write(storedStack()));

        // The older layout is an int, the stack as XML text and then the photo as an image block.
        // Its text has no length in front of it.
        juce::MemoryOutputStream older;
        older.writeInt(1);
        const auto xml = storedStack().toPlistXml({})->toString(juce::XmlElement::TextFormat().singleLine());
        // The + 1 writes the closing NUL as well, the only sign of where the XML ends and the
        // image block begins. The text is held in a variable because toRawUTF8() points into it.
        older.write(xml.toRawUTF8(), xml.getNumBytesAsUTF8() + 1);
        auto* photo = smallRaster(4, 3);
        writeImageBlockToStream(*photo, older);
        photo->release();
        writeSeed("project_container", "older-layout.kvr", older.getMemoryBlock());
    }

    // Builds small archives out of three groups: files, options and presets. The options group
    // carries a text instead of items and is marked by isOptionGroup. Item names use the backslash
    // as their separator, so "art\\paper.png" in the source is a name with a single one.
    void archiveSeeds()
    {
        juce::Image picture(juce::Image::RGB, 3, 2, true);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream(picture, png);
        const auto* pngBytes = static_cast<const uint8_t*>(png.getData());

        SxArchiveGroupSource images;
        images.name = "Images";
        images.items.push_back({ "art\\paper.png", { pngBytes, pngBytes + png.getDataSize() } });
        images.items.push_back({ "art\\note.txt", { 'k', 'e', 'y', ' ', 'v' } });
        SxArchiveGroupSource options;
        options.name = "Images_optionData";
        options.isOptionGroup = true;
        options.optionText = "key value other 2";
        SxArchiveGroupSource presets;
        presets.name = "Presets";
        // Kept in a variable because the item below is filled through raw pointers into this
        // block.
        const auto ver2 = HostSettingsStream::write(effectSettings());
        const auto* ver2Bytes = static_cast<const uint8_t*>(ver2.getData());
        presets.items.push_back({ "Soft.kvp", { ver2Bytes, ver2Bytes + ver2.getSize() } });

        // The two archives differ in the last argument of build(), and only the first includes the
        // options group, so the second also shows an archive made of file groups alone.
        writeSeed("resource_archive", "masked.bin", SxArchiveWriter::build({ images, options, presets }, 1));
        writeSeed("resource_archive", "plain.bin", SxArchiveWriter::build({ images, presets }, 0));
    }

    void newsSeeds()
    {
        // The list mixes CRLF and LF line ends, has an empty line and ends with an address that is
        // not a web address, so both the splitting into lines and the choice of addresses get
        // something to decide.
        writeSeed("news_documents", "desktop.newslist",
                  juce::String("https://www.korvalin.com/news_inapp/items/101.xml\r\n"
                               "https://www.korvalin.com/news_inapp/items/102.xml\n\nfile:///etc/passwd\n"));
        SxPropertySet document;
        document.setInt("newsID", 101);
        document.setString("imageURL", "https://www.korvalin.com/news_inapp/pictures/101.png");
        document.setString("navigateToURL", "https://www.korvalin.com/news");
        // The double comma leaves an empty name in the middle of this list, and the next list has
        // a blank after its comma.
        document.setString("blacklistString", "foo,,bar");
        document.setString("whitelistString", "tessarynart, other");
        writeSeed("news_documents", "item.xml", document.toPlistXml()->toString());

        juce::Image picture(juce::Image::RGB, 12, 6, true);
        // An RGB image starts out black, so this makes the left half orange and leaves the right
        // half black.
        picture.clear({ 0, 0, 6, 6 }, juce::Colours::orange);
        SxNewsItemFields fields;
        fields.newsId = 101;
        fields.imageAddress = "https://www.korvalin.com/news_inapp/pictures/101.png";
        fields.pageAddress = "https://www.korvalin.com/news";
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream(picture, png);
        writeSeed("news_documents", "picture.png", png.getMemoryBlock());
        SxPropertySet withPicture;
        withPicture.setInt("newsID", 101);
        withPicture.setString("newsURL", "https://www.korvalin.com/news_inapp/items/101.xml");
        withPicture.setString("imageURL", fields.imageAddress);
        // This is JUCE's own Base64 form, which starts with the byte count and a dot and uses its
        // own alphabet. A standard encoder's text would not be read back by it.
        withPicture.setString("image", png.getMemoryBlock().toBase64Encoding());
        // The object loads the hand-made set and saves it into a fresh one, so the seed has the
        // keys and forms that SxNewsObject itself writes to its cache.
        SxNewsObject item({});
        item.loadFromPropertySet(withPicture, "tessarynart");
        SxPropertySet cache;
        item.saveToPropertySet(cache);
        writeSeed("news_documents", "101.newsObject", cache.toPlistXml()->toString());
    }

    // Projects as the frame writes them: the stack and palette keys, the
    // photo under "ORIG_IMAGE" and its resolution; and the older layout.
    void projectSeeds()
    {
        SxPropertySet project = storedStack();
        // The palette keys count from 0, unlike the layer keys of the same set, which count from
        // 1: one colour means ColorRed0 to ColorAlpha0.
        project.setInt("totalColors", 1);
        project.setInt("ColorRed0", 200);
        project.setInt("ColorGreen0", 10);
        project.setInt("ColorBlue0", 30);
        project.setInt("ColorAlpha0", 255);
        auto* photo = smallRaster(6, 4);
        photo->saveToPropertySet(project, "ORIG_IMAGE", false);
        project.setInt("doc_WidthDPI", 300);
        project.setInt("doc_HeightDPI", 300);

        const auto scratch = juce::File::createTempFile(".kvh");
        // The photo goes in twice, as the ORIG_IMAGE key of the set and as the container's own
        // picture. The ver2 file below has only the key.
        writeContainerFile(scratch, project, photo);
        copySeed("project_file", "project.kvh", scratch);
        scratch.deleteFile();
        writeSeed("project_file", "project-ver2.kvh", HostSettingsStream::write(project));

        // The same older layout as in propertySetSeeds(), here for the target that opens whole
        // projects. A change to one of the two has to be made to the other.
        juce::MemoryOutputStream older;
        older.writeInt(1);
        const auto xml = storedStack().toPlistXml({})->toString(juce::XmlElement::TextFormat().singleLine());
        older.write(xml.toRawUTF8(), xml.getNumBytesAsUTF8() + 1);
        writeImageBlockToStream(*photo, older);
        writeSeed("project_file", "older-layout.kvr", older.getMemoryBlock());

        // Takes the numbers in pairs, one for the width and one for the height: file 0 has
        // "1e4294967297" and "-1e-99999999999", file 2 has "nan" and "inf". Reading i + 1 is in
        // range as long as the list has an even length.
        for (size_t i = 0; i < sizeof(unreadableNumbers) / sizeof(unreadableNumbers[0]); i += 2)
        {
            SxPropertySet unreadable = storedStackOfUnreadableNumbers();
            photo->saveToPropertySet(unreadable, "ORIG_IMAGE", false);
            unreadable.setString("doc_WidthDPI", unreadableNumbers[i]);
            unreadable.setString("doc_HeightDPI", unreadableNumbers[i + 1]);
            writeSeed("project_file", "unreadable-numbers-" + juce::String((int) i) + ".kvh",
                      HostSettingsStream::write(unreadable));
        }
        photo->release();
    }

    // The main settings file as the program writes it (XML), with the
    // numbers the frame and the panels read from it.
    void settingsSeeds()
    {
        const auto scratch = juce::File::createTempFile(".plist");
        // Writes one settings file through SxSettingsFile itself and copies the result, so the
        // seed has the layout the program gives its own files. Values are passed as text, which
        // lets the unreadable numbers through unchanged.
        const auto write = [&scratch](const juce::String& name, const juce::StringPairArray& values,
                                      juce::PropertiesFile::StorageFormat format)
        {
            // The file has to be gone first: a settings file loads what is on disk, and the keys
            // of the previous call would end up in this seed too.
            scratch.deleteFile();
            {
                // The inner block ends the settings object before the copy, so nothing it does on
                // its way out can come after the bytes are read.
                juce::PropertiesFile::Options options;
                options.storageFormat = format;
                SxSettingsFile settings(scratch, options);
                for (const auto& key : values.getAllKeys())
                    settings.setValue(key, values[key]);
                settings.save();
            }
            copySeed("settings_file", name, scratch);
        };

        juce::StringPairArray plain;
        plain.set("layerSplitterBarSize", "0.25");
        plain.set("controlSplitterBarSize", "0.75");
        plain.set("currentSaveCount_v2", "2");
        plain.set("lastVersionNumber", "65812");
        plain.set("backgroundColor.red", "10");
        plain.set("LastPresetCategory", "1");
        plain.set("PublisherConnectTimeoutMs", "5000");
        // The same values are stored in both formats, so the XML and the binary reader are tried
        // with equal content.
        write("settings.plist", plain, juce::PropertiesFile::storeAsXML);
        write("settings.prop", plain, juce::PropertiesFile::storeAsBinary);

        // Eight keys for eight numbers, one each. The index below does not wrap as it does in
        // settingsOfUnreadableNumbers(), so another key here needs another number in the list.
        const char* const numberKeys[] = { "layerSplitterBarSize", "controlSplitterBarSize", "currentSaveCount_v2",
                                           "lastVersionNumber", "freshProjectUndoCount", "backgroundColor.red",
                                           "backgroundColor.alpha", "LastPresetCategory" };
        juce::StringPairArray unreadable;
        size_t index = 0;
        for (const char* key : numberKeys)
            unreadable.set(key, unreadableNumbers[index++]);
        write("unreadable-numbers.plist", unreadable, juce::PropertiesFile::storeAsXML);
        scratch.deleteFile();
    }

    // Argument lists as the channel encodes them. The batch message has two arguments, and the
    // second holds two paths joined by a comma with quotes round the first. The last message has
    // no arguments at all.
    void messageSeeds()
    {
        writeSeed("single_instance_message", "open-photo.bin",
                  SingleInstanceChannel::encodeMessage({ "/home/someone/Pictures/photo one.jpg" }));
        writeSeed("single_instance_message", "batch.bin",
                  SingleInstanceChannel::encodeMessage({ "-r", "\"/tmp/in.jpg\",/tmp/out.jpg" }));
        writeSeed("single_instance_message", "empty-list.bin", SingleInstanceChannel::encodeMessage({}));
    }
}

namespace
{
    // Keeps the record's bytes in a variable while writeSeed() reads them through a raw pointer.
    void writeHandOffSeed(const juce::String& name, const HandOffFixture& record)
    {
        const auto bytes = record.bytes();
        writeSeed("hand_off_record", name, bytes.getData(), bytes.getSize());
    }

    // The fifth number of each image is the length of a row in bytes. Four pixels of three samples
    // need 12, so the 13 in the first record leaves a spare byte after each row; the others fit
    // exactly, as 2 pixels x 3 samples x 2 bytes = 12 for the 16-bit record.
    void handOffSeeds()
    {
        // Modes: 3 RGB, 1 grey, 11 RGB of 16-bit samples.
        auto rgb = HandOffFixture::image(4, 3, 3, 3, 13, { 200, 120, 40 }, 7);
        rgb.profile = profileBytes(cmsCreate_sRGBProfile());
        writeHandOffSeed("rgb-profile.KorvImg.dat", rgb);

        // Five samples per pixel in an RGB record: the three colours and two further channels. The
        // list gives one value for each of the five, and 5 x 5 makes the row of 25 bytes.
        auto rgbaMasked = HandOffFixture::image(5, 4, 3, 5, 25, { 10, 20, 30, 255, 128 });
        rgbaMasked.actionText = "<plist><dict><key>EffectName</key><string>Sketch</string></dict></plist>";
        rgbaMasked.setMask(1, 1, 4, 3, 3, 200);
        writeHandOffSeed("rgba-selection-action.KorvImg.dat", rgbaMasked);

        writeHandOffSeed("grey-alpha.KorvImg.dat", HandOffFixture::image(3, 2, 1, 2, 6, { 90, 255 }));
        writeHandOffSeed("rgb16.KorvImg.dat", HandOffFixture::image(2, 2, 11, 3, 12, { 65535, 1000, 30000 }));
    }

    // The result record as the program writes it back for the plug-in.
    void handOffResultSeed(const juce::String& name, const HandOffResultRecord& record)
    {
        // writeTo() needs a real file, so the record makes a round trip through a temporary one.
        // The read is tried only after a successful write, and a failure of either ends the
        // program, so no seed is written from incomplete bytes.
        const auto file = juce::File::createTempFile(".KorvImg.dat");
        juce::MemoryBlock bytes;
        if (! record.writeTo(file) || ! file.loadFileAsData(bytes))
            std::abort();
        file.deleteFile();
        writeSeed("hand_off_result", name, bytes.getData(), bytes.getSize());
    }

    void handOffResultSeeds()
    {
        HandOffResultRecord rows;
        rows.applicationName = "Tessaryn Art";
        rows.settingsText = "<plist><dict><key>EffectName</key><string>Sketch</string></dict></plist>";
        // 128 bytes of picture rows. The product wraps at 256: i = 37 gives 259, stored as 3.
        for (int i = 0; i < 16 * 8; ++i)
            rows.rows.push_back(static_cast<uint8_t>(i * 7));
        handOffResultSeed("rows.KorvImg.dat", rows);

        // A record with nothing set shows what the writer leaves when there are no rows and no
        // texts.
        HandOffResultRecord empty;
        handOffResultSeed("empty.KorvImg.dat", empty);
    }

    void noticeSeeds()
    {
        // Turns key and value pairs into plist text by way of a property set, so the seeds get the
        // layout of the program's own writer. All values are text, the picture among them.
        auto plist = [](std::initializer_list<std::pair<const char*, juce::String>> pairs)
        {
            SxPropertySet set;
            for (const auto& [key, value] : pairs)
                set.setString(key, value);
            juce::XmlElement::TextFormat format;
            format.lineWrapLength = 60;
            return set.toPlistXml()->toString(format);
        };
        // The blacklist has blanks round its names and a part of a single blank between two
        // commas, which a reader has to trim and then drop or keep.
        writeSeed("notice_document", "notice.plist",
                  plist({ { "notificationID", "spring-2026" }, { "imageURL", "https://www.korvalin.com/n/spring.png" },
                          { "navigateToURL", "https://www.korvalin.com/offer" }, { "blacklist", " other , ,pro " } }));
        // Without a notificationID, so the reader has to deal with a notice that cannot be told
        // apart by name.
        writeSeed("notice_document", "unnamed.plist", plist({ { "imageURL", "http://127.0.0.1/p.png" } }));

        juce::Image picture(juce::Image::RGB, 4, 2, true);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream(picture, png);
        // The complete reminder, with its picture stored inside as text. Its blacklist names the
        // same product as its productID.
        writeSeed("notice_reminder", "with-picture.korvNotification",
                  plist({ { "notificationID", "r1" }, { "image", png.getMemoryBlock().toBase64Encoding() },
                          { "blacklist", "tessarynart" }, { "notificationURL", "https://www.korvalin.com/notify" },
                          { "imageURL", "https://www.korvalin.com/r1.png" },
                          { "navigateToURL", "https://www.korvalin.com/r1" }, { "productID", "tessarynart" } }));
        // Just a name and the picture's address, so there is no stored picture to decode.
        writeSeed("notice_reminder", "address-only.korvNotification",
                  plist({ { "notificationID", "r2" }, { "imageURL", "https://www.korvalin.com/r2.png" } }));
    }
}

namespace
{
    // The older point-list block: int32 count, then x, y pairs.
    juce::String olderPointBlockText()
    {
        // Two points, (1, 2) and (3, 4), make 4 + 4 * 4 = 20 bytes. The result is JUCE's Base64
        // text and so begins with "20.", which the readers need to restore the block.
        juce::MemoryOutputStream older;
        older.writeInt(2);
        for (float v : { 1.0f, 2.0f, 3.0f, 4.0f })
            older.writeFloat(v);
        return older.getMemoryBlock().toBase64Encoding();
    }

    // A key's value as the stroke and curve writers leave it, and the older
    // point-list forms the readers still take.
    void strokeSeeds()
    {
        SxPointList points { SxPoint(1.5f, 2.0f, 0.25f), SxPoint(30.0f, 40.0f, 1.0f), SxPoint(12.0f, 7.0f, 0.75f) };
        // This set is only a means to get at the text: each writer stores its record under a key,
        // and getValue() then returns what a saved file would hold there. Each record needs its
        // own key, as they share the set.
        SxPropertySet set;
        writePointList(points, set, "mLine");
        writeSeed("stroke_records", "point-list.txt", set.getValue("mLine"));

        writeSeed("stroke_records", "older-point-block.txt", olderPointBlockText());

        SxPropertySet olderSet;
        olderSet.setInt("Count", 2);
        for (int i = 0; i < 2; ++i)
        {
            // Gives the points (0, 0.5) and (3, 1.5) under keys such as "Item=1ValueX". Items
            // count from 0, and Count has to match them.
            olderSet.setFloat("Item=" + juce::String(i) + "ValueX", (float) i * 3.0f);
            olderSet.setFloat("Item=" + juce::String(i) + "ValueY", (float) i + 0.5f);
        }
        // Nests the hand-made set under a key, which turns it into text. No current writer is
        // called for it, as this is one of the older forms.
        set.setPropertySetValue("older", olderSet);
        writeSeed("stroke_records", "older-point-set.xml", set.getValue("older"));

        SxStroke stroke(points, 0xff2080c0u, 0.5f);
        stroke.setDiameter(20.0f);
        stroke.setSoftness(0.5f);
        stroke.strokeStyle = 1;
        stroke.saveToPropertySet(set, "Stroke0");
        writeSeed("stroke_records", "stroke.xml", set.getValue("Stroke0"));

        SxBezierCurve curve;
        // Each entry has three points: an anchor and its two handles. The curve is closed, while
        // the keyed form below is stored as open.
        curve.controlPoints.push_back({ SxPoint(0, 0), SxPoint(-5, 0), SxPoint(10, 0) });
        curve.controlPoints.push_back({ SxPoint(30, 10), SxPoint(20, 10), SxPoint(35, 12) });
        curve.closed = true;
        curve.saveToPropertySet(set, "Curve0");
        writeSeed("stroke_records", "curve-block.txt", set.getValue("Curve0"));

        SxPropertySet keyed;
        keyed.setInt("Closed", 0);
        keyed.setInt("PositivePath", 1);
        keyed.setInt("PointCount", 2);
        // Six keys per point, named by the point's number and the part, as in "1mHandle2.y". All
        // six values of a point are equal, 1 for the first and 11 for the second, so the handles
        // lie on their anchors.
        for (int i = 0; i < 2; ++i)
            for (const char* suffix : { "mAnchor.x", "mAnchor.y", "mHandle1.x", "mHandle1.y", "mHandle2.x", "mHandle2.y" })
                keyed.setFloat(juce::String(i) + suffix, (float) (i * 10 + 1));
        set.setPropertySetValue("keyed", keyed);
        writeSeed("stroke_records", "curve-keyed.xml", set.getValue("keyed"));
    }
}

namespace
{
    // Relief-lighting set-ups as their writers store them: the default one, one
    // with a spot light and changed settings, and a single light.
    void lightShadingSeeds()
    {
        // Shares one set for the three records, each under its own key, and takes each seed from
        // its key's text.
        SxPropertySet set;
        SxShading plain;
        plain.saveToPropertySet(set, "plain");
        writeSeed("light_shading", "default-shading.xml", set.getValue("plain"));

        SxShading changed;
        changed.ambientLight = 0x40302010u;
        changed.caustic = 0.5f;
        changed.illuminateAsTranslucent = true;
        // add() returns the light it was given, so the two settings below are made on the light
        // already in the list. They have to come before saveToPropertySet().
        auto* spot = changed.lights.add(new SxLight(SxLightDegrees { 30.0f, 80.0f }, 0xff8040ffu));
        spot->lightType = 1;
        spot->featherDistance = 0.25f;
        changed.saveToPropertySet(set, "changed");
        writeSeed("light_shading", "spot-shading.xml", set.getValue("changed"));

        // The position is given in fractions here and in degrees above. The two argument types
        // tell the constructors apart, as both hold a pair of floats.
        SxLight(SxLightFractions { 0.1f, 0.9f }, 0x11223344u).saveToPropertySet(set, "light");
        writeSeed("light_shading", "light.xml", set.getValue("light"));
    }

    // The selective-mask record and the hand-tint stroke as their writers
    // leave them, and a curve traced from a mask.
    void tracedCurveSeeds()
    {
        SxImageAlphaByte mask(48, 48);
        // The loops below touch only the square from 8 to 39, so the ground around it comes from
        // this call.
        mask.clear();
        // Draws a filled square of 32 x 32 with a hole of 11 x 11, from 19 to 29 in both
        // directions. The tracing thus has an outer and an inner edge to follow.
        for (int y = 8; y < 40; ++y)
            for (int x = 8; x < 40; ++x)
                mask.getRowPointer(y)[x] = (x > 18 && x < 30 && y > 18 && y < 30) ? 0 : 255;
        SelectMaskData record;
        traceMaskToCurves(record.curves, mask, 0, 25, 256);
        record.strokes.emplace_back(SxPointList { SxPoint(10, 12, 0.5f), SxPoint(30, 35) }, 0xff2080c0u, 0.5f);
        // A stroke of a single point, which has no direction and no length, beside the ordinary
        // one of two points.
        record.strokes.emplace_back(SxPointList { SxPoint(20, 20) }, SxStroke::opaqueWhite, 1.0f);
        record.strokes.back().strokeStyle = 1;
        SxPropertySet set;
        record.saveToPropertySet(set, "record");
        writeSeed("traced_curves", "select-mask.xml", set.getValue("record"));
        // front() must not be called on an empty vector, and how many curves come out is up to the
        // tracing. The strokes need no such check, as two were added above.
        if (! record.curves.empty())
        {
            record.curves.front().saveToPropertySet(set, "Curve0");
            writeSeed("traced_curves", "traced-curve.txt", set.getValue("Curve0"));
        }
        writePointList(record.strokes.front().points, set, "mLine");
        writeSeed("traced_curves", "point-list.txt", set.getValue("mLine"));

        writeSeed("traced_curves", "older-point-block.txt", olderPointBlockText());
        // The same older form as in strokeSeeds(), with a single point.
        SxPropertySet olderSet;
        olderSet.setInt("Count", 1);
        olderSet.setFloat("Item=0ValueX", 3.0f);
        olderSet.setFloat("Item=0ValueY", 4.0f);
        set.setPropertySetValue("older", olderSet);
        writeSeed("traced_curves", "older-point-set.xml", set.getValue("older"));

        SxHandTintStroke tint;
        tint.points = { SxPoint(5, 6), SxPoint(7, 8, 0.5f) };
        tint.setDiameter(12.0f);
        tint.colourMaskColours = { 0xff336699u };
        tint.hueVariance = 0.25f;
        // One diameter for each of the two points; the lists have to keep the same length to
        // describe the stroke fully.
        tint.pointDiameters = { 12.0f, 9.5f };
        tint.writeToPropertySet(set, "tint");
        writeSeed("traced_curves", "hand-tint-stroke.xml", set.getValue("tint"));
    }

    // The sprite list block as saving writes it (bytes, as the target encodes
    // them itself), the same as memory-block text, and a sheet text.
    void spriteDataSeeds()
    {
        // The list holds one sprite of each of two classes, so its block has to say for each
        // sprite which class to make when it is read.
        SxSpriteList list;
        list.name = "strokes";
        list.flag = true;
        list.parameter1 = 0.5f;
        list.sprites.push_back(std::make_unique<Sprite>());
        list.sprites.back()->setPosition(10.0f, 20.0f);
        list.sprites.back()->setSize(4.0f, 6.0f);
        auto twoColour = std::make_unique<Sprite3Color>();
        twoColour->setFadeFrame1(3);
        twoColour->setFadeFrame2(5);
        twoColour->sheetIndex = 1;
        // The list owns its sprites, and twoColour is empty after the move, so its values have to
        // be set before this line.
        list.sprites.push_back(std::move(twoColour));
        SxPropertySet set;
        list.saveToPropertySet(set, "list");
        const juce::String blockText = set.getValue("list");
        // Undoes the text form to get the bare block. The target takes the bytes and the text as
        // separate inputs.
        juce::MemoryBlock block;
        block.fromBase64Encoding(blockText);
        writeSeed("sprite_data", "sprite-list-block.bin", block);
        writeSeed("sprite_data", "sprite-list-block.txt", blockText);

        SxPropertySet sheet;
        sheet.setInt("count", 2);
        // Two frames side by side: frame 1 starts at x = 0 and frame 2 at x = 8, both 8 wide. The
        // number goes in front of the key, as in "2_x", and counts from 1.
        for (const auto& [n, x, w] : { std::tuple { 1, 0, 8 }, std::tuple { 2, 8, 8 } })
        {
            const juce::String prefix = juce::String(n) + "_";
            sheet.setString(prefix + "name", "frame" + juce::String(n));
            sheet.setInt(prefix + "x", x);
            sheet.setInt(prefix + "y", 0);
            sheet.setInt(prefix + "width", w);
            sheet.setInt(prefix + "height", 8);
        }
        writeSeed("sprite_data", "sprite-sheet.plist", sheet.toPlistXml()->toString());

        // Counts far beyond what the data holds.
        juce::MemoryOutputStream huge;
        // This block is put together by hand, because the list's own writer would store the true
        // count. The order of the fields has to follow the writer's: after a change to the block
        // layout this part needs the same change, or the reader gives up before it reaches the
        // count.
        huge.writeInt(SxSpriteList::blockVersion);
        huge.writeString("huge");
        for (int i = 0; i < 3; ++i)
            huge.writeFloat(0.0f);
        huge.writeInt(0);
        // Claims two billion sprites, which still fits a signed 32-bit int, while a single one
        // follows. The count is thus a valid number that only the length of the data contradicts.
        huge.writeInt(2000000000);
        huge.writeString("Sprite3Color");
        Sprite3Color().writeToStream(huge, SxSpriteList::blockVersion);
        writeSeed("sprite_data", "sprite-list-huge-count.bin", huge.getMemoryBlock());
        // Changes the count after the proper sheet has been written, so the frames are the same
        // and only the claim differs.
        sheet.setInt("count", 2000000000);
        writeSeed("sprite_data", "sprite-sheet-huge-count.plist", sheet.toPlistXml()->toString());
    }
}

namespace
{
    // Crease records as their writer stores them: the default fold and an
    // upward two-sided ramp with every parameter changed.
    void creaseDataSeeds()
    {
        // Uses one set with a key for each record. The default record is saved untouched, so that
        // seed follows the defaults of SxCreaseData whenever they change.
        SxPropertySet set;
        SxCreaseData().saveToPropertySet(set, "fold");
        writeSeed("crease_data", "default-fold.xml", set.getValue("fold"));

        SxCreaseData ramp;
        // Each of the eight fields is set, so the stored record does not lean on the defaults,
        // unlike the edited one below, which changes three.
        ramp.creaseType = SxCreaseData::typeTwoSidedRamp;
        ramp.depth = 0.8f;
        ramp.width = 36.0f;
        ramp.wayUp = 1;
        ramp.frequency = 20.0f;
        ramp.seed = 12;
        ramp.unevenness = 0.6f;
        ramp.bumps = 0.1f;
        ramp.saveToPropertySet(set, "ramp");
        writeSeed("crease_data", "upward-ramp.xml", set.getValue("ramp"));

        // As the crease tool's editor leaves a record: a crease bent up, deeper.
        SxCreaseData edited;
        edited.creaseType = SxCreaseData::typeCrease;
        edited.wayUp = 1;
        edited.depth = 0.7f;
        edited.saveToPropertySet(set, "edited");
        writeSeed("crease_data", "edited-crease.xml", set.getValue("edited"));

        // A record without its type, which reads as a crease.
        SxPropertySet untyped;
        // Written key by key, because SxCreaseData's own writer starts from an object that has a
        // type. The names have to match the ones its reader looks for.
        untyped.setFloat("mDepth", 0.4f);
        untyped.setInt("mSeed", 3);
        set.setPropertySetValue("untyped", untyped);
        writeSeed("crease_data", "untyped-record.xml", set.getValue("untyped"));
    }
}

namespace
{
    // The brush mask strokes as the generator stores them: one block, its
    // key text, and a whole saved set as plist XML.
    void maskStrokeSeeds()
    {
        SxMaskStroke painted;
        painted.points = { { 10.0f, 20.0f, 7.5f, 0.25f, 1.0f }, { 14.0f, 22.0f, 9.0f, -0.5f, 0.6f } };
        SxMaskStroke erased;
        erased.erase = true;
        erased.points = { { 30.0f, 5.0f, 12.0f, 1.5f, 0.9f } };

        // The painted stroke goes out as a bare block and the erasing one as text, so each form is
        // seen with a different kind of stroke.
        juce::MemoryBlock block;
        painted.writeToBlock(block);
        writeSeed("mask_strokes", "stroke-block.bin", block);
        writeSeed("mask_strokes", "stroke-block.txt", erased.toBlockText());

        SxPropertySet set;
        // Strokes are numbered from 0 up to StrokeCount - 1, here with an entry for each of the
        // three.
        set.setInt("StrokeCount", 3);
        set.setString("Stroke_0", painted.toBlockText());
        set.setString("Stroke_1", erased.toBlockText());
        set.setString("Stroke_2", "");
        // Loads the strokes and saves them into a fresh set, so the XML shows what the generator
        // writes after a read and not the hand-made keys.
        BrushMaskGenerator generator(nullptr);
        generator.loadFromPropertySet(set, {});
        SxPropertySet saved;
        generator.saveToPropertySet(saved, {});
        writeSeed("mask_strokes", "generator.xml", saved.toPlistXml()->toString());
    }
}

namespace
{
    // Sticker and bubble keys as the items write them and as the tests feed
    // them: saved against a 2000 x 1000 image, and numbers that read as their
    // defaults.
    // A palette file as the chooser saves one, and its swatch picture.
    void paletteSeeds()
    {
        ColorHistoryAddon history;
        SxColourList colours;
        // Five opaque colours that each differ from the last: red rises from 0 to 160 in steps of
        // 40, green falls from 200 to 80 in steps of 30, and blue stays at 90. Both ramps stay
        // within a byte, and a sixth colour would too.
        for (int i = 0; i < 5; ++i)
            colours.add(sxPackColour(255, (juce::uint8) (40 * i), (juce::uint8) (200 - 30 * i), 90));
        history.setColoursQuietly(colours);
        SxPropertySet palette;
        history.writePalette(palette);
        const auto text = palette.toPlistXml("ColorPalette")->toString();
        writeSeed("palettes", "five.kvl", text.toRawUTF8(), text.getNumBytesAsUTF8());
        juce::Image swatch(juce::Image::RGB, 12, 12, true);
        swatch.clear(swatch.getBounds(), juce::Colours::teal);
        juce::MemoryOutputStream jpeg;
        // The swatch goes through the format registry as JPEG, so this seed is a picture where the
        // other one is text.
        SxImageFormatRegistry::getInstance().write(swatch, jpeg, "JPEG");
        writeSeed("palettes", "swatch.jpg", jpeg.getMemoryBlock());
    }

    // A value of the image cache database: a PNG picture and a mask.
    void imageCacheDatabaseSeeds()
    {
        juce::Image picture(juce::Image::ARGB, 4, 3, true);
        picture.setPixelAt(2, 1, juce::Colours::orange);
        juce::MemoryOutputStream png;
        SxImageFormatRegistry::getInstance().write(picture, png, "PNG");
        writeSeed("image_cache_database", "picture.png", png.getMemoryBlock());

        // The whole database as the program writes it, made under a HOME of
        // its own.
        const auto home = juce::File::createTempFile("-seed-home");
        // The configuration folder is made beforehand, so the cache finds it in place when it sets
        // up its database.
        home.getChildFile(".config").createDirectory();
        // Read before HOME is changed, as the old value is needed again once the database has been
        // copied.
        const auto previousHome = juce::SystemStats::getEnvironmentVariable("HOME", {});
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
        // The name source stays set for all the cache calls below, the path lookup among them, so
        // that they work under one product name. It is cleared again after the copy.
        setProductNameSource([] { return juce::String("Tessaryn Art"); });
        const SxImageRgbaBytes colour(picture);
        imageCachePutRgbaImage(colour, "picture", "pictures", "seed.db");
        SxImageAlphaByte mask(3, 2);
        mask.getRowPointer(1)[2] = 200;
        imageCachePutAlphaImage(mask, "mask", "pictures", "seed.db");
        // The path is asked for while HOME still points at the temporary folder, and the copy has
        // to be made before that folder is deleted.
        copySeed("image_cache_database", "database.sqlite", imageCacheDatabasePath("seed.db"));
        setProductNameSource({});
        ::setenv("HOME", previousHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    void funItemSeeds()
    {
        SxBubbleItem bubble;
        bubble.imageFileName = "bubble.png";
        bubble.centre = { 1000.0f, 500.0f };
        bubble.size = { 400.0f, 200.0f };
        bubble.text = "Hi there";
        SxPropertySet set;
        bubble.saveItemSettings(set);
        // The item saves only its own keys, so the size of the image it was placed on is added by
        // hand. The bubble sits at the middle of the 2000 x 1000 image and takes a fifth of it
        // each way: 400 of 2000 and 200 of 1000.
        set.setFloat("imageSize.x", 2000.0f);
        set.setFloat("imageSize.y", 1000.0f);
        writeSeed("fun_item_keys", "bubble.bin", set.toMemoryBlock());

        SxFunItem sticker;
        // The sticker is saved without the image size keys, so a reader has nothing to scale its
        // values by.
        sticker.flags.isFreeFormAspect = true;
        SxPropertySet stickerSet;
        sticker.saveItemSettings(stickerSet);
        writeSeed("fun_item_keys", "sticker-without-image-size.bin", stickerSet.toMemoryBlock());

        SxPropertySet bad;
        // So small a width turns a division by it into a huge number, and the height is not a
        // number at all. The keys below go past other limits: 300 for a colour channel, 7 for a
        // flag and -1 for a font index.
        bad.setString("imageSize.x", "1e-30");
        bad.setString("imageSize.y", "wide");
        bad.setString("scaleX", "nan");
        bad.setString("scaleY", "1e300");
        bad.setString("centerX", "inf");
        bad.setString("isFreeFormAspect", "7");
        bad.setString("currentSelectedFont", "-1");
        bad.setString("alignmentMode", "9");
        bad.setString("textColorRed", "300");
        // 400 times five characters makes a text of 2000, which has to be laid out or cut by the
        // reader.
        bad.setString("text", juce::String::repeatedString("word ", 400));
        writeSeed("fun_item_keys", "unreadable-numbers.bin", bad.toMemoryBlock());
    }
}

namespace
{
    // Parts joined with NUL bytes, as the environment and command-line targets split them.
    void writeNulSeparatedSeed(const juce::String& target, const juce::String& name,
                               std::initializer_list<const char*> parts)
    {
        juce::MemoryBlock bytes;
        bool first = true;
        for (const char* part : parts)
        {
            // A NUL goes between parts but not after the last, so "a" and "b" give three bytes.
            // The empty literal supplies the byte, as it consists of its closing NUL. An empty
            // part leaves two NULs side by side, or one at the end.
            if (! first)
                bytes.append("", 1);
            // strlen() counts bytes, not characters, so parts that are not UTF-8 go in unchanged.
            bytes.append(part, std::strlen(part));
            first = false;
        }
        writeSeed(target, name, bytes);
    }

    // HOME, XDG_CONFIG_HOME, TESSARYN_PROGRAMS_FOLDER, XDG_RUNTIME_DIR,
    // TESSARYN_THREADS, PATH: the values the folder and channel tests set;
    // then an os-release file as the system information test gives it.
    void environmentSeeds()
    {
        // The position alone says which variable a part is meant for, so an unset one still needs
        // its empty part. This seed has all seven parts.
        writeNulSeparatedSeed("environment", "absolute-folders.bin",
                              { "/home/someone", "/srv/config-home", "/srv/programs with blanks", "/run/user/1000", "4",
                                "/usr/local/bin:/usr/bin:/bin",
                                "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n" });
        // Six parts, without the os-release text. The second is empty and stands for
        // XDG_CONFIG_HOME, the last for PATH, and the thread count is 0.
        writeNulSeparatedSeed("environment", "relative-and-empty.bin",
                              { "relative/home", "", "relative/programs", "relative/path", "0", "" });
        // Holds single Latin-1 letters and UTF-8 lead bytes without the bytes that should follow.
        // In C++ a hex escape goes on as long as hex digits follow, so a letter from a to f right
        // behind one would become part of it.
        writeNulSeparatedSeed("environment", "not-utf8.bin",
                              { "/home/caf\xe9", "/srv/config\xc3", "/srv/programmes-\xe0-moi", "/run/\xf0", "1\xff",
                                "/opt/caf\xe9/bin" });
    }

    // The colour history, the shared crash settings and the publisher server
    // keys, each in a settings file as the program writes them.
    void smallSettingsSeeds()
    {
        const auto scratch = juce::File::createTempFile(".plist");
        // Works like the writer in settingsSeeds(), but for another target and in XML only. The
        // file is deleted first so that no key from the previous seed is loaded, and the inner
        // block ends the settings object before the copy.
        const auto write = [&scratch](const juce::String& name, const juce::StringPairArray& values)
        {
            scratch.deleteFile();
            {
                juce::PropertiesFile::Options options;
                options.storageFormat = juce::PropertiesFile::storeAsXML;
                SxSettingsFile settings(scratch, options);
                for (const auto& key : values.getAllKeys())
                    settings.setValue(key, values[key]);
                settings.save();
            }
            copySeed("small_settings", name, scratch);
        };

        juce::StringPairArray history;
        // Three colours with the channel in front of the number, as in "green1". The channels of a
        // colour are equal: 15, 55 and 95.
        for (int i = 0; i < 3; ++i)
            for (const char* channel : { "red", "green", "blue", "alpha" })
                history.set(channel + juce::String(i), juce::String(40 * i + 15));
        // A fourth colour with one channel, and that one empty, so the reader finds the start of
        // an entry that it cannot complete.
        history.set("red3", "");
        write("colour-history.plist", history);

        juce::StringPairArray crashes;
        // Three names in one value, parted by upright strokes: one with the product's name and a
        // date, one plain and one of another program.
        crashes.set("crashDumpNames", "Tessaryn Art 2026-01-01.dmp|dump-1.dmp|OtherProgram.dmp");
        write("crash-names.plist", crashes);

        juce::StringPairArray server;
        // The address has a port and a path, and of the two timeouts one is an ordinary number
        // while the other is negative.
        server.set("PublisherServer", "http://127.0.0.1:8080/base");
        server.set("PublisherConnectTimeoutMs", "5000");
        server.set("PublisherTransferTimeoutMs", "-1");
        write("publisher-server.plist", server);
        scratch.deleteFile();
    }

    // The command lines the start and the batch tests give.
    void commandLineSeeds()
    {
        // The first two seeds hold the same arguments as the ones in messageSeeds(), here parted
        // by NULs instead of encoded for the channel.
        writeNulSeparatedSeed("command_line", "open-photo.bin", { "/home/someone/Pictures/photo one.jpg" });
        writeNulSeparatedSeed("command_line", "batch.bin", { "-r", "\"/tmp/in.jpg\",/tmp/out.jpg" });
        // The blank at the end belongs to the argument, so a reader that trims it sees a different
        // word from one that compares it whole.
        writeNulSeparatedSeed("command_line", "plug-in-launch.bin", { "photoshop " });
        writeNulSeparatedSeed("command_line", "latin1-name.bin", { "/tmp/caf\xe9.jpg", "photo\xf0" });
    }
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // Has to live until the end of main: the seed functions use images and other parts of the
    // framework that need it set up.
    juce::ScopedJuceInitialiser_GUI framework;
    // The argument is taken as UTF-8, and this has to come before the first seed function, since
    // the root is an empty File until then.
    corpusRoot = juce::File(juce::String::fromUTF8(argv[1]));
    imageSeeds();
    propertySetSeeds();
    archiveSeeds();
    projectSeeds();
    settingsSeeds();
    messageSeeds();
    newsSeeds();
    noticeSeeds();
    handOffSeeds();
    handOffResultSeeds();
    strokeSeeds();
    lightShadingSeeds();
    tracedCurveSeeds();
    creaseDataSeeds();
    maskStrokeSeeds();
    spriteDataSeeds();
    funItemSeeds();
    paletteSeeds();
    imageCacheDatabaseSeeds();
    environmentSeeds();
    commandLineSeeds();
    smallSettingsSeeds();
    return 0;
}
