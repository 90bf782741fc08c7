// zorvoverb~: the older room reverberator as a Max signal external. One signal inlet per source,
// one signal outlet per loudspeaker and a dump outlet; every parameter is an attribute (also set
// by a message of its name) and the messages "reverb", "source", "speakers", "speaker", "clear".
// Values live in the object record (what the attributes read back) and are then pushed to the
// engine: at once while DSP is off, otherwise through a lock-free ring emptied by the perform
// routine at the start of the next block (the engine is never changed while it processes). A
// setting at its current value is not handed over again, and "downsampling2x", which re-prepares
// the engine, changes only while DSP is off.
#include <maxsdk.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "MaxMspExternalDocumentation.h"
#include "VortaCoordinates.h"
#include "ZorvoVerbChanges.h"
#include "legacyzorvomax.h"
#include "math/ZorvoDspExceptions.h"
#include "pan/VortaPanningTypes.h"
#include "reverb/VortaZorvoVerb.h"

namespace {

using legacy::ZorvoVerbChange;
using legacy::zorvodsp::Point3;

// Capacity in floats, not in positions: 750 holds 250 x, y, z triples. The count attributes stop
// at 64, which needs 192 floats, and fillDefaultPositions limits its count to the 250 triples.
constexpr int kMaxPositions = 750;
// Capacity for one delay per internal channel; "numinternals" stops at 16.
constexpr int kMaxDelays = 250;

// Max allocates this record as raw memory and runs no constructors, so it holds plain values and
// pointers, and zorvoverb_new sets the pointers to null itself. t_pxobject must stay the first
// member, because Max treats the record's address as that of its own object. Attributes reach
// their fields by byte offset.
struct t_zorvoverb {
    t_pxobject ob;
    t_object* box;
    t_symbol* classdescription;
    t_symbol* classdigest;
    t_symbol* externalversion;
    t_symbol* classseealso;
    t_atom_long mute;
    t_atom_long bypass;
    // Each entry points into inputCopies, not to a host vector. zorvoverb_dsp sets them again
    // whenever the DSP chain is built, as the buffer may have moved.
    float* inputs[256];
    // The host's own output vectors, one per loudspeaker, taken in zorvoverb_dsp; the engine
    // writes straight into them.
    float* outputs[256];
    float automute;
    t_atom_long downsampling2x;
    legacy::Vorta::ZorvoVerb* engine;
    // Zero while the three counts may still be written, one once the engine is built from them.
    // setCount and zorvoverb_create_engine both test it.
    char created;
    // Lengths in floats of the two position arrays, three per item: 4 loudspeakers give 12.
    // setCount derives them from the counts, and the array attributes read them to know how many
    // values are in use.
    t_atom_long speakersPositionsCount;
    t_atom_long sourcesPositionsCount;
    t_atom_long numsources, numspeakers, numinternals;
    float sourcespositions[kMaxPositions];
    float speakerspositions[kMaxPositions];
    float gain, tr0, trl, trm, trh, fl, fh, airfreq;
    t_atom_long air, infinite;
    float modaldensity;
    float delays[kMaxDelays];
    // Each filter holds gain, low, mid and high gain in dB, then the low and high crossover in Hz.
    // readFilter stores them already clamped, so the attribute reads back what the engine is
    // given.
    float direct[6], room[6], early[6], cluster[6];
    // These nine floats are also the storage of the "timestructure" attribute, which starts at
    // early_start and reads nine in a row. Their order here is therefore the order of that list,
    // and a member put between them would shift the values after it.
    float early_start, early_end, early_distr, early_width, early_shape, cluster_start, cluster_end,
        cluster_distr, reverb_start;
    // The source (from 1) around which the engine placed the early pair last: the source
    // positioned last, or the last one when every source was placed again in order (a layout or
    // a time-structure change). Kept by `submit`, main thread.
    t_atom_long early_source;
    // Not part of the attribute record: the hand-over to the audio thread and its staging, and
    // the host's input vectors, whose samples the engine reads through a copy (inputs) that
    // perform writes.
    legacy::ZorvoVerbChangeRing* changes;
    // The last change submitted for each setting, consulted by `submit` to drop repeats. Forget
    // and ForgetSources clear an entry so that an equal value goes through once more, which the
    // layout and early-pair code relies on.
    legacy::ZorvoVerbSentChanges* sent;
    // A loudspeaker layout being assembled, one point per loudspeaker. It is touched by
    // applyChange alone, on whichever thread applies the changes, so the main thread must not
    // write to it directly.
    std::vector<Point3>* stagedSpeakers;
    // Host vectors of the current DSP chain, valid until the chain is built again. They are read,
    // not written, since other objects may read the same vector.
    float* hostInputs[256];
    // One block of samples per input, laid end to end. It is sized in zorvoverb_dsp so that
    // perform has nothing to allocate.
    std::vector<float>* inputCopies;
};

// Set at the end of ext_main, and needed by zorvoverb_new to allocate an instance.
t_class* zorvoverbClass = nullptr;

// ---- Engine changes -------------------------------------------------------------------------

void applyChange(t_zorvoverb* x, const ZorvoVerbChange& c) {
    // This runs on the audio thread when perform drains the ring, and on the main thread when DSP
    // is off. Nothing else may use the engine during the call, and what is done here must suit a
    // running block.
    legacy::Vorta::ZorvoVerb& e = *x->engine;
    // The meaning of each slot depends on the kind, and nothing but position ties it to the
    // makeChange call that filled it. A value added to a group has to be added at the same place
    // on both sides.
    const float* v = c.values.data();
    auto shelf = [&] { return legacy::zorvodsp::HLShelfParameters(v[0], v[1], v[2], v[3], v[4], v[5]); };
    switch (c.kind) {
    case ZorvoVerbChange::kSourcePosition:
        e.SetSourcePosition(c.index, Point3::Cartesian(v[0], v[1], v[2]));
        break;
    // A position is just staged here. The engine gets the whole layout at once with kSpeakersDone,
    // so it does not work with a half-moved one; loudspeakers that did not move keep their staged
    // point from an earlier layout.
    case ZorvoVerbChange::kSpeakerPosition:
        (*x->stagedSpeakers)[static_cast<size_t>(c.index)] = Point3::Cartesian(v[0], v[1], v[2]);
        break;
    case ZorvoVerbChange::kSpeakersDone:
        e.SetSpeakerPositions(x->stagedSpeakers->data());
        break;
    case ZorvoVerbChange::kDirectFilter:
        e.SetDirectFilter(shelf());
        break;
    case ZorvoVerbChange::kRoomFilter:
        e.SetRoomFilter(shelf());
        break;
    case ZorvoVerbChange::kEarlyFilter:
        e.SetEarlyFilter(shelf());
        break;
    case ZorvoVerbChange::kClusterFilter:
        e.SetClusterFilter(shelf());
        break;
    // Slots 0 to 5 are tr0, trl, trm, trh, fl and fh, slot 6 is the gain. The two switches travel
    // as 0 or 1 in slots 8 and 10, because a change carries floats.
    case ZorvoVerbChange::kLateGroup:
        e.SetReverbParameters(legacy::Vorta::ReverbDecayParameters{v[0], v[1], v[2], v[3], v[4], v[5]}, v[6]);
        e.SetModalDensity(v[7]);
        e.SetAirAbsorption(v[8] != 0.0f);
        e.SetAirFrequency(v[9]);
        e.SetInfinite(v[10] != 0.0f);
        break;
    // The slot order is not that of the record: early width and shape come last, in 7 and 8, after
    // the reverb start. It matches zorvoverb_update_structure, not the "timestructure" list.
    case ZorvoVerbChange::kStructure:
        e.SetEarlyStart(v[0]);
        e.SetEarlyEnd(v[1]);
        e.SetEarlyDistribution(v[2]);
        e.SetClusterStart(v[3]);
        e.SetClusterEnd(v[4]);
        e.SetClusterDistribution(v[5]);
        e.SetReverbStart(v[6]);
        e.SetEarlyWidth(v[7]);
        e.SetEarlyShape(v[8]);
        break;
    case ZorvoVerbChange::kClear:
        e.Reset();
        break;
    }
}

// Changes are applied in the order they were pushed, which matters for a layout: its positions
// must come before kSpeakersDone, and the sources after it. The caller must be the one user of the
// engine at that moment: perform itself, or the main thread with DSP off.
void drainChanges(t_zorvoverb* x) {
    x->changes->Drain([x](const ZorvoVerbChange& c) { applyChange(x, c); });
}

// The engine places the early pair around every source it positions, and a time-structure
// change positions every source again in index order.
void followEarlyPair(t_zorvoverb* x, const ZorvoVerbChange& c) {
    // Changes count sources from 0, the attribute from 1: index 0 gives 1. With 2 sources a
    // structure change gives 2. A loudspeaker layout needs no case of its own, because
    // zorvoverb_update_speakers submits every source after it, ending with the last.
    if (c.kind == ZorvoVerbChange::kSourcePosition) x->early_source = c.index + 1;
    if (c.kind == ZorvoVerbChange::kStructure) x->early_source = x->numsources;
}

// Applies a change now while DSP is off, else hands it to the next block; a change equal to the
// last one of its setting is not made again. True when the change was made or handed over.
bool submit(t_zorvoverb* x, const ZorvoVerbChange& c) {
    // Without an engine there is no `sent` either, so the null test has to come first. Attributes
    // set before the engine exists stay in the record and are not submitted.
    if (x->engine == nullptr || !x->sent->Take(c)) return false;
    // With DSP off no block would come to empty the ring, so the change is applied here. Leftovers
    // go first; applied later, an older value would overwrite this one.
    if (sys_getdspstate() == 0) {
        drainChanges(x);  // leftovers of a run that stopped
        applyChange(x, c);
        followEarlyPair(x, c);
        return true;
    }
    // The early pair is recorded when the change enters the ring, a little before the engine acts
    // on it. Since entries keep their order, the record and the engine end up on the same source.
    if (x->changes->Push(c)) {
        followEarlyPair(x, c);
        return true;
    }
    // Take has already noted this change as sent. Forgetting it lets the user send the same value
    // again instead of having it dropped as a repeat.
    x->sent->Forget(c);
    object_error(&x->ob.z_ob, "too many changes in one block: change dropped");
    return false;
}

// The list must fit in the change's values; the longest one passed is the late group with eleven.
// `index` counts from 0 and is 0 for kinds that concern no single source or loudspeaker.
ZorvoVerbChange makeChange(ZorvoVerbChange::Kind kind, int index, std::initializer_list<float> values) {
    ZorvoVerbChange c;
    c.kind = kind;
    c.index = index;
    std::copy(values.begin(), values.end(), c.values.begin());
    return c;
}

// An index of -1 stands for all sources, taken in rising order, so the last of those submitted
// ends up with the early pair. Any other index must lie within 0 and numsources - 1; the callers
// check it.
void zorvoverb_update_source(t_zorvoverb* x, long index) {
    if (index == -1) {
        for (long i = 0; i < x->numsources; ++i) zorvoverb_update_source(x, i);
        return;
    }
    // Three floats per source: index 2 starts at element 6.
    const float* p = x->sourcespositions + 3 * index;
    submit(x, makeChange(ZorvoVerbChange::kSourcePosition, static_cast<int>(index), {p[0], p[1], p[2]}));
}

// A layout that moved a loudspeaker places every source anew; the same layout changes nothing.
void zorvoverb_update_speakers(t_zorvoverb* x) {
    // Without loudspeakers there is no layout to hand over.
    if (x->numspeakers == 0) return;
    bool moved = false;
    for (long i = 0; i < x->numspeakers; ++i) {
        const float* p = x->speakerspositions + 3 * i;
        // `submit` has to stand left of the ||. With `moved` first, the short circuit would skip
        // every loudspeaker after the first one that moved: of four, moving number 1 and number 3
        // would send number 1 alone.
        moved = submit(x, makeChange(ZorvoVerbChange::kSpeakerPosition, static_cast<int>(i), {p[0], p[1], p[2]})) || moved;
    }
    // Sending the same layout again stops here, which leaves the sources and the early pair where
    // they are.
    if (!moved) return;
    submit(x, makeChange(ZorvoVerbChange::kSpeakersDone, 0, {}));
    // The sources' own positions have not changed, so `submit` would drop them as repeats.
    // Forgetting them first makes each one go out again and be placed against the new layout.
    x->sent->ForgetSources();
    zorvoverb_update_source(x, -1);
}

// The six values go out in the order in which applyChange rebuilds the shelf. They are clamped
// here as well, so the result does not depend on the caller having stored clamped ones.
void updateFilter(t_zorvoverb* x, ZorvoVerbChange::Kind kind, const float* p) {
    const legacy::zorvodsp::HLShelfParameters clamped =
        legacy::zorvodsp::HLShelfParameters(p[0], p[1], p[2], p[3], p[4], p[5]).Clamped();
    submit(x, makeChange(kind, 0,
                         {clamped.gain, clamped.lowGain, clamped.midGain, clamped.highGain, clamped.lowFrequency,
                          clamped.highFrequency}));
}

// Places the early pair around `source` (from 0) again, at its stored position.
void zorvoverb_place_early_pair(t_zorvoverb* x, long source) {
    // The last test compares a source counted from 0 with early_source, counted from 1: source 1
    // with early_source 2 means the pair is already there, and placing it again would be needless
    // work for the engine.
    if (source < 0 || source >= x->numsources || source + 1 == x->early_source) return;
    const float* p = x->sourcespositions + 3 * source;
    const ZorvoVerbChange c = makeChange(ZorvoVerbChange::kSourcePosition, static_cast<int>(source), {p[0], p[1], p[2]});
    // The position is the stored one and most likely equals the last one sent, so without this
    // `submit` would drop it and the pair would stay at the other source.
    x->sent->Forget(c);
    submit(x, c);
}

// The whole structure travels even when one value changed, so one change replaces the entire group
// and the engine does not get a mix of old and new values from separate entries. The order is that
// of kStructure in applyChange.
void zorvoverb_update_structure(t_zorvoverb* x) {
    submit(x, makeChange(ZorvoVerbChange::kStructure, 0,
                         {x->early_start, x->early_end, x->early_distr, x->cluster_start, x->cluster_end,
                          x->cluster_distr, x->reverb_start, x->early_width, x->early_shape}));
}

// As with the structure, one change carries the complete group. A repeat is recognised on all
// eleven values: setting "tr0" to its current value sends nothing, whereas a new "tr0" sends the
// other ten along with it.
void zorvoverb_update_late_reverb(t_zorvoverb* x) {
    submit(x, makeChange(ZorvoVerbChange::kLateGroup, 0,
                         {x->tr0, x->trl, x->trm, x->trh, x->fl, x->fh, x->gain, x->modaldensity,
                          x->air != 0 ? 1.0f : 0.0f, x->airfreq, x->infinite != 0 ? 1.0f : 0.0f}));
}

// ---- Attribute setter -----------------------------------------------------------------------

// A number for the record: no finite number gives the fallback (NaN and infinities never reach
// the engine).
float finiteNumber(const t_atom* a, float fallback) {
    // The fallback serves both an atom that is no number and a number that is not finite. Callers
    // that pass the field's current value thereby leave the setting as it was.
    const float v = legacy::zorvomax_atom_getnumber(a, fallback);
    return std::isfinite(v) ? v : fallback;
}

// The list is taken whole or not at all: with 8 internal channels, seven values are refused and
// the stored delays stay.
void zorvoverb_set_delays(const t_atom* argv, t_zorvoverb* x, long argc) {
    if (argc != x->numinternals) {
        object_error(&x->ob.z_ob, "Wrong number of delays (%ld expected, one per internal channel; %ld given)",
                     static_cast<long>(x->numinternals), argc);
        return;
    }
    for (long i = 0; i < argc && i < kMaxDelays; ++i) {
        const float v = finiteNumber(argv + i, 0.0f);
        // A negative delay is stored as 0.
        x->delays[i] = v > 0.0f ? v : 0.0f;
    }
}

// Before creation the count is stored along with the length of its position array: 4 loudspeakers
// give 12 floats. Afterwards the engine, inlets and outlets are built for it, so another value is
// refused. The current value passes without an error, which lets a saved state containing the
// counts be loaded.
bool setCount(t_zorvoverb* x, t_atom_long& field, t_atom_long* positionsCount, const t_atom* argv, const char* what) {
    const t_atom_long value = atom_getlong(argv);
    if (!x->created) {
        field = value;
        if (positionsCount != nullptr) *positionsCount = 3 * value;
        return true;
    }
    if (value != field) object_error(&x->ob.z_ob, "could not dynamically change number of %s", what);
    return true;
}

// A short list changes just the leading values and a long one is cut at the count. With 4
// loudspeakers, hence 12 floats, a list of 6 moves the first two and leaves the others in place.
void readPositions(float* values, t_atom_long count, long argc, const t_atom* argv) {
    const long n = std::min<long>(argc, static_cast<long>(count));
    for (long i = 0; i < n; ++i) values[i] = finiteNumber(argv + i, values[i]);
}

// With a wrong number of values the stored filter is left alone and false tells the caller to send
// nothing.
bool readFilter(t_zorvoverb* x, float* list, long argc, const t_atom* argv, const char* error) {
    if (argc != 6) {
        legacy::vorta_refuse_with_reason(
            x, argc, argv, error, "6 values expected: gain, low, mid and high gains in dB, low and high crossovers in Hz");
        return false;
    }
    for (int i = 0; i < 4; ++i) list[i] = finiteNumber(argv + i, 0.0f);
    list[4] = finiteNumber(argv + 4, 250.0f);
    list[5] = finiteNumber(argv + 5, 4000.0f);
    // Clamping takes place before the caller submits, and the result goes back into the record.
    // The attribute then shows the values in force instead of the ones typed.
    const legacy::zorvodsp::HLShelfParameters p =
        legacy::zorvodsp::HLShelfParameters(list[0], list[1], list[2], list[3], list[4], list[5]).Clamped();
    const float clamped[6] = {p.gain, p.lowGain, p.midGain, p.highGain, p.lowFrequency, p.highFrequency};
    std::copy(clamped, clamped + 6, list);
    return true;
}

// The two-value forms of "early" and "cluster": a time-structure word and its value.
bool setStructureWord(t_zorvoverb* x, bool early, long argc, const t_atom* argv) {
    // False means that nothing was stored; the caller then posts the error, as it knows which
    // words to name.
    if (argc != 2 || atom_gettype(argv) != A_SYM) return false;
    const std::string word = atom_getsym(argv)->s_name;
    const float value = finiteNumber(argv + 1, 0.0f);
    float* field = nullptr;
    if (word == "start") field = early ? &x->early_start : &x->cluster_start;
    if (word == "end") field = early ? &x->early_end : &x->cluster_end;
    if (word == "distr") field = early ? &x->early_distr : &x->cluster_distr;
    // Width and shape belong to the early reflections, so "cluster width 5" finds no field and is
    // refused, while "early width 5" is stored as 5 even though the attribute "early_width" starts
    // at 10.
    if (early && word == "width") field = &x->early_width;
    if (early && word == "shape") field = &x->early_shape;
    if (field == nullptr) return false;
    *field = value;
    zorvoverb_update_structure(x);
    return true;
}

// The values of a setting are finite numbers; otherwise the change is refused, naming the value
// (a word or a value too large for the record's floats would otherwise be stored as 0).
bool numbersOrRefuse(t_zorvoverb* x, const std::string& name, long argc, const t_atom* argv, long first = 0) {
    // `first` skips leading words that are not meant to be numbers: for "early start 20" it is 1
    // and just the 20 is examined. An empty text means that no bad value was found.
    const std::string bad = legacy::vorta_bad_number_text(argc - first, argv + first);
    if (bad.empty()) return true;
    legacy::vorta_refuse_with_reason(x, argc, argv, ("invalid message : " + name).c_str(), bad.c_str());
    return false;
}

// One setter serves all the attributes of the second table in ext_main and tells them apart by
// name. Each branch stores the values in the record first, then calls the update function that
// reads them from there and submits the change. Refusals also return 0; the user learns of them
// through the console.
t_max_err zorvoverb_attr_set(t_zorvoverb* x, t_object* attr, long argc, t_atom* argv) {
    if (argc <= 0 || argv == nullptr) return 0;
    auto* name = static_cast<t_symbol*>(object_method(attr, gensym("getname")));
    const std::string n = name != nullptr ? name->s_name : "";
    const bool count = n == "numsources" || n == "numspeakers" || n == "numinternals";
    // A two-value "early" or "cluster" starts with a word, so the number check must begin at the
    // second atom; otherwise the word itself would be reported as a bad number.
    const bool structureWord = (n == "early" || n == "cluster") && argc == 2;
    if (!count && !numbersOrRefuse(x, n, argc, argv, structureWord ? 1 : 0)) return 0;
    // Counts submit nothing: the engine is built from them later, in zorvoverb_create_engine.
    if (n == "numsources") {
        setCount(x, x->numsources, &x->sourcesPositionsCount, argv, "sources");
    } else if (n == "numspeakers") {
        setCount(x, x->numspeakers, &x->speakersPositionsCount, argv, "speakers");
    } else if (n == "numinternals") {
        setCount(x, x->numinternals, nullptr, argv, "internal channels");
    } else if (n == "sourcespositions") {
        // The list is cut at a length that setCount derived from "numsources", so the counts have
        // to be set before the positions. zorvoverb_new sees to that by setting the three counts
        // first.
        readPositions(x->sourcespositions, x->sourcesPositionsCount, argc, argv);
        zorvoverb_update_source(x, -1);
    } else if (n == "speakerspositions") {
        readPositions(x->speakerspositions, x->speakersPositionsCount, argc, argv);
        // The sources are placed again as well if a loudspeaker moved, so this also moves the
        // early pair to the last source.
        zorvoverb_update_speakers(x);
    } else if (n == "infinite" || n == "air") {
        (n == "air" ? x->air : x->infinite) = legacy::zorvomax_atom_getbool(argv);
        zorvoverb_update_late_reverb(x);
    } else if (n == "gain" || n == "tr0" || n == "trl" || n == "trm" || n == "trh" || n == "fl" || n == "fh" ||
               n == "airfreq" || n == "modaldensity") {
        // The last name has no test of its own: whatever passes the condition above and matches
        // nothing here lands in modaldensity. A new attribute must be added in both places.
        float* field = n == "gain" ? &x->gain
                       : n == "tr0" ? &x->tr0
                       : n == "trl" ? &x->trl
                       : n == "trm" ? &x->trm
                       : n == "trh" ? &x->trh
                       : n == "fl"  ? &x->fl
                       : n == "fh"  ? &x->fh
                       : n == "airfreq" ? &x->airfreq
                                        : &x->modaldensity;
        *field = finiteNumber(argv, *field);
        zorvoverb_update_late_reverb(x);
    } else if (n == "delays") {
        zorvoverb_set_delays(argv, x, argc);
    } else if (n == "direct" || n == "room") {
        const bool direct = n == "direct";
        // When the list is refused, the record still holds the old filter and nothing is
        // submitted.
        if (!readFilter(x, direct ? x->direct : x->room, argc, argv,
                        direct ? "invalid direct parameters" : "invalid room parameters"))
            return 0;
        updateFilter(x, direct ? ZorvoVerbChange::kDirectFilter : ZorvoVerbChange::kRoomFilter,
                     direct ? x->direct : x->room);
    } else if (n == "early" || n == "cluster") {
        const bool early = n == "early";
        const char* error = early ? "invalid early parameters" : "invalid cluster parameters";
        // Six values are a filter, two are a word with its value, and any other number is refused.
        // The three cases share the attribute's name, so the length of the list is what tells them
        // apart.
        if (argc == 6) {
            if (!readFilter(x, early ? x->early : x->cluster, argc, argv, error)) return 0;
            updateFilter(x, early ? ZorvoVerbChange::kEarlyFilter : ZorvoVerbChange::kClusterFilter,
                         early ? x->early : x->cluster);
        } else if (!setStructureWord(x, early, argc, argv)) {
            // The reason fits the form that was tried: "cluster width 5" has two atoms and names
            // the words start, end and distr, whereas "cluster 1 2 3" asks for six values or a
            // word and a value.
            legacy::vorta_refuse_with_reason(x, argc, argv, error,
                             argc != 2 ? "6 filter values, or a word and a value expected"
                             : early   ? "the word is start, end, distr, width or shape"
                                       : "the word is start, end or distr");
            return 0;
        }
    } else if (n == "timestructure") {
        // The nine values as the record holds them, the two-word forms' unclipped ones included:
        // a state gives them back after the attributes, whose ranges would clip them.
        if (argc != 9) {
            legacy::vorta_refuse_with_reason(x, argc, argv, "invalid timestructure parameters",
                                             "9 values expected: early start, end, distr, width, shape, "
                                             "cluster start, end, distr and reverb start");
            return 0;
        }
        // This is the order of the record and of the attribute's list, with width and shape ahead
        // of the cluster. zorvoverb_update_structure rearranges the values for the engine.
        float* const fields[9] = {&x->early_start,   &x->early_end,   &x->early_distr,
                                  &x->early_width,   &x->early_shape, &x->cluster_start,
                                  &x->cluster_end,   &x->cluster_distr, &x->reverb_start};
        // All nine are stored before the single update below, so the engine gets them together and
        // no intermediate structure is built.
        for (long i = 0; i < 9; ++i) *fields[i] = finiteNumber(argv + i, *fields[i]);
        zorvoverb_update_structure(x);
    } else if (n == "early_source") {
        // The number is brought into the range of existing sources: with 2 sources, 5 becomes 2
        // and 0 becomes 1. The field itself is not written here; followEarlyPair does that once
        // the change is made or handed over, so a dropped change leaves the attribute truthful.
        const t_atom_long source = std::max<t_atom_long>(1, std::min<t_atom_long>(atom_getlong(argv), x->numsources));
        if (x->engine != nullptr) zorvoverb_place_early_pair(x, static_cast<long>(source - 1));
    } else if (n == "early_start" || n == "early_end" || n == "early_distr" || n == "early_width" ||
               n == "early_shape" || n == "cluster_start" || n == "cluster_end" || n == "cluster_distr" ||
               n == "reverb_start") {
        // As above, the final name is the fallback: reverb_start takes whatever the condition lets
        // through without a match here.
        float* field = n == "early_start"     ? &x->early_start
                       : n == "early_end"     ? &x->early_end
                       : n == "early_distr"   ? &x->early_distr
                       : n == "early_width"   ? &x->early_width
                       : n == "early_shape"   ? &x->early_shape
                       : n == "cluster_start" ? &x->cluster_start
                       : n == "cluster_end"   ? &x->cluster_end
                       : n == "cluster_distr" ? &x->cluster_distr
                                              : &x->reverb_start;
        *field = finiteNumber(argv, *field);
        zorvoverb_update_structure(x);
    } else {
        object_error(&x->ob.z_ob, "unknown attribute %s", n.c_str());
    }
    return 0;
}

// "mute" and "bypass": set on the main thread, read by the perform routine; a single value,
// so a relaxed atomic store is enough.
t_max_err zorvoverb_switch_set(t_zorvoverb* x, t_object* attr, long argc, t_atom* argv) {
    if (argc < 1 || argv == nullptr) return 0;
    auto* name = static_cast<t_symbol*>(object_method(attr, gensym("getname")));
    // Two attributes share this setter, and any name other than "bypass" is handled as "mute".
    const bool bypass = name != nullptr && std::string(name->s_name) == "bypass";
    if (!numbersOrRefuse(x, bypass ? "bypass" : "mute", argc, argv)) return 0;
    t_atom_long& field = bypass ? x->bypass : x->mute;
    // Any nonzero number is stored as 1. Nothing else is published along with the switch, so no
    // ordering is required; perform reads it with a matching relaxed load at its next block.
    std::atomic_ref<t_atom_long>(field).store(atom_getlong(argv) != 0 ? 1 : 0, std::memory_order_relaxed);
    return 0;
}

t_max_err zorvoverb_automute_set(t_zorvoverb* x, t_object*, long argc, t_atom* argv) {
    // The value goes to the engine directly, without the ring, so an engine has to exist. The
    // default of 20 still arrives, because zorvoverb_new resets the attributes after creating the
    // engine.
    if (argc < 1 || argv == nullptr || x->engine == nullptr || !numbersOrRefuse(x, "automute", argc, argv)) return 0;
    x->automute = finiteNumber(argv, x->automute);
    x->engine->SetAutoMuteThreshold(x->automute);
    return 0;
}

// The half-rate path re-prepares the whole engine, which perform must not meet: it changes only
// while DSP is off, and its current value changes nothing (DSP on or off).
t_max_err zorvoverb_downsampling2x_set(t_zorvoverb* x, t_object*, long argc, t_atom* argv) {
    if (argc < 1 || argv == nullptr || !numbersOrRefuse(x, "downsampling2x", argc, argv)) return 0;
    const t_atom_long value = atom_getlong(argv) != 0 ? 1 : 0;
    // This test precedes the one for DSP, so that loading a state or sending the current value
    // while DSP runs ends quietly instead of with the error below.
    if (value == x->downsampling2x) return 0;
    if (sys_getdspstate() != 0) {
        object_error(&x->ob.z_ob, "please swith dsp off to change the downsampling2x attribute");
        return 0;
    }
    if (x->engine == nullptr) return 0;
    // Kept for the handlers below: SetDownsampling can throw, and without the old value the
    // attribute would then report a rate the engine did not take.
    const t_atom_long previous = x->downsampling2x;
    x->downsampling2x = value;
    const long block = sys_getblksize();
    try {
        // A block size below 1 is passed as 0, because the conversion to unsigned would turn a
        // negative one into a huge number.
        x->engine->SetDownsampling(value != 0, sys_getsr(), static_cast<uint32_t>(block < 1 ? 0 : block));
    } catch (const std::exception& e) {
        x->downsampling2x = previous;  // the attribute and the engine stay in agreement
        object_bug(&x->ob.z_ob, "exception : %s", e.what());
        legacy::zorvodsp::MarkReported(e);
    } catch (...) {
        x->downsampling2x = previous;
        object_bug(&x->ob.z_ob, "unknown exception");
    }
    return 0;
}

// ---- Messages -------------------------------------------------------------------------------

void zorvoverb_reverb(t_zorvoverb* x, t_symbol* s, long argc, t_atom* argv) {
    (void)s;
    // The second atom is examined just when there is one. Its text, if not empty, is the more
    // precise reason and takes the place of the general one in the refusal.
    const std::string bad = argc >= 2 ? legacy::vorta_bad_number_text(1, argv + 1) : std::string();
    if (!legacy::zorvomax_check_atoms("sn", argv, argc, 0) || !bad.empty()) {
        legacy::vorta_refuse_with_reason(x, argc, argv, "unknwon message : reverb",
                         !bad.empty() ? bad.c_str() : "a setting's name and a number expected");
        return;
    }
    const std::string name = atom_getsym(argv)->s_name;
    const double value = atom_getfloat(argv + 1);
    // "start" is the one word that differs from its attribute, "reverb_start"; the other names are
    // passed on as they are. Setting the attribute instead of the field runs zorvoverb_attr_set,
    // which stores the value and submits the change.
    if (name == "start") {
        object_attr_setfloat(x, gensym("reverb_start"), value);
    } else if (name == "airfreq" || name == "tr0" || name == "trl" || name == "trm" || name == "trh" ||
               name == "fl" || name == "fh" || name == "modaldensity" || name == "gain") {
        object_attr_setfloat(x, gensym(name.c_str()), value);
    } else if (name == "infinite" || name == "air") {
        // The switches are set as whole numbers, matching their "long" attributes.
        object_attr_setlong(x, gensym(name.c_str()), atom_getlong(argv + 1));
    } else {
        legacy::vorta_refuse_with_reason(x, argc, argv, "unknwon message : reverb",
                         "the name is start, tr0, trl, trm, trh, fl, fh, gain, modaldensity, air, airfreq or infinite");
    }
}

void zorvoverb_source(t_zorvoverb* x, t_symbol*, long argc, t_atom* argv) {
    // The index must be a whole-number atom; a float such as 1. is refused rather than rounded.
    if (argc < 1 || atom_gettype(argv) != A_LONG) {
        legacy::vorta_refuse_with_reason(x, argc, argv, "invalid message : source", "a source index is expected");
        return;
    }
    const t_atom_long index = atom_getlong(argv);
    // Users count from 1: with 2 sources, 1 and 2 pass, and 0 and 3 are refused before the index
    // is used on the array.
    if (index - 1 < 0 || index - 1 >= x->numsources) {
        object_error(&x->ob.z_ob, "invalid source index %ld", static_cast<long>(index));
        return;
    }
    // Parsing starts from the stored position, so a form that gives one coordinate, such as
    // "source 1 dist 3", keeps the direction the source already had.
    Point3 point = legacy::zorvodsp::GetPoint(x->sourcespositions, static_cast<int>(index - 1));
    long parsed = 0;
    if (!legacy::vorta_parse_source_position(&x->ob.z_ob, static_cast<long>(x->numsources), argc, argv, parsed, point)) return;
    // Checked before anything is stored, so a failed conversion leaves the source at its last
    // valid place.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
        legacy::zorvomax_error_with_atoms(x, argc, argv, "invalid message : source");
        return;
    }
    float* p = x->sourcespositions + 3 * (index - 1);
    p[0] = point.x;
    p[1] = point.y;
    p[2] = point.z;
    // A source that moved takes the early pair with it; one sent to where it already is changes
    // nothing.
    zorvoverb_update_source(x, static_cast<long>(index - 1));
}

