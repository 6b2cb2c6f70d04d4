// The whole image crosses a file each way while the host waits: the input
// record written from a host buffer, the result record read into one. A
// 6000 × 4000 16-bit RGBA image (192 MB) in the page cache; MB/s for each.

#include "ExchangeFile.h"
#include "HandOffInputRecord.h"
#include "HandOffPaths.h"
#include "HandOffResultRecord.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

namespace
{
    constexpr int16_t width = 6000;
    constexpr int16_t height = 4000;
    constexpr int16_t planes = 4;
    constexpr int32_t rowBytes = width * planes * 2;
    // Widened before multiplying, so the product is 64-bit: 48,000 bytes a row times 4000 rows is
    // 192,000,000.
    constexpr int64_t imageBytes = int64_t(rowBytes) * height;

    std::string scratchFolder()
    {
        const char* base = std::getenv("TMPDIR");
        // mkdtemp replaces the six X characters in the string itself, so the pattern must be
        // writable. A TMPDIR that is unset or not absolute falls back to /tmp, and a failure gives
        // an empty string.
        std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/plugin-bench-XXXXXX";
        return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }

    // The member order matters: paths is built from folder. The destructor deletes the files first
    // because rmdir removes only an empty directory.
    struct Exchange
    {
        std::string folder = scratchFolder();
        HandOffPaths paths = HandOffPaths::forFolders(folder, "/opt");
        // Filling with a nonzero byte touches the whole buffer before timing.
        std::vector<uint8_t> hostImage = std::vector<uint8_t>(size_t(imageBytes), 0x5A);

        ~Exchange()
        {
            removeExchangeFiles(paths);
            rmdir(folder.c_str());
        }
    };

    // The record only points into pixels, so the vector must outlive it and must not be resized.
    FilterRecord wholeImageRecord(std::vector<uint8_t>& pixels)
    {
        FilterRecord record {};
        record.imageSize = { height, width };
        record.planes = planes;
        record.imageMode = hostImageModeRgb16;
        record.inRect = record.outRect = { 0, 0, height, width };
        // Planes count from 0, so four planes end at index 3.
        record.inHiPlane = record.outHiPlane = planes - 1;
        record.inRowBytes = record.outRowBytes = rowBytes;
        record.inData = pixels.data();
        return record;
    }

    bool writeResultRecord(const std::string& path, const std::vector<uint8_t>& rows)
    {
        ExchangeFile file = ExchangeFile::create(path);
        const std::string name = "Tessaryn Art";
        const std::string settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist/>";
        // The && chain stops at the first failure, and close counts as a step. The block length
        // fits 32 bits at 192,000,000.
        return file.writeString(name.data(), name.size()) && file.writeString(settings.data(), settings.size())
            && file.writeBlock(rows.data(), int32_t(rows.size())) && file.close();
    }
}

static void InputRecordWrite(benchmark::State& state)
{
    Exchange exchange;
    const FilterRecord record = wholeImageRecord(exchange.hostImage);
    for (auto _ : state)
        if (HandOffInputRecord::write(exchange.paths, record, std::nullopt) != HandOffWriteStatus::written)
            state.SkipWithError("write failed");
    state.SetBytesProcessed(state.iterations() * imageBytes);
}
BENCHMARK(InputRecordWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

static void ResultRecordRead(benchmark::State& state)
{
    Exchange exchange;
    // After SkipWithError the loop below runs no iterations.
    if (! writeResultRecord(exchange.paths.image, exchange.hostImage))
        state.SkipWithError("cannot write the result record");
    // Allocated and zeroed outside the loop, so the reads land in memory already touched.
    std::vector<uint8_t> output(static_cast<size_t>(imageBytes));
    HandOffResultRecord result;
    for (auto _ : state)
    {
        // The destination stride equals the row length, so rows lie without padding.
        if (result.readInto(exchange.paths.image, rowBytes, { output.data(), height, rowBytes }) != HandOffReadStatus::read)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(state.iterations() * imageBytes);
}
BENCHMARK(ResultRecordRead)->Unit(benchmark::kMillisecond)->UseRealTime();
