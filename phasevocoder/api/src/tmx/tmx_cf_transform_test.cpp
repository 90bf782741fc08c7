// The transposition kernel's argument vector: the entries written for each feature, the real-time
// slots handed out, the vector's capacity, and the kernel starting from what is written.

#include "tmx/tmx_cf_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "tmx/tmx_processor_test.h"
#include "tmx/tmxmain.h"

using namespace tmx_2_99_122;
using pvapitest::kernelAccepts;

namespace {

using CfWords = std::vector<std::string>;

// What the flag-driven builder writes, and the slots it hands out.
struct CfWritten {
    // The vector as plain strings, including the leading "tmx" and the closing "--", so
    // expectations can be compared entry by entry.
    CfWords words;
    RtSlotTable slots;
    // Kept beside the words because a vector does not state directly whether an input resampler
    // runs in front of the kernel; the rate cases read that from here.
    CfTransformRates rates;
};

// Runs the chain records, rates, vector without starting a kernel, so a wrong entry shows up as a
// word and not as a failed start. The largest transposition is fixed at 1200 and the oversampling
// at 4. Nothing is caught here: a TMXError from the records or from the channel list reaches the
// caller, which the refusal cases rely on.
CfWritten cfWrite(int channels, int window, int fftOversampling, int inputRate, int outputRate, int flags,
                  int mode = 0, bool rateInKernel = true) {
    const CfTransformRecords r = cfTransformRecords(channels, window, fftOversampling, inputRate, outputRate, 1200,
                                                    flags, static_cast<Transposition_Mode_E>(mode), rateInKernel);
    // The third value is the synthesis skip, 4 / 0.75 = 5.333..., which appears in the vector as
    // "4.000000/4.000000,,5.333333".
    const OSControlParams os{4, 4, 4 / 0.75};
    CfWritten w;
    // The rates have to be worked out before the vector is written, since the writer takes the
    // kernel's window and rate from them and not from the basic record alone.
    w.rates = cfTransformRates(r.basic, os);
    // The prefix given here opens the text of a capacity refusal, so it has to match the expected
    // messages further down.
    ArgVector v("init_cf_transform::");
    writeCfTransformArgs(r.basic, os, r.hasTranspose ? &r.transpose : nullptr,
                         r.hasTransients ? &r.transients : nullptr, r.hasVuf ? &r.vuf : nullptr,
                         r.hasEnvelope ? &r.envelope : nullptr, w.rates, v, w.slots);
    w.words = v.words();
    return w;
}

// True when needle occurs in the words as consecutive entries.
bool cfHasRun(const CfWords& words, const CfWords& needle) {
    // The entries must be adjacent and in order, so a needle ending in "--" also shows that
    // nothing follows the run. An empty needle would match any non-empty vector.
    return std::search(words.begin(), words.end(), needle.begin(), needle.end()) != words.end();
}

// Flattens the table so that two tables can be compared with one vector equality. A slot takes
// part in the comparison only if it is listed here, so a new field has to be added by hand to be
// covered.
std::vector<int> cfSlotList(const RtSlotTable& t) {
    std::vector<int> v{t.envRescaleSlot, t.envRescaleSlot2, t.env2RescaleSlot, t.env2RescaleSlot2, t.f0maxSlot,
                       t.env2F0maxSlot,  t.lpcOrderSlot,    t.env2LpcOrderSlot, t.envWarpSlot,    t.env2WarpSlot,
                       t.remixSinSlot,   t.remixNoiseSlot,  t.noiseErrorSlot,  t.vufNoiseErrorSlot, t.trAmpFacSlot,
                       t.trRelaxSlot,    t.trRelaxToSlot,   t.rdSlot};
    v.insert(v.end(), t.crossSlots.begin(), t.crossSlots.end());
    return v;
}

// Matches a whole entry, not a part of one: "-R44100" is not found by looking for "-R".
bool cfHas(const CfWords& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Takes a plain function pointer, so the lambdas passed in cannot capture and have to build their
// records themselves. "(none)" stands for a call that returned normally; an exception that is not
// a TMXError passes through and fails the calling case.
std::string cfThrown(void (*f)()) {
    try {
        f();
    } catch (const TMXError& e) {
        return e.what();
    }
    return "(none)";
}

}  // namespace

TEST(CfTransformArgs, WorkedExampleWritesThirtyFourEntriesWithTheF0maxSlot) {
    // Equal input and output rates leave out "-H", and a 2048 window with no extra oversampling
    // step keeps "-N" at 2048. Entries are compared as text, so the six decimals of "50.000000"
    // and "1200.000000" are part of the expectation, and so is the second "-D1" after "-P0".
    const CfWritten w = cfWrite(1, 2048, 0, 44100, 44100, CF_TRANSPOSE | CF_KEEP_ENVELOPE, 0, true);
    const CfWords expected{"tmx",     "-quiet", "-M2048",    "-N2048", "-Afft",       "1t,2.000000",
                           "-envf0max", "@0@",  "-envmo",    "513",    "-D1",         "-Z",
                           "-Imem",   "-nmt",   "-numC",     "1",      "-oversamp",   "4.000000/4.000000,,5.333333",
                           "-synsub", "4",      "-P0",       "-D1",    "-R44100",     "-resS",
                           "50.000000", "-resM", "1200.000000", "-trans", "0",        "-transke",
                           "0",       "-transmo", "0",       "--"};
    EXPECT_EQ(w.words, expected);
    EXPECT_EQ(w.words.size(), 34u);
    EXPECT_EQ(w.slots.f0maxSlot, 0);
    // With the one expected slot set back to -1, the copy must equal a default table. That proves
    // that no other listed slot was handed out, without naming each of them.
    RtSlotTable others = w.slots;
    others.f0maxSlot = -1;
    EXPECT_EQ(cfSlotList(others), cfSlotList(RtSlotTable{}));
    EXPECT_FALSE(w.rates.inputResampler);
}

TEST(CfTransformArgs, FftSizeDoublesFromFourPastTheWindowThenPerOversamplingStep) {
    struct Case {
        int window, exponent, size;
    };
    // The size starts at 4, doubles until it is not below the window, then doubles once more per
    // oversampling step. For window 4097 and exponent 2 that gives 8192, then 16384, then 32768. A
    // negative exponent adds no doubling, so 1000 with -1 stays at 1024.
    for (const Case c : {Case{3, 0, 4}, Case{4, 0, 4}, Case{5, 0, 8}, Case{2048, 1, 4096}, Case{4097, 2, 32768},
                         Case{1000, -1, 1024}}) {
        EXPECT_EQ(cfFftSize(c.window, c.exponent, "t::"), c.size) << c.window << " " << c.exponent;
    }
    // The first power of two above 2000000000 is 2147483648, which a 32-bit int cannot hold, so
    // the size is refused instead of overflowing.
    EXPECT_THROW(cfFftSize(2000000000, 2, "t::"), ArgVectorRefused);
}

TEST(CfTransformArgs, ChannelListFitsUpTo153Channels) {
    // A single channel has no others to be related to, so the flag alone writes no list.
    EXPECT_FALSE(cfHas(cfWrite(1, 1024, 0, 48000, 48000, CF_ICPS).words, "-icps"));
    const CfWords w153 = cfWrite(153, 1024, 0, 48000, 48000, CF_ICPS).words;
    const auto at = std::find(w153.begin(), w153.end(), "-icps");
    ASSERT_NE(at, w153.end());
    const std::string& text = *(at + 1);
    EXPECT_EQ(text.rfind("1500,1,2,3,", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 8), ",152,153");
    // The length adds up as 5 characters for "1500,", 9 + 180 + 162 = 351 digits for channels 1 to
    // 153, and 152 commas between them: 508. Channel 154 would add ",154" and bring the text to
    // 512, which no longer fits.
    EXPECT_EQ(text.size(), 508u);
    EXPECT_EQ(cfThrown([] { cfWrite(154, 1024, 0, 48000, 48000, CF_ICPS); }),
              "addICPSArg::interchannel string storage exhausted\n");
    // Without the flag the channels are not listed.
    EXPECT_FALSE(cfHas(cfWrite(154, 1024, 0, 48000, 48000, 0).words, "-icps"));
}

TEST(CfTransformArgs, RatesDecideBetweenOutputRateAndInputResampler) {
    // Equal rates need neither a second rate nor a resampler, so no entry may begin with "-H",
    // whatever number would follow it.
    const CfWritten same = cfWrite(1, 2048, 0, 44100, 44100, 0, 0, true);
    EXPECT_TRUE(cfHas(same.words, "-R44100"));
    EXPECT_FALSE(std::any_of(same.words.begin(), same.words.end(), [](const std::string& s) { return s.rfind("-H", 0) == 0; }));
    EXPECT_FALSE(same.rates.inputResampler);

    // The kernel does the conversion itself: it is told both rates and its window stays in input
    // samples.
    const CfWritten inKernel = cfWrite(1, 2048, 0, 44100, 48000, 0, 0, true);
    EXPECT_TRUE(cfHasRun(inKernel.words, {"-R44100", "-H48000"}));
    EXPECT_FALSE(inKernel.rates.inputResampler);

    // Here the resampler has already converted the signal, so the kernel sees 48000 on both sides.
    // Its window is scaled to keep the same duration, and the FFT size follows the scaled window:
    // 2229 rounds up to 4096.
    const CfWritten resampled = cfWrite(1, 2048, 0, 44100, 48000, 0, 0, false);
    EXPECT_TRUE(resampled.rates.inputResampler);
    EXPECT_EQ(resampled.rates.kernelRate, 48000);
    // The product is formed before the division: 98304000 / 44100 is 2229.1, cut to 2229. Dividing
    // the rates first would give 1 in integers and leave the window unscaled.
    EXPECT_EQ(resampled.rates.windowSize, 2048 * 48000 / 44100);           // 2229
    EXPECT_EQ(resampled.rates.resamplerWindow, 48000 * 2048 / 44100 / 4);  // 557
    EXPECT_TRUE(cfHas(resampled.words, "-R48000"));
    EXPECT_TRUE(cfHas(resampled.words, "-M2229"));
    EXPECT_TRUE(cfHas(resampled.words, "-N4096"));
    EXPECT_FALSE(cfHas(resampled.words, "-H48000"));
    EXPECT_FALSE(cfHas(resampled.words, "-R44100"));

    // A tiny window is kept at 10 samples in both the kernel and its resampler.
    BasicProcessingParams b;
    // Scaling 4 samples from 48000 to 8000 gives 0 in integer arithmetic, so the lower limit of 10
    // is what keeps both windows usable.
    b.windowSize = 4;
    b.inputRate = 48000;
    b.kernelRate = 8000;
    const CfTransformRates tiny = cfTransformRates(b, OSControlParams{});
    EXPECT_EQ(tiny.windowSize, 10);
    EXPECT_EQ(tiny.resamplerWindow, 10);
    EXPECT_EQ(tiny.outputRate, 8000);
    // The output rate is the kernel's 8000 until this is set; then the kernel converts back to the
    // input's 48000.
    b.outputAtInputRate = true;
    EXPECT_EQ(cfTransformRates(b, OSControlParams{}).outputRate, 48000);
    // The window scaling divides by the input rate, so a zero rate is refused before any vector is
    // written.
    b.inputRate = 0;
    EXPECT_THROW(cfTransformRates(b, OSControlParams{}), ArgVectorRefused);
}

TEST(CfTransformArgs, FeaturesWriteTheirOptionsAndSlotsInOrder) {
    // Shape invariance without transposition or envelope.
    const CfWritten shape = cfWrite(1, 1024, 0, 48000, 48000, CF_SHAPE);
    // With no envelope wanted the analysis entry is a bare "-A" directly followed by "-D1"; no
    // envelope option may slip in between.
    EXPECT_TRUE(cfHasRun(shape.words, {"-A", "-D1"}));
    EXPECT_TRUE(cfHasRun(shape.words, {"-vu_errlev", "@0@", "-shape", "1", "-sh_ovmod", "1", "-Vuf", "-4.000000",
                                       "-vu_nument", "6.000000", "-vu_rth", "0.300000", "-vu_fr",
                                       "4000.000000,12000.000000", "-vu_fac", "1.000000", "--"}));
    EXPECT_FALSE(cfHas(shape.words, "-tr_filt"));
    EXPECT_FALSE(cfHas(shape.words, "-trans"));
    EXPECT_EQ(shape.slots.noiseErrorSlot, 0);

    // Remix with the residual option, envelope off.
    const CfWritten remix = cfWrite(1, 1024, 0, 48000, 48000, CF_REMIX | CF_VU_RES);
    // Slots are numbered in the order their options are written, across all features. The noise
    // error level comes first and takes 0, and the remix pair shares one entry but takes two
    // numbers, 1 and 2.
    EXPECT_TRUE(cfHasRun(remix.words, {"-vu_errlev", "@0@", "-vu_remix", "@1@,@2@", "-vu_res", "1", "--"}));
    EXPECT_EQ(remix.slots.noiseErrorSlot, 0);
    EXPECT_EQ(remix.slots.remixSinSlot, 1);
    EXPECT_EQ(remix.slots.remixNoiseSlot, 2);
    EXPECT_FALSE(cfHas(cfWrite(1, 1024, 0, 48000, 48000, CF_REMIX).words, "-vu_res"));

    // Envelope scaling with the true envelope: f0max, rescale pair, warp.
    const CfWritten scaling = cfWrite(1, 1024, 0, 48000, 48000, CF_ENV_SCALING);
    EXPECT_TRUE(cfHasRun(scaling.words, {"-Afft", "1t,2.000000", "-envf0max", "@0@", "-envmo", "513", "-envscal-pw",
                                         "@1@,@2@", "-envwarp", "@3@", "-D1"}));
    EXPECT_EQ(scaling.slots.f0maxSlot, 0);
    EXPECT_EQ(scaling.slots.envRescaleSlot, 1);
    EXPECT_EQ(scaling.slots.envRescaleSlot2, 2);
    EXPECT_EQ(scaling.slots.envWarpSlot, 3);
    EXPECT_EQ(scaling.slots.lpcOrderSlot, -1);
    EXPECT_FALSE(cfHas(scaling.words, "-transke"));  // no transposition: its options are not written

    // LPC envelope with "-envp": the order slot instead of f0max.
    const CfWritten lpc = cfWrite(1, 1024, 0, 48000, 48000, CF_TRANSPOSE | CF_KEEP_ENVELOPE | CF_LPC_ENVELOPE |
                                                                CF_ENVP | CF_SHAPE, 2);
    // The LPC form has no "-envmo" entry: "-envp" comes right after the order slot and "-D1" right
    // after that.
    EXPECT_TRUE(cfHasRun(lpc.words, {"-Afft", "30", "-lpcorder", "@0@", "-envp", "1", "-D1"}));
    // "-tr_filt" stands between the transposition and the shape options. It needs both features,
    // as the case with shape invariance alone shows. The error level takes slot 1 because the LPC
    // order already holds 0.
    EXPECT_TRUE(cfHasRun(lpc.words, {"-trans", "0", "-transke", "0", "-transmo", "2", "-tr_filt", "50", "-vu_errlev",
                                     "@1@", "-shape", "1"}));
    EXPECT_EQ(lpc.slots.lpcOrderSlot, 0);
    EXPECT_EQ(lpc.slots.f0maxSlot, -1);
    EXPECT_EQ(lpc.slots.noiseErrorSlot, 1);

    // Transients with their remix slots: "-P1", the three slots, then the detection options.
    const CfWritten transients = cfWrite(1, 1024, 0, 48000, 48000, CF_TRANSIENTS | CF_TRANSIENT_REMIX);
    // "-P1" replaces the "-P0" of a vector without transients and keeps its place before "-D1".
    EXPECT_TRUE(cfHasRun(transients.words, {"-P1", "-D1"}));
    EXPECT_TRUE(cfHasRun(transients.words,
                         {"-td_ampfac", "@0@", "-td_relax", "@1@", "-td_relaxto", "@2@", "-td_nosync", "-td_hoff",
                          "0.400000", "-td_thresh", "1.400000", "-td_G", "2.500000", "-td_minren", "0.000000",
                          "-td_minoff", "0.000000", "-td_band", "0.000000,-1.000000", "-td_nument", "10.000000",
                          "-td_mina", "0.000000", "-td_int", "5", "-td_evstre", "1", "-td_his", "-1.000000",
                          "-td_evexp", "2.000000", "-td_durfac", "1.000000", "-td_harmbd",
                          "0,1.500000,-1.000000,1.000000,0.900000,0.000000", "--"}));
    EXPECT_EQ(transients.slots.trAmpFacSlot, 0);
    EXPECT_EQ(transients.slots.trRelaxToSlot, 2);
    // Transient remix alone also switches "-P1" on.
    EXPECT_TRUE(cfHas(cfWrite(1, 1024, 0, 48000, 48000, CF_TRANSIENT_REMIX).words, "-P1"));
}

TEST(CfTransformArgs, RefusedRecordsAndModes) {
    EXPECT_EQ(cfThrown([] { cfWrite(1, 1024, 0, 48000, 48000, CF_TRANSPOSE, 3); }),
              "init_cf_transform::unknown transposition domain selection");
    // The mode arrives as an int and is cast, so a negative value has to be refused as well as one
    // above 2.
    EXPECT_EQ(cfThrown([] { cfWrite(1, 1024, 0, 48000, 48000, CF_TRANSPOSE, -1); }),
              "init_cf_transform::unknown transposition domain selection");
    // Without transposition the mode argument is not looked at.
    EXPECT_FALSE(cfHas(cfWrite(1, 1024, 0, 48000, 48000, 0, 7).words, "-transmo"));

    // The records are filled by hand because the flags select true envelope or LPC, so no flags
    // word is used to get type 1.
    EXPECT_EQ(cfThrown([] {
                  BasicProcessingParams b;
                  MA_EnvelopeParams e;
                  e.type = 1;
                  ArgVector v("init_cf_transform::");
                  RtSlotTable s;
                  writeCfTransformArgs(b, OSControlParams{}, nullptr, nullptr, nullptr, &e,
                                       cfTransformRates(b, OSControlParams{}), v, s);
              }),
              "envelope type is not suitable for SpectrumParams");

    // A mode outside the three domains in the records is written as -1.
    BasicProcessingParams b;
    // Setting the field directly goes round the check in cfTransformRecords. The transpose record
    // is null in this call, yet "-transmo" is still written.
    b.transpositionMode = static_cast<Transposition_Mode_E>(7);
    ArgVector v("init_cf_transform::");
    RtSlotTable s;
    writeCfTransformArgs(b, OSControlParams{}, nullptr, nullptr, nullptr, nullptr, cfTransformRates(b, OSControlParams{}),
                         v, s);
    EXPECT_TRUE(cfHasRun(v.words(), {"-transmo", "-1"}));
}

TEST(CfTransformArgs, VectorStopsAtItsHundredEntryCapacity) {
    // Every flag of the flag-driven builder fills the vector exactly.
    const int all = CF_ICPS | CF_TRANSPOSE | CF_TRANSIENTS | CF_TRANSIENT_REMIX | CF_REMIX | CF_VU_RES | CF_SHAPE |
                    CF_KEEP_ENVELOPE | CF_ENV_SCALING | CF_ENVP;
    // Two channels and unequal rates are needed for the full count. One channel would drop "-icps"
    // and its list, and equal rates would drop "-H44100", leaving fewer than 100 entries.
    const CfWritten full = cfWrite(2, 1024, 0, 48000, 44100, all, 1);
    EXPECT_EQ(full.words.size(), 100u);
    EXPECT_EQ(full.words.back(), "--");

    // The general builder's Rd slot and glottal marks need six more: refused with a text.
    CfTransformRecords r = cfTransformRecords(2, 1024, 0, 48000, 44100, 1200, all, TM_AUTO, true);
    r.envelope.envRd = true;
    r.envelope.glottalMarks = true;
    ArgVector v("init_cf_transform::");
    RtSlotTable s;
    // Caught by hand because EXPECT_THROW would not show the text, which has to name the prefix
    // and the capacity.
    try {
        writeCfTransformArgs(r.basic, OSControlParams{}, &r.transpose, &r.transients, &r.vuf, &r.envelope,
                             cfTransformRates(r.basic, OSControlParams{}), v, s);
        ADD_FAILURE() << "no refusal";
    } catch (const ArgVectorRefused& e) {
        EXPECT_STREQ(e.what(), "init_cf_transform::argument vector exceeds its capacity of 100 entries\n");
    }
    // A refusal does not roll back: the entries written before it stay, up to the capacity. A
    // vector that threw is incomplete and must not be handed to a kernel.
    EXPECT_EQ(v.argc(), ArgVector::kCapacity);

    // Composed texts that cannot be held are refused, not cut.
    ArgVector big("t::");
    // In fixed notation 1e300 has 301 digits before the point and six after it, 308 characters in
    // all, so seven of them with six commas come to 2162.
    EXPECT_THROW(big.add(ArgWord().real(1e300).text(",").real(1e300).text(",").real(1e300).text(",").real(1e300).text(
                     ",").real(1e300).text(",").real(1e300).text(",").real(1e300)),
                 ArgVectorRefused);
    // The one entry is the "tmx" that a new vector starts with; the refused word left nothing
    // behind.
    EXPECT_EQ(big.argc(), 1);
}

TEST(CfTransformArgs, EnvelopeHelperWritesRdAndGlottalMarks) {
    MA_EnvelopeParams e;
    e.envRd = true;
    e.glottalMarks = true;
    e.envScaling = true;
    ArgVector v("t::");
    // No slot in this case reaches 9, so any 9 left afterwards would mean that the helper had not
    // written that output.
    int f0max = 9, lpc = 9, r1 = 9, r2 = 9, warp = 9, rd = 9;
    // With false as the third argument the helper writes the LPC order slot and sets f0max to -1;
    // the call with true further down does the reverse. ME_MAXLIKE selects the "-ml" ending of the
    // scaling option.
    addEnvelopeArgs(e, ME_MAXLIKE, false, v, f0max, lpc, r1, r2, warp, rd);
    EXPECT_EQ(v.words(), (CfWords{"tmx", "-lpcorder", "@0@", "-envscal-ml", "@1@,@2@", "-envwarp", "@3@", "-envrd",
                                  "@4@", "-envglmrk", "1", "-envp", "1"}));
    EXPECT_EQ((std::vector<int>{f0max, lpc, r1, r2, warp, rd}), (std::vector<int>{-1, 0, 1, 2, 3, 4}));

    MA_EnvelopeParams plain;
    ArgVector w("t::");
    addEnvelopeArgs(plain, ME_ENERGY, true, w, f0max, lpc, r1, r2, warp, rd);
    // Outputs of features that are off are set to -1, not left alone: the values 0 to 4 from the
    // first call must be gone.
    EXPECT_EQ((std::vector<int>{f0max, lpc, r1, r2, warp, rd}), (std::vector<int>{0, -1, -1, -1, -1, -1}));
}

TEST(CfTransformArgs, OlderFlagDrivenVector) {
    ICPSParams icps;
    icps.numChannels = 2;
    icps.channelList = {1, 2};
    ArgVector v("tmx_cf_transform::");
    RtSlotTable s;
    // The window is not scaled in this form: 1024 stays in "-M1024", one oversampling step doubles
    // the FFT size to 2048, and the two rates go straight into "-R44100" and "-H48000".
    writeCfTransformArgsICPS(icps, 1024, 1, 44100, 48000, 700, OSControlParams{2, 2, 2 / 0.75},
                             CF_ICPS | CF_TRANSPOSE | CF_KEEP_ENVELOPE | CF_ENVP | CF_REMIX | CF_VU_RES |
                                 CF_ENV_SCALING | CF_TRANSIENT_REMIX,
                             TM_FREQ, v, s);
    // This form has its own order and number texts, for instance "50" where the general writer has
    // "50.000000". Order matters for the slots too: here the scaling and warp slots come after the
    // transient ones, while the general writer hands them out with the envelope. Code must
    // therefore read slot numbers from the table and never assume them.
    const CfWords expected{
        "tmx",       "-Afft",    "1t",        "-envf0max", "@0@",      "-envp",      "1",        "-resS",
        "50",        "-Z",       "-Imem",     "-nmt",      "-quiet",   "-numC",      "2",        "-oversamp",
        "2.000000/2.000000,,2.666667",        "-synsub",   "4",        "-M1024",     "-N2048",   "-P1",
        "-D1",       "-icps",    "1500,1,2",  "-R44100",   "-H48000",  "-resM",      "700.000000", "-trans",
        "0",         "-transke", "0",         "-envmo",    "513",      "-transmo",   "2",        "-vu_remix",
        "@1@,@2@",   "-vu_res",  "1",         "-vu_errlev", "@3@",     "-td_ampfac", "@4@",      "-td_relax",
        "@5@",       "-td_relaxto", "@6@",    "-envscal-pw", "@7@,@8@", "-envwarp",  "@9@",      "--"};
    EXPECT_EQ(v.words(), expected);
    EXPECT_EQ(s.f0maxSlot, 0);
    EXPECT_EQ(s.remixSinSlot, 1);
    EXPECT_EQ(s.noiseErrorSlot, 3);
    EXPECT_EQ(s.trRelaxToSlot, 6);
    EXPECT_EQ(s.envRescaleSlot2, 8);
    EXPECT_EQ(s.envWarpSlot, 9);

    ICPSParams many;
    many.numChannels = 200;
    // Channels 1 to 200 would need 5 + 492 + 199 = 696 characters, well past the 508 that still
    // fit in the general form.
    for (int c = 1; c <= 200; ++c) many.channelList.push_back(c);
    ArgVector w("tmx_cf_transform::");
    try {
        writeCfTransformArgsICPS(many, 1024, 0, 44100, 0, 0, OSControlParams{}, CF_ICPS, TM_TIME, w, s);
        ADD_FAILURE() << "no error";
    } catch (const TMXError& e) {
        // The wording matches the general writer's error except for the prefix, which tells the
        // two forms apart.
        EXPECT_STREQ(e.what(), "tmx_cf_transform::interchannel string storage exhausted\n");
    }
}

// The other cases fix the text; this one hands the same text to the kernel's own option parser.
// kernelAccepts gives "(none)" when the kernel starts, so a failure prints the kernel's message.
TEST(CfTransformArgs, KernelStartsFromTheWrittenVectors) {
    int rtSize = 0;
    EXPECT_EQ(kernelAccepts(cfWrite(1, 2048, 0, 44100, 44100, CF_TRANSPOSE | CF_KEEP_ENVELOPE).words, &rtSize),
              "(none)");
    // Slots count from 0, so a vector using slot 0 needs a real-time table of at least one entry.
    EXPECT_GE(rtSize, 1);
    const int built = CF_ICPS | CF_TRANSPOSE | CF_TRANSIENTS | CF_TRANSIENT_REMIX | CF_KEEP_ENVELOPE |
                      CF_ENV_SCALING | CF_ENVP | CF_PREROLL;
    const CfWritten full = cfWrite(2, 1024, 0, 48000, 44100, built, 0);
    EXPECT_EQ(kernelAccepts(full.words, &rtSize), "(none)");
    // The warp slot is 3 here, after f0max and the rescale pair, so the kernel must report at
    // least 4 slots.
    EXPECT_GE(rtSize, full.slots.envWarpSlot + 1);
    EXPECT_EQ(kernelAccepts(cfWrite(1, 1024, 1, 48000, 48000, CF_TRANSPOSE | CF_LPC_ENVELOPE | CF_KEEP_ENVELOPE, 0)
                                  .words),
              "(none)");
    // Shape invariance, the sinusoid/noise remix (with and without its residual) and the
    // automatic and spectral-domain transposition modes.
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(kernelAccepts(cfWrite(1, 1024, 0, 48000, 48000, CF_TRANSPOSE | CF_KEEP_ENVELOPE, mode).words),
                  "(none)");
    }
    EXPECT_EQ(kernelAccepts(cfWrite(1, 1024, 0, 48000, 48000, CF_TRANSPOSE | CF_SHAPE | CF_REMIX | CF_VU_RES, 0).words),
              "(none)");
    EXPECT_EQ(kernelAccepts(cfWrite(2, 1024, 0, 48000, 48000, CF_ICPS | CF_TRANSPOSE | CF_SHAPE | CF_KEEP_ENVELOPE, 2)
                                  .words),
              "(none)");
}

