// Shared one-part addresses of the library ("/dump", "/xyz", "/mute", ...), each parsed once on
// first use and kept for the life of the process, so handlers compare against them by hash.
#pragma once

#include "osc/ZspOscAddress.h"

// X(function name, address text), sorted by name.
#define ZSP_COMMON_PATTERNS(X)                                                                      \
    X(ad, "/ad")                                                                                    \
    X(ade, "/ade")                                                                                  \
    X(ae, "/ae")                                                                                    \
    X(aed, "/aed")                                                                                  \
    X(aperture, "/aperture")                                                                        \
    X(az, "/az")                                                                                    \
    X(azim, "/azim")                                                                                \
    X(azimdist, "/azimdist")                                                                        \
    X(azimelev, "/azimelev")                                                                        \
    X(bounds, "/bounds")                                                                            \
    X(buttons, "/buttons")                                                                          \
    X(bypass, "/bypass")                                                                            \
    X(cascades, "/cascades")                                                                        \
    X(center, "/center")                                                                            \
    X(channel, "/channel")                                                                          \
    X(clear, "/clear")                                                                              \
    X(close, "/close")                                                                              \
    X(cluster, "/cluster")                                                                          \
    X(col, "/col")                                                                                  \
    X(color, "/color")                                                                              \
    X(crossfade, "/crossfade")                                                                      \
    X(crossover, "/crossover")                                                                      \
    X(db, "/db")                                                                                    \
    X(delay, "/delay")                                                                              \
    X(delays, "/delays")                                                                            \
    X(dimension, "/dimension")                                                                      \
    X(dist, "/dist")                                                                                \
    X(divergence, "/divergence")                                                                    \
    X(dsp, "/dsp")                                                                                  \
    X(dump, "/dump")                                                                                \
    X(early, "/early")                                                                              \
    X(elev, "/elev")                                                                                \
    X(enable, "/enable")                                                                            \
    X(Export, "/export")                                                                            \
    X(fh, "/fh")                                                                                    \
    X(fl, "/fl")                                                                                    \
    X(floating, "/floating")                                                                        \
    X(fullscreen, "/fullscreen")                                                                    \
    X(gain, "/gain")                                                                                \
    X(gains, "/gains")                                                                              \
    X(G0, "/G0")                                                                                    \
    X(Gh, "/Gh")                                                                                    \
    X(Gl, "/Gl")                                                                                    \
    X(Gm, "/Gm")                                                                                    \
    X(height, "/height")                                                                            \
    X(help, "/help")                                                                                \
    X(hidesondeactivate, "/hidesondeactivate")                                                      \
    X(hrtf, "/hrtf")                                                                                \
    X(interpolation, "/interpolation")                                                              \
    X(itd, "/itd")                                                                                  \
    X(keymapping, "/keymapping")                                                                    \
    X(length, "/length")                                                                            \
    X(listener, "/listener")                                                                        \
    X(load, "/load")                                                                                \
    X(maximize, "/maximize")                                                                        \
    X(minimise, "/minimise")                                                                        \
    X(moveable, "/moveable")                                                                        \
    X(mute, "/mute")                                                                                \
    X(name, "/name")                                                                                \
    X(nearfield, "/nearfield")                                                                      \
    X(neighbors, "/neighbors")                                                                      \
    X(nfc, "/nfc")                                                                                  \
    X(norm, "/norm")                                                                                \
    X(number, "/number")                                                                            \
    X(opaque, "/opaque")                                                                            \
    X(open, "/open")                                                                                \
    X(openorclose, "/openorclose")                                                                  \
    X(order, "/order")                                                                              \
    X(orientation, "/orientation")                                                                  \
    X(panlaw, "/panlaw")                                                                            \
    X(params, "/params")                                                                            \
    X(phantom, "/phantom")                                                                          \
    X(pitch, "/pitch")                                                                              \
    X(post, "/post")                                                                                \
    X(preset, "/preset")                                                                            \
    X(radius, "/radius")                                                                            \
    X(ramp, "/ramp")                                                                                \
    X(reference, "/reference")                                                                      \
    X(rendering, "/rendering")                                                                      \
    X(resizable, "/resizable")                                                                      \
    X(reverb, "/reverb")                                                                            \
    X(roll, "/roll")                                                                                \
    X(row, "/row")                                                                                  \
    X(scale, "/scale")                                                                              \
    X(set, "/set")                                                                                  \
    X(size, "/size")                                                                                \
    X(snapshot, "/snapshot")                                                                        \
    X(source, "/source")                                                                            \
    X(sources, "/sources")                                                                          \
    X(speaker, "/speaker")                                                                          \
    X(speakers, "/speakers")                                                                        \
    X(spread, "/spread")                                                                            \
    X(status, "/status")                                                                            \
    X(time, "/time")                                                                                \
    X(title, "/title")                                                                              \
    X(titlebar, "/titlebar")                                                                        \
    X(topleft, "/topleft")                                                                          \
    X(triangulation, "/triangulation")                                                              \
    X(value, "/value")                                                                              \
    X(viewer, "/viewer")                                                                            \
    X(visible, "/visible")                                                                          \
    X(wclose, "/wclose")                                                                            \
    X(width, "/width")                                                                              \
    X(x, "/x")                                                                                      \
    X(xy, "/xy")                                                                                    \
    X(xyz, "/xyz")                                                                                  \
    X(y, "/y")                                                                                      \
    X(yaw, "/yaw")                                                                                  \
    X(ypr, "/ypr")                                                                                  \
    X(z, "/z")

namespace zsp
{

// Holds no data of its own; the addresses live inside the static accessors. As each has one part,
// a message is usually tested by its first or last part: "/source/3/mute" starts with source() and
// ends with mute(), but Matches neither, because that compares the whole address. After
// TrimFirstPattern the same message reads "/3/mute". The root pattern "/" has no parts and so
// matches, starts with and ends with none of them.
class CommonPatterns
{
public:
// Uses only the first column, so X(dump, "/dump") declares `static OscAddress const& dump();`, and
// the text is used where the functions are defined. The first column must be a valid and unique
// C++ identifier: `export` is a keyword, hence Export for "/export". The text keeps its own
// spelling, and case counts in it.
#define ZSP_DECLARE_COMMON_PATTERN(name, text) static OscAddress const& name();
    // Row texts go through the OscAddress constructor, which throws for wildcards, brackets,
    // commas, '#', spaces and anything outside printable ASCII. Such a row would still compile and
    // fail only when its accessor is first called, or in PrepareAll, which calls each of them.
    ZSP_COMMON_PATTERNS(ZSP_DECLARE_COMMON_PATTERN)
#undef ZSP_DECLARE_COMMON_PATTERN

    // Parses them all (once per process): a processor calls it when it is made, so that its
    // handlers on the audio thread only read them.
    static void PrepareAll();
};

} // namespace zsp
