/*
 * Checks how a layer stack is written into an SxPropertySet and built again from it. Layer
 * settings travel in one of two forms, as child sets or as plist text under a string key, and a
 * flag on save and load picks the form, so both calls must agree on it. The stack tests share a
 * fixture with a base layer at index 0; they add layers above it, save, alter the set or the
 * stack, load, and compare. Serial numbers, live instance counts and recording callbacks tell a
 * layer reloaded in place from one that was replaced.
 */
#include "LayerTestSupport.h"

#include "layers/LayerPersistence.h"
#include "layers/LayerPrototypes.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // Members are destroyed in reverse order, so the stack goes first, while the image, the
    // callbacks and the prototypes that its layers refer to still exist. Keep the stack declared
    // below them.
    struct PersistenceFixture : public ::testing::Test
    {
        ScopedTestPrototypes prototypes;
        std::unique_ptr<SxImageRgbaBytes> image = makeImage(16, 12);
        RecordingManagerCallback owner;
        RecordingLayerCallback frameCallback;
        LayerManager stack;
        // Handed to the stack in SetUp and kept here only for comparison. Loads leave this object
        // at index 0 and replace what stands above it.
        TestBaseLayer* base = nullptr;

        void SetUp() override
        {
            stack.setCallback(&owner);
            base = new TestBaseLayer(image.get());
            stack.appendLayer(base);
        }

        // The stack takes over the new layer, so the returned pointer is good only until a load
        // rebuilds the stack; copy what you need, such as the serial, before that. The default
        // strength of 0.5 equals what a layer reads when its stored settings have no strength.
        template <typename LayerClass = TestEffectLayer>
        LayerClass* addLayer(float strength = 0.5f)
        {
            auto* layer = new LayerClass();
            layer->strength = strength;
            layer->layerCallback = &frameCallback;
            stack.appendLayer(layer);
            return layer;
        }

        std::vector<juce::String> classKeys()
        {
            std::vector<juce::String> keys;
            for (auto* layer : stack.getLayers())
                keys.push_back(layer->getClassKey());
            return keys;
        }

        // Gives null for a layer of an unrelated type, such as the base layer. An OtherTestLayer
        // passes the cast too, and some tests read one this way, so a non-null result does not
        // prove the exact class.
        TestEffectLayer* effectAt(int index) { return dynamic_cast<TestEffectLayer*>(stack.getLayer(index)); }
    };

    // A stored stack written by hand, as a file might hold it.
    SxPropertySet storedStack(int layerCount, int selected, const juce::StringArray& classNames)
    {
        SxPropertySet set;
        set.setInt("LayerCount", layerCount);
        set.setInt("SelectedLayer", selected);
        // Stack keys count from 1, as index 0 is the base layer, which is not stored. The first
        // class name goes under ClassName1 with its settings under EffectDictionary1 and the layer
        // name "stored 1".
        for (int i = 0; i < classNames.size(); ++i)
        {
            set.setString("ClassName" + juce::String(i + 1), classNames[i]);
            SxPropertySet settings;
            settings.setString("layerName", "stored " + juce::String(i + 1));
            writeChildSetAsText(settings, set, "EffectDictionary" + juce::String(i + 1));
        }
        return set;
    }
}

// Saving -----------------------------------------------------------------------

TEST_F(PersistenceFixture, TextFormSaveHoldsExactlyTheStackKeys)
{
    auto* effect = addLayer(0.75f);
    stack.selectLayer(effect, true);

    SxPropertySet set;
    stack.saveToPropertySet(set, false);

    // The keys are compared as a vector, so their order counts as well as their presence. An extra
    // key in the saved form fails here.
    EXPECT_EQ(keysOf(set), std::vector<std::string>({ "LayerCount", "SelectedLayer", "ClassName1",
                                               "EffectDictionary1", "SubLayerCount1" }));
    // Two layers stand in the stack, but the base layer is left out of the count.
    EXPECT_EQ(set.getIntValue("LayerCount"), 1);
    EXPECT_EQ(set.getIntValue("SelectedLayer"), 1);
    EXPECT_EQ(set.getValue("ClassName1"), "TestEffect");
    // The sub layer count is written even when it is zero.
    EXPECT_EQ(set.getIntValue("SubLayerCount1"), 0);
    EXPECT_EQ(set.getNumChildren(), 0);

    auto xml = SxPropertySet::parseXmlText(set.getValue("EffectDictionary1"));
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("plist"));

    auto settings = readChildSetFromText(set, "EffectDictionary1");
    EXPECT_EQ(keysOf(settings), std::vector<std::string>({ "layerName", "layerOpacity", "visible",
                                                    "compositeMode", "strength" }));
    EXPECT_FLOAT_EQ((float) settings.getDoubleValue("strength", 0), 0.75f);
}

