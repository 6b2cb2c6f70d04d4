// What the news server sends and the news cache holds: the list's lines and
// their ids, an item document, a cache file with its picture, and the bytes
// as a picture.
#include "fuzz/FuzzTarget.h"

#include "core/SxPropertySet.h"
#include "core/SxUntrustedText.h"
#include "online/SxNewsDocuments.h"
#include "online/SxNewsObject.h"

SX_FUZZ_TARGET(news_documents)
{
    SxFuzz::initialiseOnce();
    const juce::MemoryBlock bytes(data, size);

    for (const auto& line : readNewsListLines(bytes))
        newsItemIdFromAddress(line);

    SxNewsObject item("https://news.example/items/1.xml");
    if (const auto fields = readNewsItemDocument(bytes))
    {
        item.setFields(*fields);
        item.isShowable("tessarynart");
    }

    if (const auto xml = SxPropertySet::parseXmlText(SxUntrustedText::fromBytes(data, size)))
    {
        SxPropertySet set;
        set.fromPlistXml(*xml);
        SxNewsObject cached({});
        cached.loadFromPropertySet(set, "tessarynart");
        cached.getFileName();
        SxPropertySet saved;
        cached.saveToPropertySet(saved);
    }

    peekPictureSize(data, size);
    decodeNewsPicture(data, size);
    return 0;
}
