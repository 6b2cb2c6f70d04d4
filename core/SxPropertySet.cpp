/*
 * Keeps string pairs, counted references to images and copies of child sets, and turns them into
 * plist XML, a byte stream or a tagged binary file and back. Each image list runs parallel to an
 * array of paths, so the helpers at the top change both together and index i stays the same entry
 * in each. For XML, images are folded into numbered keys of a working copy; reading decodes those
 * keys and deletes them from the pairs. The binary file puts a four-byte tag before the byte
 * stream and, like it, carries pairs alone.
 */
#include "SxPropertySet.h"

#include "SxImageAlphaByte.h"
#include "platform/AtomicFileWriter.h"
#include "SxImageRgbaBytes.h"
#include "SxImageStorage.h"
#include "SxInflationLimit.h"
#include "SxUntrustedText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
    // JUCE's writeInt puts the low byte first, so 0x504F5250 goes out as the bytes 50 52 4F 50,
    // the letters P, R, O, P. readInt reverses this, so loadBinaryFile can compare the tag as one
    // number.
    constexpr int plainFileTag = 0x504F5250;      // "PROP" in file order
    constexpr int compressedFileTag = 0x50525043; // "CPRP" in file order
    constexpr int readBufferSize = 231072;

    // Our plists are three levels deep; anything far deeper is hostile input
    // that would only exhaust the recursive parser's stack.
    constexpr int maxXmlNesting = 256;

    // These names are part of the stored plist format: with a changed one, images in existing
    // documents would no longer be found and their data would stay behind as ordinary pairs.
    const juce::String imageCountKey("propertyImageCount");
    const juce::String imagePrefix("propertyImage");
    const juce::String imagePathPrefix("propertyPath");
    const juce::String alphaCountKey("propertyAlphaImageCount");
    const juce::String alphaPrefix("propertyAlphaImage");
    const juce::String alphaPathPrefix("propertyAlphaPath");

    // Element children only: whitespace and stray text between elements are skipped.
    std::vector<const juce::XmlElement*> elementChildren(const juce::XmlElement& parent)
    {
        std::vector<const juce::XmlElement*> result;
        for (auto* child : parent.getChildIterator())
            if (! child->isTextElement())
                result.push_back(child);
        return result;
    }

    template <typename Image>
    void releaseEntries(std::vector<Image*>& list) noexcept
    {
        for (auto* image : list)
            if (image != nullptr)
                image->release();
        list.clear();
    }

    template <typename Image>
    void appendRetained(std::vector<Image*>& list, juce::StringArray& paths,
                        const std::vector<Image*>& sourceList, const juce::StringArray& sourcePaths)
    {
        for (size_t i = 0; i < sourceList.size(); ++i)
        {
            sourceList[i]->retain();
            list.push_back(sourceList[i]);
            paths.add(sourcePaths[(int) i]);
        }
    }

    // The path identifies an entry, not the pointer: one image added under two paths gets two
    // entries and two references. A null image or a taken path returns before retain, so no
    // reference is taken.
    template <typename Image>
    void addRetained(std::vector<Image*>& list, juce::StringArray& paths, Image* image, const juce::String& path)
    {
        if (image == nullptr || paths.contains(path))
            return;
        image->retain();
        list.push_back(image);
        paths.add(path);
    }

    // Drops the first entry holding the pointer; the same image under another path keeps its entry
    // and reference. An unlisted pointer is left alone, so the set never gives back a reference it
    // does not hold.
    template <typename Image>
    void removeByPointer(std::vector<Image*>& list, juce::StringArray& paths, Image* image)
    {
        const auto found = std::find(list.begin(), list.end(), image);
        if (image == nullptr || found == list.end())
            return;
        const auto index = (int) (found - list.begin());
        list.erase(found);
        paths.remove(index);
        image->release();
    }

    template <typename Image>
    Image* findByPath(const std::vector<Image*>& list, const juce::StringArray& paths, const juce::String& path)
    {
        const int index = paths.indexOf(path);
        return index >= 0 ? list[(size_t) index] : nullptr;
    }

    // Writes the images of one list into the working copy under their
    // numbered keys, after the keys the set already has.
    template <typename Image>
    void foldImagesIntoKeys(SxPropertySet& copy, const std::vector<Image*>& list, const juce::StringArray& paths,
                            const juce::String& countKey, const juce::String& prefix, const juce::String& pathPrefix)
    {
        if (list.empty())
            return;

        copy.setInt(countKey, (int) list.size());
        for (size_t i = 0; i < list.size(); ++i)
        {
            const juce::String index((int) i);
            list[i]->saveToPropertySet(copy, prefix + index);
            copy.setString(pathPrefix + index, paths[(int) i]);
        }
    }

    void removeImageKeys(SxPropertySet& set, const juce::String& imageKeyPrefix, const juce::String& pathKey)
    {
        set.removeValue(imageKeyPrefix + "_data");
        set.removeValue(imageKeyPrefix + "_width");
        set.removeValue(imageKeyPrefix + "_height");
        set.removeValue(pathKey);
    }

    // Decodes the numbered images of one list out of the keys. The count
    // comes from outside, so the loop is bounded by the keys actually present
    // (every image needs at least its "_data" key).
    template <typename Image, typename Loader>
    void unfoldImagesFromKeys(SxPropertySet& set, std::vector<Image*>& list, juce::StringArray& paths,
                              const juce::String& countKey, const juce::String& prefix,
                              const juce::String& pathPrefix, Loader load)
    {
        const int claimed = set.readInt(countKey, 0);
        // A claimed count of 1000000 in a set of 9 pairs gives 9 turns, and a negative one gives
        // none. The bound is taken once, before removeImageKeys starts to shrink the pair list.
        const int count = std::min(claimed, set.getAllProperties().size());

        for (int i = 0; i < count; ++i)
        {
            const juce::String index(i);
            const auto keyPrefix = prefix + index;
            const auto pathKey = pathPrefix + index;

            Image* image = load(set, keyPrefix);
            const auto path = set.getValue(pathKey);

            // The loader hands over a reference, so a non-null image must end up either listed or
            // released. Refusing a listed path keeps the paths unique, as addRetained does.
            if (image != nullptr && image->isValid() && ! paths.contains(path))
            {
                list.push_back(image);   // takes over the decoder's reference
                paths.add(path);
            }
            else if (image != nullptr)
            {
                image->release();
            }

            // Runs for failed images too, so their encoded data does not linger among the ordinary
            // pairs. It must follow load and the path lookup, which read these keys.
            removeImageKeys(set, keyPrefix, pathKey);
        }
    }
}

