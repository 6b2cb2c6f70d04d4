/*
 * Splits an image into superpixels: it starts from a grid of rectangular blocks and hands border
 * blocks, then border pixels, to the neighbouring superpixel whose colour histogram suits them
 * better. The constructors make the converted working copy and fit the grid; initialize must then
 * build labels, colour bins and the histogram pyramid before iterate has an effect. labels holds
 * the grid of currentLevel, which falls from the top level to 0, where cells are pixels. The top
 * pyramid level holds the live superpixel histograms and counts, changed with each move, while the
 * levels below keep the fixed contents of their blocks.
 */
#include "SEEDSRevised.h"

#include "core/SxImageRgbaBytes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

namespace SxSeedsDetail
{
    constexpr int smallestBlockSide = 2;
    constexpr int largestBlockSide = 4;
    constexpr int fewestSearchLevels = 2;
    constexpr int mostSearchLevels = 12;
    constexpr int mostBins = 16;
    constexpr int sampleStep = 5;
    // Differs from the labels, which count up from 0, so a cell beyond the edge compares as
    // belonging to another superpixel.
    constexpr int outsideGrid = INT_MIN;

    int scaledSide(int side, int level) noexcept
    {
        // The side doubles with each level: a smallest side of 3 is 24 at level 4.
        return (int) ((double) side * std::pow(2.0, level - 1));
    }

    int cellsAlong(int extent, int side, int level) noexcept
    {
        const int block = scaledSide(side, level);
        // Only whole blocks count. An extent of 100 with blocks of 24 gives 4 cells, and the 4
        // pixels left over go to the last one.
        return block > 0 ? extent / block : 0;
    }
}


SEEDSRevised::SEEDSRevised(const SxImageRgbaBytes& image, const SxLabConversion& toLab, int levelCount,
                           int blockWidth, int blockHeight, int binCount, int neighbourhood, float confidence)
    : neighbourhoodSize(neighbourhood), minimumConfidence(confidence)
{
    setNumberOfLevels(levelCount);
    setMinimumBlockSize(blockWidth, blockHeight);
    setNumberOfBins(binCount);
    makeWorkingImage(image, toLab);
    // Comes last because it needs both the block settings and the image size that makeWorkingImage
    // stores.
    fitGridToImage();
}

SEEDSRevised::SEEDSRevised(const SxImageRgbaBytes& image, const SxLabConversion& toLab, int desiredSuperpixels,
                           int binCount, int neighbourhood, float confidence)
    : neighbourhoodSize(neighbourhood), minimumConfidence(confidence)
{
    setNumberOfBins(binCount);
    makeWorkingImage(image, toLab);
    // The search divides the image size by candidate blocks, so the working image has to be made
    // first.
    chooseParameters(desiredSuperpixels);
    fitGridToImage();
}

SEEDSRevised::~SEEDSRevised() = default;

void SEEDSRevised::makeWorkingImage(const SxImageRgbaBytes& image, const SxLabConversion& toLab)
{
    if (! image.isValid() || ! toLab)
        return;
    SxOwned<SxImageRgbaBytes> copy(new SxImageRgbaBytes(image.width, image.height));
    if (! copy->isValid())
        return;
    copy->copyPixelsFrom(image);
    if (! toLab(*copy))
        return;
    // The members are set only after copying and conversion have succeeded, so a failure on the
    // way leaves no half-converted image behind. The conversion works on the copy and the caller's
    // image stays as it was.
    workingImage = std::move(copy);
    width = image.width;
    height = image.height;
}

// Tries the block sides from 2 to 4 with each level count from 2 to 12 and keeps the grid whose
// number of cells comes closest to the wish. For 640 x 480 and 300 superpixels, 2 x 2 blocks with
// 5 levels give cells of 32 pixels, 20 x 15 = 300, an exact match.
void SEEDSRevised::chooseParameters(int desiredSuperpixels) noexcept
{
    const int wanted = std::max(desiredSuperpixels, 1);
    int bestError = INT_MAX;
    for (int w = SxSeedsDetail::smallestBlockSide; w <= SxSeedsDetail::largestBlockSide; ++w)
        for (int h = SxSeedsDetail::smallestBlockSide; h <= SxSeedsDetail::largestBlockSide; ++h)
        {
            // Keeps the blocks nearly square: 2 x 3 is tried, 2 x 4 is not.
            if (std::abs(w - h) > 1)
                continue;
            for (int l = SxSeedsDetail::fewestSearchLevels; l <= SxSeedsDetail::mostSearchLevels; ++l)
            {
                const double p = std::pow(2.0, l - 1);
                const int count = (int) (std::floor(width / (w * p)) * std::floor(height / (h * p)));
                const int error = std::abs(wanted - count);
                // The strict comparison keeps the first of equally good grids, hence the smaller
                // sides and fewer levels. A grid of 0 cells can win on a tiny image;
                // fitGridToImage repairs that afterwards.
                if (error < bestError)
                {
                    bestError = error;
                    minimumBlockWidth = w;
                    minimumBlockHeight = h;
                    levels = l;
                }
            }
        }
}

