#pragma once

#include <cstdint>
#include <vector>

// The records of one Fourier-series local contrast run: its settings, the
// state of one term pass and the working planes. Every run owns its own
// records, so runs on different threads never share anything.

// Settings of one run, with the job constructor's defaults. The coefficient
// arrays are indexed by term 1..n.
struct LocalContrastSettings
{
    enum DiagnosticMode
    {
        normalOutput = 0,
        rawCosineField = 1,
        filteredCosineField = 2,
        rawSineField = 3,
        filteredSineField = 4
    };
    enum GreyMode
    {
        colourInColourOut = 0,
        colourInGreyOut = 1,
        greyInGreyOut = 2
    };
    enum SeriesSource
    {
        squareWaveSeries = 0,
        seriesFromList = 1,
        seriesForHeFactor = 2
    };
    enum FilterKind
    {
        windowFiltering = 0,
        biasedDiffusion = 1
    };
    enum WindowSource
    {
        windowsFromList = 1,
        windowsFromSize = 2
    };
    enum AddBackMode
    {
        noAddBack = 0,
        zeroInputAddBack = 1,
        localMeanAddBack = 2
    };

    LocalContrastSettings() = default;

    // Sizes the coefficient and window arrays for termCount terms: the
    // capacity is termCount rounded up to the next multiple of 10 (10 more
    // when it is one already), so index termCount always fits.
    void allocateTermArrays();

    int diagnosticMode = normalOutput;
    int termCount = 10;
    int firstTerm = 1;
    int builtTerms = 0;
    int activeTerms = 0;
    uint8_t verbose = 0;
    uint8_t hammingWindow = 1;
    uint8_t gaussianSmoothing = 1;
    uint8_t windowAddBack = 1;
    uint8_t clippingDiagnostic = 0;
    uint8_t twoBytePrecision = 0;
    uint8_t twoByteGreyOutput = 0;
    int greyMode = colourInColourOut;
    int seriesSource = seriesForHeFactor;
    std::vector<double> seriesCoefficients;
    std::vector<double> taperFactors;
    std::vector<double> addBackCoefficients;
    std::vector<int> cosineHalfWidths;
    std::vector<int> cosineHalfHeights;
    std::vector<int> sineHalfWidths;
    std::vector<int> sineHalfHeights;
    int filterKind = windowFiltering;
    int windowWidth = 25;
    int windowHeight = 25;
    float addBackFactor = 0.0f;
    int windowSource = windowsFromSize;
    int prescaleGiven = 2;
    int addBackMode = noAddBack;
    float passThroughFactor = 1.0f;
    float prescale = 1.0f;
    float heFactor = 0.0f;
    float inputOffset = 127.5f;
    float smootherWidth = 0.0f;
    float coefficientTolerance = 0.0f;
    int colourMethod = 1;
    int referenceImage = 0;
    int curveListing = 0;
};

// One pass of one term: the cosine or the sine half of term k.
struct LocalContrastTerm
{
    int k = 0;
    uint8_t cosinePass = 1;
    float tableScale = 0.0f;          // A
    float coefficientMultiplier = 0.0f; // B
    float addBackMultiplier = 0.0f;
    double frequency = 0.0;           // w_k
    int areaExponent = 0;             // E1
    int coefficientExponent = 0;      // H
    int addBackExponent = 0;          // H2
    int shift = 0;                    // s
    int rawShift = 0;                 // E1 - G, applied to every horizontal sum
    int table[256] = {};              // R: cos or sin of the neighbour's value
    int multipliers[256] = {};        // M: sin or cos of the pixel's own value
};

// Working planes of one run. The accumulator value q stands for the
// luminance 127.5 + q / 128.
struct LocalContrastPlanes
{
    std::vector<uint8_t> luminance;  // Y, width x height
    std::vector<int16_t> accumulator; // width x height
    std::vector<int32_t> filterBuffer; // horizontal window sums, width x height
    int width = 0;
    int height = 0;
    int extraBytesPerPixel = 1;
};
