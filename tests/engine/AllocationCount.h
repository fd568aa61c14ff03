#pragma once

// The heap allocations (operator new) made so far by the calling thread, counted by this
// test program; false from CountingAllocations under the sanitizers, which count nothing.
bool CountingAllocations();
long ThisThreadAllocations();
