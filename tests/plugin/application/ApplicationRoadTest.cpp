// The whole road with the built program: the test host drives the real
// library, which starts "Tessaryn Art" from a programs folder of the test's
// own, under the test's X server, with a home, settings folder and runtime
// folder of its own. The program replays the effect's settings by itself, or
// opens for editing until the plug-in's window is cancelled.

// gtest comes before the X headers, whose macros (None, Bool) break it.
#include <gtest/gtest.h>

#include "DialogDriver.h"
#include "FakeApplicationInstall.h"
#include "PluginTestSupport.h"
#include "TestHost.h"

#include "core/SxPropertySet.h"
#include "layers/effect/TessarynEffect.h"

#include <csignal>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace
{
    constexpr DescriptorKey settingsKey = 0x61655341; // 'aeSA'
    constexpr const char* dialogCaption = "Tessaryn Plugin";
    // A wide strip: its working copy in the program (the longer side enlarged
    // to the preview box) keeps the renders quick.
    constexpr int16_t documentWidth = 96, documentHeight = 8;
    // A start-up, a full-size render on the software renderer and the hand-back,
    // on a loaded machine.
    constexpr int applicationRunMs = 240000;

    std::string effectSettingsText()
    {
        TessarynEffect effect;
        SxPropertySet settings;
        effect.saveSettings(settings, false);
        settings.setString("EffectName", effect.getEffectName());
        return settings.toPlistXml()->toString().toStdString();
    }

    TestSelection nothingSelected()
    {
        TestSelection selection;
        selection.filterRect = { 0, 0, documentHeight, documentWidth };
        selection.maskRowBytes = documentWidth;
        selection.mask.assign(size_t(documentWidth) * documentHeight, 0);
        return selection;
    }

    // 16-bit samples spread over the host's whole range 0..32768.
    TestDocument sixteenBitDocument()
    {
        TestDocument document = TestDocument::counting(documentWidth, documentHeight, hostImageModeRgb16, 3);
        for (size_t sample = 0; sample * 2 < document.pixels.size(); ++sample)
        {
            const uint16_t value = uint16_t(sample * 1009 % 32769);
            document.pixels[sample * 2] = uint8_t(value & 0xff);
            document.pixels[sample * 2 + 1] = uint8_t(value >> 8);
        }
        return document;
    }

    class ApplicationRoadTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "no X display: the program needs one";
            // The program is single-instance per user through its runtime folder.
            ASSERT_EQ(mkdir(runtimeFolder.c_str(), 0700), 0);
            ASSERT_TRUE(programs.installLinkTo(SX_PROGRAM_PATH));
        }

        // A failed run may leave the program behind.
        void TearDown() override
        {
            for (const pid_t child : childrenRunning(SX_PROGRAM_PATH))
            {
                kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
            }
        }

        void replaySettings(TestHost& host, const std::string& text)
        {
            host.setDescriptor({ { settingsKey, text } });
            host.descriptorParameters().playInfo = 0;
            host.descriptorParameters().recordInfo = 1;
        }

        // Parameters, prepare and start, as the host calls them.
        int16_t start(TestHost& host)
        {
            host.prepareRecord();
            EXPECT_EQ(host.call(pluginSelectorParameters, 0), 0);
            EXPECT_EQ(host.call(pluginSelectorPrepare, 0), 0);
            return host.call(pluginSelectorStart, 0);
        }

        // The rest of a successful run: continue until the rectangles are
        // empty (its advanceState call puts the output into the document),
        // then finish.
        void continueAndFinish(TestHost& host)
        {
            for (int i = 0; i < TestHost::continueLimit && ! (isEmptyRect(host.record().inRect)
                                                             && isEmptyRect(host.record().outRect));
                 ++i)
                ASSERT_EQ(host.call(pluginSelectorContinue, 0), pluginResultSuccess);
            host.call(pluginSelectorFinish, 0);
        }

        TemporaryHome home;
        std::string runtimeFolder = home.file("runtime");
        std::string settingsFolder = home.file("settings");
        ScopedEnvironmentVariable settingsVariable { "XDG_CONFIG_HOME", settingsFolder.c_str() };
        ScopedEnvironmentVariable runtimeVariable { "XDG_RUNTIME_DIR", runtimeFolder.c_str() };
        FakeApplicationInstall programs;
        PluginLibrary library { TESSARYN_PLUGIN_LIBRARY };
    };
}