void zorvoverb_speakers(t_zorvoverb* x, t_symbol*, long argc, t_atom* argv) {
    if (x->numspeakers == 0) return;
    // The points start as the stored layout, so whatever the parser leaves untouched keeps its
    // place. Working on a copy also means that a refused list alters nothing in the record.
    std::vector<Point3> points(static_cast<size_t>(x->numspeakers));
    for (long i = 0; i < x->numspeakers; ++i) points[static_cast<size_t>(i)] = legacy::zorvodsp::GetPoint(x->speakerspositions, static_cast<int>(i));
    legacy::VortaRefusal refusal;
    if (!legacy::vorta_parse_speakers_positions(&x->ob.z_ob, static_cast<long>(x->numspeakers), argc, argv, points)) {
        refusal.Post(x, argc, argv, "invalid message : speakers");
        return;
    }
    for (long i = 0; i < x->numspeakers && static_cast<size_t>(i) < points.size(); ++i) {
        const Point3& p = points[static_cast<size_t>(i)];
        // One unusable point does not cancel the list: that loudspeaker stays where it was and the
        // others move.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
        x->speakerspositions[3 * i] = p.x;
        x->speakerspositions[3 * i + 1] = p.y;
        x->speakerspositions[3 * i + 2] = p.z;
    }
    // One update after the loop, so the layout is handed over once and the sources are placed
    // again once, not once per loudspeaker.
    zorvoverb_update_speakers(x);
}

