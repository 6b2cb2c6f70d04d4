// The program's side of the hand-off, in process: the host's image comes in
// through ".KorvImg.dat" (read, rows into the program's raster, the host's
// profile to sRGB) and the result goes back (sRGB to the host's profile, the
// host's rows, the result record written). A 6000 x 4000 image as RGB 8-bit
// (72 MB of rows) and as 16-bit RGBA (192 MB), in the page cache. Each stage
// is timed on its own; the counters give MB/s of host rows for each direction
// and the peak resident memory (VmHWM) the run reached. The plug-in's fixed
// wait before the program reads is not part of any figure.

#include "app/HandOffRecords.h"
#include "app/HostImageConversion.h"
#include "bench/support/ResidentMemory.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxSmartPtr.h"
#include "tests/app/HandOffFixture.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>
#include <lcms2.h>

#include <chrono>
#include <cstdio>

namespace handoffAppBench
{

namespace
{
    constexpr int32_t width = 6000;
    constexpr int32_t height = 4000;

    struct HostFormat
    {
        HostImageMode mode;
        int planes;
        int bytesPerSample;
    };
    constexpr HostFormat formats[] = { { HostImageMode::rgb8, 3, 1 }, { HostImageMode::rgb16, 4, 2 } };

    // A profile that is not sRGB (wide primaries, gamma 2.2), so that both
    // conversions do real work.
    std::vector<uint8_t> hostProfileBytes()
    {
        const cmsCIExyY white { 0.3127, 0.3290, 1.0 };
        const cmsCIExyYTRIPLE primaries { { 0.64, 0.33, 1.0 }, { 0.21, 0.71, 1.0 }, { 0.15, 0.06, 1.0 } };
        cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
        cmsToneCurve* curves[3] = { gamma, gamma, gamma };
        cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
        cmsFreeToneCurve(gamma);
        return profileBytes(profile);
    }

    HostFilterFields fieldsFor(const HostFormat& format)
    {
        HostFilterFields fields;
        fields.hiPlane = format.planes - 1;
        fields.right = width;
        fields.bottom = height;
        fields.imageMode = (int32_t) format.mode;
        fields.rowBytes = width * format.planes * format.bytesPerSample;
        return fields;
    }

    // ".KorvImg.dat" as the plug-in leaves it: word, no action, fields,
    // profile, rows, no selection.
    bool writeInputRecord(const juce::File& file, const HostFilterFields& fields, const std::vector<uint8_t>& profile)
    {
        std::vector<uint8_t> rows((size_t) fields.rowBytes * (size_t) height);
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = (uint8_t) ((i * 31) ^ (i >> 11));
        FILE* stream = std::fopen(file.getFullPathName().toRawUTF8(), "wb");
        if (stream == nullptr)
            return false;
        bool wrote = writeHandOffString(stream, "photoshop") && writeHandOffInt(stream, 0);
        const int32_t values[] = { fields.hiPlane,  fields.loPlane,  fields.left,      fields.top,      fields.right,
                                   fields.bottom,   fields.imageMode, fields.rowBytes, fields.hasMask, fields.maskLeft,
                                   fields.maskTop,  fields.maskRight, fields.maskBottom, fields.maskRowBytes };
        for (const auto value : values)
            wrote = wrote && writeHandOffInt(stream, value);
        wrote = wrote && writeHandOffBlob(stream, profile.data(), profile.size())
                && writeHandOffBlob(stream, rows.data(), rows.size()) && writeHandOffBlob(stream, nullptr, 0);
        return std::fclose(stream) == 0 && wrote;
    }

    class Stopwatch
    {
    public:
        double lap()
        {
            const auto now = std::chrono::steady_clock::now();
            const double ms = std::chrono::duration<double, std::milli>(now - start).count();
            start = now;
            return ms;
        }

    private:
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    };

    struct Stages
    {
        double read = 0, rows = 0, profileIn = 0, profileOut = 0, resultRows = 0, write = 0;
    };
}

static void HandOffRoundTrip(benchmark::State& state)
{
    const HostFormat& format = formats[state.range(0)];
    const HostFilterFields fields = fieldsFor(format);
    const auto profile = hostProfileBytes();
    const juce::TemporaryFile input(".dat"), output(".dat");
    if (! writeInputRecord(input.getFile(), fields, profile))
    {
        state.SkipWithError("could not write the input record");
        return;
    }
    const double rowMegabytes = (double) fields.rowBytes * height / (1024.0 * 1024.0);

    Stages total;
    for (auto _ : state)
    {
        Stopwatch watch;
        HandOffInputRecord record;
        FILE* file = std::fopen(input.getFile().getFullPathName().toRawUTF8(), "rb");
        HandOffReader reader(file);
        const bool read = file != nullptr && record.read(reader);
        if (file != nullptr)
            std::fclose(file);
        total.read += watch.lap();

        SxOwned<SxImageAlphaByte> mask(new SxImageAlphaByte(width, height));
        mask->clear();
        SxOwned<SxImageRgbaBytes> image(read ? HostImageConversion::readHostRows(record.fields, record.imageRows.data(),
                                                                                 *mask)
                                             : nullptr);
        record.imageRows = {};
        total.rows += watch.lap();
        if (image == nullptr || ! HostImageConversion::convertWithProfile(*image, record.profile, true))
        {
            state.SkipWithError("the host image did not come in");
            return;
        }
        total.profileIn += watch.lap();

        HostImageConversion::convertWithProfile(*image, record.profile, false);
        total.profileOut += watch.lap();
        HandOffResultRecord result;
        result.applicationName = "Tessaryn Art";
        result.settingsText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist/>";
        const bool converted = HostImageConversion::writeHostRows(record.fields, *image, *mask, result.rows);
        image.reset();
        total.resultRows += watch.lap();
        if (! converted || ! result.writeTo(output.getFile()))
        {
            state.SkipWithError("the result did not go back");
            return;
        }
        total.write += watch.lap();
    }

    const double runs = (double) state.iterations();
    const double inMs = (total.read + total.rows + total.profileIn) / runs;
    const double outMs = (total.profileOut + total.resultRows + total.write) / runs;
    state.counters["in_read_ms"] = total.read / runs;
    state.counters["in_rows_ms"] = total.rows / runs;
    state.counters["in_icc_ms"] = total.profileIn / runs;
    state.counters["out_icc_ms"] = total.profileOut / runs;
    state.counters["out_rows_ms"] = total.resultRows / runs;
    state.counters["out_write_ms"] = total.write / runs;
    state.counters["in_MB_per_s"] = rowMegabytes / (inMs / 1000.0);
    state.counters["out_MB_per_s"] = rowMegabytes / (outMs / 1000.0);
    state.counters["host_rows_MB"] = rowMegabytes;
    state.counters["peakRss_MB"] = bench::peakResidentMegabytes();
}
// 0: RGB 8-bit, 1: 16-bit RGBA. One argument per process gives each its own peak.
BENCHMARK(HandOffRoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace handoffAppBench