void SEEDSRevised::fitGridToImage() noexcept
{
    if (! isReady())
        return;
    // Levels are dropped until the top grid has at least one cell. A 3 x 3 image with 2 x 2 blocks
    // and 2 levels has no cell of side 4, so it ends with 1 level and a single cell.
    while (levels > 1 && (rowsAtLevel(levels) < 1 || columnsAtLevel(levels) < 1))
        --levels;
    if (rowsAtLevel(1) < 1 || columnsAtLevel(1) < 1)
    {
        // Not even one smallest block fits: one superpixel covers the image.
        levels = 1;
        minimumBlockWidth = width;
        minimumBlockHeight = height;
    }
}

int SEEDSRevised::getNumberOfSuperpixels() const noexcept
{
    return rowsAtLevel(levels) * columnsAtLevel(levels);
}

int SEEDSRevised::blockWidthAtLevel(int level) const noexcept { return SxSeedsDetail::scaledSide(minimumBlockWidth, level); }
int SEEDSRevised::blockHeightAtLevel(int level) const noexcept { return SxSeedsDetail::scaledSide(minimumBlockHeight, level); }
int SEEDSRevised::columnsAtLevel(int level) const noexcept { return SxSeedsDetail::cellsAlong(width, minimumBlockWidth, level); }
int SEEDSRevised::rowsAtLevel(int level) const noexcept { return SxSeedsDetail::cellsAlong(height, minimumBlockHeight, level); }

void SEEDSRevised::setNumberOfLevels(int newLevels) noexcept { levels = std::clamp(newLevels, 1, 30); }

void SEEDSRevised::setMinimumBlockSize(int blockWidth, int blockHeight) noexcept
{
    minimumBlockWidth = std::max(blockWidth, 1);
    minimumBlockHeight = std::max(blockHeight, 1);
}

void SEEDSRevised::setNumberOfBins(int binCount) noexcept
{
    bins = std::clamp(binCount, 1, SxSeedsDetail::mostBins);
    // One entry for each combination of three channel bins: 5 bins give 125 entries, the limit of
    // 16 gives 4096.
    histogramSize = bins * bins * bins;
}

// Reads the top level, where the counts follow the moves. The label must be a valid one and the
// histograms must have been built.
int SEEDSRevised::superpixelPixelCount(int label) const noexcept { return pixelCounts[(size_t) levels][(size_t) label]; }

int SEEDSRevised::superpixelHistogramEntry(int label, int bin) const noexcept
{
    // The top level is kept in 32-bit counters whatever its block size, so this need not look at
    // the narrower arrays.
    return histograms[(size_t) levels][(size_t) label * (size_t) histogramSize + (size_t) bin];
}

size_t SEEDSRevised::pyramidBytes() const noexcept
{
    size_t bytes = 0;
    // Counts the elements in use, not the reserved capacity, and leaves out the label, mask and
    // bin arrays.
    for (size_t l = 0; l < histograms.size(); ++l)
        bytes += (histograms[l].size() + pixelCounts[l].size()) * sizeof(int32_t)
                 + shortHistograms[l].size() * sizeof(uint16_t) + byteHistograms[l].size();
    return bytes;
}

const uint8_t* SEEDSRevised::workingPixel(int row, int column) const noexcept
{
    // Skips the first of the pixel's four bytes, so the three that follow are read as channels 0
    // to 2.
    return workingImage->getRow(row) + (size_t) column * 4 + 1;
}

size_t SEEDSRevised::blockIndex(int level, int row, int column) const noexcept
{
    return (size_t) row * (size_t) columnsAtLevel(level) + (size_t) column;
}