void zorvoverb_speaker(t_zorvoverb* x, t_symbol*, long argc, t_atom* argv) {
    if (x->numspeakers == 0) return;
    legacy::VortaRefusal refusal;
    if (argc < 1 || atom_gettype(argv) != A_LONG) {
        legacy::vorta_refuse(&x->ob.z_ob, "a speaker index is expected");
        refusal.Post(x, argc, argv, "invalid message : speaker");
        return;
    }
    // A form that changes some coordinates ("azim", "dist", "elev") keeps the loudspeaker's others.
    Point3 point;
    // Here the number merely selects the point to start from. If it is out of range the point
    // stays at its default, and the check on the parsed `index` below decides on refusal.
    const t_atom_long number = atom_getlong(argv);
    if (number >= 1 && number <= x->numspeakers)
        point = legacy::zorvodsp::GetPoint(x->speakerspositions, static_cast<int>(number - 1));
    long index = -1;
    // The parser returns the index counted from 0, unlike the number the user typed. Index and
    // coordinates are checked before the first write, so a refused message leaves the layout
    // alone.
    if (!legacy::vorta_parse_speaker_position(&x->ob.z_ob, static_cast<long>(x->numspeakers), argc, argv, point, index) ||
        index < 0 || index >= x->numspeakers || !std::isfinite(point.x) || !std::isfinite(point.y) ||
        !std::isfinite(point.z)) {
        refusal.Post(x, argc, argv, "invalid message : speaker");
        return;
    }
    x->speakerspositions[3 * index] = point.x;
    x->speakerspositions[3 * index + 1] = point.y;
    x->speakerspositions[3 * index + 2] = point.z;
    // The full layout is submitted, but loudspeakers that stayed put are dropped as repeats:
    // moving one of four hands over one position, the end mark and then the sources.
    zorvoverb_update_speakers(x);
}

