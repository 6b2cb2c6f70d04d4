#pragma once

// The next float in [0, 1) of the framework's process-wide system generator
// (juce::Random::getSystemRandom), which every caller in the process shares.
// The generator is seeded from the clock at its first use and is not reseeded
// here: the framework refuses a fixed seed for its shared instance. Not meant
// for two threads at the same moment.
float systemRandomFloat() noexcept;
