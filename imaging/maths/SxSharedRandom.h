#pragma once

#include <cstdint>

// The imaging library's one random generator, shared by the whole process and
// guarded, so that draws from several threads never race (their order across
// threads is then whatever it happens to be; only a single thread's sequence
// is reproducible). It is its own generator, apart from the system's.

// A value in [0, 1) that is always the same for the same pair (a, b): the
// generator is reseeded from the pair for each call. The order of the pair
// matters. It does not count as seeding for sharedRandomFloat.
float seededRandomFloat(int32_t a, int32_t b);

// Restarts the shared sequence from a seed: the same seed gives the same
// following values of sharedRandomFloat while nothing else draws between.
void seedSharedRandom(int32_t seed);

// The next value in [0, 1) of the shared sequence; without an earlier
// seedSharedRandom the sequence first seeds itself at random.
float sharedRandomFloat();