SxPropertySet::SxPropertySet() : juce::PropertySet(false) {}

SxPropertySet::SxPropertySet(const SxPropertySet& other) : juce::PropertySet(other)
{
    copyListsFrom(other);
}

SxPropertySet& SxPropertySet::operator=(const SxPropertySet& other)
{
    // Without this test, assigning a set to itself would release its images and clear its children
    // before copying from them.
    if (this == &other)
        return *this;

    releaseAllImages();
    children.clear();
    childNames.clear();
    copyListsFrom(other);

    // The pairs come last because the base assignment calls propertyChanged; by then the images
    // and children already belong to the new state.
    juce::PropertySet::operator=(other);
    return *this;
}

SxPropertySet::~SxPropertySet()
{
    // The image vectors hold raw pointers, so their references are given back by hand; the
    // children free themselves through unique_ptr.
    releaseAllImages();
}

void SxPropertySet::releaseAllImages() noexcept
{
    releaseEntries(images);
    imagePaths.clear();
    releaseEntries(alphaImages);
    alphaPaths.clear();
}

// Appends without looking for duplicates, so the lists must be empty beforehand. Images are
// shared, while each child is copied through the copy constructor, which comes back here and so
// duplicates the whole tree below.
void SxPropertySet::copyListsFrom(const SxPropertySet& other)
{
    appendRetained(images, imagePaths, other.images, other.imagePaths);
    appendRetained(alphaImages, alphaPaths, other.alphaImages, other.alphaPaths);

    for (size_t i = 0; i < other.children.size(); ++i)
    {
        children.push_back(std::make_unique<SxPropertySet>(*other.children[i]));
        childNames.add(other.childNames[(int) i]);
    }
}

// Typed setters --------------------------------------------------------------

void SxPropertySet::setString(juce::StringRef key, const juce::String& text) { setValue(key, text); }