TEST_F(PersistenceFixture, ChildSetSaveKeepsTheLayerSettingsAsAChildSet)
{
    addLayer(0.25f);

    SxPropertySet set;
    stack.saveToPropertySet(set, true);

    EXPECT_FALSE(set.containsKey("EffectDictionary1"));
    auto child = set.getChild("EffectDictionary1");
    // The fallback "absent" tells an empty name that was stored from a key that is missing.
    EXPECT_EQ(child.getValue("layerName", "absent"), "");
    EXPECT_FLOAT_EQ((float) child.getDoubleValue("strength", 0), 0.25f);
}

TEST(LayerSettings, ReadsMissingAndOddValuesAsThisTableSays)
{
    struct Case
    {
        const char* key;
        const char* text;
        bool expectedVisible;
        int expectedMode;
    };
    // A missing key and an unreadable one differ: with no key a layer is visible, while "no" reads
    // as the number 0 and hides it. Any other number, such as 2, counts as visible. Composite
    // modes are taken over as they stand, without a check against known modes.
    const Case cases[] = {
        { nullptr, nullptr, true, 0 },
        { "visible", "0", false, 0 },
        { "visible", "1", true, 0 },
        { "visible", "2", true, 0 },
        { "visible", "no", false, 0 },
        { "compositeMode", "11", true, 11 },
        { "compositeMode", "12", true, 12 },
        { "compositeMode", "x", true, 0 },
        // Past the int's range a number stops at its end; the framework
        // wraps round (4294967296 would read as 0, 4294967298 as 2).
        { "visible", "4294967296", true, 0 },
        { "compositeMode", "4294967298", true, std::numeric_limits<int>::max() },
        { "compositeMode", "-99999999999", true, std::numeric_limits<int>::min() },
    };

    for (const auto& c : cases)
    {
        SxPropertySet set;
        if (c.key != nullptr)
            set.setString(c.key, c.text);

        // Each field starts with a value that differs from the expected one, visible as its exact
        // opposite, so a loader that leaves a field untouched fails. Missing keys must therefore
        // reset a field, not keep it.
        Layer layer;
        layer.layerName = "before";
        layer.layerOpacity = 0.1f;
        layer.visible = ! c.expectedVisible;
        layer.compositeMode = 5;
        layer.loadSettings(set, false);

        const auto label = juce::String(c.key != nullptr ? c.key : "(none)") + " = " + (c.text != nullptr ? c.text : "");
        EXPECT_EQ(layer.layerName, "") << label;
        EXPECT_FLOAT_EQ(layer.layerOpacity, 1.0f) << label;
        EXPECT_EQ(layer.visible, c.expectedVisible) << label;
        EXPECT_EQ(layer.compositeMode, c.expectedMode) << label;
    }
}

// An opacity no float holds reads as the default; the framework's reader
// would take 1e4294967297 for 10 and 1e-4294967297 for 0.1.
TEST(LayerSettings, AnOpacityNoFloatHoldsReadsAsTheDefault)
{
    struct Case
    {
        const char* text;
        float expected;
    };
    // Too large and too small part ways here: 1e4294967297 gives the default 1, while
    // 1e-4294967297 goes to 0. 1e300 fits a double but not a float, which ends near 3.4e38, so it
    // gives the default as well.
    const Case cases[] = {
        { "0.5", 0.5f },
        { "1e4294967297", 1.0f },
        { "1e-4294967297", 0.0f },
        { "1e300", 1.0f },
        { "nan", 1.0f },
        { "-inf", 1.0f },
    };
    for (const auto& c : cases)
    {
        SxPropertySet set;
        set.setString("layerOpacity", c.text);
        Layer layer;
        layer.layerOpacity = 0.1f;
        layer.loadSettings(set, false);
        // An exact comparison works because 0, 0.5 and 1 have exact float forms, and the starting
        // 0.1 matches none of them.
        EXPECT_EQ(layer.layerOpacity, c.expected) << c.text;
    }
}

