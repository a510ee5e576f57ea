#ifndef CFFC_PAIRS_H
#define CFFC_PAIRS_H

#include "cffc/CFFC_State.h"

// Whether two of the pairs are equal. Sorts them in place (heap sort: by name
// length, name bytes, then, when both have one, signature length and bytes).
bool CFFC_hasDuplicates(CFFC_PAIR_T* pairs, int count);

#endif
