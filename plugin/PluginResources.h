#pragma once

#include <cstddef>
#include <cstdint>

// The resources through which a host finds, lists and scripts the filter,
// kept as byte tables in named sections of the library for a Windows build to
// turn into its resources.
struct ResourceTable
{
    const uint8_t* bytes;
    size_t size;
};

namespace PluginResources
{
    constexpr int16_t resourceId = 16000;

    // "PIPL" 16000: the property list.
    ResourceTable propertyList();
    // "AETE" 16000: the terminology.
    ResourceTable terminology();
    // The version texts as NUL-separated key and value pairs.
    ResourceTable versionInfo();

    inline constexpr char productName[] = "Tessaryn Plugin";
    inline constexpr char fileName[] = "Tessaryn Plugin.8bf";
    // The unique string of the terminology, our own.
    inline constexpr char terminologyGuid[] = "5E0C2A71-9B4D-4F38-A6E2-1D7B3C90F45A";
}

// "PLUGINDIALOG": the watch dialog as a table, in dialog units.
enum class DialogItemKind
{
    dialog,
    pushButton,
    progressBar
};

struct DialogItem
{
    DialogItemKind kind;
    const char* text;
    int id;
    int x, y, width, height;
    uint32_t styles;
};

namespace PluginDialogTemplate
{
    constexpr const char* name = "PLUGINDIALOG";
    constexpr const char* fontName = "MS Sans Serif";
    constexpr int fontPoints = 8;
    constexpr int cancelButtonId = 2;
    constexpr int progressBarId = 50;
    constexpr const char* progressBarClass = "msctls_progress32";

    constexpr DialogItem items[] = {
        { DialogItemKind::dialog, "Tessaryn Plugin", 0, 34, 40, 221, 25, 0x80C000C4u },
        { DialogItemKind::pushButton, "&Cancel", cancelButtonId, 177, 6, 34, 14, 0x50014000u },
        { DialogItemKind::progressBar, "", progressBarId, 11, 6, 162, 14, 0x50800009u },
    };
}