int32_t* SEEDSRevised::blockHistogram(int level, int row, int column) noexcept
{
    // Only valid for a level held in 32-bit counters; the energy functions use it for the top
    // level.
    return histograms[(size_t) level].data() + blockIndex(level, row, column) * (size_t) histogramSize;
}

template <typename Visit>
void SEEDSRevised::visitBlockHistogram(int level, int row, int column, Visit&& visit)
{
    const size_t offset = blockIndex(level, row, column) * (size_t) histogramSize;
    // Of the three arrays of a level only one is filled, and the one with entries tells the
    // counter width. The visitor is called with a pointer to 8, 16 or 32-bit counters, so it has
    // to accept all three.
    if (! byteHistograms[(size_t) level].empty())
        visit(byteHistograms[(size_t) level].data() + offset);
    else if (! shortHistograms[(size_t) level].empty())
        visit(shortHistograms[(size_t) level].data() + offset);
    else
        visit(histograms[(size_t) level].data() + offset);
}

int64_t SEEDSRevised::largestBlockPixels(int level) const noexcept
{
    // The bottom-right block absorbs both remainders.
    const int64_t lastHeight = height - (int64_t) (rowsAtLevel(level) - 1) * blockHeightAtLevel(level);
    // For a width of 100 and blocks of 24 the last of 4 columns is 100 - 72 = 28 pixels wide; a
    // square image of that size has a largest block of 784 pixels.
    const int64_t lastWidth = width - (int64_t) (columnsAtLevel(level) - 1) * blockWidthAtLevel(level);
    return lastHeight * lastWidth;
}

int32_t SEEDSRevised::blockPixelCount(int level, int row, int column) const noexcept
{
    return pixelCounts[(size_t) level][(size_t) row * (size_t) columnsAtLevel(level) + (size_t) column];
}

// --- initialize ----------------------------------------------------------------

void SEEDSRevised::initialize()
{
    if (! isReady())
        return;
    // The setters change levels and block sides without checking them against the image, so the
    // grid is fitted again before anything is sized from it.
    fitGridToImage();
    labelsReady = false;
    histogramsReady = false;
    try
    {
        initializeLabels();
        initializeHistograms();
    }
    catch (const std::bad_alloc&)
    {
        // The labels may already be marked ready when the histograms run out of memory. Clearing
        // both flags makes iterate return at once instead of using a partly built pyramid.
        labelsReady = false;
        histogramsReady = false;
    }
}

void SEEDSRevised::initializeLabels()
{
    currentLevel = levels;
    currentBlockWidth = blockWidthAtLevel(levels);
    currentBlockHeight = blockHeightAtLevel(levels);
    currentColumns = superpixelGridColumns = columnsAtLevel(levels);
    currentRows = superpixelGridRows = rowsAtLevel(levels);
    // Sized for the pixel grid from the start, so the descent through the levels can reuse the
    // array for finer and finer grids.
    labels.assign((size_t) width * (size_t) height, -1);
    int32_t next = 0;
    for (int i = 0; i < currentRows; ++i)
        for (int j = 0; j < currentColumns; ++j)
            labels[cellIndex(i, j)] = next++;
    updateMask.assign(labels.size(), 1);
    // A top-level cell is a whole superpixel, so there is nothing to trade there. The first sweeps
    // work on the blocks one level below, or directly on pixels when there is one level.
    goDownOneLevel();
    labelsReady = true;
}

// Gives each channel bins holding roughly equal numbers of sampled pixels, rather than equal value
// ranges, so crowded tones are told apart more finely. Every pixel's three channel bins are then
// joined into one histogram index, kept in binMap for the later steps.
void SEEDSRevised::buildColourBins()
{
    int counts[3][256] = {};
    int sampled = 0;
    for (int y = 0; y < height; y += SxSeedsDetail::sampleStep)
        for (int x = 0; x < width; x += SxSeedsDetail::sampleStep)
        {
            const uint8_t* pixel = workingPixel(y, x);
            for (int c = 0; c < 3; ++c)
                ++counts[c][pixel[c]];
            ++sampled;
        }
    // The added 1 keeps the cumulative count divided by share below bins, even at value 255. With
    // 400 samples and 5 bins the share is 81, so a value whose cumulative count is 170 falls into
    // bin 2.
    const int share = (int) std::ceil((sampled + 1) / (double) bins);
    int channelBin[3][256];
    for (int c = 0; c < 3; ++c)
    {
        int cumulative = 0;
        for (int v = 0; v < 256; ++v)
        {
            cumulative += counts[c][v];
            channelBin[c][v] = std::min(cumulative / share, bins - 1);
        }
    }
    binMap.assign((size_t) width * (size_t) height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* pixel = workingPixel(y, x);
            // With 5 bins, the channel bins 1, 2 and 3 join to (1 x 5 + 2) x 5 + 3 = 38.
            binMap[cellIndex(y, x)] = (channelBin[0][pixel[0]] * bins + channelBin[1][pixel[1]]) * bins
                                      + channelBin[2][pixel[2]];
        }
}

