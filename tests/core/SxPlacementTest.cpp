/*
 * Checks that a placement keeps its geometry when its parent changes and when it goes through a
 * property set. Saving writes centre, size, orientation and selection as text into a nested set
 * under one key, next to the size of the image they belong to. Loading takes that nested set and
 * rescales the numbers to the image size it is given. The stored keys do not name the mode, so
 * each round trip here passes the same mode to both calls.
 */
#include "core/SxPlacement.h"
#include "core/SxPropertySet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // Sizes go through this helper as well as positions, so x and y may stand for width and
    // height.
    void expectPointNear(const SxPoint& p, float x, float y, float tolerance = 1e-3f)
    {
        EXPECT_NEAR(p.x, x, tolerance);
        EXPECT_NEAR(p.y, y, tolerance);
    }

    // The placement lies in the outer set as one text value; this turns it back into a set whose
    // keys can be read one by one.
    SxPropertySet savedValues(const SxPropertySet& set, const char* key)
    {
        return set.getPropertySetValue(key);
    }
}

TEST(SxPlacement, ConstructsWithCornersAndNoSelection)
{
    const SxPlacement p({ 10, 20 }, { 40, 30 }, 0.0);
    EXPECT_FALSE(p.selected);
    // The constructor has to fill in the corners itself: half the size off the centre gives 10 -
    // 20 = -10 and 20 - 15 = 5.
    expectPointNear(p.corners[0], -10, 5);
    EXPECT_TRUE(p.containsPoint({ 10, 20 }));
}

TEST(SxPlacement, RemapFollowsItsParent)
{
    // Both parents get their corners updated before the remap, as changing or constructing a
    // transform is kept apart from updating its corners here.
    SxTransform oldParent({ 0, 0 }, 0.0, { 100, 100 });
    oldParent.updateCorners();
    SxTransform newParent({ 0, 0 }, 0.0, { 200, 100 });
    newParent.updateCorners();

    SxPlacement child({ 25, 0 }, { 10, 10 }, 0.0);
    // The new parent comes first, the old one second. The parent doubles in width only, so x goes
    // from 25 to 50 and the width from 10 to 20, while the height stays 10.
    child.remapBetween(newParent, oldParent);
    expectPointNear(child.centre, 50, 0);
    expectPointNear(child.size, 20, 10);

    SxTransform turnedParent({ 0, 0 }, 0.5, { 100, 100 });
    turnedParent.updateCorners();
    SxPlacement turnedChild({ 0, 0 }, { 10, 10 }, 0.25);
    // The turn of the parent is added to the child's own: 0.25 + 0.5 = 0.75.
    turnedChild.remapBetween(turnedParent, oldParent);
    EXPECT_NEAR(turnedChild.orientation, 0.75, 1e-9);
}

