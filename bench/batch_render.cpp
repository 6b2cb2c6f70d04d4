// The batch road in-process with the real product frame: a 4000 x 3000 JPEG
// with EXIF is opened (decode, EXIF, raw copy, fit, soften), rendered at full
// size and written as JPEG, PNG and TIFF. Each phase prints its time and the
// peak resident memory (VmHWM) after it. Needs an X server (xvfb-run).
#include "app/PhotoFileWriter.h"
#include "app/TessarynAppComponent.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <libexif/exif-data.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
    long peakResidentKb()
    {
        juce::StringArray lines;
        lines.addLines(juce::File("/proc/self/status").loadFileAsString());
        for (const auto& line : lines)
            if (line.startsWith("VmHWM:"))
                return line.fromFirstOccurrenceOf(":", false, false).trim().getLargeIntValue();
        return 0;
    }

    void writePhoto(const juce::File& file, int width, int height)
    {
        ExifData* data = exif_data_new();
        exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
        ExifEntry* entry = exif_entry_new();
        exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
        exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
        exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, 1);
        exif_entry_unref(entry);
        unsigned char* exif = nullptr;
        unsigned int exifSize = 0;
        exif_data_save_data(data, &exif, &exifSize);
        exif_data_unref(data);

        FILE* out = std::fopen(file.getFullPathName().toRawUTF8(), "wb");
        jpeg_compress_struct info {};
        jpeg_error_mgr errors {};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, out);
        info.image_width = (JDIMENSION) width;
        info.image_height = (JDIMENSION) height;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif, exifSize);
        std::free(exif);
        std::vector<uint8_t> row((size_t) width * 3);
        while (info.next_scanline < info.image_height)
        {
            const int y = (int) info.next_scanline;
            for (int x = 0; x < width; ++x)
            {
                row[(size_t) x * 3] = (uint8_t) (x * 255 / width);
                row[(size_t) x * 3 + 1] = (uint8_t) (y * 255 / height);
                row[(size_t) x * 3 + 2] = (uint8_t) (((x / 64 + y / 64) & 1) ? 200 : 40);
            }
            JSAMPROW rows[1] = { row.data() };
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::fclose(out);
    }

    class BatchFrame : public TessarynAppComponent
    {
    public:
        BatchFrame()
        {
            setSize(1200, 800);
            initialise();
        }
        ~BatchFrame() override { prepareForShutdown(); }

        // Places effect 0 when the frame's own switch has not.
        void switchEffect(int index, bool notify) override
        {
            TessarynAppComponent::switchEffect(index, notify);
            if (layerStack != nullptr && layerStack->getNumLayers() > 0 && layerStack->firstEffectLayer() == nullptr)
                if (auto* group = effectGroups[currentGroup]; group != nullptr && ! group->effects.isEmpty())
                {
                    group->effects.getFirst()->layerCallback = this;
                    layerStack->appendLayer(group->effects.getFirst());
                }
        }

        void prepareBatch(const juce::String& input, const juce::String& output)
        {
            requestBatch(input, output);
            replaying = true;
        }
    };

    void report(const char* phase, double ms)
    {
        std::printf("%-12s %9.1f ms   VmHWM %8.1f MB\n", phase, ms, peakResidentKb() / 1024.0);
        std::fflush(stdout);
    }

    void batchRoad(benchmark::State& state)
    {
        if (std::getenv("DISPLAY") == nullptr)
        {
            state.SkipWithError("needs an X server");
            return;
        }
        static juce::ScopedJuceInitialiser_GUI framework;
        auto folder = juce::File::createTempFile("batch-bench");
        folder.createDirectory();
        ::setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv("XDG_CONFIG_HOME", folder.getChildFile("cfg").getFullPathName().toRawUTF8(), 1);
        auto input = folder.getChildFile("in.jpg");
        writePhoto(input, 4000, 3000);
        report("start", 0.0);

        for (auto _ : state)
        {
            BatchFrame frame;
            frame.prepareBatch(input.getFullPathName(), folder.getChildFile("out.jpg").getFullPathName());
            auto started = juce::Time::getMillisecondCounterHiRes();
            if (! frame.openImageFile(input, false))
            {
                state.SkipWithError("open failed");
                break;
            }
            report("open", juce::Time::getMillisecondCounterHiRes() - started);

            frame.randomStyle();
            started = juce::Time::getMillisecondCounterHiRes();
            auto* result = frame.renderFullResolution();
            report("render", juce::Time::getMillisecondCounterHiRes() - started);
            if (result == nullptr)
            {
                state.SkipWithError("render failed");
                break;
            }

            juce::String reason;
            for (const char* name : { "out.tif", "out.png", "out.jpg" })
            {
                auto target = folder.getChildFile(name);
                started = juce::Time::getMillisecondCounterHiRes();
                if (photoFileKindForName(target) == SxPhotoFileKind::jpeg)
                    result->flattenOntoColour(0xffffffffu);
                frame.writeImageForTarget(*result, target, reason);
                report((juce::String("save ") + target.getFileExtension()).toRawUTF8(),
                       juce::Time::getMillisecondCounterHiRes() - started);
            }
            result->release();
            report("freed", 0.0);
        }
        folder.deleteRecursively();
    }
}

BENCHMARK(batchRoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