void SEEDSRevised::initializeHistograms()
{
    buildColourBins();
    // Levels count from 1, so slot 0 stays empty and a level number serves directly as the index.
    histograms.assign((size_t) levels + 1, {});
    shortHistograms.assign((size_t) levels + 1, {});
    byteHistograms.assign((size_t) levels + 1, {});
    pixelCounts.assign((size_t) levels + 1, {});
    for (int l = 1; l <= levels; ++l)
    {
        const size_t blocks = (size_t) rowsAtLevel(l) * (size_t) columnsAtLevel(l);
        const size_t entries = blocks * (size_t) histogramSize;
        // A counter cannot exceed its block's pixel count, so blocks below 256 pixels fit in bytes
        // and those below 65536 in 16 bits. The top level is forced to 32 bits because superpixels
        // grow beyond their first block as they take over others.
        const int64_t largest = l < levels ? largestBlockPixels(l) : INT64_MAX;
        if (largest < 256)
            byteHistograms[(size_t) l].assign(entries, 0);
        else if (largest < 65536)
            shortHistograms[(size_t) l].assign(entries, 0);
        else
            histograms[(size_t) l].assign(entries, 0);
        pixelCounts[(size_t) l].assign(blocks, 0);
    }
    const int rows1 = rowsAtLevel(1), columns1 = columnsAtLevel(1);
    for (int y = 0; y < height; ++y)
    {
        // Rows past the last whole block are counted into it, the same clamping that
        // goDownOneLevel applies when it hands labels to pixels.
        const int r = std::min(y / minimumBlockHeight, rows1 - 1);
        for (int x = 0; x < width; ++x)
        {
            const int c = std::min(x / minimumBlockWidth, columns1 - 1);
            const int bin = binMap[cellIndex(y, x)];
            visitBlockHistogram(1, r, c, [bin](auto* histogram) { ++histogram[bin]; });
            ++pixelCounts[1][(size_t) r * (size_t) columns1 + (size_t) c];
        }
    }
    // Each higher level is summed from the one below instead of from the pixels, so level l has to
    // be complete before l + 1 is built.
    for (int l = 1; l < levels; ++l)
    {
        const int childRows = rowsAtLevel(l), childColumns = columnsAtLevel(l);
        const int parentRows = rowsAtLevel(l + 1), parentColumns = columnsAtLevel(l + 1);
        for (int r = 0; r < childRows; ++r)
            for (int c = 0; c < childColumns; ++c)
            {
                // With an odd number of children the last parent takes three: of 33 columns, 30,
                // 31 and 32 all go to parent 15.
                const int pr = std::min(r / 2, parentRows - 1), pc = std::min(c / 2, parentColumns - 1);
                visitBlockHistogram(l, r, c, [&](const auto* child) {
                    visitBlockHistogram(l + 1, pr, pc, [&](auto* parent) {
                        for (int k = 0; k < histogramSize; ++k)
                            parent[k] += child[k];
                    });
                });
                pixelCounts[(size_t) l + 1][(size_t) pr * (size_t) parentColumns + (size_t) pc]
                    += blockPixelCount(l, r, c);
            }
    }
    histogramsReady = true;
}