// Sent as a change like the settings, so that with DSP on the reset happens between two blocks and
// after the changes sent before it.
void zorvoverb_clear(t_zorvoverb* x) { submit(x, makeChange(ZorvoVerbChange::kClear, 0, {})); }

void zorvoverb_postdspstate(t_zorvoverb* x) {
    if (x->engine == nullptr) return;
    std::vector<legacy::zorvodsp::String> lines;
    x->engine->GetInfoLines(lines);
    // The line is passed as an argument instead of as the format, so a percent sign in it is
    // printed as it is.
    for (const auto& line : lines) object_post(&x->ob.z_ob, "%s", line.c_str());
}

void zorvomax_postdspstatus(t_zorvoverb* x) {
    // Muting is tested first and so wins over bypass when both are on. The host's own disable flag
    // counts as muted too.
    if (x->mute != 0 || x->ob.z_disabled != 0) {
        object_post(&x->ob.z_ob, "dsp processing is muted");
    } else if (x->bypass != 0) {
        object_post(&x->ob.z_ob, "dsp processing is bypassed");
    } else {
        object_post(&x->ob.z_ob, "dsp processing is enabled");
    }
    object_post(&x->ob.z_ob, sys_getdspstate() != 0 ? "dsp is on" : "dsp is off");
}

