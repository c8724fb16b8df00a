// The averaging dialogue: asks for a count, reads that many numbers, lists
// them and prints their mean.
#pragma once

#include <cstdint>

#include "dialogue/number_store.h"

namespace prumer {

// Empties the store, then reads the count's numbers into it.
void ReadVector(NumberVector& numbers, std::int32_t count);
void PrintVector(const NumberVector& numbers, std::int32_t count);
double VectorMean(const NumberVector& numbers, std::int32_t count);

// The whole dialogue, from the count prompt to the final wait.
void RunDialogue();

// The dialogue, then the normal end: what is still buffered goes out last,
// and a failure to write it is raised like any other, so lost output never
// ends a run as a success.
void RunUntilNormalEnd();

}  // namespace prumer