// Replaces the label grid by the next finer one, in which each cell inherits the label of the
// block that contains it. The mapping is the one the histograms were summed with, so a
// superpixel's histogram remains the sum of its cells.
void SEEDSRevised::goDownOneLevel()
{
    const int oldRows = currentRows, oldColumns = currentColumns;
    // The finer grid is written into the same array, so the coarse labels are set aside before
    // they are overwritten.
    std::vector<int32_t> old((size_t) oldRows * (size_t) oldColumns);
    for (int i = 0; i < oldRows; ++i)
        for (int j = 0; j < oldColumns; ++j)
            old[(size_t) i * (size_t) oldColumns + (size_t) j] = labelAt(i, j);

    int cellHeight = 2, cellWidth = 2;
    if (currentLevel >= 2)
    {
        currentRows = rowsAtLevel(currentLevel - 1);
        currentColumns = columnsAtLevel(currentLevel - 1);
        currentBlockWidth = blockWidthAtLevel(currentLevel - 1);
        currentBlockHeight = blockHeightAtLevel(currentLevel - 1);
    }
    else
    {
        // Level 1 to pixels: every pixel takes its smallest block's label.
        cellHeight = minimumBlockHeight;
        cellWidth = minimumBlockWidth;
        currentRows = height;
        currentColumns = width;
        currentBlockWidth = currentBlockHeight = 1;
    }
    for (int i = 0; i < currentRows; ++i)
    {
        // Cells past the last whole parent take the label of that last parent.
        const int oi = std::min(i / cellHeight, oldRows - 1);
        for (int j = 0; j < currentColumns; ++j)
            labels[cellIndex(i, j)] = old[(size_t) oi * (size_t) oldColumns + (size_t) std::min(j / cellWidth, oldColumns - 1)];
    }
    --currentLevel;
}

// --- iterate -------------------------------------------------------------------

void SEEDSRevised::iterate(int iterations)
{
    if (! labelsReady || ! histogramsReady)
        return;
    // The descent happens once after initialize. A further call finds currentLevel at 0, skips the
    // block sweeps and only refines pixels again.
    sweepBlockLevels(iterations);
    sweepPixels(iterations);
}

void SEEDSRevised::sweepBlockLevels(int iterations)
{
    // A count of 0 or less skips the sweeps but not the descent, so labels still end up with one
    // entry per pixel.
    const int sweeps = std::max(iterations, 0);
    while (currentLevel > 0)
    {
        // The mask still describes the previous grid, so all cells of the new one are made due for
        // a first look.
        resetUpdateMask();
        for (int s = 0; s < sweeps; ++s)
            for (int i = 0; i < currentRows; ++i)
                for (int j = 0; j < currentColumns; ++j)
                    updateBlock(i, j);
        goDownOneLevel();
    }
}

void SEEDSRevised::sweepPixels(int iterations)
{
    resetUpdateMask();
    // Pixels get twice the sweeps of a block level: iterate(4) makes 4 sweeps per level and 8 over
    // the pixels.
    const int sweeps = 2 * std::max(iterations, 0);
    for (int s = 0; s < sweeps; ++s)
        for (int i = 0; i < height; ++i)
            for (int j = 0; j < width; ++j)
                updatePixel(i, j);
}

void SEEDSRevised::resetUpdateMask()
{
    for (int i = 0; i < currentRows; ++i)
        std::fill_n(updateMask.begin() + (std::ptrdiff_t) cellIndex(i, 0), currentColumns, (uint8_t) 1);
}

int SEEDSRevised::gridLabelOrOutside(int row, int column) const noexcept
{
    if (row < 0 || column < 0 || row >= currentRows || column >= currentColumns)
        return SxSeedsDetail::outsideGrid;
    return labelAt(row, column);
}

// Tells whether giving the cell away would cut its superpixel apart locally, judged from the cells
// beside it and on the far side from the move. For a move to the right, O is the left cell, A the
// one above, B the one below, and OA and OB the left corners.
bool SEEDSRevised::moveSplits(int row, int column, int rowStep, int columnStep) const noexcept
{
    const int c = labelAt(row, column);
    const int oRow = row - rowStep, oColumn = column - columnStep;
    // A and B lie across the direction of the move, OA and OB beside O.
    const int acrossRow = rowStep == 0 ? 1 : 0, acrossColumn = rowStep == 0 ? 0 : 1;
    const int o = gridLabelOrOutside(oRow, oColumn);
    const int a = gridLabelOrOutside(row - acrossRow, column - acrossColumn);
    const int b = gridLabelOrOutside(row + acrossRow, column + acrossColumn);
    const int oa = gridLabelOrOutside(oRow - acrossRow, oColumn - acrossColumn);
    const int ob = gridLabelOrOutside(oRow + acrossRow, oColumn + acrossColumn);
    // The first case is a cell that alone joins A and B. In the other two it joins O to A or to B
    // while the corner between them belongs elsewhere; if that corner had the same label, the two
    // would stay linked through it.
    return (o != c && a == c && b == c) || (oa != c && o == c && a == c) || (ob != c && o == c && b == c);
}