TEST(LayerSettings, SaveThenLoadKeepsEveryLayerKey)
{
    Layer saved;
    // Angle brackets, the ampersand and quotes are special in XML, so the name comes back whole
    // only if the text form escapes it on writing and undoes that on reading.
    saved.layerName = "Glow <&> \"quoted\"";
    saved.layerOpacity = 0.375f;
    saved.visible = false;
    saved.compositeMode = 9;

    SxPropertySet set;
    saved.saveSettings(set, false);
    SxPropertySet parent;
    writeChildSetAsText(set, parent, "EffectDictionary1");

    Layer loaded;
    loaded.loadSettings(readChildSetFromText(parent, "EffectDictionary1"), false);
    EXPECT_EQ(loaded.layerName, saved.layerName);
    EXPECT_FLOAT_EQ(loaded.layerOpacity, 0.375f);
    EXPECT_FALSE(loaded.visible);
    EXPECT_EQ(loaded.compositeMode, 9);
}

TEST(LayerSettings, UnreadableSettingsTextGivesAnEmptySet)
{
    // Among these are plain text, a plist cut off before its end, and well-formed XML with no dict
    // inside. Each must give an empty set, so that loading goes on with defaults.
    for (const char* text : { "", "not xml at all", "<plist><dict><key>a</key>", "<other/>" })
    {
        SxPropertySet parent;
        parent.setString("EffectDictionary1", text);
        auto child = readChildSetFromText(parent, "EffectDictionary1");
        EXPECT_EQ(child.getAllProperties().size(), 0) << text;
    }
    // A key that is not there at all acts like unreadable text.
    EXPECT_EQ(readChildSetFromText(SxPropertySet(), "missing").getAllProperties().size(), 0);
}

TEST(LayerSettings, TextFormReadsAnyRootElement)
{
    SxPropertySet parent;
    // The root tag is not checked, only the dict below it matters. The "other" element in the test
    // before gives nothing because it holds no dict.
    parent.setString("EffectDictionary1",
                     "<Effect><dict><key>layerName</key><string>Named</string></dict></Effect>");
    EXPECT_EQ(readChildSetFromText(parent, "EffectDictionary1").getValue("layerName"), "Named");
}

// Loading ----------------------------------------------------------------------

TEST_F(PersistenceFixture, UndoSnapshotReloadsOnlyTheActiveLayer)
{
    auto* effect = addLayer(0.75f);
    stack.selectLayer(effect, true);
    SxPropertySet snapshot;
    stack.saveToPropertySet(snapshot, true);
    // Saving does not write this key, so it is added by hand. Its value is a stack index, here 1
    // for the effect layer, and it asks the load to refresh that one layer in place.
    snapshot.setInt("ActiveUndoLayer", 1);

    // The strength moves away from the saved 0.75 and the dirty flag is cleared, so both checks
    // after the load can only pass if the load itself set them.
    effect->strength = 0.125f;
    effect->setDirty(false);
    // The counters are noted or reset here so that the checks below see only what the load does.
    const int alive = TestEffectLayer::instancesAlive;
    owner.renderRequests = 0;
    owner.selectionChanges = 0;

    EXPECT_TRUE(stack.loadFromPropertySet(snapshot, &frameCallback, true, false));

    EXPECT_EQ(stack.getLayer(1), effect);
    // The address alone would not prove that the layer survived, since a new one could be given
    // the same memory. The serial and the count of live instances settle it.
    EXPECT_EQ(effectAt(1)->serial, effect->serial);
    EXPECT_EQ(TestEffectLayer::instancesAlive, alive);
    EXPECT_FLOAT_EQ(effect->strength, 0.75f);
    EXPECT_TRUE(effect->isDirty());
    EXPECT_EQ(effect->loadCount, 1);
    EXPECT_EQ(owner.renderRequests, 1);
    EXPECT_TRUE(owner.lastShowBusy);
    EXPECT_FALSE(owner.lastHadRegion);
    EXPECT_EQ(owner.selectionChanges, 0);
}

TEST_F(PersistenceFixture, ActiveUndoLayerZeroGivesTheBaseLayerTheDefaults)
{
    addLayer();
    // These values are set before the snapshot is taken, yet they do not come back. Stored entries
    // begin at 1, so index 0 has no settings to read, and the base layer loads from nothing and
    // takes the defaults.
    base->layerName = "renamed";
    base->layerOpacity = 0.5f;
    base->compositeMode = 3;
    SxPropertySet snapshot;
    stack.saveToPropertySet(snapshot, true);
    snapshot.setInt("ActiveUndoLayer", 0);

    EXPECT_TRUE(stack.loadFromPropertySet(snapshot, &frameCallback, true, false));
    EXPECT_EQ(stack.getLayer(0), base);
    EXPECT_EQ(base->layerName, "");
    EXPECT_FLOAT_EQ(base->layerOpacity, 1.0f);
    EXPECT_EQ(base->compositeMode, 0);
}

