/*
 * Treats a property set as a map from key to text: numbers, booleans and colours go in through
 * typed setters and are checked both as the stored string and through the typed getters. The image
 * tests keep raw pointers to reference-counted images and follow the count while sets are copied,
 * assigned and destroyed, so they also give back the reference that each new image starts with.
 * The last test covers child sets, which are stored as copies and left out of both encodings.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    juce::StringArray keysOf(SxPropertySet& set) { return set.getAllProperties().getAllKeys(); }
}

TEST(SxPropertySetValues, FloatsUseSixSignificantDigits)
{
    struct Case { float value; const char* stored; };
    // Rounding to six digits turns 1234567 into 1.23457e+06 and 123.4567 into 123.457. The
    // exponent form starts at 1000000, which would need seven digits, and below 0.0001, so 0.00001
    // is stored as 1e-05.
    const Case cases[] = {
        { 0.1f, "0.1" },
        { 1234567.0f, "1.23457e+06" },
        { 123.4567f, "123.457" },
        { 0.5f, "0.5" },
        { 1000000.0f, "1e+06" },
        { 0.0001f, "0.0001" },
        { 0.00001f, "1e-05" },
        { -2.25f, "-2.25" },
        { 0.0f, "0" },
    };

    for (const auto& c : cases)
    {
        // A fresh set per case keeps the previous value from standing in for one that was not
        // stored.
        SxPropertySet set;
        set.setFloat("f", c.value);
        EXPECT_EQ(set.getValue("f"), juce::String(c.stored)) << "value " << c.value;
    }
}

TEST(SxPropertySetValues, IntegersBooleansAndStringsAreStoredAsText)
{
    SxPropertySet set;
    set.setInt("i", -12);
    set.setBool("yes", true);
    set.setBool("no", false);
    set.setString("s", "some text");

    EXPECT_EQ(set.getValue("i"), "-12");
    EXPECT_EQ(set.getIntValue("i"), -12);
    EXPECT_EQ(set.getValue("yes"), "1");
    EXPECT_EQ(set.getValue("no"), "0");
    EXPECT_TRUE(set.getBoolValue("yes"));
    // The fallback is true here, so the false can only come from the stored "0".
    EXPECT_FALSE(set.getBoolValue("no", true));
    EXPECT_EQ(set.getValue("s"), "some text");
}

TEST(SxPropertySetValues, StoredTrueReadsAsFalseThroughTheBooleanGetter)
{
    SxPropertySet set;
    set.setString("flag", "true");
    // Again the fallback is the opposite of the expected answer: the key is found, but its word
    // does not count as true the way the "1" written by setBool does.
    EXPECT_FALSE(set.getBoolValue("flag", true));
}

TEST(SxPropertySetValues, KeysAreCaseSensitiveAndReplacingKeepsThePosition)
{
    SxPropertySet set;
    set.setString("Visible", "1");
    set.setString("visible", "0");
    set.setString("other", "x");
    // The third key is already there, so this replaces the value at the first position instead of
    // appending a fourth entry.
    set.setString("Visible", "replaced");

    EXPECT_EQ(set.getValue("Visible"), "replaced");
    EXPECT_EQ(set.getValue("visible"), "0");
    EXPECT_EQ(keysOf(set), juce::StringArray({ "Visible", "visible", "other" }));
}

TEST(SxPropertySetValues, ColourKeysHoldTheChannelsOfThePackedColour)
{
    // Bytes in memory: alpha 0x11, red 0x22, green 0x33, blue 0x44.
    const uint32_t colour = 0x44332211u;
    SxPropertySet set;
    set.setColourValue("tint", colour);

    // Each channel has its own key, so a caller can read or replace one without unpacking the
    // colour. The low byte of the packed value is alpha and the top byte is blue.
    EXPECT_EQ(set.getIntValue("tint.r"), 0x22);
    EXPECT_EQ(set.getIntValue("tint.g"), 0x33);
    EXPECT_EQ(set.getIntValue("tint.b"), 0x44);
    EXPECT_EQ(set.getIntValue("tint.a"), 0x11);
    EXPECT_EQ(set.getColourValue("tint", 0), colour);
}

TEST(SxPropertySetValues, ColourFallsBackChannelByChannel)
{
    SxPropertySet set;
    set.setColourValue("tint", 0x44332211u);
    set.removeValue("tint.g");

    // Only green is missing, so only that byte comes from the fallback: 0xBB replaces 0x33 and the
    // other three keep their stored values. With no channel stored at all, the result is the whole
    // fallback.
    EXPECT_EQ(set.getColourValue("tint", 0xAABBCCDDu), 0x44BB2211u);
    EXPECT_EQ(set.getColourValue("absent", 0xAABBCCDDu), 0xAABBCCDDu);
}

// Images and copies -----------------------------------------------------------

// The guarded readers serve any framework property set (settings files
// are ones): the stored text as SxUntrustedText reads it, the fallback set
// asked for a key the set does not hold, as the framework's getters ask it.
TEST(SxPropertySetValues, AnyPropertySetReadsItsNumbersThroughTheGuardedReaders)
{
    const double infinity = std::numeric_limits<double>::infinity();
    juce::PropertySet further;
    further.setValue("onlyFurther", "7");
    further.setValue("both", "8");
    juce::PropertySet settings;
    // The settings keep only a pointer to the fallback set, so it is declared first and outlives
    // them.
    settings.setFallbackPropertySet(&further);
    settings.setValue("both", "1");
    settings.setValue("exponent", "1e4294967297");
    settings.setValue("tinyExponent", "-1e-4294967297");
    settings.setValue("wide", "4294967297");
    settings.setValue("notANumber", "nan");

    struct Case { const char* key; double number; int whole; };
    // 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits, so these rows show that neither an
    // exponent nor a whole number wraps. The number reader takes the exponent and reaches infinity
    // or zero, while the whole-number reader stops at the "e" and gives 1 or -1. A whole number
    // that is too wide is clamped to the int limit.
    const Case cases[] = {
        { "both", 1.0, 1 },
        { "onlyFurther", 7.0, 7 },
        { "missing", -3.0, -3 },
        { "exponent", infinity, 1 },
        { "tinyExponent", 0.0, -1 },
        { "wide", 4294967297.0, std::numeric_limits<int>::max() },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SxPropertySet::readNumber(settings, c.key, -3.0), c.number) << c.key;
        EXPECT_EQ(SxPropertySet::readInt(settings, c.key, -3), c.whole) << c.key;
    }
    // NaN is unequal even to itself, so this key cannot go through the comparison in the table.
    EXPECT_TRUE(std::isnan(SxPropertySet::readNumber(settings, "notANumber", 0.0)));

    SxPropertySet set;
    set.setString("exponent", "1e4294967297");
    set.setString("wide", "-4294967297");
    EXPECT_EQ(set.readNumber("exponent", 0.0), infinity);
    EXPECT_EQ(set.readInt("wide", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(set.readInt("missing", 5), 5);
}

TEST(SxPropertySetImages, CopyingAddsOneReferencePerImageAndDestroyingTakesItBack)
{
    auto* image = new SxImageRgbaBytes(2, 2);
    auto* mask = new SxImageAlphaByte(2, 2);
    {
        SxPropertySet set;
        set.addImage(image, "x");
        set.addAlphaImage(mask, "m");
        // One reference belongs to the test and one to the set.
        EXPECT_EQ(image->getReferenceCount(), 2);
        EXPECT_EQ(mask->getReferenceCount(), 2);

        {
            SxPropertySet copy(set);
            EXPECT_EQ(image->getReferenceCount(), 3);
            EXPECT_EQ(mask->getReferenceCount(), 3);
            EXPECT_EQ(copy.getImageByPath("x"), image);
            EXPECT_EQ(copy.getAlphaImageByPath("m"), mask);
        }
        EXPECT_EQ(image->getReferenceCount(), 2);
        EXPECT_EQ(mask->getReferenceCount(), 2);
    }
    // The set is gone, but the pointers are still valid because the test holds the last reference.
    EXPECT_EQ(image->getReferenceCount(), 1);
    EXPECT_EQ(mask->getReferenceCount(), 1);
    image->release();
    mask->release();
}

TEST(SxPropertySetImages, AssignmentReplacesTheImagesAndSelfAssignmentDoesNothing)
{
    auto* first = new SxImageRgbaBytes(1, 1);
    auto* second = new SxImageRgbaBytes(1, 1);

    SxPropertySet a, b;
    a.addImage(first, "first");
    a.setString("key", "a");
    b.addImage(second, "second");
    b.setString("key", "b");

    auto& alias = a;
    // Source and target are one object here. The count must stay at 2, the test's reference plus
    // that of the set, and the pairs must survive.
    a = alias;
    EXPECT_EQ(first->getReferenceCount(), 2);
    EXPECT_EQ(a.getNumImages(), 1);
    EXPECT_EQ(a.getValue("key"), "a");

    a = b;
    // The first image lost the reference held by a; the second is now held by the test, a and b.
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(second->getReferenceCount(), 3);
    EXPECT_EQ(a.getImageByPath("first"), nullptr);
    EXPECT_EQ(a.getImageByPath("second"), second);
    EXPECT_EQ(a.getValue("key"), "b");

    first->release();
    // Both sets are still in scope, so they are emptied by assignment to bring the count back to
    // the test's own reference.
    b = SxPropertySet();
    a = SxPropertySet();
    EXPECT_EQ(second->getReferenceCount(), 1);
    second->release();
}

TEST(SxPropertySetImages, AddingAPathThatIsListedDoesNothing)
{
    auto* image = new SxImageRgbaBytes(1, 1);
    auto* other = new SxImageRgbaBytes(1, 1);
    SxPropertySet set;
    set.addImage(image, "x");
    // The first image keeps the path, and the refused one gains no reference, so its count stays
    // at 1. A null image makes no entry either.
    set.addImage(other, "x");
    set.addImage(nullptr, "y");

    EXPECT_EQ(set.getNumImages(), 1);
    EXPECT_EQ(set.getImageByPath("x"), image);
    EXPECT_EQ(other->getReferenceCount(), 1);
    EXPECT_EQ(set.getImageByPath("y"), nullptr);

    set.removeImage(other);   // not listed: nothing happens
    EXPECT_EQ(set.getNumImages(), 1);
    set.removeImage(image);
    EXPECT_EQ(set.getNumImages(), 0);
    EXPECT_EQ(image->getReferenceCount(), 1);

    image->release();
    other->release();
}

TEST(SxPropertySetImages, RemovingAnAlphaImageReleasesIt)
{
    auto* a = new SxImageAlphaByte(1, 1);
    auto* b = new SxImageAlphaByte(1, 1);
    SxPropertySet set;
    set.addAlphaImage(a, "a");
    set.addAlphaImage(b, "b");
    set.removeAlphaImage(a);

    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(set.getNumAlphaImages(), 1);
    // The remaining image moves down to index 0 and its path moves with it, so the two can still
    // be looked up by the same index.
    EXPECT_EQ(set.getAlphaImage(0), b);
    EXPECT_EQ(set.getAlphaImagePath(0), "b");
    a->release();
    set.removeAlphaImage(b);
    b->release();
}

TEST(SxPropertySetChildren, ChildrenAreCopiesNamedOnceAndStayInMemory)
{
    SxPropertySet child;
    child.setString("inner", "1");

    SxPropertySet set;
    set.addChild(child, "c");
    child.setString("inner", "changed");
    // The name is taken, so this second add is ignored. The child still reads "1" because the
    // first add copied it before the change.
    set.addChild(child, "c");

    EXPECT_EQ(set.getNumChildren(), 1);
    EXPECT_EQ(set.getChild("c").getValue("inner"), "1");
    // An unknown name answers an empty set, so the result can be used without a check.
    EXPECT_EQ(set.getChild("missing").getAllProperties().size(), 0);

    SxPropertySet copy(set);
    EXPECT_EQ(copy.getChild("c").getValue("inner"), "1");

    // No encoding carries children.
    EXPECT_EQ(set.toMemoryBlock().getSize(), 4u);
    const auto xml = set.toPlistXml();
    EXPECT_EQ(xml->getChildByName("dict")->getNumChildElements(), 0);
}