bool SEEDSRevised::beginUpdate(int row, int column, std::array<Neighbour, 4>& neighbours)
{
    const size_t cell = cellIndex(row, column);
    if (updateMask[cell] != 1)
        return false;
    // The flag is cleared before the cell is judged, so a cell that stays put is not looked at
    // again until markChangedNeighbours raises it.
    updateMask[cell] = 0;
    // At the border a neighbour is clamped to the cell itself. It then has the cell's own label
    // and drops out as a target.
    const int down = std::min(row + 1, currentRows - 1), up = std::max(row - 1, 0);
    const int right = std::min(column + 1, currentColumns - 1), left = std::max(column - 1, 0);
    // The callers pick neighbours by position (down, up, right, left) when they pass them on to a
    // move, so this order must stay.
    neighbours = { Neighbour { down, column, 1, 0 }, Neighbour { up, column, -1, 0 }, Neighbour { row, right, 0, 1 },
                   Neighbour { row, left, 0, -1 } };
    const int own = labelAt(row, column);
    // A cell surrounded by its own label lies inside its superpixel and has nowhere to go.
    return ! std::all_of(neighbours.begin(), neighbours.end(),
                         [&](const Neighbour& n) { return labelAt(n.row, n.column) == own; });
}

const SEEDSRevised::Neighbour* SEEDSRevised::bestNeighbour(int row, int column,
                                                           const std::array<Neighbour, 4>& neighbours,
                                                           const std::function<float(const Neighbour&, int)>& score)
{
    const int own = labelAt(row, column);
    // Starting at 0 means a score of 0 or less refuses the move, which the callers' score
    // functions rely on. On equal scores the earlier neighbour wins.
    float best = 0.0f;
    const Neighbour* choice = nullptr;
    for (const Neighbour& n : neighbours)
    {
        const int label = labelAt(n.row, n.column);
        if (label == own || moveSplits(row, column, n.rowStep, n.columnStep))
            continue;
        const float value = score(n, label);
        if (value > best)
        {
            best = value;
            choice = &n;
        }
    }
    return choice;
}

void SEEDSRevised::updateBlock(int row, int column)
{
    std::array<Neighbour, 4> neighbours;
    if (! beginUpdate(row, column, neighbours))
        return;
    const int own = labelAt(row, column), spc = superpixelGridColumns;
    // The integer quotient is roughly how many blocks of this size the superpixel holds: 576
    // pixels over blocks of 144 give 4. At or below the minimum it gives nothing away.
    if (superpixelPixelCount(own) / blockPixelCount(currentLevel, row, column) <= minimumSize)
        return;
    const float ownEnergy = blockOwnEnergy(row, column, own / spc, own % spc);
    const Neighbour* choice = bestNeighbour(row, column, neighbours, [&](const Neighbour&, int label) {
        const float e = blockNeighbourEnergy(row, column, label / spc, label % spc);
        // The neighbour has to beat the present superpixel by more than the confidence margin. Its
        // full energy is returned rather than the gain, so the best match among those that pass is
        // chosen.
        return e > ownEnergy + minimumConfidence ? e : 0.0f;
    });
    if (choice != nullptr)
    {
        const int to = labelAt(choice->row, choice->column);
        moveBlock(row, column, choice->row, choice->column, own / spc, own % spc, to / spc, to % spc,
                  neighbours[0].row, neighbours[1].row, neighbours[2].column, neighbours[3].column);
    }
}

