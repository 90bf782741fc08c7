#pragma once
// Setters of the real-time slots the configuration builders hand out: single values written into
// the kernel's real-time parameter vector, where the running network reads them. A value is
// stored only when its slot was handed out and lies inside the vector; otherwise the call does
// nothing. Called from the thread that drives the processor (the audio thread), without a lock:
// the kernel's threads see each slot's old or new value.

#include "tmx/tmx_interface.h"

namespace tmx_2_99_122 {

// First envelope: rescale pair, maximum f0 (Hz) of the true envelope, LPC order.
void set_env_rescale(TMX_handleS* h, double a, double b);
void set_f0max(TMX_handleS* h, double f0max);
void set_lpcorder(TMX_handleS* h, int order);
// Noise error level, limited to [0, 1] (NaN: 0).
void set_noise_err(TMX_handleS* h, double level);
// Sinusoid and noise remix levels and the noise error level (limited to [0, 1]); a NaN is
// written as 0.
void setSNReMixVal(TMX_handleS* h, double sin, double noise, double errorLevel);
// Transient remix: amplitude factor, relaxation and relaxation target; a NaN is written as 0.
void setTrReMixVal(TMX_handleS* h, double ampFac, double relax, double relaxTo);
// Keep-envelope amount (cents), applied at the next processing call; f0max to its slot.
void set_transpose_ke(TMX_handleS* h, double keepEnvelope, double f0max);
void set_transpose_keepenv(TMX_handleS* h, double keepEnvelope);
// Cross-synthesis mixing values (slots 0 to 5).
void set_crossx_params(TMX_handleS* h, double X, double x, double Y, double y, double q, double crossExp);
// Second (filter) envelope of the source-filter configuration.
void set_tenv_filter_f0max(TMX_handleS* h, double f0max);
void set_filter_env_rescale(TMX_handleS* h, double a, double b);
void set_lpc_filter_order(TMX_handleS* h, int order);

}  // namespace tmx_2_99_122

TMX_PLAIN void tmx_set_env_rescale(TMX_handleS* h, double a, double b);
TMX_PLAIN void tmx_set_f0max(TMX_handleS* h, double f0max);
TMX_PLAIN void tmx_set_lpcorder(TMX_handleS* h, int order);
TMX_PLAIN void tmx_set_noise_err(TMX_handleS* h, double level);
TMX_PLAIN void tmx_setSNReMixVal(TMX_handleS* h, double sin, double noise, double errorLevel);
TMX_PLAIN void tmx_setTrReMixVal(TMX_handleS* h, double ampFac, double relax, double relaxTo);
TMX_PLAIN void tmx_set_transpose_ke(TMX_handleS* h, double keepEnvelope, double f0max);
TMX_PLAIN void tmx_set_transpose_keepenv(TMX_handleS* h, double keepEnvelope);
TMX_PLAIN void tmx_set_crossx_params(TMX_handleS* h, double X, double x, double Y, double y, double q,
                                     double crossExp);
TMX_PLAIN void tmx_set_tenv_filter_f0max(TMX_handleS* h, double f0max);
TMX_PLAIN void tmx_set_filter_env_rescale(TMX_handleS* h, double a, double b);
TMX_PLAIN void tmx_set_lpc_filter_order(TMX_handleS* h, int order);
