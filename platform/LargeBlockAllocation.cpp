#include "LargeBlockAllocation.h"

#include <malloc.h>

bool LargeBlockAllocation::returnLargeBlocksToTheSystem()
{
    return mallopt(M_MMAP_THRESHOLD, (int) ownMappingThreshold) == 1;
}
