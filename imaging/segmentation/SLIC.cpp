/*
 * Splits an image into superpixels by repeated clustering in Lab colour and position, and turns
 * label maps into flat colours or contours. Both segmentation entry points take one path:
 * prepareRun sets the size, resets the labels and fills the Lab planes, edges and then seeds are
 * read from those planes, and finishRun clusters and relabels. The order matters because width,
 * height and planes are members that the seeding and clustering methods index by position. The
 * seeds stay in a local SlicSeeds, which clusterPixels overwrites pass by pass. The contour
 * functions work from finished labels and need no SLIC object.
 */
#include "SLIC.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"
#include "core/SxRandom.h"
#include "imaging/raster/SxParallelBands.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace SxSlicDetail
{
    constexpr double whiteX = 0.950456;
    constexpr double whiteZ = 1.088754;
    constexpr double startingNormaliser = 100.0;
    constexpr int countFormPasses = 5;
    constexpr int stepFormPasses = 10;

    // Undoes the sRGB curve for a channel scaled to 0..1. Near black a straight line replaces the
    // power: 10 / 255 = 0.0392 is divided by 12.92, giving 0.00304, while 11 / 255 = 0.0431
    // already takes the power.
    double linearise(double c) noexcept { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

    // The line stands in for the cube root near 0, where the root is too steep. Its offset puts
    // black at lightness 0: t = 0 gives 16 / 116, and 116 x 16 / 116 - 16 = 0.
    double labCurve(double t) noexcept { return t > 0.008856 ? std::cbrt(t) : (903.3 * t + 16.0) / 116.0; }

    bool usable(const uint8_t* pixels, int width, int height, const int32_t* labels) noexcept
    {
        return pixels != nullptr && labels != nullptr && width > 0 && height > 0;
    }

    void fillOneSuperpixel(int32_t* labels, int width, int height, int& labelCount)
    {
        std::fill(labels, labels + (size_t) width * (size_t) height, 0);
        labelCount = 1;
    }

    // A seed's window in pixels, clipped to the image.
    struct Window
    {
        int top, bottom, left, right;
    };

    // Neighbours beyond the image edge are not counted. One differing neighbour is not enough, so
    // a pixel touching another label at a single corner stays interior, while a pixel on a
    // straight border sees 3.
    bool isBoundary(const int32_t* labels, int width, int height, int x, int y)
    {
        const int32_t own = labels[(size_t) y * width + x];
        int differing = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int nx = x + dx, ny = y + dy;
                if ((dx != 0 || dy != 0) && nx >= 0 && ny >= 0 && nx < width && ny < height
                    && labels[(size_t) ny * width + nx] != own)
                    ++differing;
            }
        return differing >= 2;
    }
}

std::array<double, 3> convertRgbToXyz(int r, int g, int b) noexcept
{
    const double lr = SxSlicDetail::linearise(r / 255.0), lg = SxSlicDetail::linearise(g / 255.0),
                 lb = SxSlicDetail::linearise(b / 255.0);
    return { 0.4124564 * lr + 0.3575761 * lg + 0.1804375 * lb, 0.2126729 * lr + 0.7151522 * lg + 0.072175 * lb,
             0.0193339 * lr + 0.119192 * lg + 0.9503041 * lb };
}

std::array<double, 3> convertRgbToLab(int r, int g, int b) noexcept
{
    // Dividing X and Z by the white point keeps greys neutral: for r = g = b the three ratios
    // nearly agree, so a and b come out close to 0 and only L changes, from 0 to about 100.
    const auto xyz = convertRgbToXyz(r, g, b);
    const double fx = SxSlicDetail::labCurve(xyz[0] / SxSlicDetail::whiteX), fy = SxSlicDetail::labCurve(xyz[1]),
                 fz = SxSlicDetail::labCurve(xyz[2] / SxSlicDetail::whiteZ);
    return { 116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz) };
}

void SlicSeeds::add(double sl, double sa, double sb, double sx, double sy)
{
    l.push_back(sl);
    a.push_back(sa);
    b.push_back(sb);
    x.push_back(sx);
    y.push_back(sy);
}

// Small steps get a window half as large again, cut to a whole number. The half-size therefore
// drops at the switch: step 9 gives 13, step 10 gives 10.
int SLIC::windowHalfSize(int step) noexcept { return step >= 10 ? step : (int) (1.5 * step); }

