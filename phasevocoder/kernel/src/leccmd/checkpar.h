#pragma once
// The parameter check that follows the option parser: refuses parameter combinations the kernel
// cannot run (ParameterError at the first one) and completes the records (input module types,
// steps from the oversampling, default channels, analysis types forced by a mixer).

#include "globals/globals.h"

void checkpar(Globals* globals);
