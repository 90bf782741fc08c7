#pragma once
// The phase-vocoder kernel's programming interface: the kernel handle (argument vector in,
// interleaved samples in, samples or analysis records out).

#include "tmx/tmxlib.h"