int SLIC::fragmentLimit(int w, int h, int count) noexcept
{
    // The product is taken in 64 bits because w x h can exceed an int. For 640 x 480 and 300
    // superpixels: 307200 / 300 = 1024, and the shift by 2 gives 256. With fewer than 4 pixels a
    // superpixel the limit is 0 and no fragment is folded away.
    return (int) (((int64_t) w * (int64_t) h / std::max(count, 1)) >> 2);
}

int SLIC::stepForCount(int w, int h, int count) noexcept
{
    // About five times the seed spacing, not the spacing itself: 640 x 480 with 300 superpixels
    // puts seeds 32 apart, but gives 5 x (32 + 2) = 170. The windows of the count form thus
    // overlap widely, and position weighs little against colour.
    return 5 * (int) (std::sqrt((double) w * (double) h / std::max(count, 1)) + 2.0);
}

// Takes the size from the members, so they must be set before the call. The planes are sized
// before the bands start and each band writes only its own rows. Byte 0, alpha, is ignored, so
// transparent pixels cluster by the colour they still carry.
void SLIC::convertToLab(const uint8_t* pixels)
{
    const size_t count = (size_t) width * (size_t) height;
    planeL.assign(count, 0.0);
    planeA.assign(count, 0.0);
    planeB.assign(count, 0.0);
    forEachBand(height, width * 40.0, [&](int begin, int end) {
        for (size_t i = (size_t) begin * (size_t) width; i < (size_t) end * (size_t) width; ++i)
        {
            const uint8_t* p = pixels + i * 4;
            const auto lab = convertRgbToLab(p[1], p[2], p[3]);
            planeL[i] = lab[0];
            planeA[i] = lab[1];
            planeB[i] = lab[2];
        }
    });
}

// Negative sizes become 0. Width and height are shared with the single-image planes, which are not
// resized here, so convertToLab has to run again before seeds or clusters are taken from those
// planes.
void SLIC::prepareVolume(int newWidth, int newHeight, int newDepth)
{
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    depth = std::max(newDepth, 0);
    const std::vector<double> slice((size_t) width * (size_t) height, 0.0);
    volumeL.assign((size_t) depth, slice);
    volumeA.assign((size_t) depth, slice);
    volumeB.assign((size_t) depth, slice);
}

void SLIC::convertVolumeToLab(const uint8_t* const* slices)
{
    if (slices == nullptr)
        return;
    for (int d = 0; d < depth; ++d)
    {
        // A null slice is passed over and its planes keep what they held, which is zeros straight
        // after prepareVolume.
        if (slices[d] == nullptr)
            continue;
        for (size_t i = 0; i < volumeL[(size_t) d].size(); ++i)
        {
            const uint8_t* p = slices[d] + i * 4;
            const auto lab = convertRgbToLab(p[1], p[2], p[3]);
            volumeL[(size_t) d][i] = lab[0];
            volumeA[(size_t) d][i] = lab[1];
            volumeB[(size_t) d][i] = lab[2];
        }
    }
}

void SLIC::detectLabEdges(const double* l, const double* a, const double* b, int w, int h, std::vector<double>& edges)
{
    edges.assign((size_t) std::max(w, 0) * (size_t) std::max(h, 0), 0.0);
    auto squared = [](double v) { return v * v; };
    // Both neighbours must exist on each axis, so an image under 3 pixels wide or high yields only
    // zeros. Since no value can be below 0, a border pixel beats any neighbour with a nonzero
    // value when perturbSeeds compares them.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
        {
            const size_t i = (size_t) y * w + x;
            const size_t left = i - 1, right = i + 1, up = i - (size_t) w, down = i + (size_t) w;
            edges[i] = squared(l[left] - l[right]) + squared(a[left] - a[right]) + squared(b[left] - b[right])
                       + squared(l[up] - l[down]) + squared(a[up] - a[down]) + squared(b[up] - b[down]);
        }
}

void SLIC::addSeedAt(SlicSeeds& seeds, int x, int y) const
{
    const size_t i = (size_t) y * (size_t) width + (size_t) x;
    seeds.add(planeL[i], planeA[i], planeB[i], x, y);
}

