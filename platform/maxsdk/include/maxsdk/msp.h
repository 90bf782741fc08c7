/* Signal objects and the DSP chain. */
#ifndef MAXSDK_MSP_H
#define MAXSDK_MSP_H

#include "maxsdk/core.h"

MAXSDK_BEGIN_C

/* The header every signal object record starts with. */
typedef struct maxsdk_pxobject {
  t_object z_ob;
  long z_in;          /* the inlet of the message being delivered */
  void* z_proxy;
  long z_disabled;    /* non-zero while the host has disabled the object */
  short z_count;
  short z_misc;       /* Z_ flags */
} t_pxobject;

/* z_misc flags. */
#define Z_NO_INPLACE 1     /* inputs and outputs never share buffers */
#define Z_PUT_LAST 2
#define Z_PUT_FIRST 4
#define Z_IGNORE_DISABLE 8
#define Z_DONT_ADD 16
#define Z_MC_INLETS 32     /* each signal inlet takes a multichannel cord */

typedef void (*t_perfroutine64)(t_object* x, t_object* dsp64, double** ins, long numins,
                                double** outs, long numouts, long sampleframes, long flags,
                                void* userparam);

/* The 32-bit chain of the older externals: a host-private "dsp" method (x, t_signal** signals,
 * short* count) receives one signal per signal inlet, then per signal outlet (float vectors of
 * s_n frames, never shared between inputs and outputs) and the connection counts in the same
 * order, and adds its perform routines with dsp_add. A routine gets the argument words it was
 * added with (w[1] .. w[n]) and returns w + n + 1. The host converts its buffers to and from
 * float around them. */
typedef struct maxsdk_signal {
  long s_n;      /* frames */
  float* s_vec;  /* samples */
  float s_sr;    /* samplerate */
} t_signal;
typedef t_int* (*t_perfroutine)(t_int* w);
/* Only inside a "dsp" method; n words follow (pointers or integers). */
MAXSDK_API void dsp_add(t_perfroutine f, int n, ...);
MAXSDK_API void dsp_addv(t_perfroutine f, int n, void** vector);

/* "dsp64" methods have the form (x, dsp64, short* count, double samplerate, long maxvectorsize,
 * long flags): count holds one connection count per signal inlet, then per signal outlet. */
MAXSDK_API void class_dspinit(t_class* c);
MAXSDK_API void z_dsp_setup(t_pxobject* x, long nsignals);
MAXSDK_API void dsp_setup(t_pxobject* x, long nsignals);
MAXSDK_API void z_dsp_free(t_pxobject* x);
MAXSDK_API void dsp_free(t_pxobject* x);
/* Adds a perform routine; also reachable as object_method(dsp64, gensym("dsp_add64"), x, fn,
 * flags, userparam). object_method(dsp64, gensym("getnuminputchannels"), x, index) answers the
 * channel count of the cord into a signal inlet. */
MAXSDK_API void dsp_add64(t_object* dsp64, t_object* x, t_perfroutine64 perform, long flags,
                          void* userparam);
MAXSDK_API long dsp64_getnuminputchannels(t_object* dsp64, t_object* x, long index);

MAXSDK_API float sys_getsr(void);
MAXSDK_API long sys_getblksize(void);
MAXSDK_API long sys_getmaxblksize(void);
MAXSDK_API long sys_getdspstate(void);
MAXSDK_API long sys_getdspobjdspstate(t_object* o);

MAXSDK_END_C

#endif
