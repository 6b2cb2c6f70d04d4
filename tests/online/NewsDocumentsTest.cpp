/*
 * Feeds literal addresses, address lists, picture bytes and item documents to the news readers and
 * checks what they give back. The first four tests call free functions that take text or raw
 * bytes. The last two drive SxNewsObject through SxPropertySet, which carries both the cached form
 * that is loaded and the one that is saved. Pictures and item documents are built by the newstest
 * helpers, so the expected sizes and values are known here. Each test builds its own data and may
 * run in any order.
 */
#include "online/SxNewsDocuments.h"
#include "online/SxNewsObject.h"

#include "core/SxPropertySet.h"
#include "tests/online/NewsTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

TEST(NewsDocuments, TakesOnlyWebAddressesEndingInANumericName)
{
    // An address counts when it is http or https in any letter case and its last path part is
    // digits, with or without an extension and query. "000123456.plist?x=1" gives 123456, as
    // leading zeros are dropped. Nine digits pass and ten do not, although 1234567890 would still
    // fit a 32-bit int. "1a" shows that a number at the front of the name is not enough.
    const struct
    {
        const char* line;
        int id; // -1: ignored
    } cases[] = {
        { "https://www.korvalin.com/news/items/101.xml", 101 },
        { "http://127.0.0.1:8080/items/7", 7 },
        { "HTTPS://host/a/b/000123456.plist?x=1", 123456 },
        { "https://host/items/123456789.xml", 123456789 },
        { "https://host/items/1234567890.xml", -1 },
        { "https://host/items/12345678901.xml", -1 },
        { "https://host/items/abc.xml", -1 },
        { "https://host/items/1a.xml", -1 },
        { "https://host/items/.xml", -1 },
        { "https://host/items/", -1 },
        { "https://host", -1 },
        { "file:///etc/passwd", -1 },
        { "file:///tmp/5.xml", -1 },
        { "ftp://127.0.0.1/5.xml", -1 },
        { "javascript:5", -1 },
        { "/items/5.xml", -1 },
        { "", -1 },
    };
    for (const auto& c : cases)
    {
        const auto id = newsItemIdFromAddress(c.line);
        // value_or folds "no id" into -1, so one int column can hold both outcomes.
        EXPECT_EQ(id.value_or(-1), c.id) << c.line;
    }
}

TEST(NewsDocuments, ListLinesAreTrimmedWithoutEmptyOnesAndCapped)
{
    // Blanks and a tab around the addresses, both kinds of line end and an empty line between
    // them: just two usable lines come out of this.
    juce::String list = "  https://h/1.xml \r\n\r\n\thttps://h/2.xml\n";
    // Adds 300 more lines to the two above, 302 in total. The test exercises the cap only while
    // maxListLines is below that.
    for (int i = 0; i < 300; ++i)
        list << "https://h/" << (i + 10) << ".xml\n";
    // The byte count leaves out the terminating zero, so the block holds the text alone, as a
    // downloaded body would.
    const auto lines = readNewsListLines(juce::MemoryBlock(list.toRawUTF8(), list.getNumBytesAsUTF8()));
    // An assertion that stops the test, because the next lines index into the array. That the
    // first two addresses are still in front shows that the cap cuts from the end.
    ASSERT_EQ(lines.size(), SxNewsLimits::maxListLines);
    EXPECT_EQ(lines[0], "https://h/1.xml");
    EXPECT_EQ(lines[1], "https://h/2.xml");
}

