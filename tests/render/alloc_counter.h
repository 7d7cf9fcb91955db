// Allocation counting for the "drawing allocates nothing" tests.
#pragma once

void StartCountingAllocations();
long StopCountingAllocations();  // allocations since StartCountingAllocations
bool CountsMalloc();             // false under AddressSanitizer: only operator new is counted there