TEST_F(PersistenceFixture, TheFastPathNeedsEveryConditionOtherwiseTheStackIsRebuilt)
{
    struct Case
    {
        const char* what;
        std::function<void(SxPropertySet&)> change;
        bool childSetForm;
    };
    // Each case spoils one condition of an otherwise fitting snapshot. The stack has indexes 0 and
    // 1, so an active layer of 2 or -1 is out of range. The text form case changes nothing in the
    // set and differs only in its flag.
    const std::vector<Case> cases = {
        { "no ActiveUndoLayer", [](SxPropertySet& s) { s.removeValue("ActiveUndoLayer"); }, true },
        { "ActiveUndoLayer above the stack", [](SxPropertySet& s) { s.setInt("ActiveUndoLayer", 2); }, true },
        { "negative ActiveUndoLayer", [](SxPropertySet& s) { s.setInt("ActiveUndoLayer", -1); }, true },
        { "another selection", [](SxPropertySet& s) { s.setInt("SelectedLayer", 0); }, true },
        { "another class", [](SxPropertySet& s) { s.setString("ClassName1", "OtherTestLayer"); }, true },
        { "text form", [](SxPropertySet&) {}, false },
        // The framework would read both as 1 and take the fast path.
        { "a layer count past the range", [](SxPropertySet& s) { s.setString("LayerCount", "4294967297"); }, true },
        { "ActiveUndoLayer past the range",
          [](SxPropertySet& s) { s.setString("ActiveUndoLayer", "4294967297"); }, true },
    };

    for (const auto& c : cases)
    {
        // Brings the stack back to the base layer alone, so that each case starts from the same
        // state.
        stack.clearLayers(false, true);
        auto* effect = addLayer(0.75f);
        // Copied now, because the rebuild deletes the layer and the pointer must not be read
        // afterwards.
        const int oldSerial = effect->serial;
        stack.selectLayer(effect, true);
        SxPropertySet snapshot;
        stack.saveToPropertySet(snapshot, c.childSetForm);
        snapshot.setInt("ActiveUndoLayer", 1);
        // Runs last, so that a case can remove or overwrite the ActiveUndoLayer set just before.
        c.change(snapshot);

        EXPECT_TRUE(stack.loadFromPropertySet(snapshot, &frameCallback, c.childSetForm, false)) << c.what;
        // The oversized layer count still builds one layer, because only one class entry is
        // present. 4294967297 is 2^32 + 1, which wraps to 1 in 32 bits.
        ASSERT_EQ(stack.getNumLayers(), 2) << c.what;
        ASSERT_NE(effectAt(1), nullptr) << c.what;
        EXPECT_NE(effectAt(1)->serial, oldSerial) << c.what;
        EXPECT_EQ(stack.getLayer(0), base) << c.what;
    }
}

TEST_F(PersistenceFixture, FullReloadMakesNewLayersFromThePrototypes)
{
    auto* effect = addLayer(0.75f);
    const int oldSerial = effect->serial;
    effect->layerName = "kept name";
    stack.selectLayer(effect, true);
    SxPropertySet snapshot;
    stack.saveToPropertySet(snapshot, true);
    const int alive = TestEffectLayer::instancesAlive;

    // The snapshot has no ActiveUndoLayer, so the load takes the rebuilding path.
    EXPECT_TRUE(stack.loadFromPropertySet(snapshot, &frameCallback, true, true));

    auto* reloaded = effectAt(1);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded->serial, oldSerial);
    EXPECT_NE(reloaded, &prototypes.effect);
    // One layer was deleted and one made, so the count stays level. A higher number would mean
    // that the old layer was left behind.
    EXPECT_EQ(TestEffectLayer::instancesAlive, alive);
    EXPECT_EQ(reloaded->layerName, "kept name");
    EXPECT_FLOAT_EQ(reloaded->strength, 0.75f);
    // Manager and callback are not part of the stored settings, so the load has to connect each
    // new layer again.
    EXPECT_EQ(reloaded->manager, &stack);
    EXPECT_EQ(reloaded->layerCallback, &frameCallback);
    EXPECT_TRUE(reloaded->isSelected());
    // The counter was not reset in this test, so it also shows that adding and selecting a layer
    // ask for no render, and that the rebuild asks once.
    EXPECT_EQ(owner.renderRequests, 1);
}