void zorvoverb_assist(t_zorvoverb* x, void*, long kind, long index, char* text) {
    // Max passes 1 for an inlet and 2 for an outlet. The text is cut to fit a buffer of 256
    // characters.
    if (x->engine == nullptr) return;
    if (kind == 1) std::snprintf(text, 256, "%s", x->engine->GetInputDescription(static_cast<int>(index)).c_str());
    if (kind == 2) std::snprintf(text, 256, "%s", x->engine->GetOutputDescription(static_cast<int>(index)).c_str());
}

// ---- DSP ------------------------------------------------------------------------------------

// Input samples as the engine reads them: one that is not finite is silence (a NaN or an
// infinity would otherwise circulate in the feedback-delay network for good), and finite ones are
// limited to +-1e6 (120 dB above full scale), so that no gain or filter of the engine overflows: the
// level its late tail holds too.
constexpr float kLargestInput = legacy::Vorta::Reverb::kLargestLevel;

// Runs in each block ahead of the engine. `n` must be the block size for which zorvoverb_dsp laid
// out the copies, and it is, because both come from the same dsp_add call.
void copyInputs(t_zorvoverb* x, uint32_t n) {
    const uint32_t ins = x->engine->GetNumInputs();
    for (uint32_t i = 0; i < ins; ++i) {
        const float* from = x->hostInputs[i];
        float* to = x->inputs[i];
        for (uint32_t k = 0; k < n; ++k) {
            const float v = from[k];
            // The test for finite values has to come before the limits. std::min with a NaN as
            // second argument returns its first, so the limits alone would turn a NaN into the
            // largest level instead of silence. A finite 2e6 becomes 1e6.
            to[k] = std::isfinite(v) ? std::max(-kLargestInput, std::min(kLargestInput, v)) : 0.0f;
        }
    }
}

t_int* zorvoverb_perform(t_int* w) {
    // w[0] holds the routine's own address; w[1] and w[2] are the two arguments given to dsp_add.
    auto* x = reinterpret_cast<t_zorvoverb*>(w[1]);
    const auto n = static_cast<uint32_t>(w[2]);
    if (x->engine != nullptr) {
        // Draining comes first so that this block is already rendered with the new settings, and
        // so that the engine changes between two blocks rather than within one.
        drainChanges(x);
        copyInputs(x, n);
        const auto mute = std::atomic_ref<t_atom_long>(x->mute).load(std::memory_order_relaxed);
        const auto bypass = std::atomic_ref<t_atom_long>(x->bypass).load(std::memory_order_relaxed);
        const auto disabled = std::atomic_ref<long>(x->ob.z_disabled).load(std::memory_order_relaxed);
        // The three switches are handed to the engine instead of skipping the call, so the engine
        // still runs during muted or bypassed blocks and decides itself what to write to the
        // outputs.
        x->engine->Perform(x->outputs, x->inputs, n, static_cast<int>(mute), static_cast<int>(bypass),
                           static_cast<int>(disabled));
    }
    // Steps over the routine and its two arguments to the next entry of the chain. This must
    // happen even without an engine, or the chain would stop at a wrong place.
    return w + 3;
}

void zorvoverb_dsp(t_zorvoverb* x, t_signal** sp, short* count) {
    if (x->engine == nullptr) return;
    const long n = sp[0]->s_n;
    try {
        // Changes left in the ring are applied before Prepare, so the engine is prepared with the
        // settings the attributes show. Exceptions are caught below because they must not pass
        // into the host's C code.
        drainChanges(x);  // DSP was off: nothing runs the engine now
        x->engine->Prepare(sys_getsr(), static_cast<uint32_t>(n), true);
    } catch (const legacy::zorvodsp::Exception& e) {
        object_bug(&x->ob.z_ob, "exception : %s", e.what());
        e.MarkReported();
    } catch (const std::bad_alloc& e) {
        object_bug(&x->ob.z_ob, "out of memory : %s", e.what());
    } catch (...) {
        object_bug(&x->ob.z_ob, "unknown exception");
    }
    // `count` tells which inlets and outlets have something connected, in the same order as the
    // vectors in sp.
    x->engine->SetConnections(count);
    const uint32_t ins = x->engine->GetNumInputs(), outs = x->engine->GetNumOutputs();
    // The buffer is sized here, where allocating is allowed, and before the loop that takes
    // pointers into it, since growing it may move it. With 2 inputs and blocks of 64 it holds 128
    // samples, the second input starting at 64.
    x->inputCopies->assign(static_cast<size_t>(ins) * static_cast<size_t>(n > 0 ? n : 0), 0.0f);
    for (uint32_t i = 0; i < ins; ++i) {
        x->hostInputs[i] = sp[i]->s_vec;
        x->inputs[i] = x->inputCopies->data() + static_cast<size_t>(i) * static_cast<size_t>(n);
    }
    // The host lists the inlets' vectors first, then the outlets': with 2 sources and 4
    // loudspeakers, sp[0] and sp[1] are inputs and sp[2] to sp[5] outputs.
    for (uint32_t j = 0; j < outs; ++j) x->outputs[j] = sp[ins + j]->s_vec;
    // The number of arguments given here fixes the step of three that perform returns.
    dsp_add(zorvoverb_perform, 2, x, n);
}