TEST_F(ApplicationRoadTest, AReplayHandsBackTheEffectsResultAndRecordsTheProgramsSettings)
{
    TestHost host { library.main, TestDocument::counting(documentWidth, documentHeight, hostImageModeRgb, 3) };
    const Bytes input = host.document().pixels;
    ASSERT_EQ(input.size(), size_t(documentWidth) * documentHeight * 3);
    replaySettings(host, effectSettingsText());

    ASSERT_EQ(start(host), pluginResultSuccess);
    EXPECT_TRUE(childrenRunning(SX_PROGRAM_PATH).empty());
    EXPECT_TRUE(zombieChildren().empty());
    ASSERT_EQ(host.call(pluginSelectorContinue, 0), pluginResultSuccess);
    ASSERT_TRUE(isEmptyRect(host.record().inRect) && isEmptyRect(host.record().outRect));
    continueAndFinish(host);

    const Bytes& output = host.document().pixels;
    ASSERT_EQ(output.size(), input.size());
    const auto differing = std::inner_product(output.begin(), output.end(), input.begin(), size_t(0), std::plus<>(),
                                              [](uint8_t a, uint8_t b) { return size_t(a != b); });
    EXPECT_GT(differing, input.size() / 4);

    for (const char* gone : { ".KorvImg.dat", ".KorvFlag.dat", ".KorvData.dat", ".KorvHandOff.lock" })
        EXPECT_FALSE(fileExists(home.file(gone))) << gone;
    EXPECT_EQ(host.record().haveMask, 0);
    EXPECT_EQ(host.descriptorParameters().recordInfo, 0);
    const auto recorded = host.currentDescriptor();
    ASSERT_TRUE(recorded.has_value());
    ASSERT_EQ(recorded->size(), 1u);
    EXPECT_EQ(recorded->front().first, settingsKey);
    const std::string& text = recorded->front().second;
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
    EXPECT_NE(text.find("<plist>"), std::string::npos);
    EXPECT_NE(text.find("<key>EffectName</key>"), std::string::npos);
    EXPECT_NE(text.find("<string>Tessaryn</string>"), std::string::npos);
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST_F(ApplicationRoadTest, WhatTheHostProtectsAndItsSixteenBitRangeSurviveTheReplay)
{
    struct Case
    {
        const char* what;
        TestDocument document;
        std::optional<TestSelection> selection;
    };
    const Case cases[] = {
        { "a selection whose mask bytes are all 0",
          TestDocument::counting(documentWidth, documentHeight, hostImageModeRgb, 3), nothingSelected() },
        { "16-bit RGB", sixteenBitDocument(), std::nullopt },
    };
    const std::string settings = effectSettingsText();
    for (const Case& c : cases)
    {
        TestHost host { library.main, c.document };
        host.document().selection = c.selection;
        replaySettings(host, settings);
        ASSERT_EQ(start(host), pluginResultSuccess) << c.what;
        continueAndFinish(host);

        // The program handed a result back (and its settings with it).
        const auto recorded = host.currentDescriptor();
        ASSERT_TRUE(recorded.has_value() && recorded->size() == 1) << c.what;
        EXPECT_NE(recorded->front().second.find("<key>EffectName</key>"), std::string::npos) << c.what;
        const Bytes& output = host.document().pixels;
        if (c.selection)
            EXPECT_EQ(output, c.document.pixels) << c.what;
        else
        {
            EXPECT_NE(output, c.document.pixels) << c.what;
            for (size_t sample = 0; sample * 2 < output.size(); ++sample)
                ASSERT_LE(output[sample * 2] | output[sample * 2 + 1] << 8, 32768) << c.what << ", sample " << sample;
        }
        EXPECT_TRUE(zombieChildren().empty()) << c.what;
    }
}

TEST_F(ApplicationRoadTest, InEditModeEscOnThePlugInsWindowEndsTheProgramAndLeavesTheDocument)
{
    DialogDriver driver;
    ASSERT_TRUE(driver.connected());
    TestHost host { library.main, TestDocument::counting(documentWidth, documentHeight, hostImageModeRgb, 3) };
    const Bytes input = host.document().pixels;
    host.setDescriptor({ { settingsKey, effectSettingsText() } });
    host.descriptorParameters().playInfo = playInfoShowDialog;

    int16_t result = 0;
    std::thread runner([&] { result = start(host); });
    pid_t application = 0;
    Window applicationWindow = 0, dialog = 0;
    const bool shown = waitUntil([&] {
        const auto running = childrenRunning(SX_PROGRAM_PATH);
        application = running.empty() ? 0 : running.front();
        // The program has taken the host's image once its file is gone.
        return application != 0 && (applicationWindow = driver.findMappedWindowOf(application)) != 0
               && (dialog = driver.findMappedWindow(dialogCaption)) != 0 && ! fileExists(home.file(".KorvImg.dat"));
    }, applicationRunMs);
    if (! shown)
    {
        // Let start return rather than hang: the program's end ends the dialog.
        for (const pid_t child : childrenRunning(SX_PROGRAM_PATH))
            kill(child, SIGKILL);
        runner.join();
        FAIL() << "the program's window or the plug-in's did not show";
    }

    EXPECT_EQ(driver.titleOf(applicationWindow), "Tessaryn Art");
    driver.sendKey(dialog, "Escape");
    runner.join();
    EXPECT_EQ(result, pluginResultUserCancelled);
    EXPECT_FALSE(processExists(application));
    EXPECT_TRUE(zombieChildren().empty());
    EXPECT_TRUE(isEmptyRect(host.record().inRect) && isEmptyRect(host.record().outRect)
                && isEmptyRect(host.record().maskRect));
    EXPECT_EQ(host.document().pixels, input);
}