TEST(NewsDocuments, PicturesAreSizedFromTheirHeaderAndRefusedBeyondTheLimit)
{
    const auto png = newstest::pngOf(300, 150);
    // The size is read without a full decode; the decoder's own result is compared with the same
    // 300 x 150 below.
    const auto dimensions = peekPictureSize(png.getData(), png.getSize());
    ASSERT_TRUE(dimensions.has_value());
    EXPECT_EQ(*dimensions, juce::Point<int>(300, 150));
    EXPECT_EQ(decodeNewsPicture(png.getData(), png.getSize()).getBounds(), juce::Rectangle<int>(300, 150));

    juce::Image photo(juce::Image::RGB, 64, 48, true);
    juce::MemoryOutputStream jpeg;
    juce::JPEGImageFormat().writeImageToStream(photo, jpeg);
    // A failed peek yields the point 0, 0 here, which makes the comparison fail instead of reading
    // an empty optional.
    EXPECT_EQ(peekPictureSize(jpeg.getData(), jpeg.getDataSize()).value_or(juce::Point<int>()), juce::Point<int>(64, 48));

    // The header claims 100000 x 100000: refused before the decoder sees it.
    auto huge = png;
    // A PNG opens with an 8-byte signature, then the first chunk's 4-byte length and 4-byte type.
    // The width therefore starts at byte 16 and the height at byte 20, both with the high byte
    // first. The write goes to a copy, since the intact png is used again further down.
    auto* ihdr = static_cast<juce::uint8*>(huge.getData()) + 16;
    for (int field = 0; field < 2; ++field)
    {
        const juce::uint32 side = 100000;
        ihdr[field * 4 + 0] = (juce::uint8) (side >> 24);
        ihdr[field * 4 + 1] = (juce::uint8) (side >> 16);
        ihdr[field * 4 + 2] = (juce::uint8) (side >> 8);
        ihdr[field * 4 + 3] = (juce::uint8) side;
    }
    EXPECT_TRUE(decodeNewsPicture(huge.getData(), huge.getSize()).isNull());
    // A genuine picture one pixel past the side limit. The height of 2 keeps it small, so it is
    // the side and not the pixel count that is tested.
    const auto wide = newstest::pngOf(SxNewsLimits::maxPictureSide + 1, 2);
    EXPECT_TRUE(decodeNewsPicture(wide.getData(), wide.getSize()).isNull());

    const char garbage[] = "GIF89a";
    EXPECT_TRUE(decodeNewsPicture(garbage, sizeof(garbage)).isNull());
    // 30 bytes reach just past the width and height, so the header can be read but there is no
    // pixel data behind it.
    EXPECT_TRUE(decodeNewsPicture(png.getData(), 30).isNull());
    EXPECT_TRUE(decodeNewsPicture(nullptr, 0).isNull());
}

TEST(NewsDocuments, ItemDocumentsAreReadFromPlistsOnly)
{
    // The port in the base address used below is only text here: nothing is fetched, the helper
    // just joins it with the image path.
    newstest::Item item { 101, "/101.png", "https://page", "foo,,bar", "" };
    const auto text = newstest::itemDocument("http://127.0.0.1:1", item);
    const auto fields = readNewsItemDocument(juce::MemoryBlock(text.data(), text.size()));
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->newsId, 101);
    EXPECT_EQ(fields->imageAddress, "http://127.0.0.1:1/101.png");
    EXPECT_EQ(fields->pageAddress, "https://page");
    // The list stays as it was sent, with the empty entry between the two commas. Splitting it is
    // left to the filter, where that entry matters.
    EXPECT_EQ(fields->blacklistString, "foo,,bar");

    // Besides empty and plain text, the samples cover well-formed XML with a different root, a
    // plist cut off inside its dict, and a long run of opening brackets. Each has to end in an
    // empty optional.
    for (const std::string& bad : std::vector<std::string> { "", "not xml", "<html><body/></html>",
                                                             "<plist><dict><key>newsID</key>", std::string(100, '<') })
        EXPECT_FALSE(readNewsItemDocument(juce::MemoryBlock(bad.data(), bad.size())).has_value()) << bad;
}

TEST(NewsObject, IsShowableFollowsTheBlackAndWhiteListsForTheProduct)
{
    // Entries are compared without regard to case or outer blanks, and part of the product's name
    // is enough: "Tessa" on the whitelist admits tessarynart. An empty entry matches too, so
    // "other," hides the item while "other" does not. A wholly empty string means there is no
    // list. A whitelist that has entries but no match hides the item, and so does a missing
    // address or picture address.
    const struct
    {
        const char* blacklist;
        const char* whitelist;
        const char* address;
        const char* image;
        bool shown;
    } cases[] = {
        { "", "", "https://h/1.xml", "https://h/1.png", true },
        { "other", "", "https://h/1.xml", "https://h/1.png", true },
        { " TESSARYNART ", "", "https://h/1.xml", "https://h/1.png", false },
        { "other,", "", "https://h/1.xml", "https://h/1.png", false },
        { "foo,,bar", "", "https://h/1.xml", "https://h/1.png", false },
        { "", "other", "https://h/1.xml", "https://h/1.png", false },
        { "", "other, Tessa", "https://h/1.xml", "https://h/1.png", true },
        { "", "", "https://h/1.xml", "", false },
        { "", "", "", "https://h/1.png", false },
    };
    for (const auto& c : cases)
    {
        // No newsID is set, so the rows that expect true show that the filter does not ask for
        // one.
        SxPropertySet set;
        set.setString("blacklistString", c.blacklist);
        set.setString("whitelistString", c.whitelist);
        set.setString("newsURL", c.address);
        set.setString("imageURL", c.image);
        SxNewsObject item({});
        item.loadFromPropertySet(set, newstest::product);
        EXPECT_EQ(item.isShowable(newstest::product), c.shown) << c.blacklist << " | " << c.whitelist << " | " << c.address
                                                               << " | " << c.image;
        // The product name gets the same trimming and case folding as the list entries, so a
        // differently written name must give the same answer.
        EXPECT_EQ(item.isShowable("  TessarynArt "), c.shown);
    }
}

