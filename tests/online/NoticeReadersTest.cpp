/*
 * Checks how a notice is read, filtered and given its picture. A notice is filled either from the
 * text of a downloaded document or from a stored property set, and passesFilter then decides
 * whether it may be shown. Only the document route splits the blacklist into the entries that can
 * hold a notice back; the stored route keeps it as plain text. The static helpers for ids, picture
 * fitting and picture decoding are tested without a notice object.
 */
#include "core/SxPropertySet.h"
#include "online/SxAdvertisementCallback.h"
#include "online/SxAdvertisementClass.h"
#include "online/SxKorvNotification.h"

#include <gtest/gtest.h>

namespace
{
    // Gives the notices the product name that blacklists are matched against, and collects page
    // addresses instead of opening them.
    class ProductCallback : public SxAdvertisementCallback
    {
    public:
        bool openNoticePage(const juce::String& address) override
        {
            opened.add(address);
            return true;
        }
        juce::String getProductIdentifier() const override { return "tessarynart"; }
        juce::StringArray opened;
    };

    // The property set writes the XML itself, so the values need no escaping by hand and the text
    // has the form the reader expects.
    juce::String plist(std::initializer_list<std::pair<const char*, juce::String>> pairs)
    {
        SxPropertySet set;
        for (const auto& [key, value] : pairs)
            set.setString(key, value);
        return set.toPlistXml()->toString();
    }

    // Produces the text form that the "image" key holds: the byte count, a dot, then JUCE's base64
    // characters.
    juce::String pngAsMemoryBlockText(int width, int height)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        juce::MemoryOutputStream bytes;
        juce::PNGImageFormat().writeImageToStream(image, bytes);
        return bytes.getMemoryBlock().toBase64Encoding();
    }
}

TEST(NoticeIdTest, OnlyPlainShortIdsNameFiles)
{
    // Letters, digits, hyphen, underscore and single dots are accepted, and one character is long
    // enough.
    for (const char* good : { "n1", "A-b_c.9", "spring.2026", "x" })
        EXPECT_TRUE(SxKorvNotification::isAcceptableId(good)) << good;
    // 64 characters is the longest id accepted; the same string with one more "a" is the first to
    // be refused for its length.
    const juce::String longest = juce::String::repeatedString("a", 64);
    EXPECT_TRUE(SxKorvNotification::isAcceptableId(longest));
    // The refused ids include path separators, a drive-style colon, a wildcard, blanks, a line end
    // and a letter outside ASCII. Two dots in a row are refused even inside a name, as in "a..b",
    // while the single dot in "spring.2026" passes.
    for (const juce::String bad : { juce::String(), longest + "a", juce::String("../n1"), juce::String(".."),
                                    juce::String("a..b"), juce::String("a/b"), juce::String("a\\b"),
                                    juce::String("n 1"), juce::String("n1\n"), juce::String("caf\u00e9"),
                                    juce::String("a:b"), juce::String("*") })
        EXPECT_FALSE(SxKorvNotification::isAcceptableId(bad)) << bad;
}

TEST(NoticeFitTest, PicturesFitInto512KeepingTheirAspectInIntegers)
{
    // The longer side becomes 512 and the other is scaled in integers, rounding down: 400 x 800
    // gives 400 * 512 / 800 = 256, and 3 x 1000 gives 1536 / 1000 = 1. Smaller pictures are
    // enlarged, so 100 x 50 becomes 512 x 256. A size with a zero side comes back unchanged.
    struct Case { int width, height, fittedWidth, fittedHeight; };
    for (const auto& c : { Case { 400, 800, 256, 512 }, Case { 1024, 512, 512, 256 }, Case { 100, 50, 512, 256 },
                           Case { 512, 512, 512, 512 }, Case { 3, 1000, 1, 512 }, Case { 1000, 3, 512, 1 },
                           Case { 0, 40, 0, 40 }, Case { 40, 0, 40, 0 }, Case { 4096, 4096, 512, 512 } })
    {
        const auto fitted = SxAdvertisementClass::fitNoticePicture(c.width, c.height);
        EXPECT_EQ(fitted.getWidth(), c.fittedWidth) << c.width << " x " << c.height;
        EXPECT_EQ(fitted.getHeight(), c.fittedHeight) << c.width << " x " << c.height;
    }
}

TEST(NoticeDocumentTest, TheDocumentGivesItsFourKeysAndSplitsTheBlacklistAtEveryComma)
{
    ProductCallback frame;
    SxKorvNotification notice("http://127.0.0.1/notify", &frame, nullptr);
    ASSERT_TRUE(notice.readNoticeDocument(plist({ { "notificationID", "n1" },
                                                  { "imageURL", "http://127.0.0.1/p.png" },
                                                  { "navigateToURL", "https://example.org/offer" },
                                                  { "blacklist", " other , ,TESSARYNART " },
                                                  { "productID", "ignored" } })));
    EXPECT_EQ(notice.getNotificationID(), "n1");
    EXPECT_EQ(notice.getImageURL(), "http://127.0.0.1/p.png");
    EXPECT_EQ(notice.getNavigateToURL(), "https://example.org/offer");
    // A productID in the downloaded document is not taken over; the reminder test below shows that
    // a stored set does supply it.
    EXPECT_EQ(notice.getProductID(), "");
    // Entries are trimmed but keep their case, and the blank between two commas stays as an empty
    // entry.
    EXPECT_EQ(notice.getBlacklistEntries(), juce::StringArray({ "other", "", "TESSARYNART" }));

    // Text that is no property set leaves everything as it was.
    for (const char* broken : { "", "not xml", "<plist><dict><key>x", "<!DOCTYPE x [<!ENTITY a \"b\">]><a/>" })
    {
        // The same notice is read into again, so the id from the good document must survive each
        // failed attempt.
        EXPECT_FALSE(notice.readNoticeDocument(broken)) << broken;
        EXPECT_EQ(notice.getNotificationID(), "n1") << broken;
    }
}

