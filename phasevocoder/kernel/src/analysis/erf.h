#pragma once
// The error function and its inverse in single precision, as the transient detection uses them to
// turn a confidence into a detection threshold and back.

// erf(x) by W. J. Cody's rational Chebyshev approximations; never fails.
float f_erf(float x);
// The inverse error function for the confidences of the transient detection: the largest float
// for y >= 1 (and for values it cannot invert); below -0.7 the run ends (MessageDie).
float f_erfinv(float y);