TEST(NewsObject, CacheSetKeepsTheKeyOrderAndAJpegPicture)
{
    SxNewsItemFields fields;
    fields.newsId = 101;
    fields.imageAddress = "https://h/101.png";
    fields.pageAddress = "https://page";
    // This item gets its fields directly and no picture. It serves below as the one whose saved
    // set must lack the "image" key.
    SxNewsObject item("https://h/items/101.xml");
    item.setFields(fields);
    ASSERT_EQ(item.getFileName(), "101");

    const auto picture = newstest::pngOf(300, 150);
    SxPropertySet withPicture;
    withPicture.setString("newsURL", "https://h/items/101.xml");
    withPicture.setString("imageURL", "https://h/101.png");
    withPicture.setInt("newsID", 101);
    // JUCE's own base64 form: the byte count in decimal, a dot, then the encoded characters.
    withPicture.setString("image", picture.toBase64Encoding());
    SxNewsObject cached({});
    cached.loadFromPropertySet(withPicture, newstest::product);
    // With a null first argument and an empty second one, the picture has to come from the set
    // that was just loaded.
    ASSERT_TRUE(cached.prepareNewsImage(nullptr, {}, newstest::product));

    SxPropertySet saved;
    cached.saveToPropertySet(saved);
    // Comparing string arrays checks the order as well as the names, so moving a key in
    // saveToPropertySet fails here. The two lists and navigateToURL are written even though the
    // loaded set had none of them.
    EXPECT_EQ(saved.getAllProperties().getAllKeys(),
              juce::StringArray({ "newsID", "blacklistString", "whitelistString", "newsURL", "imageURL", "navigateToURL",
                                  "image" }));
    juce::MemoryBlock jpeg;
    ASSERT_TRUE(jpeg.fromBase64Encoding(saved.getValue("image")));
    // The picture went in as PNG and must come out as JPEG with its size unchanged. The stream
    // does not copy the block, so jpeg has to outlive it.
    juce::MemoryInputStream jpegStream(jpeg, false);
    EXPECT_TRUE(juce::JPEGImageFormat().canUnderstand(jpegStream));
    EXPECT_EQ(juce::ImageFileFormat::loadFrom(jpeg.getData(), jpeg.getSize()).getBounds(), juce::Rectangle<int>(300, 150));

    // No picture: no "image" key; a cache set with id 0 never decodes one.
    SxPropertySet bare;
    item.saveToPropertySet(bare);
    EXPECT_FALSE(bare.containsKey("image"));
    // Only the id changes; the picture text in the set is still good, so the null image is due to
    // the id alone.
    withPicture.setInt("newsID", 0);
    SxNewsObject zero({});
    zero.loadFromPropertySet(withPicture, newstest::product);
    EXPECT_TRUE(zero.getImage().isNull());

    // A stated picture size that would wrap round to nearly 2^64 bytes.
    withPicture.setInt("newsID", 101);
    // Replaces just the count in front of the dot and keeps the valid characters after it. The id
    // is put back to 101 first, because 0 would already be reason enough for a null image.
    withPicture.setString("image", "-1200000000." + picture.toBase64Encoding().fromFirstOccurrenceOf(".", false, false));
    SxNewsObject wrapped({});
    wrapped.loadFromPropertySet(withPicture, newstest::product);
    EXPECT_TRUE(wrapped.getImage().isNull());
}
