// Advice to the system that a large block of memory, not yet touched, is best backed by huge
// pages: fewer page faults when it is first written and fewer TLB misses when it is read.
#ifndef QUELM_HUGEPAGES_H
#define QUELM_HUGEPAGES_H

#include <cstddef>

// Advises huge pages for the whole pages inside the `bytes` bytes from `first`. Call it before
// the block is first written. Only where the system has such advice (Linux); a refusal is
// ignored, and elsewhere it does nothing.
void advisehugepages(void* first, std::size_t bytes);

#endif