void SLIC::seedsOnSquareGrid(SlicSeeds& seeds, int step, bool perturb, const std::vector<double>& edges) const
{
    const int s = std::max(step, 1);
    // Rounded to the nearest whole number of cells; the spread below shares the leftover pixels
    // among them. Width 100 with step 30 gives 3 columns and a spread of 3.33, so seeds land at x
    // = 15, 48 and 81. A step more than twice the width or height gives no cells, hence no seeds.
    const int columns = (int) (width / (double) s + 0.5), rows = (int) (height / (double) s + 0.5);
    if (columns > 0 && rows > 0)
    {
        const double spreadX = (width - s * (double) columns) / columns, spreadY = (height - s * (double) rows) / rows;
        const int offset = s / 2;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i)
            {
                // The clamp matters for steps larger than the image: width 10 with step 20 gives
                // one column, spread -10 and offset 10, so x = 10 is pulled back to 9.
                const int x = std::clamp(i * s + (int) (i * spreadX) + offset, 0, width - 1);
                const int y = std::clamp(j * s + (int) (j * spreadY) + offset, 0, height - 1);
                addSeedAt(seeds, x, y);
            }
    }
    if (perturb)
        perturbSeeds(seeds, edges);
}

void SLIC::seedsOnHexGrid(SlicSeeds& seeds, int count, bool perturb, const std::vector<double>& edges) const
{
    // The spacing at which count square cells would cover the image. The count is only a target,
    // since rows and columns falling outside are dropped: 100 x 100 with count 4 has spacing 50
    // and seeds at (25, 25), (75, 25) and (50, 75), three in all.
    const double step = std::sqrt((double) width * (double) height / std::max(count, 1));
    const int offset = (int) (step * 0.5);
    for (int r = 0; r < height; ++r)
    {
        const int y = (int) (r * step + offset);
        // Can stop at the very first row: an image 1000 wide and 1 high with count 1 has spacing
        // 31.6 and offset 15, so y = 15 is already outside and no seed is made. finishRun handles
        // that case.
        if (y > height - 1)
            break;
        for (int n = 0; n < width; ++n)
        {
            // Odd rows start at twice the offset, half a cell further right, which staggers the
            // seeds.
            const int x = (int) (n * step + offset * (r % 2 == 1 ? 2 : 1));
            if (x > width - 1)
                break;
            addSeedAt(seeds, x, y);
        }
    }
    if (perturb)
        perturbSeeds(seeds, edges);
}

void SLIC::perturbSeeds(SlicSeeds& seeds, const std::vector<double>& edges) const
{
    static constexpr int offsets[8][2] = { { -1, 0 }, { -1, -1 }, { 0, -1 }, { 1, -1 },
                                           { 1, 0 },  { 1, 1 },   { 0, 1 },  { -1, 1 } };
    // Edges of another size cannot be indexed by these positions, so the seeds then stay where
    // they are.
    if (edges.size() != (size_t) width * (size_t) height)
        return;
    for (size_t n = 0; n < seeds.size(); ++n)
    {
        const int ox = (int) seeds.x[n], oy = (int) seeds.y[n];
        int bestX = ox, bestY = oy;
        for (const auto& offset : offsets)
        {
            // Candidates are taken around the original position, not the best so far, so a seed
            // moves by one pixel at most. The strict comparison keeps it in place on flat areas.
            const int x = ox + offset[0], y = oy + offset[1];
            if (x >= 0 && y >= 0 && x < width && y < height
                && edges[(size_t) y * width + x] < edges[(size_t) bestY * width + bestX])
            {
                bestX = x;
                bestY = y;
            }
        }
        if (bestX != ox || bestY != oy)
        {
            // Colour and position must change together, or the first pass would measure distances
            // to a colour that is not at the seed.
            const size_t i = (size_t) bestY * width + bestX;
            seeds.l[n] = planeL[i];
            seeds.a[n] = planeA[i];
            seeds.b[n] = planeB[i];
            seeds.x[n] = bestX;
            seeds.y[n] = bestY;
        }
    }
}

