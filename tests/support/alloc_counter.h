// Counts the heap allocations a test program makes while counting is on: the no-allocation tests and the play
// benchmark. Linking the library replaces malloc, calloc, realloc and the aligned forms with counting ones over
// glibc's own allocator; under AddressSanitizer, whose runtime owns malloc, it replaces operator new instead.
#pragma once

#include <cstdio>

// Sets the count to 0 and starts counting (on any thread). Called by a test around the code it measures.
void StartCountingAllocations();
// Stops counting; returns the allocations counted since StartCountingAllocations.
long long StopCountingAllocations();
// False under AddressSanitizer: there only operator new is counted, not what C code allocates.
bool CountsMalloc();
// The block of the last allocation counted (nullptr before any): lets a caller leave out one of its own.
const void* LastCountedAllocation();
// Writes the call stacks of the first allocations counted (up to 4) to `out`, for a failure message.
void PrintCountedAllocationStacks(std::FILE* out);
