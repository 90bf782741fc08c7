// Hann window tables.
#pragma once

constexpr int kHannTableSize = 8192;

// A periodic Hann window of n floats, w[i] = 0.5 - 0.5 cos(2 pi i / n); the caller owns the
// array (delete[]). Null when n <= 0.
float* hanning_window(int n);

// The shared 8192-point table read by the synthesising externals with a fixed-point phase
// (index = phase >> 18). Null until pitch_shared_init has run.
const float* pitch_hann_table();

// Class registration of each pitch external: fills the cubic table, seeds the generator once
// and creates the shared Hann table when it does not exist yet. Main thread, before any
// instance exists.
void pitch_shared_init();