TEST_F(PersistenceFixture, FullReloadDetachesAPrototypeStandingInTheStack)
{
    // The prototype is a member of the fixture's prototypes object and was not made with new. A
    // rebuild that deleted it like other layers would corrupt memory, so it must be taken out of
    // the stack instead.
    stack.appendLayer(&prototypes.effect);
    prototypes.effect.strength = 0.25f;
    SxPropertySet snapshot;
    stack.saveToPropertySet(snapshot, true);

    EXPECT_TRUE(stack.loadFromPropertySet(snapshot, &frameCallback, true, false));

    ASSERT_EQ(stack.getNumLayers(), 2);
    EXPECT_NE(stack.getLayer(1), &prototypes.effect);
    EXPECT_EQ(prototypes.effect.manager, nullptr);
    EXPECT_FLOAT_EQ(prototypes.effect.strength, 0.25f);

    // Making another layer shows that the prototype is still registered after being detached.
    std::unique_ptr<Layer> another(createLayerByClassName("TestEffect"));
    EXPECT_NE(another, nullptr);
}

TEST_F(PersistenceFixture, TextFormRoundTripKeepsLayersSubLayersAndSelection)
{
    auto* a = addLayer(0.25f);
    auto* b = addLayer<OtherTestLayer>(0.5f);
    auto* sub = new TestEffectLayer();
    sub->layerName = "inner";
    sub->strength = 0.875f;
    b->addSubLayer(sub);
    sub->parent = b;
    a->visible = false;
    stack.selectLayer(b, true);

    SxPropertySet saved;
    stack.saveToPropertySet(saved, false);
    // The layer number counts from 1 and the sub layer number from 0, so 2Sub0 is the first sub
    // layer of the second layer above the base.
    EXPECT_EQ(saved.getValue("SubLayerClassName2Sub0"), "TestEffect");
    EXPECT_TRUE(saved.containsKey("SubLayerEffectDictionary2Sub0"));

    auto image2 = makeImage(16, 12);
    // The second stack has no callback set, so loading must also work without an owner. Its image
    // is declared first and so outlives the stack.
    LayerManager other;
    other.appendLayer(new TestBaseLayer(image2.get()));
    EXPECT_TRUE(other.loadFromPropertySet(saved, &frameCallback, false, false));

    ASSERT_EQ(other.getNumLayers(), 3);
    auto* loadedA = dynamic_cast<TestEffectLayer*>(other.getLayer(1));
    auto* loadedB = dynamic_cast<OtherTestLayer*>(other.getLayer(2));
    ASSERT_NE(loadedA, nullptr);
    ASSERT_NE(loadedB, nullptr);
    EXPECT_FALSE(loadedA->visible);
    EXPECT_FLOAT_EQ(loadedA->strength, 0.25f);
    EXPECT_TRUE(loadedB->isSelected());
    ASSERT_EQ(loadedB->subLayers.size(), 1);
    auto* loadedSub = dynamic_cast<TestEffectLayer*>(loadedB->subLayers[0]);
    ASSERT_NE(loadedSub, nullptr);
    EXPECT_EQ(loadedSub->layerName, "inner");
    EXPECT_FLOAT_EQ(loadedSub->strength, 0.875f);
    // The links to parent, manager and callback are not stored, so the load must set them for sub
    // layers too.
    EXPECT_EQ(loadedSub->parent, loadedB);
    EXPECT_EQ(loadedSub->manager, &other);
    EXPECT_EQ(loadedSub->layerCallback, &frameCallback);
}

TEST_F(PersistenceFixture, UnknownClassesAreSkippedAndTheSelectionFallsBackToTheTop)
{
    // The stored selection is 2, but the second class is unknown and dropped, which leaves indexes
    // 0 and 1. The selection no longer fits and moves to the top layer, 1.
    auto set = storedStack(2, 2, { "TestEffect", "NoSuchLayer" });
    EXPECT_TRUE(stack.loadFromPropertySet(set, &frameCallback, false, false));

    EXPECT_EQ(classKeys(), std::vector<juce::String>({ "TestBaseLayer", "TestEffect" }));
    EXPECT_TRUE(stack.getLayer(1)->isSelected());
    EXPECT_EQ(stack.getLayer(1)->layerName, "stored 1");
}

