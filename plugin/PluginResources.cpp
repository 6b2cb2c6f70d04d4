/*
 * Builds three byte tables at compile time and places them in named sections of the library: a
 * property list, a scripting terminology and version texts. Each build function fills an oversized
 * builder, trimmedBytes cuts it to the used size, and the accessors hand out pointer and length of
 * that static array. The codes and the resource id shared between the tables have to agree, and
 * the counts inside them are plain numbers that must follow the entries.
 */
#include "PluginResources.h"

#include "ResourceBytes.h"

namespace
{
    // Scratch space for the compiler only. A table that outgrows it would index past the array in
    // a constant expression, which stops the build instead of cutting the table short.
    constexpr size_t workingCapacity = 1024;
    using Builder = ResourceBytes<workingCapacity>;

    // A property: vendor, key, id 0, the padded length, then the data padded to 4.
    template <typename WriteData>
    constexpr void property(Builder& out, const char (&key)[5], WriteData writeData)
    {
        out.code("8BIM");
        out.code(key);
        out.int32(0);
        // The length is known only once the data is written, so a zero holds its place until
        // putInt32At fills it in. It includes the padding: "Korvalin" as a Pascal string takes 1 +
        // 8 = 9 bytes, is padded to 12 and gets length 12.
        const size_t lengthAt = out.size;
        out.int32(0);
        const size_t dataStart = out.size;
        writeData(out);
        // Counted from the start of the data, not of the table. The list begins with 10 bytes, so
        // each property's data starts 2 past a multiple of 4 and padTo(4) would add the wrong
        // number of zeros.
        while ((out.size - dataStart) % 4 != 0)
            out.byte(0);
        out.putInt32At(lengthAt, int64_t(out.size - dataStart));
    }

    struct FilterCase
    {
        uint8_t inputHandling, outputHandling, flags1, flags2;
    };

    constexpr uint8_t noSpecialHandling = 1;
    constexpr uint8_t filtersLayerMasks = 0x04, worksWithBlankData = 0x02, writesOutsideSelection = 0x08;
    // Gives 0x04 | 0x02 = 0x06; the cases with a selection add 0x08 and get 0x0E.
    constexpr uint8_t withoutSelection = filtersLayerMasks | worksWithBlankData;
    constexpr uint8_t withSelection = withoutSelection | writesOutsideSelection;

    // Flat image, floating selection, editable and protected transparency.
    constexpr FilterCase filterCases[] = {
        { noSpecialHandling, noSpecialHandling, withoutSelection, 0 },
        { noSpecialHandling, noSpecialHandling, withSelection, 0 },
        { noSpecialHandling, noSpecialHandling, withSelection, 0 },
        { noSpecialHandling, noSpecialHandling, withoutSelection, 0 },
        { noSpecialHandling, noSpecialHandling, withSelection, 0 },
        { noSpecialHandling, noSpecialHandling, withoutSelection, 0 },
        { noSpecialHandling, noSpecialHandling, withSelection, 0 },
    };

    constexpr int64_t interfaceVersion = int64_t(4) << 16;
    constexpr int64_t largestImageSide = 2000000;
    // Shifted as a 64-bit value because bit 31 is the sign bit of a 32-bit int; int32 then stores
    // the low four bytes as 00 00 00 80.
    constexpr int64_t runsOnFilterLayers = int64_t(1) << 31;

