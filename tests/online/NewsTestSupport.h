/*
 * Supplies tests with generated PNG bytes, item documents in plist form, plain-text server answers
 * and a callback that records what it is told. A test describes a news item as an Item, and
 * itemDocument turns it into XML using the base address the test passes in. The functions are
 * inline because several test files include this header.
 */
#pragma once

#include "online/SxNewsController.h"
#include "tests/support/LoopbackHttpServer.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <utility>
#include <vector>

namespace newstest
{
    inline constexpr const char* product = "tessarynart";

    inline juce::MemoryBlock pngOf(int width, int height, juce::Colour colour = juce::Colours::orange)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        image.clear(image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream(image, out);
        return out.getMemoryBlock();
    }

    struct Item
    {
        // The sixth field, imageAddress, is no parameter: it starts empty and has to be assigned
        // afterwards by a test that wants it.
        Item(int newsId, std::string pathOfImage, std::string pageAddress = "https://www.korvalin.com/news",
             std::string black = {}, std::string white = {})
            : id(newsId), imagePath(std::move(pathOfImage)), page(std::move(pageAddress)), blacklist(std::move(black)),
              whitelist(std::move(white))
        {
        }

        int id;
        std::string imagePath; // on the server; empty: no "imageURL"
        std::string page;
        std::string blacklist;
        std::string whitelist;
        std::string imageAddress; // used as it is when set, instead of imagePath
    };

    inline std::string itemDocument(const juce::String& base, const Item& item)
    {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist><dict>";
        // Only the ampersand is escaped, so a value holding an opening angle bracket would make
        // the document malformed.
        auto add = [&](const std::string& key, const std::string& value) {
            xml += "<key>" + key + "</key><string>" + juce::String(value).replace("&", "&amp;").toStdString() + "</string>";
        };
        // The id is written as a string element like the other values, not as a plist integer.
        add("newsID", std::to_string(item.id));
        if (! item.imageAddress.empty())
            add("imageURL", item.imageAddress);
        else if (! item.imagePath.empty())
            add("imageURL", (base + juce::String(item.imagePath)).toStdString());
        add("navigateToURL", item.page);
        add("blacklistString", item.blacklist);
        add("whitelistString", item.whitelist);
        return xml + "</dict></plist>";
    }

    inline LoopbackHttpServer::Answer text(const std::string& body, int status = 200)
    {
        LoopbackHttpServer::Answer answer;
        answer.status = status;
        answer.body = body;
        answer.contentType = "text/plain";
        return answer;
    }

    // Records what the controller tells the frame.
    struct RecordingCallback : SxNewsControllerCallback
    {
        // Keeps the pairs in call order, so a test can check the sequence of updates and not just
        // the last one.
        void newsCountChanged(int total, int unread) override { counts.emplace_back(total, unread); }
        bool openNewsPage(const juce::String& address) override
        {
            // Notes the address and reports success without opening a browser.
            pages.add(address);
            return true;
        }

        std::vector<std::pair<int, int>> counts;
        juce::StringArray pages;
    };
}