void SEEDSRevised::updatePixel(int row, int column)
{
    std::array<Neighbour, 4> neighbours;
    if (! beginUpdate(row, column, neighbours))
        return;
    const int own = labelAt(row, column), spc = superpixelGridColumns;
    if (superpixelPixelCount(own) <= minimumSize)
        return;
    const float ownEnergy = pixelOwnEnergy(row, column, own / spc, own % spc);
    const Neighbour* choice = bestNeighbour(row, column, neighbours, [&](const Neighbour& n, int label) {
        const float e = pixelNeighbourEnergy(row, column, label / spc, label % spc);
        // No confidence margin applies to pixels; a positive gain is enough.
        return pixelMoveGain(row, column, n.row, n.column, ownEnergy, e);
    });
    if (choice != nullptr)
    {
        const int to = labelAt(choice->row, choice->column);
        movePixel(row, column, choice->row, choice->column, own / spc, own % spc, to / spc, to % spc,
                  neighbours[0].row, neighbours[1].row, neighbours[2].column, neighbours[3].column);
    }
}

// Measures how well the block matches the rest of its superpixel, as the sum over the bins of the
// smaller of the two shares. The block is first taken out of the superpixel, since it would
// otherwise be compared partly with itself.
float SEEDSRevised::blockOwnEnergy(int row, int column, int superpixelRow, int superpixelColumn)
{
    const int label = superpixelRow * superpixelGridColumns + superpixelColumn;
    const int32_t* superpixel = blockHistogram(levels, superpixelRow, superpixelColumn);
    const float nb = (float) blockPixelCount(currentLevel, row, column);
    const float rest = (float) (superpixelPixelCount(label) - blockPixelCount(currentLevel, row, column));
    float sum = 0.0f;
    visitBlockHistogram(currentLevel, row, column, [&](const auto* block) {
        for (int k = 0; k < histogramSize; ++k)
        {
            const int32_t b = (int32_t) block[k];
            // A bin is used only if the superpixel has pixels there beyond the block, which also
            // guarantees that rest is above 0 before the division. With 8 of 16 block pixels and
            // 20 of 64 superpixel pixels in a bin, it adds min(0.5, 12 / 48) = 0.25.
            if (b > 0 && superpixel[k] > b)
                sum += std::min((float) b / nb, (float) (superpixel[k] - b) / rest);
        }
    });
    return sum;
}

// The same shared-histogram sum for a superpixel that does not hold the block yet, so nothing is
// subtracted from its counts.
float SEEDSRevised::blockNeighbourEnergy(int row, int column, int superpixelRow, int superpixelColumn)
{
    const int label = superpixelRow * superpixelGridColumns + superpixelColumn;
    const int32_t* superpixel = blockHistogram(levels, superpixelRow, superpixelColumn);
    const float nb = (float) blockPixelCount(currentLevel, row, column);
    const float ns = (float) superpixelPixelCount(label);
    float sum = 0.0f;
    visitBlockHistogram(currentLevel, row, column, [&](const auto* block) {
        for (int k = 0; k < histogramSize; ++k)
        {
            const int32_t b = (int32_t) block[k];
            if (b > 0 && superpixel[k] > 0)
                sum += std::min((float) superpixel[k] / ns, (float) b / nb);
        }
    });
    return sum;
}

// Moves the block's counts between two top-level histograms and pixel totals. During the sweeps
// currentLevel lies below the top, so the block's own histogram is only read and remains right for
// later moves.
void SEEDSRevised::transferBlock(int fromLabel, int toLabel, int row, int column) noexcept
{
    int32_t* from = histograms[(size_t) levels].data() + (size_t) fromLabel * (size_t) histogramSize;
    int32_t* to = histograms[(size_t) levels].data() + (size_t) toLabel * (size_t) histogramSize;
    visitBlockHistogram(currentLevel, row, column, [&](const auto* block) {
        for (int k = 0; k < histogramSize; ++k)
        {
            from[k] -= (int32_t) block[k];
            to[k] += (int32_t) block[k];
        }
    });
    const int32_t count = blockPixelCount(currentLevel, row, column);
    pixelCounts[(size_t) levels][(size_t) fromLabel] -= count;
    pixelCounts[(size_t) levels][(size_t) toLabel] += count;
}

// Runs after the new label is written, since it compares with that label. The cell and those
// direct neighbours that now differ from it become due again; neighbours with the same label keep
// their flags.
void SEEDSRevised::markChangedNeighbours(int row, int column, int down, int up, int right, int left) noexcept
{
    const int label = labelAt(row, column);
    updateMask[cellIndex(row, column)] = 1;
    for (const auto& [r, c] : { std::pair { down, column }, std::pair { up, column }, std::pair { row, right },
                                std::pair { row, left } })
        if (labelAt(r, c) != label)
            updateMask[cellIndex(r, c)] = 1;
}