TEST_F(PersistenceFixture, LoadingKeepsAStoredSelectionThatFits)
{
    auto set = storedStack(3, 2, { "TestEffect", "OtherTestLayer", "TestEffect" });
    EXPECT_TRUE(stack.loadFromPropertySet(set, &frameCallback, false, false));
    ASSERT_EQ(stack.getNumLayers(), 4);
    EXPECT_EQ(stack.getSelectedLayers(), juce::Array<Layer*>(stack.getLayer(2)));

    // With three layers above the base, 1 to 3 are selections that fit. 0 would be the base layer
    // and is turned down like -5, 4 and 999, and each of them selects layer 3.
    for (int selection : { -5, 0, 4, 999 })
    {
        auto again = storedStack(3, selection, { "TestEffect", "OtherTestLayer", "TestEffect" });
        EXPECT_TRUE(stack.loadFromPropertySet(again, &frameCallback, false, false));
        EXPECT_EQ(stack.getSelectedLayers(), juce::Array<Layer*>(stack.getLayer(3))) << selection;
    }
}

TEST_F(PersistenceFixture, MissingOrBrokenSettingsGiveTheDefaults)
{
    SxPropertySet set;
    // Entry 1 has no settings key and entry 3 has a plist cut off short. A top-level layer is
    // still created in such cases, with default settings.
    set.setInt("LayerCount", 3);
    set.setString("ClassName1", "TestEffect");
    set.setString("ClassName2", "TestEffect");
    set.setString("EffectDictionary2", "");
    set.setString("ClassName3", "TestEffect");
    set.setString("EffectDictionary3", "<plist><dict><key>strength</key>");

    EXPECT_TRUE(stack.loadFromPropertySet(set, &frameCallback, false, false));
    ASSERT_EQ(stack.getNumLayers(), 4);
    for (int i = 1; i <= 3; ++i)
    {
        EXPECT_FLOAT_EQ(effectAt(i)->strength, 0.5f) << i;
        EXPECT_TRUE(effectAt(i)->visible) << i;
        EXPECT_EQ(effectAt(i)->layerName, "") << i;
    }
}

TEST_F(PersistenceFixture, StoredCountsAreBoundedByTheEntriesPresent)
{
    struct Case
    {
        const char* count;
        int expectedLayersAbove;
    };
    // A count that is zero, negative or not a number gives no layers, and a huge one gives no more
    // than there are entries for.
    const Case cases[] = {
        { "2000000000", 3 }, { "2", 2 }, { "1", 1 }, { "0", 0 }, { "-7", 0 }, { "lots", 0 },
    };

    for (const auto& c : cases)
    {
        auto set = storedStack(2, 1, { "TestEffect", "OtherTestLayer" });
        set.setString("LayerCount", c.count);
        // Together with the two from storedStack there are four class keys, yet the largest count
        // gives three layers. Numbers may leave gaps, as 2000000 does, while 02 only repeats entry
        // 2 and adds nothing. With a count of 2, entry 2000000 lies beyond it.
        set.setString("ClassName2000000", "TestEffect");
        set.setString("ClassName02", "TestEffect");
        EXPECT_TRUE(stack.loadFromPropertySet(set, &frameCallback, false, false)) << c.count;
        EXPECT_EQ(stack.getNumLayers() - 1, c.expectedLayersAbove) << c.count;
    }
}

TEST_F(PersistenceFixture, SubLayerCountsAreBoundedToo)
{
    auto set = storedStack(1, 1, { "TestEffect" });
    set.setString("SubLayerCount1", "1000000000");
    set.setString("SubLayerClassName1Sub0", "OtherTestLayer");
    set.setString("SubLayerEffectDictionary1Sub0", "<plist><dict></dict></plist>");
    // Sub layer 1 names a known class but has no settings key, and sub layer 2 has settings but an
    // unknown class. Both are skipped, so only sub layer 0 remains. A top-level layer without
    // settings would still be created.
    set.setString("SubLayerClassName1Sub1", "OtherTestLayer");
    set.setString("SubLayerClassName1Sub2", "NoSuchLayer");
    set.setString("SubLayerEffectDictionary1Sub2", "<plist><dict></dict></plist>");

    EXPECT_TRUE(stack.loadFromPropertySet(set, &frameCallback, false, false));
    ASSERT_EQ(stack.getNumLayers(), 2);
    ASSERT_EQ(stack.getLayer(1)->subLayers.size(), 1);
    EXPECT_EQ(stack.getLayer(1)->subLayers[0]->getClassKey(), "OtherTestLayer");

    set.setString("SubLayerCount1", "-3");
    EXPECT_TRUE(stack.loadFromPropertySet(set, &frameCallback, false, false));
    EXPECT_TRUE(stack.getLayer(1)->subLayers.isEmpty());
}

