/*
 * Splits a colour-coded label raster into regions, keeps their pixels and neighbours, and can
 * merge, average and repaint them. construct drives the sequence: build regions and adjacency,
 * average each region's colour, snap the averages to the palette, then optionally merge equal
 * colours and paint. Three members must stay in step: regions owns the region objects by label,
 * labels lists the same labels in working order, and adjacency holds sorted neighbour lists.
 * mergeRegions updates all three, while a merge by palette colour leaves adjacency empty.
 */
#include "SxRegionMap.h"

#include "core/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace SxRegionMapDetail
{
    constexpr uint32_t white = 0xffffffu;
    // Labels are key + 1 and must fit three bytes. White would give 0x1000000, whose three low
    // bytes are 0, so it takes the key 0xfefefe and ends as label 0xfefeff, shared with any pixels
    // of that colour.
    constexpr uint32_t whiteStandIn = 0xfefefeu;
    // Above the largest possible RGB distance, about 441.7, so the first palette entry tried
    // replaces it.
    constexpr float farthest = 65535.0f;

    uint32_t keyAt(const SxImageRgbaBytes& image, int x, int y) noexcept
    {
        const uint8_t* p = image.getRow(y) + (size_t) x * 4;
        return ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
    }

    bool covers(const SxImageRgbaBytes& image, const SxImageRgbaBytes& labelImage) noexcept
    {
        return image.isValid() && image.width >= labelImage.width && image.height >= labelImage.height;
    }

    // The list must already be ascending for lower_bound: adding 7 to 2, 5, 9 gives 2, 5, 7, 9,
    // and adding 5 changes nothing.
    void addSortedOnce(std::vector<int32_t>& list, int32_t label)
    {
        const auto at = std::lower_bound(list.begin(), list.end(), label);
        if (at == list.end() || *at != label)
            list.insert(at, label);
    }

    void remove(std::vector<int32_t>& list, int32_t label)
    {
        list.erase(std::remove(list.begin(), list.end(), label), list.end());
    }

    uint32_t paletteRgb(uint32_t colour) noexcept
    {
        return ((colour >> 8) & 0xffu) << 16 | ((colour >> 16) & 0xffu) << 8 | ((colour >> 24) & 0xffu);
    }
}

std::pair<int32_t, int32_t> orderedLabelPair(int32_t a, int32_t b) noexcept { return { std::min(a, b), std::max(a, b) }; }

SxRegionMap::SxRegionMap(const SxImageRgbaBytes& colourSource, SxImageRgbaBytes& labelImage, SxImageRgbaBytes& output,
                         const SxPackedPalette& palette, bool paint, bool mergeByColor, int32_t seed)
{
    construct(colourSource, labelImage, output, palette, paint, mergeByColor, seed);
}

std::unique_ptr<SxRegionMap> SxRegionMap::withOutputFirst(SxImageRgbaBytes& output, const SxImageRgbaBytes& colourSource,
                                                          SxImageRgbaBytes& labelImage, const SxPackedPalette& palette,
                                                          bool paint, bool mergeByColor, int32_t seed)
{
    std::unique_ptr<SxRegionMap> map(new SxRegionMap());
    map->construct(colourSource, labelImage, output, palette, paint, mergeByColor, seed);
    return map;
}

void SxRegionMap::construct(const SxImageRgbaBytes& colourSource, SxImageRgbaBytes& labelImage,
                            SxImageRgbaBytes& output, const SxPackedPalette& palette, bool paint, bool mergeByColor,
                            int32_t seed)
{
    buildRegions(labelImage);
    const bool outputFits = SxRegionMapDetail::covers(output, labelImage);
    if (outputFits)
        output.clear();
    // Seeds the process-wide C generator even when there is no palette; paintLabelsRandom draws
    // from the same sequence.
    std::srand((unsigned int) seed);
    if (palette.empty() || ! SxRegionMapDetail::covers(colourSource, labelImage))
        return;
    computeMeanColors(colourSource);
    snapColorsToPalette(palette);
    // An output that does not cover the labels also means no merge by colour, not just no
    // painting.
    if (outputFits)
        recolorRegions(output, palette, paint, mergeByColor);
}