void SxPropertySet::setInt(juce::StringRef key, int value) { setValue(key, juce::String(value)); }

// 0.1f widened to double is slightly more than 0.1 but is still written as 0.1, while 1234567
// becomes 1.23457e+06 and loses its last digit.
void SxPropertySet::setFloat(juce::StringRef key, float value) { setValue(key, formatFloat((double) value)); }

void SxPropertySet::setBool(juce::StringRef key, bool value) { setValue(key, juce::String(value ? "1" : "0")); }

juce::String SxPropertySet::formatFloat(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%g", value);

    // The C library follows LC_NUMERIC; stored values always use a point.
    for (char* c = text; *c != 0; ++c)
        if (*c == ',')
            *c = '.';
    return juce::String(text);
}

// The colour 0x112233ff is stored as r 51, g 34, b 17 and a 255. getColourValue uses the same
// shifts, so the two must change together.
void SxPropertySet::setColourValue(juce::StringRef key, uint32_t colour)
{
    const juce::String base(key);
    setInt(base + ".r", (int) ((colour >> 8) & 0xff));
    setInt(base + ".g", (int) ((colour >> 16) & 0xff));
    setInt(base + ".b", (int) ((colour >> 24) & 0xff));
    setInt(base + ".a", (int) (colour & 0xff));
}

int SxPropertySet::readInt(juce::StringRef key, int fallback) const
{
    return readInt(*this, key, fallback);
}

double SxPropertySet::readNumber(juce::StringRef key, double fallback) const
{
    return readNumber(*this, key, fallback);
}

// A key that is present answers with its own text, even when that text is empty; the fallback
// number is for a key no set in the chain holds. containsKey looks at one set alone, so the
// recursion walks the chain.
int SxPropertySet::readInt(const juce::PropertySet& set, juce::StringRef key, int fallback)
{
    if (set.containsKey(key))
        return SxUntrustedText::readInt(set.getValue(key));
    const auto* further = set.getFallbackPropertySet();
    return further != nullptr ? readInt(*further, key, fallback) : fallback;
}

double SxPropertySet::readNumber(const juce::PropertySet& set, juce::StringRef key, double fallback)
{
    if (set.containsKey(key))
        return SxUntrustedText::readNumber(set.getValue(key));
    const auto* further = set.getFallbackPropertySet();
    return further != nullptr ? readNumber(*further, key, fallback) : fallback;
}

uint32_t SxPropertySet::getColourValue(juce::StringRef key, uint32_t defaultColour) const
{
    const juce::String base(key);
    // The mask keeps a stored number from spilling into the neighbouring channels: 300 becomes 44.
    // With a default of 0x112233ff, a missing ".r" gives 51, the default's own red.
    const auto channel = [&](const char* suffix, int shift)
    {
        const int fallback = (int) ((defaultColour >> shift) & 0xff);
        return ((uint32_t) readInt(base + suffix, fallback) & 0xffu) << shift;
    };
    return channel(".a", 0) | channel(".r", 8) | channel(".g", 16) | channel(".b", 24);
}

// Images ---------------------------------------------------------------------

void SxPropertySet::addImage(SxImageRgbaBytes* image, const juce::String& path)
{
    addRetained(images, imagePaths, image, path);
}

void SxPropertySet::addAlphaImage(SxImageAlphaByte* image, const juce::String& path)
{
    addRetained(alphaImages, alphaPaths, image, path);
}

void SxPropertySet::removeImage(SxImageRgbaBytes* image) { removeByPointer(images, imagePaths, image); }

void SxPropertySet::removeAlphaImage(SxImageAlphaByte* image) { removeByPointer(alphaImages, alphaPaths, image); }

SxImageRgbaBytes* SxPropertySet::getImageByPath(const juce::String& path) const
{
    return findByPath(images, imagePaths, path);
}

SxImageAlphaByte* SxPropertySet::getAlphaImageByPath(const juce::String& path) const
{
    return findByPath(alphaImages, alphaPaths, path);
}

// Null for an index outside the list, negative ones included. The pointer is borrowed, so a caller
// that keeps it beyond the entry's life here needs its own reference.
SxImageRgbaBytes* SxPropertySet::getImage(int index) const noexcept
{
    return index >= 0 && index < (int) images.size() ? images[(size_t) index] : nullptr;
}