TEST(NoticeDocumentTest, ADownloadedBlacklistNamingTheProductKeepsTheNoticeBack)
{
    ProductCallback frame;
    struct Case { const char* blacklist; bool shown; };
    // An entry that is a shortened form of the product's name blocks it, but a longer one does
    // not: "tessaryn" holds tessarynart back and "tessarynartpro" lets it through. "a," is split
    // into "a" and an empty entry and blocks as well.
    for (const auto& c : { Case { "", true }, Case { "other", true }, Case { " other , TESSARYNART ", false },
                           Case { "tessaryn", false }, Case { "a,", false }, Case { "tessarynartpro", true } })
    {
        // A new notice for each row, so no blacklist entries carry over from the row before.
        SxKorvNotification notice({}, &frame, nullptr);
        ASSERT_TRUE(notice.readNoticeDocument(plist({ { "notificationID", "n1" }, { "blacklist", c.blacklist } })));
        EXPECT_EQ(notice.passesFilter(), c.shown) << c.blacklist;
    }

    // The id is checked before anything else.
    SxKorvNotification unnamed({}, &frame, nullptr);
    // Reading succeeds even with an id that is unfit for a file name; it is passesFilter that
    // turns the notice down. Code that uses the id must therefore ask the filter first. No
    // blacklist is given, so nothing else can be the cause.
    ASSERT_TRUE(unnamed.readNoticeDocument(plist({ { "notificationID", "../escape" } })));
    EXPECT_FALSE(unnamed.passesFilter());
}

TEST(NoticeReminderTest, AReminderReadsItsKeysAndItsPictureButNeverItsBlacklist)
{
    ProductCallback frame;
    SxPropertySet set;
    set.setString("notificationID", "r1");
    set.setString("image", pngAsMemoryBlockText(30, 20));
    // Names the running product on purpose: in a downloaded document this would hold the notice
    // back, in a stored reminder it must not.
    set.setString("blacklist", "tessarynart");
    set.setString("notificationURL", "http://127.0.0.1/notify");
    set.setString("imageURL", "http://127.0.0.1/r1.png");
    set.setString("navigateToURL", "https://example.org/r1");
    set.setString("productID", "tessarynart");

    SxKorvNotification reminder({}, &frame, nullptr);
    reminder.loadFromPropertySet(set);
    EXPECT_EQ(reminder.getNotificationID(), "r1");
    EXPECT_EQ(reminder.getNoticeAddress(), "http://127.0.0.1/notify");
    EXPECT_EQ(reminder.getImageURL(), "http://127.0.0.1/r1.png");
    EXPECT_EQ(reminder.getNavigateToURL(), "https://example.org/r1");
    EXPECT_EQ(reminder.getProductID(), "tessarynart");
    EXPECT_EQ(reminder.getBlacklist(), "tessarynart");
    // The text is kept but not split. With no entries to compare, the filter passes.
    EXPECT_TRUE(reminder.getBlacklistEntries().isEmpty());
    EXPECT_TRUE(reminder.passesFilter());
    ASSERT_TRUE(reminder.hasPicture());
    EXPECT_EQ(reminder.getPicture().getWidth(), 30);
    EXPECT_EQ(reminder.getPicture().getHeight(), 20);

    // Without an id the picture is not decoded; undecodable text gives none.
    for (const auto& [id, image] : { std::pair<juce::String, juce::String> { "", pngAsMemoryBlockText(4, 4) },
                                     std::pair<juce::String, juce::String> { "r2", "12.notbase64!!" },
                                     std::pair<juce::String, juce::String> { "r3", juce::MemoryBlock("junk", 4).toBase64Encoding() },
                                     // A stated count that would wrap round to nearly 2^64 bytes.
                                     std::pair<juce::String, juce::String> { "r4", "-1200000000." + pngAsMemoryBlockText(4, 4).fromFirstOccurrenceOf(".", false, false) } })
    {
        // Each row has one reason to fail: a good picture without an id, a count followed by
        // characters that are not base64, four well-encoded bytes that are no picture, and a
        // negative count before otherwise valid characters.
        SxPropertySet other;
        other.setString("notificationID", id);
        other.setString("image", image);
        SxKorvNotification notice({}, &frame, nullptr);
        notice.loadFromPropertySet(other);
        EXPECT_FALSE(notice.hasPicture()) << id;
    }
}

TEST(NoticePictureTest, PicturesAboveTheNoticeBoundsAreNotDecoded)
{
    auto encode = [](int width, int height)
    {
        juce::Image image(juce::Image::RGB, width, height, true);
        juce::MemoryOutputStream bytes;
        juce::PNGImageFormat().writeImageToStream(image, bytes);
        return bytes.getMemoryBlock();
    };
    const auto small = encode(400, 800);
    // The height is still 800, so decoding does not scale; fitting into 512 is a separate step.
    EXPECT_EQ(SxKorvNotification::decodePicture(small.getData(), small.getSize()).getHeight(), 800);
    // 4097 x 4097 is past the notices' pixel bound, though far below the
    // program's own.
    const auto large = encode(4097, 4097);
    // 4097 x 4097 is 16785409 pixels, while the accepted picture above has 320000. The refusal
    // shows as an invalid image, the same result as for bytes that are no picture.
    EXPECT_FALSE(SxKorvNotification::decodePicture(large.getData(), large.getSize()).isValid());
    EXPECT_FALSE(SxKorvNotification::decodePicture("junk", 4).isValid());
}