// Replaces the raster's colours by labels while it reads them, which buildAdjacency then relies
// on. A second call on the same raster would start from the shifted values and number the regions
// differently.
bool SxRegionMap::buildRegions(SxImageRgbaBytes& labelImage)
{
    clear();
    for (int y = 0; y < labelImage.height; ++y)
        for (int x = 0; x < labelImage.width; ++x)
        {
            uint32_t key = SxRegionMapDetail::keyAt(labelImage, x, y);
            if (key == SxRegionMapDetail::white)
                key = SxRegionMapDetail::whiteStandIn;
            const int32_t label = (int32_t) key + 1;
            uint8_t* p = labelImage.getRow(y) + (size_t) x * 4;
            p[1] = (uint8_t) (label >> 16);
            p[2] = (uint8_t) (label >> 8);
            p[3] = (uint8_t) label;
            auto& region = regions[label];
            if (region == nullptr)
                region = std::make_unique<SxColorRegion>(label);
            region->addPixel(x, y);
        }
    for (const auto& entry : regions)
        labels.push_back(entry.first);
    std::sort(labels.begin(), labels.end());
    return buildAdjacency(labelImage);
}

// Counts diagonal contact too. Each pixel looks at all eight neighbours, so both regions of a pair
// record each other, a symmetry mergeRegions depends on when it updates the neighbours' lists.
bool SxRegionMap::buildAdjacency(const SxImageRgbaBytes& labelImage)
{
    static constexpr int offsets[8][2] = { { -1, -1 }, { 0, -1 }, { 1, -1 }, { -1, 0 },
                                           { 1, 0 },   { -1, 1 }, { 0, 1 },  { 1, 1 } };
    std::unordered_map<int32_t, std::vector<int32_t>> found;
    for (int y = 0; y < labelImage.height; ++y)
        for (int x = 0; x < labelImage.width; ++x)
        {
            const int32_t e = (int32_t) SxRegionMapDetail::keyAt(labelImage, x, y);
            std::vector<int32_t>& list = found[e];
            for (const auto& offset : offsets)
            {
                const int nx = x + offset[0], ny = y + offset[1];
                if (! labelImage.isInside(nx, ny))
                    continue;
                const int32_t g = (int32_t) SxRegionMapDetail::keyAt(labelImage, nx, ny);
                if (g != e && std::find(list.begin(), list.end(), g) == list.end())
                    list.push_back(g);
            }
        }
    for (int32_t label : labels)
        setNeighbours(label, found[label]);
    return true;
}

// Joins the smaller region into the larger, the first of the pair staying when sizes are equal. If
// 5 has neighbours 2, 8 and absorbs 8 with neighbours 5, 9, then 5 ends with 2, 9 and the list of
// 9 has 5 in place of 8. The kept region's colour and the label raster are not updated. Unknown or
// equal labels do nothing.
void SxRegionMap::mergeRegions(std::pair<int32_t, int32_t> labelsToMerge)
{
    SxColorRegion* a = findRegion(labelsToMerge.first);
    SxColorRegion* b = findRegion(labelsToMerge.second);
    if (a == nullptr || b == nullptr || a == b)
        return;
    if (a->pixels.size() < b->pixels.size())
        std::swap(a, b);
    const int32_t kept = a->label, gone = b->label;
    a->pixels.insert(a->pixels.end(), b->pixels.begin(), b->pixels.end());
    b->pixels.clear();
    const auto at = std::find(labels.begin(), labels.end(), gone);
    if (at != labels.end())
        labels.erase(at);
    // This reference stays valid while adjacency[m] is looked up below, since unordered_map does
    // not move its elements; a container that does would break the loop.
    std::vector<int32_t>& keptNeighbours = adjacency[kept];
    SxRegionMapDetail::remove(keptNeighbours, gone);
    for (int32_t m : getNeighbours(gone))
    {
        if (m == kept)
            continue;
        std::vector<int32_t>& list = adjacency[m];
        SxRegionMapDetail::remove(list, gone);
        SxRegionMapDetail::addSortedOnce(list, kept);
        SxRegionMapDetail::addSortedOnce(keptNeighbours, m);
    }
    adjacency.erase(gone);
    a->firstExtra.insert(a->firstExtra.end(), b->firstExtra.begin(), b->firstExtra.end());
    a->secondExtra.insert(a->secondExtra.end(), b->secondExtra.begin(), b->secondExtra.end());
    // Destroys the region b points to, so its pixels and extras have to be taken over before.
    regions.erase(gone);
}

