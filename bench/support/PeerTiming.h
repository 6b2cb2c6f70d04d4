#pragma once

// Our operation beside its peer, on one thread and on all of OpenCV's pool,
// in one run. Header only: every benchmark .cpp is its own program.
//
// Counters: ours_one_thread_ms, ours_threads_ms, speedup (one thread over
// all), and with a peer peer_one_thread_ms, peer_threads_ms, ratio_one_thread
// and ratio_threads (ours over the peer); with a pixel count also
// ns_per_pixel_one_thread.

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace bench
{
    inline double secondsOf(const std::function<void()>& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    inline double millisecondsOf(const std::function<void()>& work) { return secondsOf(work) * 1000.0; }

    // Milliseconds of one run of a shell command line (a peer program's
    // process); below 0 when it fails.
    inline double commandMilliseconds(const std::string& line)
    {
        int status = 0;
        const double seconds = secondsOf([&] { status = std::system(line.c_str()); });
        return status == 0 ? seconds * 1000.0 : -1.0;
    }

    // 0 is all of OpenCV's pool.
    inline void useThreads(int threads) { cv::setNumThreads(threads == 0 ? -1 : threads); }

    // Two totals in seconds over the run's iterations, as milliseconds each
    // and their ratio.
    inline void reportBeside(benchmark::State& state, const char* oursName, double ours, const char* peerName,
                             double peer, const char* ratioName = "ratio")
    {
        const double iterations = (double) state.iterations();
        state.counters[oursName] = ours * 1000.0 / iterations;
        state.counters[peerName] = peer * 1000.0 / iterations;
        state.counters[ratioName] = ours / peer;
    }

    inline void timeAgainstPeer(benchmark::State& state, const std::function<void()>& ours,
                                const std::function<void()>& peer, double pixelCount = 0.0)
    {
        const int allThreads = cv::getNumberOfCPUs();
        double oursOne = 0, peerOne = 0, oursAll = 0, peerAll = 0;
        for (auto _ : state)
        {
            cv::setNumThreads(1);
            oursOne += secondsOf(ours);
            if (peer)
                peerOne += secondsOf(peer);
            cv::setNumThreads(allThreads);
            oursAll += secondsOf(ours);
            if (peer)
                peerAll += secondsOf(peer);
            benchmark::ClobberMemory();
        }
        cv::setNumThreads(-1);
        const double n = (double) state.iterations();
        state.counters["ours_one_thread_ms"] = oursOne * 1000.0 / n;
        state.counters["ours_threads_ms"] = oursAll * 1000.0 / n;
        state.counters["speedup"] = oursOne / oursAll;
        if (pixelCount > 0.0)
            state.counters["ns_per_pixel_one_thread"] = oursOne * 1e9 / n / pixelCount;
        if (peer)
        {
            state.counters["peer_one_thread_ms"] = peerOne * 1000.0 / n;
            state.counters["peer_threads_ms"] = peerAll * 1000.0 / n;
            state.counters["ratio_one_thread"] = oursOne / peerOne;
            state.counters["ratio_threads"] = oursAll / peerAll;
        }
    }
}
