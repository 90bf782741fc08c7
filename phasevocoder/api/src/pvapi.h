#pragma once
// The phase-vocoder kernel's programming interface: the kernel handle (argument vector in,
// interleaved samples in, samples or analysis records out) and the configured processor with its
// plain functions.

#include "tmx/tmx_interface.h"
#include "tmx/tmxlib.h"