void SxRegionMap::mergeUniformRegions(const SxImageRgbaBytes& image)
{
    std::vector<int32_t> candidates;
    // Collected first because mergeRegions removes entries from labels, which would upset a loop
    // running over it.
    for (int32_t label : labels)
        if (isRegionUniform(image, label))
            candidates.push_back(label);
    for (int32_t a : candidates)
    {
        // Runs over a copy of the neighbours taken when the turn of a begins; ones gained by
        // merging are not visited in this round.
        for (int32_t d : getNeighbours(a))
        {
            // Looked up again each time: an earlier merge may have put a into a larger neighbour
            // and freed its region.
            const SxColorRegion* own = findRegion(a);
            if (own == nullptr)
                break;
            const SxColorRegion* other = findRegion(d);
            if (other == nullptr || own->pixels.empty())
                continue;
            const SxRegionPoint first = own->pixels.front();
            if (! image.isInside(first.x, first.y))
                continue;
            if (pointsHaveColor(image, SxRegionMapDetail::keyAt(image, first.x, first.y), other->pixels))
                mergeRegions(orderedLabelPair(a, d));
        }
    }
}

bool SxRegionMap::isRegionUniform(const SxImageRgbaBytes& image, int32_t label) const
{
    const SxColorRegion* region = findRegion(label);
    return region != nullptr && regionMatchesColorOf(image, *region, label);
}

// Takes the colour from the first pixel of other only and compares every pixel of the labelled
// region with it, so the two regions are not interchangeable.
bool SxRegionMap::regionMatchesColorOf(const SxImageRgbaBytes& image, const SxColorRegion& other, int32_t label) const
{
    const SxColorRegion* region = findRegion(label);
    if (region == nullptr || other.pixels.empty())
        return false;
    const SxRegionPoint first = other.pixels.front();
    if (! image.isInside(first.x, first.y))
        return false;
    return pointsHaveColor(image, SxRegionMapDetail::keyAt(image, first.x, first.y), region->pixels);
}

bool SxRegionMap::pointsHaveColor(const SxImageRgbaBytes& image, uint32_t key,
                                  const std::vector<SxRegionPoint>& points) const
{
    return std::all_of(points.begin(), points.end(), [&](const SxRegionPoint& p) {
        return image.isInside(p.x, p.y) && SxRegionMapDetail::keyAt(image, p.x, p.y) == key;
    });
}

void SxRegionMap::sortLabelsBySize()
{
    // Ties fall back to the lower label, which makes the order repeatable: sizes 4, 9, 4 for
    // labels 1, 2, 3 give 2, 1, 3. regions.at throws if a label has no region.
    std::sort(labels.begin(), labels.end(), [&](int32_t a, int32_t b) {
        const size_t sa = regions.at(a)->pixels.size(), sb = regions.at(b)->pixels.size();
        return sa != sb ? sa > sb : a < b;
    });
}

void SxRegionMap::computeMeanColors(const SxImageRgbaBytes& image)
{
    for (int32_t label : labels)
    {
        SxColorRegion& region = *regions.at(label);
        float sums[3] = { 0.0f, 0.0f, 0.0f }, count = 0.0f;
        for (const SxRegionPoint& p : region.pixels)
        {
            if (! image.isInside(p.x, p.y))
                continue;
            const uint8_t* pixel = image.getRow(p.y) + (size_t) p.x * 4;
            for (int c = 0; c < 3; ++c)
                sums[c] += pixel[c + 1];
            count += 1.0f;
        }
        // Keeps the fraction, 10 and 11 giving 10.5. With no pixel inside the image the colour
        // stays as it was, avoiding a division by zero.
        if (count > 0.0f)
            region.colour = { sums[0] / count, sums[1] / count, sums[2] / count };
    }
}