// Expects labels preset to -1, as prepareRun leaves them: a pixel that no window has reached keeps
// that value and is left out of the means. Seeds are updated in place and end as the means of the
// final labels.
void SLIC::clusterPixels(SlicSeeds& seeds, int32_t* labels, int step, int passes) const
{
    const size_t count = (size_t) width * (size_t) height;
    const size_t seedCount = seeds.size();
    if (seedCount == 0 || labels == nullptr || count == 0)
        return;
    const int w = windowHalfSize(step);
    const double spatialWeight = 1.0 / ((double) step * (double) step);
    // One colour divisor a seed. It starts at 100 and is only ever raised, so it cannot be 0 and
    // colour differences weigh the same or less in later passes.
    std::vector<double> normaliser(seedCount, SxSlicDetail::startingNormaliser);
    std::vector<double> best(count, DBL_MAX), colourDistance(count, DBL_MAX);
    std::vector<SxSlicDetail::Window> windows(seedCount);
    for (int pass = 0; pass < passes; ++pass)
    {
        // The seeds moved after the last pass, so old distances no longer compare. Labels are not
        // reset: a pixel outside all windows this time keeps its earlier label.
        std::fill(best.begin(), best.end(), DBL_MAX);
        // Top and left are inclusive, bottom and right exclusive, cut to whole pixels: a seed at x
        // = 5.5 with half-size 10 covers columns 0 to 14. They are fixed before the bands start,
        // so the bands only read them.
        for (size_t n = 0; n < seedCount; ++n)
            windows[n] = { (int) std::max(0.0, seeds.y[n] - w), (int) std::min((double) height, seeds.y[n] + w),
                           (int) std::max(0.0, seeds.x[n] - w), (int) std::min((double) width, seeds.x[n] + w) };
        // Rows apart, seeds in order within a row: the same result as seed
        // after seed over whole windows.
        forEachBand(height, (double) seedCount * 4.0, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
                for (size_t n = 0; n < seedCount; ++n)
                {
                    const SxSlicDetail::Window& window = windows[n];
                    if (y < window.top || y >= window.bottom)
                        continue;
                    const double dy = y - seeds.y[n];
                    const double sl = seeds.l[n], sa = seeds.a[n], sb = seeds.b[n], sx = seeds.x[n];
                    const double rowSpatial = dy * dy, normaliserOfSeed = normaliser[n];
                    const size_t rowStart = (size_t) y * width;
                    const double* rowL = planeL.data() + rowStart;
                    const double* rowA = planeA.data() + rowStart;
                    const double* rowB = planeB.data() + rowStart;
                    double* rowBest = best.data() + rowStart;
                    double* rowColour = colourDistance.data() + rowStart;
                    int32_t* rowLabels = labels + rowStart;
                    const int32_t label = (int32_t) n;
                    for (int x = window.left; x < window.right; ++x)
                    {
                        const double dl = rowL[x] - sl, da = rowA[x] - sa, db = rowB[x] - sb, dx = x - sx;
                        const double dc = dl * dl + da * da + db * db;
                        // Position is scaled by the step and colour by the seed's normaliser. With
                        // step 10, a pixel 6 across and 8 down with dc = 50 and normaliser 100
                        // gets 100 / 100 + 50 / 100 = 1.5.
                        const double d = (rowSpatial + dx * dx) * spatialWeight + dc / normaliserOfSeed;
                        rowColour[x] = dc;
                        // Strictly less, so on a tie the seed with the lower index keeps the
                        // pixel.
                        const bool nearer = d < rowBest[x];
                        rowBest[x] = nearer ? d : rowBest[x];
                        rowLabels[x] = nearer ? label : rowLabels[x];
                    }
                }
        });
        std::vector<double> sumL(seedCount, 0.0), sumA(seedCount, 0.0), sumB(seedCount, 0.0), sumX(seedCount, 0.0),
            sumY(seedCount, 0.0), members(seedCount, 0.0);
        // Runs in pixel order outside the bands, because many rows add to the same seed and the
        // rounding of the sums must not depend on how rows were split.
        for (size_t i = 0; i < count; ++i)
        {
            const int32_t label = labels[i];
            if (label < 0)
                continue;
            normaliser[(size_t) label] = std::max(normaliser[(size_t) label], colourDistance[i]);
            sumL[(size_t) label] += planeL[i];
            sumA[(size_t) label] += planeA[i];
            sumB[(size_t) label] += planeB[i];
            sumX[(size_t) label] += (double) (i % (size_t) width);
            sumY[(size_t) label] += (double) (i / (size_t) width);
            members[(size_t) label] += 1.0;
        }
        for (size_t n = 0; n < seedCount; ++n)
        {
            // A seed that holds no pixel has sums of 0; dividing by 1 avoids 0 / 0, whose NaN
            // would spoil its later distances.
            const double m = std::max(members[n], 1.0);
            seeds.l[n] = sumL[n] / m;
            seeds.a[n] = sumA[n] / m;
            seeds.b[n] = sumB[n] / m;
            seeds.x[n] = sumX[n] / m;
            seeds.y[n] = sumY[n] / m;
        }
    }
}