// ---- Instance -------------------------------------------------------------------------------

// The counts come from the creation dictionary, which holds every attribute's default for a new
// box: a count not typed in the box is its default, said on the console with the value taken.
void warnCountsNotInTheBox(t_zorvoverb* x, long argc, const t_atom* argv) {
    // The record already holds the counts in use, defaults included, so the values printed are the
    // ones the engine will be built with.
    const std::pair<const char*, t_atom_long> counts[] = {
        {"numsources", x->numsources}, {"numspeakers", x->numspeakers}, {"numinternals", x->numinternals}};
    std::string taken;
    for (const auto& [name, value] : counts) {
        const std::string typed = std::string("@") + name;
        bool found = false;
        // The words of the box text are searched for the exact attribute name. A box with just
        // "@numsources 2" gets the warning "numspeakers 6, numinternals 8".
        for (long i = 0; i < argc && !found; ++i)
            found = atom_gettype(argv + i) == A_SYM && typed == atom_getsym(argv + i)->s_name;
        if (!found) taken += std::string(taken.empty() ? "" : ", ") + name + " " + std::to_string(value);
    }
    if (!taken.empty()) object_warn(&x->ob.z_ob, "counts not given in the box take their defaults: %s", taken.c_str());
}

// The engine's default places of `count` sources or loudspeakers, as x, y, z triples.
void fillDefaultPositions(float* positions, long count) {
    // The count is limited to the 250 triples the arrays can hold. Elements past the places
    // returned keep the zeros written by zorvoverb_new.
    std::vector<Point3> places;
    legacy::Vorta::DefaultSpeakerPositions(places, static_cast<int>(std::min<long>(count, kMaxPositions / 3)));
    for (size_t i = 0; i < places.size(); ++i) {
        positions[3 * i] = places[i].x;
        positions[3 * i + 1] = places[i].y;
        positions[3 * i + 2] = places[i].z;
    }
}

legacy::Vorta::ZorvoVerb* zorvoverb_create_engine(t_zorvoverb* x) {
    // A second call returns the existing engine, so the engine and its helpers are allocated once
    // per instance.
    if (x->created) return x->engine;
    // Checked before anything is allocated, so an unsupported combination of counts leaves nothing
    // to undo.
    if (!legacy::Vorta::ZorvoVerb::SupportsConfiguration(static_cast<unsigned>(x->numsources),
                                                           static_cast<unsigned>(x->numspeakers),
                                                           static_cast<unsigned>(x->numinternals))) {
        object_error(&x->ob.z_ob, "Configuration not supported");
        return nullptr;
    }
    // When the constructor throws, the engine pointer keeps its null value, and the test after the
    // handlers turns every such case into one failure path.
    try {
        x->engine = new legacy::Vorta::ZorvoVerb(static_cast<int>(x->numinternals));
    } catch (const legacy::zorvodsp::Exception& e) {
        object_bug(&x->ob.z_ob, "exception : %s", e.what());
        e.MarkReported();
    } catch (const std::bad_alloc& e) {
        object_bug(&x->ob.z_ob, "out of memory : %s", e.what());
    } catch (...) {
        object_bug(&x->ob.z_ob, "unknown exception");
    }
    if (x->engine == nullptr) {
        object_error(&x->ob.z_ob, "couldnt create object");
        return nullptr;
    }
    // This rate and block size hold until zorvoverb_dsp prepares the engine with the host's. An
    // engine is needed this early because attributes are sent to it before DSP starts.
    x->engine->Initialize(44100.0f, 64, static_cast<int>(x->numsources), static_cast<int>(x->numspeakers));
    // A failure of Initialize shows in this query. The pointer is cleared after the delete so that
    // zorvoverb_free does not delete the engine a second time.
    if (!x->engine->IsInitialized()) {
        object_error(&x->ob.z_ob, "object not properly initialized");
        delete x->engine;
        x->engine = nullptr;
        return nullptr;
    }
    // The ring has to hold everything sent between two blocks. The largest layout, 64 loudspeakers
    // and 64 sources, takes at most 64 + 1 + 64 = 129 changes, so many layouts fit before `submit`
    // has to drop one.
    x->changes = new legacy::ZorvoVerbChangeRing(8192);
    x->sent = new legacy::ZorvoVerbSentChanges();
    x->stagedSpeakers = new std::vector<Point3>(static_cast<size_t>(x->numspeakers));
    x->inputCopies = new std::vector<float>();
    x->early_source = x->numsources;  // Initialize placed the sources in index order
    // Set last, once the engine and all its helpers exist; from here on the counts are fixed.
    x->created = 1;
    return x->engine;
}

void zorvoverb_free(t_zorvoverb* x) {
    // This takes the object out of the DSP chain, so it must come before the deletes: perform may
    // not meet an engine that is gone. An instance that failed to build also passes through here,
    // where deleting its null pointers does nothing.
    z_dsp_free(&x->ob);
    delete x->engine;
    x->engine = nullptr;
    delete x->changes;
    delete x->sent;
    delete x->stagedSpeakers;
    delete x->inputCopies;
}

// The order of the steps matters: counts, then the engine built from them, then default values,
// default positions, the box's own values, and last the inlets and outlets. Each step relies on
// the ones before it.
void* zorvoverb_new(t_symbol*, long argc, t_atom* argv) {
    auto* x = static_cast<t_zorvoverb*>(object_alloc(zorvoverbClass));
    if (x == nullptr) {
        object_error(nullptr, "couldnt allocate memory");
        return nullptr;
    }
    x->box = static_cast<t_object*>(gensym("#B")->s_thing);
    // Set before the first way out that frees the object, because zorvoverb_free deletes whatever
    // these pointers hold.
    x->engine = nullptr;
    x->created = 0;
    x->changes = nullptr;
    x->sent = nullptr;
    x->stagedSpeakers = nullptr;
    x->downsampling2x = 0;  // the engine starts at the full rate
    x->inputCopies = nullptr;
    // The positions start at zero, not at what the allocation held.
    std::fill(std::begin(x->sourcespositions), std::end(x->sourcespositions), 0.0f);
    std::fill(std::begin(x->speakerspositions), std::end(x->speakerspositions), 0.0f);
    t_symbol* counts[3] = {gensym("numsources"), gensym("numspeakers"), gensym("numinternals")};
    // Just the three counts are read at this point, as the engine cannot be built without them.
    // The remaining attributes wait until there is an engine to receive them.
    const bool counted = legacy::zorvomax_dictionary_set_attributes(&x->ob.z_ob, argc, argv, 3, counts[0], counts[1], counts[2]);
    if (counted) warnCountsNotInTheBox(x, argc, argv);
    if (!counted || zorvoverb_create_engine(x) == nullptr) {
        if (x->engine == nullptr && !x->created) object_error(&x->ob.z_ob, "couldnt create object");
        object_free(x);
        return nullptr;
    }
    // The defaults come after the engine, since `submit` drops changes while there is none, and
    // before the box's attributes, which would otherwise be overwritten.
    legacy::ResetAllAttributesToDefault(&x->ob.z_ob);
    // The position attributes start where the engine placed the sources and loudspeakers, so that
    // "dump" reports them and a message that changes one coordinate ("speaker 2 azim 90", "source 1
    // dist 2") keeps the others of that place, not of the origin (which would stack the layout
    // there and silence it).
    fillDefaultPositions(x->sourcespositions, x->numsources);
    fillDefaultPositions(x->speakerspositions, x->numspeakers);
    // Applied over the defaults, so what the box text or a saved patcher gives wins.
    if (!legacy::zorvomax_process_dictionary_arg(&x->ob.z_ob, argc, argv)) {
        object_free(x);
        return nullptr;
    }
    // Max adds outlets from right to left, so the dump outlet is created first to end up to the
    // right of the signals: with 4 loudspeakers it is outlet 4, counted from 0.
    legacy::zorvomax_dumpout_new(x);
    z_dsp_setup(&x->ob, static_cast<long>(x->numsources));
    // Tells the host not to use one vector both as an input and as an output of this object.
    x->ob.z_misc |= Z_NO_INPLACE;
    for (long i = 0; i < x->numspeakers; ++i) outlet_new(x, "signal");
    return x;
}

// ---- Class ----------------------------------------------------------------------------------

void documentationAttribute(t_class* c, const char* name, long offset, const char* label) {
    // These attributes exist to carry text: the text is stored as the label, the value is hidden
    // from users for reading and setting, and the entry is marked invisible.
    class_addattr(c, attr_offset_new(name, gensym("symbol"), ATTR_GET_OPAQUE_USER | ATTR_SET_OPAQUE_USER, nullptr,
                                     nullptr, offset));
    class_attr_addattr_parse(c, name, "invisible", gensym("long"), 0, "1");
    MAXSDK_ATTR_SYMBOL_VALUE(c, name, "label", 0, label);
    CLASS_ATTR_CATEGORY(c, name, 0, "documentation");
}