TEST_F(PersistenceFixture, AFullReloadOverTheLayerLimitIsRefusedAndChangesNothing)
{
    LayerTestFrame frame;
    // The limit leaves the base layer out: two loaded layers are accepted further down, which
    // makes three in the stack.
    frame.setLayerLimit(2);
    auto* kept = addLayer();

    juce::StringArray three { "TestEffect", "TestEffect", "TestEffect" };
    EXPECT_FALSE(stack.loadFromPropertySet(storedStack(3, 1, three), &frameCallback, false, true));
    ASSERT_EQ(stack.getNumLayers(), 2);
    // The old layer is still in place, so the limit must be checked before the stack is cleared.
    EXPECT_EQ(stack.getLayer(1), kept);
    EXPECT_EQ(owner.renderRequests, 0);

    // Unknown entries do not count against the limit.
    EXPECT_TRUE(stack.loadFromPropertySet(storedStack(3, 1, { "TestEffect", "Unknown", "TestEffect" }),
                                          &frameCallback, false, false));
    EXPECT_EQ(stack.getNumLayers(), 3);

    // A limit of -1 means no limit, so the same three entries that were refused above now load.
    frame.setLayerLimit(-1);
    EXPECT_TRUE(stack.loadFromPropertySet(storedStack(3, 1, three), &frameCallback, false, false));
    EXPECT_EQ(stack.getNumLayers(), 4);
}

// Layer presets ----------------------------------------------------------------

TEST_F(PersistenceFixture, APresetHoldsTheSelectedLayersCountedFromZero)
{
    auto* a = addLayer(0.25f);
    addLayer(0.5f);
    auto* c = addLayer<OtherTestLayer>(0.75f);
    c->addSubLayer(new TestEffectLayer());
    c->addSubLayer(new OtherTestLayer());
    a->addSubLayer(new OtherTestLayer());
    stack.selectLayer(a, true);
    // Passing false adds to the selection, while true replaces it. The first and third layers are
    // now selected and the one between them is not.
    stack.selectLayer(c, false);

    SxPropertySet preset;
    stack.saveLayerPreset(preset);

    EXPECT_EQ(preset.getIntValue("LayerCount"), 2);
    EXPECT_EQ(preset.getValue("ClassName0"), "TestEffect");
    // Presets count entries from 0, unlike a stored stack. The layer at stack index 3 becomes
    // entry 1, as the base and the unselected layer take no number, and its sub layer keys use the
    // 1 as well.
    EXPECT_EQ(preset.getValue("ClassName1"), "OtherTestLayer");
    EXPECT_FALSE(preset.containsKey("ClassName2"));
    EXPECT_EQ(preset.getIntValue("SubLayerCount0"), 1);
    EXPECT_EQ(preset.getIntValue("SubLayerCount1"), 2);
    EXPECT_EQ(preset.getValue("SubLayerClassName0Sub0"), "OtherTestLayer");
    EXPECT_EQ(preset.getValue("SubLayerClassName1Sub0"), "TestEffect");
    EXPECT_EQ(preset.getValue("SubLayerClassName1Sub1"), "OtherTestLayer");
    EXPECT_TRUE(preset.containsKey("SubLayerEffectDictionary1Sub1"));
    EXPECT_FLOAT_EQ((float) readChildSetFromText(preset, "EffectDictionary1").getDoubleValue("strength", 0), 0.75f);
}

TEST_F(PersistenceFixture, APresetCountsOnlyTheLayersItWrites)
{
    auto* a = addLayer();
    auto* b = addLayer();
    auto* c = addLayer();
    // This layer is selected but stays out of the preset. The numbers close up behind it, so the
    // third layer is written as entry 1 and the count is 2.
    b->includeInLayerPreset = false;
    for (auto* layer : { a, b, c })
        stack.selectLayer(layer, false);

    SxPropertySet preset;
    stack.saveLayerPreset(preset);
    EXPECT_EQ(preset.getIntValue("LayerCount"), 2);
    EXPECT_TRUE(preset.containsKey("ClassName1"));
    EXPECT_FALSE(preset.containsKey("ClassName2"));
}

