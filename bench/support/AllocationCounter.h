#pragma once

// Linking AllocationCounter.cpp routes every heap allocation of the program
// through one counter: global operator new and, in builds without
// AddressSanitizer, the C allocator. Each allocation counts once.
long long allocationsSoFar() noexcept;