// Scans in row order and flood-fills each unvisited pixel's fragment, with -1 in newLabels meaning
// unvisited. Old labels are only compared for equality, so areas still at -1 after clustering
// become ordinary fragments and the result holds no negative label.
void SLIC::enforceConnectivity(const int32_t* labels, int w, int h, std::vector<int32_t>& newLabels, int& labelCount,
                               int count)
{
    static constexpr int offsets[4][2] = { { -1, 0 }, { 0, -1 }, { 1, 0 }, { 0, 1 } };
    const size_t size = (size_t) std::max(w, 0) * (size_t) std::max(h, 0);
    newLabels.assign(size, -1);
    labelCount = 0;
    if (labels == nullptr || size == 0)
        return;
    const int limit = fragmentLimit(w, h, count);
    int32_t next = 0, neighbourLabel = 0;
    std::vector<size_t> fragment;
    for (size_t start = 0; start < size; ++start)
    {
        if (newLabels[start] >= 0)
            continue;
        newLabels[start] = next;
        const int sx = (int) (start % (size_t) w), sy = (int) (start / (size_t) w);
        // Looks for a fragment to fold into before the fill starts. Beyond the first pixel, the
        // left or upper neighbour has already been visited, so one is found; when several are, the
        // last in offset order wins. The first fragment has none and falls back to label 0.
        for (const auto& offset : offsets)
        {
            const int x = sx + offset[0], y = sy + offset[1];
            if (x >= 0 && y >= 0 && x < w && y < h && newLabels[(size_t) y * w + x] >= 0)
                neighbourLabel = newLabels[(size_t) y * w + x];
        }
        fragment.assign(1, start);
        // The vector is both the queue and the member list: it grows while it is walked, so its
        // size must be read anew on each turn.
        for (size_t k = 0; k < fragment.size(); ++k)
        {
            const int cx = (int) (fragment[k] % (size_t) w), cy = (int) (fragment[k] / (size_t) w);
            for (const auto& offset : offsets)
            {
                const int x = cx + offset[0], y = cy + offset[1];
                if (x < 0 || y < 0 || x >= w || y >= h)
                    continue;
                const size_t i = (size_t) y * w + x;
                if (newLabels[i] < 0 && labels[i] == labels[start])
                {
                    newLabels[i] = next;
                    fragment.push_back(i);
                }
            }
        }
        // A folded fragment does not advance next, so its number goes to the following fragment
        // and the kept labels have no gaps.
        if ((int64_t) fragment.size() <= limit)
            for (size_t i : fragment)
                newLabels[i] = neighbourLabel;
        else
            ++next;
    }
    labelCount = next;
}

void SLIC::prepareRun(const uint8_t* pixels, int newWidth, int newHeight, int32_t* labels)
{
    width = newWidth;
    height = newHeight;
    // The -1 marks pixels no seed has claimed; clusterPixels depends on it.
    std::fill(labels, labels + (size_t) width * (size_t) height, -1);
    convertToLab(pixels);
}

void SLIC::finishRun(SlicSeeds& seeds, int32_t* labels, int& labelCount, int step, int passes, int count)
{
    if (seeds.size() == 0)
    {
        SxSlicDetail::fillOneSuperpixel(labels, width, height, labelCount);
        return;
    }
    clusterPixels(seeds, labels, step, passes);
    // A separate buffer is needed because the flood fill compares old labels while it writes new
    // ones.
    std::vector<int32_t> connected;
    enforceConnectivity(labels, width, height, connected, labelCount, count);
    std::copy(connected.begin(), connected.end(), labels);
}

void SLIC::segmentBySuperpixelCount(const uint8_t* pixels, int w, int h, int32_t* labels, int& labelCount, int count)
{
    labelCount = 0;
    if (! SxSlicDetail::usable(pixels, w, h, labels) || count < 1)
        return;
    const int k = count;
    prepareRun(pixels, w, h, labels);
    std::vector<double> edges;
    detectLabEdges(planeL.data(), planeA.data(), planeB.data(), width, height, edges);
    SlicSeeds seeds;
    // The edges must come from this run's planes, hence after prepareRun. Count sets the seed
    // spacing, the clustering step and the fragment limit; the labelCount that comes out can
    // differ from it.
    seedsOnHexGrid(seeds, k, true, edges);
    finishRun(seeds, labels, labelCount, stepForCount(w, h, k), SxSlicDetail::countFormPasses, k);
}