TEST_F(PersistenceFixture, APresetOverTheLayerLimitIsRefused)
{
    LayerTestFrame frame;
    SxPropertySet preset;
    preset.setInt("LayerCount", 3);
    for (int k = 0; k < 3; ++k)
    {
        preset.setString("ClassName" + juce::String(k), "OtherTestLayer");
        SxPropertySet settings;
        // The strengths are 0.125, 0.25 and 0.375, so the value found later tells which entry a
        // layer came from.
        settings.setFloat("strength", 0.125f * (float) (k + 1));
        writeChildSetAsText(settings, preset, "EffectDictionary" + juce::String(k));
    }

    for (int i = 0; i < 8; ++i)
        addLayer();
    stack.selectLayer(stack.getLayer(2), true);

    // A preset adds to the layers already there, so both are counted together: 8 above the base
    // plus 3 makes 11, which is refused, with the selection left as it was.
    EXPECT_FALSE(stack.loadLayerPreset(preset, &frameCallback));
    EXPECT_EQ(stack.getNumLayers(), 9);
    EXPECT_TRUE(stack.getLayer(2)->isSelected());
    EXPECT_EQ(owner.renderRequests, 0);

    // One layer fewer gives 7 plus 3, which is 10 and just fits the frame's limit.
    stack.deleteLayer(stack.getLayer(8));
    EXPECT_TRUE(stack.loadLayerPreset(preset, &frameCallback));
    ASSERT_EQ(stack.getNumLayers(), 11);
    // The stack held indexes 0 to 7, so the preset takes 8, 9 and 10, at the top and not next to
    // the selected layer 2. The last entry ends up as the only selected layer, with strength 0.125
    // * 3 = 0.375.
    EXPECT_EQ(stack.getSelectedLayers(), juce::Array<Layer*>(stack.getLayer(10)));
    EXPECT_FLOAT_EQ(effectAt(10)->strength, 0.375f);
    EXPECT_EQ(stack.getLayer(10)->layerCallback, &frameCallback);
    EXPECT_EQ(owner.renderRequests, 1);
}

TEST_F(PersistenceFixture, PresetLayersWithoutSettingsKeepTheirOwnAndUnknownOnesAreSkipped)
{
    SxPropertySet preset;
    preset.setString("LayerCount", "999999999");
    preset.setString("ClassName0", "TestEffect");
    preset.setString("ClassName1", "Missing");
    preset.setString("ClassName2", "OtherTestLayer");
    preset.setString("SubLayerCount2", "1");
    preset.setString("SubLayerClassName2Sub0", "TestEffect");
    preset.setString("SubLayerEffectDictionary2Sub0", "<plist><dict></dict></plist>");

    EXPECT_TRUE(stack.loadLayerPreset(preset, &frameCallback));
    // The unknown entry 1 leaves no gap in the stack: entry 2 lands at index 2, right above entry
    // 0 at index 1.
    EXPECT_EQ(classKeys(), std::vector<juce::String>({ "TestBaseLayer", "TestEffect", "OtherTestLayer" }));
    EXPECT_FLOAT_EQ(effectAt(1)->strength, 0.5f);
    // With no settings entry, a preset layer's settings are not loaded at all, so it keeps the
    // values it was created with.
    EXPECT_EQ(effectAt(1)->loadCount, 0);
    // The sub layer entry is complete, but the layer it belongs to has no EffectDictionary2, and
    // the layer comes out without sub layers.
    EXPECT_TRUE(stack.getLayer(2)->subLayers.isEmpty());
}

TEST(LayerPrototypes, CreateByClassNameMakesNewInstancesOfTheFirstMatch)
{
    ScopedTestPrototypes prototypes;
    // The caller owns the layer it gets back, hence the unique_ptr.
    std::unique_ptr<Layer> made(createLayerByClassName("OtherTestLayer"));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made.get(), &prototypes.other);
    EXPECT_NE(dynamic_cast<OtherTestLayer*>(made.get()), nullptr);

    EXPECT_EQ(createLayerByClassName(""), nullptr);
    // Class names are matched with case, so a lower-case name finds nothing.
    EXPECT_EQ(createLayerByClassName("testeffect"), nullptr);
    // Sub layer classes are looked up apart from layer classes. The stack tests still load a
    // TestEffect sub layer with the same prototypes, so stack loading does not depend on this
    // lookup alone.
    EXPECT_EQ(createSubLayerByClassName("TestEffect"), nullptr);

    OtherTestLayer subClass;
    registerSubLayerClass(&subClass);
    std::unique_ptr<Layer> sub(createSubLayerByClassName("OtherTestLayer"));
    EXPECT_NE(sub, nullptr);
    // The registered prototype is a local object, so it must be unregistered before it goes out of
    // scope, or the registry would keep a dangling pointer. The check above uses EXPECT because a
    // failing ASSERT would return before reaching this call.
    unregisterLayerPrototype(&subClass);
}