SxImageAlphaByte* SxPropertySet::getAlphaImage(int index) const noexcept
{
    return index >= 0 && index < (int) alphaImages.size() ? alphaImages[(size_t) index] : nullptr;
}

// Children -------------------------------------------------------------------

void SxPropertySet::addChild(const SxPropertySet& child, const juce::String& name)
{
    if (childNames.contains(name))
        return;
    children.push_back(std::make_unique<SxPropertySet>(child));
    childNames.add(name);
}

SxPropertySet SxPropertySet::getChild(const juce::String& name) const
{
    const int index = childNames.indexOf(name);
    // Changes to the returned copy do not reach the stored child, and addChild will not put it
    // back under the same name, since that name is taken.
    return index >= 0 ? *children[(size_t) index] : SxPropertySet();
}

// Nested sets ----------------------------------------------------------------

void SxPropertySet::setPropertySetValue(juce::StringRef key, const SxPropertySet& set)
{
    // Images of the nested set travel inside the text as keys, but its children are left out,
    // since toPlistXml writes pairs and images only.
    const auto xml = set.toPlistXml();
    setValue(key, xml->toString(juce::XmlElement::TextFormat().singleLine()));
}

SxPropertySet SxPropertySet::getPropertySetValue(juce::StringRef key) const
{
    SxPropertySet result;
    if (const auto xml = parseXmlText(getValue(key)))
        result.fromPlistXml(*xml);
    return result;
}

std::unique_ptr<juce::XmlElement> SxPropertySet::parseXmlText(const juce::String& text)
{
    if (text.isEmpty() || ! SxUntrustedText::isSafeForXmlParser(text, maxXmlNesting))
        return nullptr;

    // The parser walks past the end of malformed UTF-8.
    juce::XmlDocument document(SxUntrustedText::repaired(text));
    // Values made only of spaces are values too.
    document.setEmptyTextElementsIgnored(false);
    return document.getDocumentElement();
}

// Plist XML ------------------------------------------------------------------

std::unique_ptr<juce::XmlElement> SxPropertySet::toPlistXml(const juce::String& /*rootName*/) const
{
    const juce::ScopedLock lock(getLock());

    // The folded image keys go into this copy, so encoded images never show up among the set's own
    // pairs. The references keys and values below point into it, so it must outlive the loop.
    SxPropertySet copy(*this);
    foldImagesIntoKeys(copy, images, imagePaths, imageCountKey, imagePrefix, imagePathPrefix);
    foldImagesIntoKeys(copy, alphaImages, alphaPaths, alphaCountKey, alphaPrefix, alphaPathPrefix);

    auto root = std::make_unique<juce::XmlElement>("plist");
    auto* dict = root->createNewChildElement("dict");

    const auto& pairs = copy.getAllProperties();
    const auto& keys = pairs.getAllKeys();
    const auto& values = pairs.getAllValues();

    for (int i = 0; i < keys.size(); ++i)
    {
        dict->createNewChildElement("key")->addTextElement(keys[i]);
        // An empty value still gets its element. Without it the next key would be read as this
        // key's value, because fromPlistXml pairs elements by position.
        auto* value = dict->createNewChildElement("string");
        if (values[i].isNotEmpty())
            value->addTextElement(values[i]);
    }
    return root;
}

void SxPropertySet::fromPlistXml(const juce::XmlElement& element)
{
    const juce::ScopedLock lock(getLock());
    // Empties the pairs only. Images already held stay, and a decoded image whose path matches one
    // of them is released again in unfoldImagesFromKeys.
    clear();

    const auto topLevel = elementChildren(element);
    if (! topLevel.empty())
    {
        auto& pairs = getAllProperties();
        const auto entries = elementChildren(*topLevel.front());

        // Elements are paired by position and their tag names are not checked. Of three elements,
        // the first two make a pair and the third becomes a key with an empty value; a repeated
        // key keeps its last value.
        for (size_t i = 0; i < entries.size(); i += 2)
        {
            const auto key = entries[i]->getAllSubText();
            const auto value = i + 1 < entries.size() ? entries[i + 1]->getAllSubText() : juce::String();
            if (key.isNotEmpty())
                pairs.set(key, value);
        }

        readImagesFromKeys();
    }

    // The pairs were set directly in the array, which notifies nobody, so the change is reported
    // here, once the images are in place too. When nothing was read, clear has already reported
    // any removal.
    if (getAllProperties().size() > 0)
        propertyChanged();
}