void SLIC::segmentByStepSize(const uint8_t* pixels, int w, int h, int32_t* labels, int& labelCount, int step)
{
    labelCount = 0;
    if (! SxSlicDetail::usable(pixels, w, h, labels) || step < 1)
        return;
    const int s = step;
    prepareRun(pixels, w, h, labels);
    std::vector<double> edges;
    detectLabEdges(planeL.data(), planeA.data(), planeB.data(), width, height, edges);
    SlicSeeds seeds;
    seedsOnSquareGrid(seeds, s, true, edges);
    // The superpixel count the step implies, used only for the fragment limit: 640 x 480 with step
    // 32 gives 300 and so a limit of 256. It is held at 1 when a cell is larger than the image.
    const int k = std::max((int) ((double) w * (double) h / ((double) s * (double) s)), 1);
    finishRun(seeds, labels, labelCount, s, SxSlicDetail::stepFormPasses, k);
}

void slicRandomColourImage(SLIC& slic, SxImageRgbaBytes& image, int count)
{
    if (! image.isValid())
        return;
    std::vector<int32_t> labels((size_t) image.width * (size_t) image.height);
    int labelCount = 0;
    slic.segmentBySuperpixelCount(image.pixels, image.width, image.height, labels.data(), labelCount, count);
    std::vector<uint32_t> colours((size_t) std::max(labelCount, 0));
    for (auto& colour : colours)
    {
        const int r = (int) (systemRandomFloat() * 255.0f);
        const int g = (int) (systemRandomFloat() * 255.0f);
        const int b = (int) (systemRandomFloat() * 255.0f);
        // Alpha 255 sits in the low byte with red, green and blue above it, which is the A, R, G,
        // B pixel order when the low byte is stored first.
        colour = 0xffu | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }
    // With a count below 1 the labels stay 0 and there are no colours, so the size test leaves the
    // image unpainted.
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i] >= 0 && (size_t) labels[i] < colours.size())
            storePixelWord(image.pixels + i * 4, colours[(size_t) labels[i]]);
}

void drawSegmentContours(uint8_t* pixels, const int32_t* labels, int width, int height, uint32_t colour)
{
    if (pixels == nullptr || labels == nullptr || width <= 0 || height <= 0)
        return;
    std::vector<bool> marked((size_t) width * (size_t) height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t i = (size_t) y * width + x;
            int differing = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const size_t n = (size_t) ny * width + nx;
                    // Skipping marked neighbours keeps the line thin. On a vertical border between
                    // columns 4 and 5, column 4 sees up to 3 unmarked neighbours and is drawn;
                    // column 5 then finds only the one below left still unmarked and is not.
                    if (! marked[n] && labels[n] != labels[i])
                        ++differing;
                }
            if (differing >= 2)
            {
                storePixelWord(pixels + i * 4, colour);
                marked[i] = true;
            }
        }
}

void drawSegmentContoursTwoTone(uint8_t* pixels, const int32_t* labels, int width, int height)
{
    if (pixels == nullptr || labels == nullptr || width <= 0 || height <= 0)
        return;
    std::vector<bool> marked((size_t) width * (size_t) height, false);
    std::vector<size_t> boundary;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (SxSlicDetail::isBoundary(labels, width, height, x, y))
            {
                marked[(size_t) y * width + x] = true;
                boundary.push_back((size_t) y * width + x);
            }
    // Runs only after all boundary pixels are marked, otherwise the surround of one could
    // overwrite another. Both sides of a border count here: between columns 4 and 5 both get the
    // line colour, and columns 3 and 6 become 0.
    for (size_t i : boundary)
    {
        storePixelWord(pixels + i * 4, 0x00ffffffu);
        const int x = (int) (i % (size_t) width), y = (int) (i / (size_t) width);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < width && ny < height && ! marked[(size_t) ny * width + nx])
                    storePixelWord(pixels + ((size_t) ny * width + nx) * 4, 0u);
            }
    }
}
