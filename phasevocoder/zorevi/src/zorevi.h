#pragma once
// The phase-vocoder kernel's container library.

#include "zorevi/allocator.h"
#include "zorevi/error.h"
#include "zorevi/expressions.h"
#include "zorevi/matrix.h"
#include "zorevi/multiarray.h"
#include "zorevi/random.h"
#include "zorevi/types.h"
#include "zorevi/vector.h"
#include "zorevi/views.h"
