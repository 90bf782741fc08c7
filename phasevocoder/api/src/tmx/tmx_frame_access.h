#pragma once
// Frame access: the plain interface through which a caller creates, copies and destroys the
// kernel's data frames and reads or changes their contents (header values, transposition curve,
// user data, spectra, envelopes, peaks), with frame-wise filtering.
//
// Failures are thrown as TMXError with a location text and a message, code -1. The functions
// touch only the frame they are given; a caller must not use a frame that a network is
// processing.

#include "frames/data_frame_ana.h"
#include "tmx/tmx_interface.h"

namespace tmx_2_99_122 {

// A new empty analysis frame owned by the caller.
DataFrame* createDataFrame(void* unused = nullptr);
// Clears the content flags and sizes the frame (and, for an analysis frame, its analysis parts)
// to size values, growing its limit when needed.
void allocateFrameContent(DataFrame* frame, int size);
// Deletes the frame; null is ignored.
void destroyDataFrame(DataFrame* frame);
// Assigns from to to; returns to.
DataFrame* copyDataFrame(const DataFrame* from, DataFrame* to);

double getInTime(const DataFrame* frame);
// The analysis window (samples) from the extended header, 0 without one.
int getWindowSize(const DataFrame* frame);
double getFrameStep(const DataFrame* frame);
double getInFrameStep(const DataFrame* frame);
bool isTransientFrame(const DataFrame* frame);
bool isZeroFrame(const DataFrame* frame);
// Extended-header values; a frame without extended header throws.
double getVUFreq(const DataFrame* frame);
double getRd(const DataFrame* frame);
double getGCI(const DataFrame* frame);

// The mean reciprocal factor of a transposition curve of n points (factors, times): the
// time-weighted mean of 2 / (f(i-1) + f(i)); 1 / the factor for a constant curve (and for a
// single point); 1 for an empty curve or one without time span.
double meanReciprocalFactor(const double* factors, const double* times, int n, double timeScale);

// Cents of the curve's last factor; *first (when given) receives those of its first. 0 for a
// frame without curve.
double getPitchTransposition(const DataFrame* frame, double* first = nullptr);
// Cents by which the frame's envelope is transposed: -1200 log2(R x envelope factor), R the
// curve's mean reciprocal factor. A start value is no longer supported (throws).
double getEnvTransposition(const DataFrame* frame);
double getEnvTransposition(const DataFrame* frame, double* startval);
// Replaces the frame's transposition by a straight line from startCents to endCents across the
// curve's times, keeping the envelope where it was; transpositionMode is the kernel's ("-transmo":
// 0, 1 or 2) and decides how the dilation values follow.
void setFramePitchTransposition(DataFrame* frame, int transpositionMode, double startCents, double endCents);

// The same on a frame of the processor's network, with the transposition mode of its kernel.
// Throws for a processor without kernel. Meant for the thread that drives the processor.
void setPitchTransposition(TMX_handleS* h, DataFrame* frame, double startCents, double endCents);

// Values of user data each frame can carry.
int getUserDataCapacity();
// Stores 0 to 5 values that the processor's network attaches to the frames it produces from
// then on. Meant for the thread that drives the processor.
void setUserData(TMX_handleS* h, const double* data, int count);
// Copies min(count, the frame's user-data count) values; that number.
int getUserData(const DataFrame* frame, double* out, int count);

// Makes the frame silent.
void setToZero(DataFrame* frame);
// Multiplies the frame by a magnitude filter of size values, one per amplitude bin (at least 2).
template <class T>
void filterFrame(DataFrame* frame, const T* filter, int size);
// Multiplies n values by factor (as float); returns env.
template <class T>
T* scalePhaEnv(T* env, int n, double factor);

template <class T>
const EnvComponent<T, false>& getEnvAmp(const DataFrame* frame);
template <class T>
const EnvComponent<T, true>& getEnvPha(const DataFrame* frame);
template <class T>
const zorevi::Container::VectorSlice<T>& getAmp(const DataFrame* frame);
template <class T>
const zorevi::Container::VectorSlice<T>& getPha(const DataFrame* frame);
template <class T>
const zorevi::Container::ZorEVIVectorDC<T>& getFre(const DataFrame* frame);

}  // namespace tmx_2_99_122
