/*
 * Writes single control values into a running kernel's real-time parameters. Most setters look up
 * a slot number in the TMXConfigInfo behind the handle and pass it to envStore, which drops the
 * write if the slot can't be used. The keep-envelope amount takes another path: it is kept in the
 * config object and marked pending. The cross-synthesis values go through the config object's own
 * setXMixVal.
 */
#include "tmx/tmx_env_interface.h"

#include <algorithm>
#include <cmath>

namespace tmx_2_99_122 {

namespace {

// A static_cast keeps a null handle null, so callers can test the result; the handle must really
// point to a TMXConfigInfo, as nothing is checked at run time.
TMXConfigInfo* envConfig(TMX_handleS* h) { return static_cast<TMXConfigInfo*>(h); }

// Tests run left to right, so the kernel handle is known to be non-null before its vector size is
// read. With 6 parameters, slots 0 to 5 are written, while -1 and 6 are ignored. The vector is
// never grown.
void envStore(TMXConfigInfo* c, int slot, double value) {
    if (c && c->handle && slot >= 0 && slot < c->handle->rtParams.size()) c->handle->rtParams[slot] = value;
}

// 2.5 and +infinity give 1, -1 and -infinity give 0, and 0.3 stays as it is.
double envUnit(double x) { return std::isnan(x) ? 0.0 : std::min(1.0, std::max(0.0, x)); }

// Remix values go into the kernel as they are, but a NaN (which would reach every output sample
// through the remix gains) becomes 0, as the noise level does.
double envRemixValue(double x) { return std::isnan(x) ? 0.0 : x; }

}  // namespace

void set_env_rescale(TMX_handleS* h, double a, double b) {
    TMXConfigInfo* c = envConfig(h);
    // The -1 stands in for a null config, which can't be asked for its slot; envStore then ignores
    // the call. The two halves are stored independently, so one can be written while the other has
    // no slot.
    envStore(c, c ? c->envRescaleSlot : -1, a);
    envStore(c, c ? c->envRescaleSlot2 : -1, b);
}

void set_f0max(TMX_handleS* h, double f0max) {
    TMXConfigInfo* c = envConfig(h);
    envStore(c, c ? c->f0maxSlot : -1, f0max);
}

void set_lpcorder(TMX_handleS* h, int order) {
    TMXConfigInfo* c = envConfig(h);
    envStore(c, c ? c->lpcOrderSlot : -1, order);
}

void set_noise_err(TMX_handleS* h, double level) {
    TMXConfigInfo* c = envConfig(h);
    envStore(c, c ? c->noiseErrorSlot : -1, envUnit(level));
}

void setSNReMixVal(TMX_handleS* h, double sin, double noise, double errorLevel) {
    TMXConfigInfo* c = envConfig(h);
    if (!c) return;
    envStore(c, c->remixSinSlot, envRemixValue(sin));
    envStore(c, c->remixNoiseSlot, envRemixValue(noise));
    // Shares its slot with set_noise_err, so the later call wins. Unlike the two gains, this level
    // is clamped: an errorLevel of 7 is stored as 1, while a sin of 1.5 stays 1.5.
    envStore(c, c->noiseErrorSlot, envUnit(errorLevel));
}

void setTrReMixVal(TMX_handleS* h, double ampFac, double relax, double relaxTo) {
    TMXConfigInfo* c = envConfig(h);
    if (!c) return;
    envStore(c, c->trAmpFacSlot, envRemixValue(ampFac));
    envStore(c, c->trRelaxSlot, envRemixValue(relax));
    envStore(c, c->trRelaxToSlot, envRemixValue(relaxTo));
}

void set_transpose_ke(TMX_handleS* h, double keepEnvelope, double f0max) {
    TMXConfigInfo* c = envConfig(h);
    if (!c) return;
    c->keepEnvelope = keepEnvelope;
    // The pending mark is set even when there is no f0max slot. f0max itself is stored at once,
    // ahead of the deferred keep-envelope amount.
    c->pending = true;
    envStore(c, c->f0maxSlot, f0max);
}

void set_transpose_keepenv(TMX_handleS* h, double keepEnvelope) {
    TMXConfigInfo* c = envConfig(h);
    if (!c) return;
    c->keepEnvelope = keepEnvelope;
    c->pending = true;
}

void set_crossx_params(TMX_handleS* h, double X, double x, double Y, double y, double q, double crossExp) {
    // Uses the same call as init_crossX does for the starting values, so all six are replaced
    // together.
    if (h) envConfig(h)->setXMixVal(X, x, Y, y, q, crossExp);
}

void set_tenv_filter_f0max(TMX_handleS* h, double f0max) {
    TMXConfigInfo* c = envConfig(h);
    envStore(c, c ? c->env2F0maxSlot : -1, f0max);
}

void set_filter_env_rescale(TMX_handleS* h, double a, double b) {
    TMXConfigInfo* c = envConfig(h);
    envStore(c, c ? c->env2RescaleSlot : -1, a);
    envStore(c, c ? c->env2RescaleSlot2 : -1, b);
}

// Has an effect only if an order slot was handed out; with a true-envelope filter it stays -1 and
// the order is dropped.
void set_lpc_filter_order(TMX_handleS* h, int order) {
    TMXConfigInfo* c = envConfig(h);
    envStore(c, c ? c->env2LpcOrderSlot : -1, order);
}

}  // namespace tmx_2_99_122

// The setters throw nothing: the plain twins forward directly.
namespace tmx = tmx_2_99_122;

// Arguments keep the order of the namespace versions, and a null handle is passed on for those to
// ignore.
void tmx_set_env_rescale(TMX_handleS* h, double a, double b) { tmx::set_env_rescale(h, a, b); }
void tmx_set_f0max(TMX_handleS* h, double f0max) { tmx::set_f0max(h, f0max); }
void tmx_set_lpcorder(TMX_handleS* h, int order) { tmx::set_lpcorder(h, order); }
void tmx_set_noise_err(TMX_handleS* h, double level) { tmx::set_noise_err(h, level); }
void tmx_setSNReMixVal(TMX_handleS* h, double sin, double noise, double errorLevel) {
    tmx::setSNReMixVal(h, sin, noise, errorLevel);
}
void tmx_setTrReMixVal(TMX_handleS* h, double ampFac, double relax, double relaxTo) {
    tmx::setTrReMixVal(h, ampFac, relax, relaxTo);
}
void tmx_set_transpose_ke(TMX_handleS* h, double keepEnvelope, double f0max) {
    tmx::set_transpose_ke(h, keepEnvelope, f0max);
}
void tmx_set_transpose_keepenv(TMX_handleS* h, double keepEnvelope) { tmx::set_transpose_keepenv(h, keepEnvelope); }
void tmx_set_crossx_params(TMX_handleS* h, double X, double x, double Y, double y, double q, double crossExp) {
    tmx::set_crossx_params(h, X, x, Y, y, q, crossExp);
}
void tmx_set_tenv_filter_f0max(TMX_handleS* h, double f0max) { tmx::set_tenv_filter_f0max(h, f0max); }
void tmx_set_filter_env_rescale(TMX_handleS* h, double a, double b) { tmx::set_filter_env_rescale(h, a, b); }
void tmx_set_lpc_filter_order(TMX_handleS* h, int order) { tmx::set_lpc_filter_order(h, order); }
