#pragma once

#include <cstdint>

// Every item byte of an archive with "binaryFileVersion" above 0 is stored
// XORed with this byte. The archive builder and the reader share it.
constexpr uint8_t sxResourceArchiveMask = 0x5A;

// The version the archive builder writes.
constexpr int sxResourceArchiveVersion = 1;