TEST(CfTransformArgs, OversamplingRefusalIsTheKernelsOwnVerdict) {
    // The plain entries write the synthesis skip as the factor over 0.75, and the kernel takes a
    // skip up to 64: factors up to 48 start (48.0000075 is written 64.000010, within the kernel's
    // tolerance), larger ones are refused with the text the kernel gives when it refuses them.
    EXPECT_EQ(cfTransformMaxOversampling(), 48.0);
    // The values sit close to the limit on purpose. 48 / 0.75 is exactly 64; 48.0000075 gives
    // 64.000010 and still passes, while 48.00001 gives 64.000013 and is refused. A check on the
    // unrounded factor alone would not show this edge.
    for (const double factor : {3.0, 4.0, 47.9, 48.0, 48.0000075, 48.00001, 48.5, 64.0}) {
        SCOPED_TRACE(factor);
        const std::string refusal = cfTransformOversamplingRefusal(factor);
        const pvapitest::Processor p(
            tmx_init_cf_transform_sr(1, 1024, 0, 48000, 48000, 64, 1200, factor, CF_TRANSPOSE, 0, 1));
        // The predicted refusal and the real start must agree for each factor, in both directions:
        // a null processor with an empty refusal fails just as a started one with a text does.
        EXPECT_EQ(p != nullptr, refusal.empty()) << refusal;
        EXPECT_EQ(refusal.empty(), factor <= 48.0000075);
        if (!p) {
            // The last-error text may hold more than the refusal, so it is searched and not
            // compared for equality.
            EXPECT_NE(pvapitest::lastError().find(refusal), std::string::npos) << pvapitest::lastError();
            EXPECT_EQ(refusal.rfind("option -oversamp x,syntskip accepts values from 3 to 64, not ", 0), 0u) << refusal;
        }
    }
}