    constexpr Builder buildPropertyList()
    {
        Builder out;
        out.int16(1);
        out.int32(0);  // version
        // Must equal the number of property calls below; nothing derives or checks it.
        out.int32(11); // count
        property(out, "kind", [](Builder& b) { b.code("8BFM"); });
        property(out, "name", [](Builder& b) { b.pascalString("Tessaryn Art..."); });
        property(out, "catg", [](Builder& b) { b.pascalString("Korvalin"); });
        property(out, "vers", [](Builder& b) { b.int32(interfaceVersion); });
        property(out, "8664", [](Builder& b) { b.cString("PluginMain"); });
        property(out, "mode", [](Builder& b) {
            b.byte(0x50);
            b.byte(0);
            b.byte(0);
            b.byte(0);
        });
        // Ties the filter to its terminology: the two codes are the class and event codes
        // buildTerminology writes, and the id is the number in that table's section name. Change
        // them together.
        property(out, "hstm", [](Builder& b) {
            b.int32(0);
            b.code("Korv");
            b.code("Korv");
            b.int16(PluginResources::resourceId);
            b.cString(PluginResources::terminologyGuid);
        });
        property(out, "enbl", [](Builder& b) {
            b.cString("in (PSHOP_ImageMode, RGBMode, GrayScaleMode, RGB48Mode, Gray16Mode)");
        });
        property(out, "ms32", [](Builder& b) {
            b.int32(largestImageSide);
            b.int32(largestImageSide);
        });
        property(out, "flly", [](Builder& b) { b.int32(runsOnFilterLayers); });
        // Seven cases of four bytes make 28, so this property needs no padding.
        property(out, "fici", [](Builder& b) {
            for (const FilterCase& filterCase : filterCases)
            {
                b.byte(filterCase.inputHandling);
                b.byte(filterCase.outputHandling);
                b.byte(filterCase.flags1);
                b.byte(filterCase.flags2);
            }
        });
        return out;
    }

    // Pascal strings in the terminology keep the next field on an even offset.
    template <size_t N>
    constexpr void evenPascalString(Builder& out, const char (&text)[N])
    {
        out.pascalString(text);
        // Rounds the offset within the whole table, unlike property: "Tessaryn Art" takes 13 bytes
        // from an even offset and is followed by one zero.
        out.padTo(2);
    }

    constexpr Builder buildTerminology()
    {
        Builder out;
        out.int16(1);
        out.byte(1); // version 1.0
        out.byte(0);
        out.int16(0); // language
        out.int16(0); // script
        // This count and the event count below are written by hand, so another suite or event
        // means raising them as well as adding its fields.
        out.int16(1); // suites
        evenPascalString(out, "Korvalin");
        evenPascalString(out, "Tessaryn");
        out.code("Korv");
        out.int16(1); // level
        out.int16(1); // version
        out.int16(1); // events
        evenPascalString(out, "Tessaryn Art");
        evenPascalString(out, "Tessaryn");
        out.code("Korv"); // class
        out.code("Korv"); // event code
        out.code("null"); // reply type
        evenPascalString(out, "");
        out.int16(0); // reply flags
        out.code("#ImR"); // direct parameter: image reference
        evenPascalString(out, "");
        out.byte(0xB0);
        out.byte(0x00);
        out.int16(0); // further parameters
        out.int16(0); // classes
        out.int16(0); // comparison operators
        out.int16(0); // enumerations
        return out;
    }

    constexpr Builder buildVersionInfo()
    {
        Builder out;
        // Each cString includes the closing NUL of its literal, which is what separates keys from
        // values.
        out.cString("ProductName");
        out.cString(PluginResources::productName);
        out.cString("OriginalFilename");
        out.cString(PluginResources::fileName);
        return out;
    }

    // Named constants, because trimmedBytes needs the final size as a template argument before it
    // can make an array of exactly that length.
    constexpr Builder propertyListBuilt = buildPropertyList();
    constexpr Builder terminologyBuilt = buildTerminology();
    constexpr Builder versionInfoBuilt = buildVersionInfo();

    // The attribute keeps the array in the object file even if nothing refers to it. The number in
    // the section name repeats resourceId as text and does not follow a change of that constant.
    [[gnu::section(".rsrc_PIPL_16000"), gnu::used]] constexpr auto propertyListBytes =
        trimmedBytes<propertyListBuilt.size>(propertyListBuilt);
    [[gnu::section(".rsrc_AETE_16000"), gnu::used]] constexpr auto terminologyBytes =
        trimmedBytes<terminologyBuilt.size>(terminologyBuilt);
    [[gnu::section(".rsrc_VERSION"), gnu::used]] constexpr auto versionInfoBytes =
        trimmedBytes<versionInfoBuilt.size>(versionInfoBuilt);
}

ResourceTable PluginResources::propertyList() { return { propertyListBytes.data(), propertyListBytes.size() }; }

ResourceTable PluginResources::terminology() { return { terminologyBytes.data(), terminologyBytes.size() }; }

ResourceTable PluginResources::versionInfo() { return { versionInfoBytes.data(), versionInfoBytes.size() }; }
