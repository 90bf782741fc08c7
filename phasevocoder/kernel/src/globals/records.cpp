/*
 * Gives input 0 the name stdin and 1024 window samples; other inputs start with a null name and 0.
 */
#include "globals/records.h"

ParametresCanal::ParametresCanal(int inputIndex)
    : name(inputIndex == 0 ? "stdin" : nullptr), track(inputIndex), windowSamples(inputIndex == 0 ? 1024 : 0) {}