void SxPropertySet::readImagesFromKeys()
{
    unfoldImagesFromKeys(*this, images, imagePaths, imageCountKey, imagePrefix, imagePathPrefix,
                         [](const SxPropertySet& set, const juce::String& prefix)
                         { return loadImageFromPropertySet(set, prefix, false); });
    unfoldImagesFromKeys(*this, alphaImages, alphaPaths, alphaCountKey, alphaPrefix, alphaPathPrefix,
                         [](const SxPropertySet& set, const juce::String& prefix)
                         { return loadAlphaImageFromPropertySet(set, prefix, false); });
}

// Byte stream ----------------------------------------------------------------

bool SxPropertySet::writeToStream(juce::OutputStream& output) const
{
    const auto& pairs = pairList();
    const auto& keys = pairs.getAllKeys();
    const auto& values = pairs.getAllValues();

    // The first failed write ends the loop and becomes the answer, so true means that the count
    // and all pairs were accepted.
    bool ok = output.writeInt(keys.size());
    for (int i = 0; ok && i < keys.size(); ++i)
        ok = output.writeString(keys[i]) && output.writeString(values[i]);
    return ok;
}

void SxPropertySet::readFromStream(juce::InputStream& input)
{
    // The wrapper counts from the source's current position, so reading may begin in the middle of
    // a stream, as it does after the tag in loadBinaryFile.
    juce::BufferedInputStream buffered(input, readBufferSize);
    auto& pairs = getAllProperties();

    const int count = buffered.readInt();
    for (int i = 0; i < count && ! buffered.isExhausted(); ++i)
    {
        const auto key = SxUntrustedText::readString(buffered);
        const auto value = SxUntrustedText::readString(buffered);
        // A pair with an empty key is read, which moves the position past it, but not stored.
        // Unlike setValue, this does not call propertyChanged.
        if (key.isNotEmpty())
            pairs.set(key, value);
    }

    // The buffer reads ahead; leave a random-access source just after the
    // pairs so that whatever follows them in a container can be read next.
    if (input.getTotalLength() >= 0)
        input.setPosition(buffered.getPosition());
}

juce::MemoryBlock SxPropertySet::toMemoryBlock() const
{
    juce::MemoryOutputStream output(256);
    writeToStream(output);
    return output.getMemoryBlock();
}

// Binary file ----------------------------------------------------------------

bool SxPropertySet::saveBinaryFile(const juce::File& file, bool compressed) const
{
    if (file == juce::File() || file.isDirectory())
        return false;

    return AtomicFileWriter::write(file, [&](juce::OutputStream& output)
    {
        // The tag goes out before the compressor exists, so it stays uncompressed and
        // loadBinaryFile can tell the two forms apart before inflating anything.
        if (! output.writeInt(compressed ? compressedFileTag : plainFileTag))
            return false;
        if (! compressed)
            return writeToStream(output);

        juce::GZIPCompressorOutputStream zlib(output, 9);
        const bool ok = writeToStream(zlib);
        zlib.flush();
        return ok;
    });
}

SxPropertySet SxPropertySet::loadBinaryFile(const juce::File& file)
{
    SxPropertySet result;
    juce::FileInputStream input(file);
    if (! input.openedOk())
        return result;

    const int tag = input.readInt();
    if (tag == compressedFileTag)
    {
        // Inflated with a bound first: a few kilobytes can claim gigabytes.
        juce::MemoryBlock inflated;
        // A failed inflation gives an empty set, not the pairs that came through before the
        // failure.
        if (! SxInflationLimit::inflate(input, inflated))
            return result;
        // With false the stream reads the block in place instead of copying it, so inflated has to
        // outlive pairs.
        juce::MemoryInputStream pairs(inflated, false);
        result.readFromStream(pairs);
    }
    else if (input.setPosition(4))
    {
        result.readFromStream(input);
    }
    return result;
}