void SEEDSRevised::moveBlock(int row, int column, int neighbourRow, int neighbourColumn, int fromRow,
                             int fromColumn, int toRow, int toColumn, int down, int up, int right, int left)
{
    labels[cellIndex(row, column)] = labelAt(neighbourRow, neighbourColumn);
    // The superpixel's grid row and column are folded back into the label that updateBlock had
    // split.
    transferBlock(fromRow * superpixelGridColumns + fromColumn, toRow * superpixelGridColumns + toColumn, row, column);
    markChangedNeighbours(row, column, down, up, right, left);
}

float SEEDSRevised::pixelOwnEnergy(int row, int column, int superpixelRow, int superpixelColumn)
{
    const int label = superpixelRow * superpixelGridColumns + superpixelColumn;
    // The share of the superpixel's pixels that lie in this pixel's bin: 30 of 200 give 0.15.
    // Unlike in blockOwnEnergy, the pixel itself is counted in its own superpixel.
    return (float) superpixelHistogramEntry(label, binMap[cellIndex(row, column)]) / (float) superpixelPixelCount(label);
}

float SEEDSRevised::pixelNeighbourEnergy(int row, int column, int superpixelRow, int superpixelColumn)
{
    // The class-qualified call stays with this class's pixelOwnEnergy even if a derived class
    // supplies another.
    return SEEDSRevised::pixelOwnEnergy(row, column, superpixelRow, superpixelColumn);
}

float SEEDSRevised::pixelMoveGain(int row, int column, int neighbourRow, int neighbourColumn, float ownEnergy,
                                  float neighbourEnergy)
{
    if (neighbourhoodSize <= 0)
        return neighbourEnergy - ownEnergy;
    const auto [ownCount, otherCount] = windowLabelCounts(row, column, neighbourRow, neighbourColumn);
    // Weighting by the label counts nearby favours smooth borders. An own energy of 0.3 with 5
    // cells loses to a neighbour's 0.2 with 9 cells, as 1.8 - 1.5 is positive, although the plain
    // difference would refuse the move.
    return neighbourEnergy * (float) otherCount - ownEnergy * (float) ownCount;
}

std::pair<int, int> SEEDSRevised::windowLabelCounts(int row, int column, int neighbourRow,
                                                    int neighbourColumn) const noexcept
{
    const int r = neighbourhoodSize;
    const int own = labelAt(row, column), other = labelAt(neighbourRow, neighbourColumn);
    int ownCount = 0, otherCount = 0;
    // The window reaches neighbourhoodSize cells beyond both pixels, not just the one being
    // judged: a size of 1 and a neighbour to the right give 3 rows by 4 columns, trimmed at the
    // image border.
    const int lastRow = std::min(std::max(row, neighbourRow) + r, currentRows - 1);
    const int lastColumn = std::min(std::max(column, neighbourColumn) + r, currentColumns - 1);
    for (int i = std::max(std::min(row, neighbourRow) - r, 0); i <= lastRow; ++i)
        for (int j = std::max(std::min(column, neighbourColumn) - r, 0); j <= lastColumn; ++j)
        {
            const int label = labelAt(i, j);
            ownCount += label == own;
            otherCount += label == other;
        }
    return { ownCount, otherCount };
}

void SEEDSRevised::movePixel(int row, int column, int neighbourRow, int neighbourColumn, int fromRow,
                             int fromColumn, int toRow, int toColumn, int down, int up, int right, int left)
{
    const size_t cell = cellIndex(row, column);
    const int from = fromRow * superpixelGridColumns + fromColumn, to = toRow * superpixelGridColumns + toColumn;
    labels[cell] = labelAt(neighbourRow, neighbourColumn);
    const size_t bin = (size_t) binMap[cell];
    // Only the top level follows a pixel move. The levels below keep their starting contents,
    // which are no longer read once the sweeps have reached pixels; initialize builds them afresh.
    std::vector<int32_t>& top = histograms[(size_t) levels];
    --top[(size_t) from * (size_t) histogramSize + bin];
    ++top[(size_t) to * (size_t) histogramSize + bin];
    --pixelCounts[(size_t) levels][(size_t) from];
    ++pixelCounts[(size_t) levels][(size_t) to];
    markChangedNeighbours(row, column, down, up, right, left);
}