// One row of the attribute tables in ext_main. The rows are filled by position, so a field added
// or moved here changes the meaning of the rows unless they are all edited with it.
struct AttributeSpec {
    const char* name;
    const char* type;  // "long", "float32"
    long size;         // 1 for a scalar; the capacity of an array
    long offset;
    // Where the record keeps the array's current length, for arrays whose length varies. The
    // filters always have six values and leave it at 0.
    long countOffset;  // of the array's count, 0 for fixed
    const char* label;
    const char* category;
    const char* style;
    const char* units;
    // The limits count just when `clip` is true. The texts below are declared separately, so a row
    // can clip without announcing a range, as "early_width" does with 10 to 180.
    double clipLow, clipHigh;
    bool clip;
    const char* minimum;
    const char* maximum;
    // Null for attributes without a fixed default, such as the positions, which zorvoverb_new
    // takes from the engine's layout.
    const char* defaultText;
    method setter;
};

void declare(t_class* c, const AttributeSpec& a) {
    // The size decides the form: 1 makes a scalar, anything larger an array.
    t_object* attr = a.size == 1
                         ? attr_offset_new(a.name, gensym(a.type), 0, nullptr, a.setter, a.offset)
                         : attr_offset_array_new(a.name, gensym(a.type), a.size, 0, nullptr, a.setter, a.countOffset,
                                                 a.offset);
    // The attribute must belong to the class before the calls below, which look it up by name.
    class_addattr(c, attr);
    if (a.clip) CLASS_ATTR_FILTER_CLIP(c, a.name, a.clipLow, a.clipHigh);
    if (a.maximum != nullptr) class_attr_addattr_parse(c, a.name, "maxvalue", gensym(a.type), 0, a.maximum);
    if (a.minimum != nullptr) class_attr_addattr_parse(c, a.name, "minvalue", gensym(a.type), 0, a.minimum);
    if (a.defaultText != nullptr) CLASS_ATTR_DEFAULT(c, a.name, 0, a.defaultText);
    if (a.label != nullptr) CLASS_ATTR_LABEL(c, a.name, 0, a.label);
    if (a.style != nullptr) CLASS_ATTR_STYLE(c, a.name, 0, a.style);
    if (a.category != nullptr) CLASS_ATTR_CATEGORY(c, a.name, 0, a.category);
    if (a.units != nullptr) MAXSDK_ATTR_SYMBOL_VALUE(c, a.name, "units", 0, a.units);
}

}  // namespace