TEST(SxPlacement, SavesInTheReferenceSpace)
{
    // Reference space is 1000 units along each side, whatever the shape of the image. In a 2000 x
    // 1000 image the centre (1000, 500) becomes (500, 500), and the size 200 x 100 becomes 100 x
    // 100.
    SxPlacement p({ 1000, 500 }, { 200, 100 }, 0.25);
    p.selected = true;
    SxPropertySet set;
    p.saveToPropertySet(set, "placement", { 2000, 1000 }, SxPlacement::saveModeReference);

    EXPECT_TRUE(set.getValue("placement").startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <plist"));
    SxPropertySet values = savedValues(set, "placement");
    // The key order is part of the expected result, so a reordered save fails here even if each
    // value is right.
    EXPECT_EQ(values.getAllProperties().getAllKeys().joinIntoString(","),
              "origImageSize.x,origImageSize.y,transform.center.x,transform.center.y,"
              "transform.scale.x,transform.scale.y,transform.orientation,isSelected");
    const char* expected[][2] = {
        { "origImageSize.x", "2000" }, { "origImageSize.y", "1000" },
        { "transform.center.x", "500" }, { "transform.center.y", "500" },
        { "transform.scale.x", "100" }, { "transform.scale.y", "100" },
        { "transform.orientation", "0.25" }, { "isSelected", "1" },
    };
    for (const auto& kv : expected)
        EXPECT_EQ(values.getValue(kv[0]), kv[1]) << kv[0];

    SxPlacement loaded;
    // Loading scales each axis by the new side over 1000: 500 x 4 = 2000 and 500 x 2 = 1000 for
    // the centre, 400 x 200 for the size.
    loaded.loadFromPropertySet(set, "placement", { 4000, 2000 }, SxPlacement::saveModeReference);
    expectPointNear(loaded.centre, 2000, 1000);
    expectPointNear(loaded.size, 400, 200);
    EXPECT_NEAR(loaded.orientation, 0.25, 1e-6);
    EXPECT_TRUE(loaded.selected);
    EXPECT_TRUE(loaded.containsPoint({ 2000, 1000 })) << "loading updates the corners";
}

TEST(SxPlacement, LoadsImagePixelsFittedIntoANewSize)
{
    SxPlacement p({ 1000, 500 }, { 200, 100 }, 0.0);
    SxPropertySet set;
    // Mode 0 stores image pixels as they are, so the centre stays 1000 where reference mode would
    // store 500.
    p.saveToPropertySet(set, "placement", { 2000, 1000 }, (SxFitMode) 0);
    EXPECT_EQ(savedValues(set, "placement").getValue("transform.center.x"), "1000");

    SxPlacement loaded;
    // The 2000 x 1000 image fits into 1000 x 1000 at scale 0.5, which leaves 500 free rows, half
    // of them above. The centre's y is therefore 500 x 0.5 + 250 = 500, and the size halves to 100
    // x 50.
    loaded.loadFromPropertySet(set, "placement", { 1000, 1000 }, (SxFitMode) 0);
    expectPointNear(loaded.centre, 500, 500);
    expectPointNear(loaded.size, 100, 50);
}

TEST(SxPlacement, MissingPlacementLoadsAsZeroSizeInEveryMode)
{
    const SxPropertySet empty;
    for (int mode : { 0, 1, 2, 3, 4, 7 })
    {
        SCOPED_TRACE(mode);
        // The placement starts with values other than the defaults, so the checks below prove that
        // loading resets them and does not just leave them alone.
        SxPlacement loaded({ 5, 5 }, { 50, 50 }, 1.0);
        loaded.selected = true;
        loaded.loadFromPropertySet(empty, "placement", { 3000, 1000 }, (SxFitMode) mode);
        expectPointNear(loaded.size, 0, 0);
        EXPECT_FALSE(loaded.selected);
        EXPECT_DOUBLE_EQ(loaded.orientation, 0.0);
        // A placement of zero size contains no point, not even its own centre.
        EXPECT_FALSE(loaded.containsPoint(loaded.centre));
    }
}

TEST(SxPlacement, BadNumbersNeverReachTheFile)
{
    // An image side of 0 stores the values unscaled.
    SxPlacement p({ 40, 30 }, { 20, 10 }, 0.0);
    SxPropertySet set;
    // A width of 0 cannot be divided by, so 40 is stored as it is.
    p.saveToPropertySet(set, "placement", { 0, 1000 }, SxPlacement::saveModeReference);
    SxPropertySet values = savedValues(set, "placement");
    EXPECT_EQ(values.getValue("transform.center.x"), "40");
    EXPECT_EQ(values.getValue("transform.scale.y"), "10");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One coordinate of the centre and one of the size are non-finite; neither may turn into text
    // such as "nan" or "inf".
    SxPlacement broken({ nan, 30 }, { std::numeric_limits<float>::infinity(), 10 }, 0.0);
    broken.saveToPropertySet(set, "broken", { 2000, 1000 }, SxPlacement::saveModeReference);
    values = savedValues(set, "broken");
    for (const juce::String& key : values.getAllProperties().getAllKeys())
    {
        EXPECT_FALSE(values.getValue(key).containsIgnoreCase("nan")) << key;
        EXPECT_FALSE(values.getValue(key).containsIgnoreCase("inf")) << key;
    }

    // Non-finite numbers and negative sizes read as missing.
    SxPropertySet stored;
    // A negative image side counts as missing, but a negative centre is a valid position outside
    // the image and is kept. The text 1e999 is too large for a number and reads as non-finite.
    stored.setValue("origImageSize.x", "-2000");
    stored.setValue("origImageSize.y", "1000");
    stored.setValue("transform.center.x", "-20");
    stored.setValue("transform.center.y", "nan");
    stored.setValue("transform.scale.x", "-50");
    stored.setValue("transform.scale.y", "1e999");
    stored.setValue("transform.orientation", "inf");
    SxPropertySet holder;
    holder.setPropertySetValue("placement", stored);
    SxPlacement loaded;
    // Without a usable stored image size nothing is fitted, so the centre's x stays -20; the
    // rejected values become 0.
    loaded.loadFromPropertySet(holder, "placement", { 1000, 1000 }, (SxFitMode) 0);
    expectPointNear(loaded.centre, -20, 0);
    expectPointNear(loaded.size, 0, 0);
    EXPECT_DOUBLE_EQ(loaded.orientation, 0.0);
}