void SxRegionMap::snapColorsToPalette(const SxPackedPalette& palette)
{
    if (palette.empty())
        return;
    for (auto& entry : regions)
    {
        SxColorRegion& region = *entry.second;
        float best = SxRegionMapDetail::farthest;
        std::array<float, 3> chosen = region.colour;
        for (uint32_t colour : palette)
        {
            const std::array<float, 3> rgb { (float) ((colour >> 8) & 0xff), (float) ((colour >> 16) & 0xff),
                                             (float) ((colour >> 24) & 0xff) };
            const float dr = rgb[0] - region.colour[0], dg = rgb[1] - region.colour[1], db = rgb[2] - region.colour[2];
            const float d = std::sqrt(dr * dr + dg * dg + db * db);
            // Strict, so the earlier of two equally distant palette entries wins. The chosen
            // colour has whole-number components, which mergeByPaletteColour needs.
            if (d < best)
            {
                best = d;
                chosen = rgb;
            }
        }
        region.colour = chosen;
    }
}

void SxRegionMap::mergeByPaletteColour(const SxPackedPalette& palette)
{
    std::unordered_map<int32_t, std::unique_ptr<SxColorRegion>> merged;
    std::vector<int32_t> mergedLabels;
    // A colour listed twice in the palette finds its regions already taken the second time and
    // adds none.
    std::unordered_map<int32_t, bool> taken;
    for (uint32_t colour : palette)
    {
        const uint32_t rgb = SxRegionMapDetail::paletteRgb(colour);
        std::unique_ptr<SxColorRegion> joined;
        for (int32_t label : labels)
        {
            const SxColorRegion& region = *regions.at(label);
            const uint32_t own = ((uint32_t) region.colour[0] << 16) | ((uint32_t) region.colour[1] << 8)
                                 | (uint32_t) region.colour[2];
            // The conversion above cuts fractions, so 10.5 would pass for 10; only whole-number
            // colours may match.
            const bool exact = region.colour[0] == std::floor(region.colour[0])
                               && region.colour[1] == std::floor(region.colour[1])
                               && region.colour[2] == std::floor(region.colour[2]);
            if (! exact || own != rgb || taken[label])
                continue;
            taken[label] = true;
            if (joined == nullptr)
            {
                joined = std::make_unique<SxColorRegion>(label);
                joined->colour = region.colour;
            }
            joined->pixels.insert(joined->pixels.end(), region.pixels.begin(), region.pixels.end());
        }
        if (joined != nullptr)
        {
            mergedLabels.push_back(joined->label);
            merged[joined->label] = std::move(joined);
        }
    }
    // Swapped in only now, as the loop reads the old regions. Regions matching no palette colour
    // are dropped, which is why snapping comes first.
    regions = std::move(merged);
    labels = std::move(mergedLabels);
    // The old neighbour lists name labels that are gone.
    adjacency.clear();
}

void SxRegionMap::recolorRegions(SxImageRgbaBytes& output, const SxPackedPalette& palette, bool paint,
                                 bool mergeByColor)
{
    // Comes first and regardless of paint, since it replaces the labels and regions painted below.
    if (mergeByColor)
        mergeByPaletteColour(palette);
    if (! paint)
        return;
    for (int32_t label : labels)
    {
        const SxColorRegion& region = *regions.at(label);
        const uint8_t bytes[4] = { 255, (uint8_t) region.colour[0], (uint8_t) region.colour[1],
                                   (uint8_t) region.colour[2] };
        for (const SxRegionPoint& p : region.pixels)
            if (output.isInside(p.x, p.y))
                std::copy(bytes, bytes + 4, output.getRow(p.y) + (size_t) p.x * 4);
    }
}

SxColorRegion* SxRegionMap::findRegion(int32_t label) const
{
    const auto at = regions.find(label);
    return at == regions.end() ? nullptr : at->second.get();
}

// Returns a copy so that callers can merge while looping over it; an unknown label gives an empty
// list.
std::vector<int32_t> SxRegionMap::getNeighbours(int32_t label) const
{
    const auto at = adjacency.find(label);
    return at == adjacency.end() ? std::vector<int32_t> {} : at->second;
}

void SxRegionMap::setNeighbours(int32_t label, std::vector<int32_t> neighbours)
{
    // unique drops only adjacent repeats, so the sort must come first: 5, 2, 5 becomes 2, 5.
    std::sort(neighbours.begin(), neighbours.end());
    neighbours.erase(std::unique(neighbours.begin(), neighbours.end()), neighbours.end());
    adjacency[label] = std::move(neighbours);
}

void SxRegionMap::clear()
{
    regions.clear();
    labels.clear();
    adjacency.clear();
}