extern "C" MAXSDK_EXPORT void ext_main(void*) {
    legacy::zorvomax_common_symbols_init();
    t_class* c = class_new("zorvoverb~", reinterpret_cast<method>(zorvoverb_new), reinterpret_cast<method>(zorvoverb_free),
                           sizeof(t_zorvoverb), nullptr, A_GIMME, 0);
    legacy::zorvomax_class_add_flag_newdictionary(c);

    static char version[128];
    // Gives "4.7.6", the build date and the float width, 8 times 4 bytes making "32 bits float".
    std::snprintf(version, sizeof version, "%d.%d.%d (Build %s) (%d bits float)", 4, 7, 6, __DATE__,
                  static_cast<int>(8 * sizeof(float)));
    documentationAttribute(c, "classdigest", calcoffset(t_zorvoverb, classdigest),
                           legacy::Vorta::GetExternalDigest("zorvoverb~"));
    documentationAttribute(c, "classdescription", calcoffset(t_zorvoverb, classdescription),
                           legacy::Vorta::GetExternalDescription("zorvoverb~"));
    documentationAttribute(c, "classseealso", calcoffset(t_zorvoverb, classseealso),
                           legacy::Vorta::GetExternalSeeAlso("zorvoverb~"));
    documentationAttribute(c, "externalversion", calcoffset(t_zorvoverb, externalversion), version);

    const method set = reinterpret_cast<method>(zorvoverb_attr_set);
    // These four have setters of their own because they do not pass through the ring: two are
    // plain flags read by perform, one goes to the engine directly and one needs DSP off.
    const AttributeSpec options[] = {
        {"mute", "long", 1, calcoffset(t_zorvoverb, mute), 0, "mute dsp", "options", "onoff", nullptr, 0, 1, true, "0", "1", "0", reinterpret_cast<method>(zorvoverb_switch_set)},
        {"bypass", "long", 1, calcoffset(t_zorvoverb, bypass), 0, "bypass dsp", "options", "onoff", nullptr, 0, 1, true, "0", "1", "0", reinterpret_cast<method>(zorvoverb_switch_set)},
        {"automute", "float32", 1, calcoffset(t_zorvoverb, automute), 0, "threshold for auto-muting", "options", nullptr, "sec", 0, 500, true, "0", "500", "20", reinterpret_cast<method>(zorvoverb_automute_set)},
        {"downsampling2x", "long", 1, calcoffset(t_zorvoverb, downsampling2x), 0, "downsampling dsp", "options", "onoff", nullptr, 0, 1, true, "0", "1", "0", reinterpret_cast<method>(zorvoverb_downsampling2x_set)},
    };
    for (const AttributeSpec& a : options) declare(c, a);

    legacy::zorvomax_addmethods_common(c);
    legacy::zorvomax_addmethod_reset(c);
    class_addmethod(c, reinterpret_cast<method>(zorvomax_postdspstatus), "postdspstatus", 0);
    legacy::zorvomax::class_doc_method(c, "postdspstatus", "post information about the dsp status in the Max window.");
    legacy::zorvomax_addmethod_dump(c);
    // A_CANT keeps users from sending this message; the host calls it while it builds the DSP
    // chain.
    class_addmethod(c, reinterpret_cast<method>(zorvoverb_dsp), "dsp", A_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(zorvoverb_postdspstate), "postdspstate", 0);
    legacy::zorvomax::class_doc_method(c, "postdspstate", "post information about the dsp connections.");
    legacy::zorvomax_addmethod_assist(c, reinterpret_cast<method>(zorvoverb_assist));
    class_addmethod(c, reinterpret_cast<method>(zorvoverb_clear), "clear", 0);
    legacy::zorvomax::class_doc_method(c, "clear", legacy::Vorta::GetMethodDocumentation("clear"));
    legacy::zorvomax_addmethod_gimme(c, reinterpret_cast<method>(zorvoverb_reverb), "reverb");
    legacy::zorvomax_addmethod_gimme(c, reinterpret_cast<method>(zorvoverb_source), "source");
    // "loudspeakers" and "speakers" share one handler, as do "loudspeaker" and "speaker" further
    // down, so each pair behaves alike. The documentation has to be attached to each name
    // separately.
    legacy::zorvomax_addmethod_gimme(c, reinterpret_cast<method>(zorvoverb_speakers), "loudspeakers");
    legacy::zorvomax::class_doc_method(c, "loudspeakers", legacy::Vorta::GetMethodDocumentation("loudspeakers"));
    legacy::zorvomax_addmethod_gimme(c, reinterpret_cast<method>(zorvoverb_speakers), "speakers");
    legacy::zorvomax::class_doc_method(c, "speakers", legacy::Vorta::GetMethodDocumentation("speakers"));
    legacy::zorvomax_addmethod_gimme(c, reinterpret_cast<method>(zorvoverb_speaker), "loudspeaker");
    legacy::zorvomax::class_doc_method(c, "loudspeaker", legacy::Vorta::GetMethodDocumentation("loudspeaker"));
    legacy::zorvomax_addmethod_gimme(c, reinterpret_cast<method>(zorvoverb_speaker), "speaker");
    legacy::zorvomax::class_doc_method(c, "speaker", legacy::Vorta::GetMethodDocumentation("speaker"));
    legacy::zorvomax::class_doc_method_arg(c, "speaker", "speaker index", "int");
    legacy::zorvomax::class_doc_method_arg(c, "speaker", "name of the property", "symbol");
    legacy::zorvomax::class_doc_method_arg(c, "speaker", "value", "list of int or float or symbol");

    // Four gains of 0 dB, then crossovers at 177 and 5657 Hz. With all gains at 0 the filter is
    // flat wherever the crossovers lie.
    const char* flat = "0. 0. 0. 0. 177. 5657.";
    // "delays" takes its length from numinternals, and the positions from their own counts in
    // floats. "timestructure" has no storage of its own: its offset is that of early_start, so it
    // reads the nine fields the single attributes write.
    const AttributeSpec attributes[] = {
        {"numsources", "long", 1, calcoffset(t_zorvoverb, numsources), 0, "number of sources", nullptr, nullptr, nullptr, 1, 64, true, "1", "64", "6", set},
        {"numspeakers", "long", 1, calcoffset(t_zorvoverb, numspeakers), 0, "number of speakers", nullptr, nullptr, nullptr, 1, 64, true, "1", "64", "6", set},
        {"numinternals", "long", 1, calcoffset(t_zorvoverb, numinternals), 0, "number of internal channels for FDN", nullptr, nullptr, nullptr, 2, 16, true, "2", "16", "8", set},
        {"sourcespositions", "float32", kMaxPositions, calcoffset(t_zorvoverb, sourcespositions), calcoffset(t_zorvoverb, sourcesPositionsCount), "sources positions", nullptr, nullptr, "xyz", 0, 0, false, nullptr, nullptr, nullptr, set},
        {"speakerspositions", "float32", kMaxPositions, calcoffset(t_zorvoverb, speakerspositions), calcoffset(t_zorvoverb, speakersPositionsCount), "speakers positions", nullptr, nullptr, "xyz", 0, 0, false, nullptr, nullptr, nullptr, set},
        {"gain", "float32", 1, calcoffset(t_zorvoverb, gain), 0, "late reverberation gain", "reverb", nullptr, "dB", -30, 30, true, "-30", "30", "0", set},
        {"modaldensity", "float32", 1, calcoffset(t_zorvoverb, modaldensity), 0, "modal density", "reverb", nullptr, nullptr, 0.2, 4, true, "0.2", "4", "0.86", set},
        {"tr0", "float32", 1, calcoffset(t_zorvoverb, tr0), 0, "global decay time", "reverb", nullptr, "sec", 0.1, 100, true, "0.1", "100", "1.995", set},
        {"trl", "float32", 1, calcoffset(t_zorvoverb, trl), 0, "relative decay time at low freq", "reverb", nullptr, nullptr, 0.1, 10, true, "0.1", "10", "1", set},
        {"trm", "float32", 1, calcoffset(t_zorvoverb, trm), 0, "relative decay time at med freq", "reverb", nullptr, nullptr, 0.1, 10, true, "0.1", "10", "1", set},
        {"trh", "float32", 1, calcoffset(t_zorvoverb, trh), 0, "relative decay time at high freq", "reverb", nullptr, nullptr, 0.1, 1, true, "0.1", "1", "0.5", set},
        {"fl", "float32", 1, calcoffset(t_zorvoverb, fl), 0, "low/med crossover frequency", "reverb", nullptr, "Hz", 20, 20000, true, "20", "20000", "250", set},
        {"fh", "float32", 1, calcoffset(t_zorvoverb, fh), 0, "med/high crossover frequency", "reverb", nullptr, "Hz", 20, 20000, true, "20", "20000", "8000", set},
        {"air", "long", 1, calcoffset(t_zorvoverb, air), 0, "air absorption", "reverb", "onoff", nullptr, 0, 1, true, "0", "1", "0", set},
        {"airfreq", "float32", 1, calcoffset(t_zorvoverb, airfreq), 0, "air rolloff frequency", "reverb", nullptr, "Hz", 20, 20000, true, "20", "20000", "10000", set},
        {"infinite", "long", 1, calcoffset(t_zorvoverb, infinite), 0, "infinite reverb", "reverb", "onoff", nullptr, 0, 1, true, "0", "1", "0", set},
        {"delays", "float32", kMaxDelays, calcoffset(t_zorvoverb, delays), calcoffset(t_zorvoverb, numinternals), "delays", "reverb", nullptr, "msec", 0, 0, false, nullptr, nullptr, nullptr, set},
        {"direct", "float32", 6, calcoffset(t_zorvoverb, direct), 0, "direct filter parameters", "filters", nullptr, nullptr, 0, 0, false, nullptr, nullptr, flat, set},
        {"room", "float32", 6, calcoffset(t_zorvoverb, room), 0, "room filter parameters", "filters", nullptr, nullptr, 0, 0, false, nullptr, nullptr, flat, set},
        {"early", "float32", 6, calcoffset(t_zorvoverb, early), 0, "early filter parameters", "filters", nullptr, nullptr, 0, 0, false, nullptr, nullptr, flat, set},
        {"cluster", "float32", 6, calcoffset(t_zorvoverb, cluster), 0, "cluster filter parameters", "filters", nullptr, nullptr, 0, 0, false, nullptr, nullptr, flat, set},
        {"early_start", "float32", 1, calcoffset(t_zorvoverb, early_start), 0, "early start", "structure", nullptr, "msec", 1, 120, true, "1", "120", "22.22", set},
        {"early_end", "float32", 1, calcoffset(t_zorvoverb, early_end), 0, "early end", "structure", nullptr, "msec", 1, 120, true, "1", "120", "39.71", set},
        {"early_distr", "float32", 1, calcoffset(t_zorvoverb, early_distr), 0, "early distribution centroid", "structure", nullptr, nullptr, 0.1, 0.9, true, "0.1", "0.9", "0.5", set},
        {"early_width", "float32", 1, calcoffset(t_zorvoverb, early_width), 0, "early width", "structure", nullptr, "deg", 10, 180, true, nullptr, nullptr, "30", set},
        {"early_shape", "float32", 1, calcoffset(t_zorvoverb, early_shape), 0, "early shape", "structure", nullptr, nullptr, 0, 1, true, nullptr, nullptr, "0.5", set},
        {"cluster_start", "float32", 1, calcoffset(t_zorvoverb, cluster_start), 0, "cluster start", "structure", nullptr, "msec", 1, 300, true, "1", "300", "42.47", set},
        {"cluster_end", "float32", 1, calcoffset(t_zorvoverb, cluster_end), 0, "cluster end", "structure", nullptr, "msec", 1, 300, true, "1", "300", "105.64", set},
        {"cluster_distr", "float32", 1, calcoffset(t_zorvoverb, cluster_distr), 0, "cluster distribution centroid", "structure", nullptr, nullptr, 0.1, 0.9, true, "0.1", "0.9", "0.5", set},
        {"reverb_start", "float32", 1, calcoffset(t_zorvoverb, reverb_start), 0, "reverb start", "structure", nullptr, "msec", 1, 500, true, "1", "500", "95.37", set},
        // Kept after the others by a state (below): what the attributes above cannot give back.
        {"timestructure", "float32", 9, calcoffset(t_zorvoverb, early_start), 0, "time structure as stored (early start, end, distr, width, shape, cluster start, end, distr, reverb start)", "structure", nullptr, nullptr, 0, 0, false, nullptr, nullptr, nullptr, set},
        {"early_source", "long", 1, calcoffset(t_zorvoverb, early_source), 0, "source the early reflections follow", "structure", nullptr, nullptr, 1, 64, true, "1", "64", nullptr, set},
    };
    // Nine floats in a row put the last one 8 steps after the first. The test catches a member
    // added or removed between them, but two that trade places in the middle would pass, so their
    // order needs care.
    static_assert(offsetof(t_zorvoverb, reverb_start) == offsetof(t_zorvoverb, early_start) + 8 * sizeof(float),
                  "the nine time-structure values lie in one run");
    for (const AttributeSpec& a : attributes) declare(c, a);
    // The two-word forms store time-structure values outside the attributes' ranges, and the early
    // pair follows the source positioned last while a state places the sources in order: a state
    // gives both back after every other attribute, the early pair last.
    legacy::zorvomax_class_attr_appended(c, "timestructure", 1,
                                         {"early_start", "early_end", "early_distr", "early_width", "early_shape",
                                          "cluster_start", "cluster_end", "cluster_distr", "reverb_start"});
    legacy::zorvomax_class_attr_appended(c, "early_source", 2);
    // The counts are left out of a reset because they cannot change after creation: in a box with
    // 2 sources, resetting to the default 6 would just produce setCount's error.
    for (const char* name : {"numsources", "numspeakers", "numinternals"}) {
        class_attr_addattr_parse(c, name, "dontreset", gensym("long"), 0, "1");
    }
    const char* ordered[] = {"numsources", "numspeakers", "numinternals", "sourcespositions", "speakerspositions",
                             "tr0", "trl", "trm", "trh", "fl", "fh", "air", "airfreq", "infinite", "gain", "delays",
                             "direct", "room", "early", "cluster", "early_start", "early_end", "early_distr",
                             "early_width", "early_shape", "cluster_start", "cluster_end", "cluster_distr"};
    // Numbers run from 1 in the order of the list: "numsources" gets 1, "sourcespositions" 4. The
    // counts stand ahead of the positions, whose lengths depend on them.
    int order = 1;
    for (const char* name : ordered) CLASS_ATTR_ORDER(c, name, 0, std::to_string(order++).c_str());

    // Adds the methods the host expects of a signal object, which has to happen before the class
    // is registered.
    class_dspinit(c);
    class_register(CLASS_BOX, c);
    zorvoverbClass = c;
}
