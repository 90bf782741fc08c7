/*
 * Pins down the word and code translations, the printed transposition report, the errors of module
 * factories that are not available, and the version banner. The translation tests fix the
 * irregular cases as well as the plain ones, so a change in the order of the matching stages shows
 * up here. Tests that read printed text install a capture first and take what it collected. The
 * global quiet flag is shared state, so each test that raises it lowers it again before ending.
 */
#include <gtest/gtest.h>

#include <functional>

#include "brkpoint/bpf.h"
#include "modules/absent_modules.h"
#include "modules/module_codes.h"
#include "modules/show_version.h"
#include "testsupport/capture.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

TEST(ModuleCodes, WordsToCodesWithOptionWords) {
    // These fix how often and where options are removed. "fft" survives two -noex because two
    // removals precede its comparison, but not three; "surface" is compared after the first only,
    // so it survives just one. -ml is cut for "envscal" alone, hence "bande-ml" is unknown, and
    // "num-num-noex" fails because that word is matched before any removal. Matching is
    // case-sensitive, so "FFT" is unknown too.
    const std::pair<const char*, int> cases[] = {
        {"gabarit-noex-transp", 513}, {"-noexgabarit", 513}, {"gab-noexarit", 513},
        {"fft", 256}, {"fft-noex", 256}, {"fft-noex-noex", 256}, {"fft-noex-noex-noex", 2816},
        {"surface-noex", 517}, {"surface-noex-noex", 2816}, {"envscal-en-ml", 525}, {"bande-ml", 2816},
        {"clip-norm", 521}, {"sub-noex-det", 524}, {"cross-transp", 768}, {"-transpcross", 768},
        {"num-num-noex", 2816}, {"", 2816}, {"FFT", 2816}, {"filter", 1538}, {"envelop", 1536},
        {"breakpt-transp-noex", 515}, {"fifof-noex", 518}, {"fof-noex", 519}, {"fshift-noex", 523},
        {"num-mem", 3}, {"raw", 2560}, {"f0p", 274}, {"f0", 258}, {"tenv_inv", 283}, {"pmul", 802},
    };
    for (const auto& [word, code] : cases) EXPECT_EQ(chainetocode(word), code) << word;
}

TEST(ModuleCodes, BothDirectionsWithTheirAsymmetries) {
    // Words that come back unchanged after both translations; a new module word belongs here only
    // if both tables spell it alike.
    const char* roundTrip[] = {"num-num", "num-pos", "num-mem", "fft", "ced", "f0", "formant_ced", "lpc",
                               "formant_lpc", "mask", "pic", "reasfft", "tenv", "formant_tenv", "ced_inv", "f0p",
                               "lpc_inv", "tenv_inv", "bande", "gabarit", "harmony", "breakpt", "ar", "surface",
                               "fifof", "fof", "clip", "fshift", "sub", "envscal", "vconv", "cross", "add", "mul",
                               "amul", "pmul", "gain", "tremolo"};
    for (const char* word : roundTrip) EXPECT_STREQ(codetochaine(chainetocode(word)), word);
    // Codes whose printed word is not the one chainetocode reads, or that have no printed word at
    // all. 999 is no enumerator, but the enum's underlying type is int, so the cast is well
    // defined.
    const std::pair<int, const char*> asymmetric[] = {{1536, "envlop"}, {1538, "iir"},      {262, "BADTYPE"},
                                                      {264, "BADTYPE"}, {520, "BADTYPE"},   {522, "BADTYPE"},
                                                      {2560, "BADTYPE"}, {2816, "BADTYPE"}, {999, "BADTYPE"}};
    for (const auto& [code, word] : asymmetric) EXPECT_STREQ(codetochaine(static_cast<ModuleTypesE>(code)), word);
    // The variants keep the low bits of their base code: 273 - 257 = 16 here, and 802 - 770 = 32
    // for the next pair.
    EXPECT_EQ(chainetocode("ced_inv") - chainetocode("ced"), 0x10);
    EXPECT_EQ(chainetocode("pmul") - chainetocode("mul"), 0x20);
    // 526 >> 8 is 2, a filter; an unknown word gives 2816, and 2816 >> 8 is 11.
    EXPECT_EQ(moduleFamily(chainetocode("vconv")), 2);
    EXPECT_EQ(moduleFamily(chainetocode("nonsense")), 11);

    // The same string goes through all the calls, so the first removal is still visible in the
    // last check.
    std::string text = "bande-noex-transp";
    bool found = false;
    EXPECT_EQ(detect_filter_option(text, "-transp", found), "bande-noex");
    EXPECT_TRUE(found);
    detect_filter_option(text, "-det", found);
    EXPECT_FALSE(found);
    // An empty option counts as found at position 0 and leaves the text as it was.
    detect_filter_option(text, "", found);
    EXPECT_TRUE(found);
    EXPECT_EQ(text, "bande-noex");
}

TEST(ModuleCodes, SmallTranslations) {
    EXPECT_EQ(chartomask("amp"), 1);
    EXPECT_EQ(chartomask("all"), 6);
    EXPECT_EQ(chartomask("ALL"), 8);
    // 3 combines amplitude and frequency, and 0 has no bit set; neither has a word of its own, so
    // both read "all" just as 6 does.
    EXPECT_STREQ(masktochar(static_cast<AnaMaskE>(3)), "all");
    EXPECT_STREQ(masktochar(static_cast<AnaMaskE>(6)), "all");
    EXPECT_STREQ(masktochar(static_cast<AnaMaskE>(0)), "all");
    EXPECT_STREQ(masktochar(static_cast<AnaMaskE>(4)), "weight");
    EXPECT_STREQ(GABenum_to_string(7), "full frame");
    EXPECT_STREQ(GABenum_to_string(0), "8-bit log-amp");
    tmx_internal::l_quiet = 1;  // no catalogue here: silence the lookup warnings
    // With no catalogue loaded the lookup hands back the key itself, which is what these lines
    // compare.
    EXPECT_STREQ(GABenum_to_string(-1), "util:invalid");
    EXPECT_STREQ(FFTencoding_to_string(0x300), "util:invalid");
    EXPECT_STREQ(FFTencoding_to_string(0x10100), "util:enc_complex");
    EXPECT_STREQ(FFTencoding_to_string(0x800), "util:enc_ampfreps");
    // Bit 12 is inside the mask, so it is not dropped and the value matches no encoding.
    EXPECT_STREQ(FFTencoding_to_string(0x1000), "util:invalid");
    EXPECT_EQ(ampliChaineToType("scie"), 2);
    EXPECT_EQ(ampliChaineToType("triangle"), 3);
    // This 0 is the fallback for an unknown word, since the capital letter prevents a match; it
    // only happens to equal the type of "sinus".
    EXPECT_EQ(ampliChaineToType("Sinus"), 0);
    tmx_internal::l_quiet = 0;
}

TEST(ModuleCodes, TranspositionReport) {
    // The catalogue is loaded here because the expected text is the English wording, not the keys.
    // A single value of 100 makes both limits equal and prints once, while NaN differs from itself
    // and prints as a range. The padding brings each label to 32 columns before the colon.
    PV_IN_FRESH_PROCESS({
        PV_CHECK(pvtest::installCapture());
        unsetenv("TMXADMIN");
        std::string base = std::string(ZORVO_BINARY_DIR) + "/bin";
        LoadMessages(base, "english");
        BreakPointDesc d;
        d.initBPdefaults();
        d.initBP(BP_TRANSPOSITION, 100);
        d.initBP(BP_TRANSPOSITION_NC, std::nan(""));
        Print_Transposition_Params(eTransSpectral, &d);
        const std::string out = pvtest::takeCaptured();
        PV_CHECK_EQ(out, std::string(" Transposition mode") + std::string(13, ' ') + ": spectral domain\n" +
                             " Transposition" + std::string(18, ' ') + ": 100.00 cents\n" +
                             " Transposition (no envelope)" + std::string(4, ' ') + ": nan to nan cents\n");
    });
}

TEST(AbsentModules, ExactTextsAndCodes) {
    using tmx_2_99_122::TMXError;
    // One factory call with the error code and text it must raise; the code also decides which
    // error type is expected.
    struct Case {
        std::function<void()> call;
        int code;
        const char* text;
    };
    // The factories never touch the vector; its element type is not complete here.
    alignas(std::vector<int>) unsigned char storage[sizeof(std::vector<int>)] = {};
    // Serves only to form a reference for the calls that take a transfer list; no vector is ever
    // constructed in the storage.
    auto* transfers = reinterpret_cast<std::vector<APTransfer>*>(storage);
    bool flag = false;
    // Prefix that what() carries before the text of an internal error; kernel exits carry their
    // text alone.
    const std::string internal = "Tramel::InternalError::";
    const Case cases[] = {
        {[] { new_iir("filter", nullptr, nullptr, 0); }, -1, "iir filter not available in this version of Tramel!\n"},
        {[] { new_envfollow("envelop", nullptr, nullptr, 0); }, -1,
         "env follower not available in this version of Tramel!\n"},
        {[] { new_gainfollow("gain", nullptr, nullptr, 0); }, -1,
         "gain follower not available in this version of Tramel!\n"},
        {[] { new_tremolo("tremolo", nullptr, nullptr, 0); }, -1,
         "tremolo effect not available in this version of Tramel!\n"},
        {[] { new_reass_fft(nullptr, nullptr, 0, 0); }, -1,
         "reassigned fft analysis is not available in this version of Tramel!\n"},
        {[] { new_f0p(nullptr, nullptr, 0, 0); }, -1,
         "percussive f0 analysis is not available in this version of Tramel!\n"},
        {[] { new_formant(nullptr, nullptr, 0, 0); }, -1, "formant analysis is not available in this version of Tramel!\n"},
        {[&] { new_gabarit(nullptr, *transfers, flag, false, Combine_Mode(0), false, nullptr, 0, 0); }, -1,
         "gabarit filter is not available in this version of Tramel!\n"},
        {[&] { new_bande(nullptr, *transfers, flag, false, Combine_Mode(0), false, nullptr, 0, 0); }, -1,
         "band filter is not available in this version of Tramel!\n"},
        {[&] { new_vconv(nullptr, *transfers, flag, false, Combine_Mode(0), false, nullptr, 0, 0); }, -1,
         "Voice conversion filter is not available in this version of Tramel!\n"},
        {[] { new_subtract(nullptr, false, nullptr, 0, 0); }, -1,
         "subtract filter is not available in this version of Tramel!\n"},
        {[] { new_clipping(nullptr, false, nullptr, 0, 0); }, -1,
         "clipping filter is not available in this version of Tramel!\n"},
        {[] { new_canal_num_num(nullptr, nullptr, 0, 0); }, -42, " ica-num-num  module not available! \n"},
        {[] { new_canal_num_pos(nullptr, nullptr, 0, 0); }, -42, " ica-num-pos  module not available! \n"},
        {[] { new_canal_data(nullptr, nullptr, nullptr, nullptr, 0, 0); }, -42, " icadata  module not available! \n"},
        {[] { new_ocanal_son(nullptr, 0); }, -42, "ocanal/outfile/ocanal-son not available"},
        {[] { new_oca_data_transient(nullptr, 0); }, -42, "ocanal/outfile/oca-data-transients not available"},
        {[] { new_oca_data_complex(nullptr, 0); }, -42, "ocanal/outfile/oca-data-cxx not available"},
        {[] { new_oca_data_glottis(nullptr, 0); }, -42, "ocanal/outfile/oca-data-glottis not available"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached only when the factory returns instead of throwing, which would otherwise
            // pass unnoticed.
            ADD_FAILURE() << c.text;
        } catch (const TMXError& e) {
            EXPECT_EQ(e.getCode(), c.code);
            // Code -1 goes with an internal error and the prefixed text, the other code, -42, with
            // a kernel exit and the bare text.
            if (c.code == -1) {
                EXPECT_EQ(e.getType(), tmx_2_99_122::eInternalError);
                EXPECT_EQ(std::string(e.what()), internal + c.text);
            } else {
                EXPECT_EQ(e.getType(), tmx_2_99_122::eKernelExit);
                EXPECT_STREQ(e.what(), c.text);
            }
        }
    }
}

TEST(VersionBanner, LinesAndQuietMode) {
    ASSERT_TRUE(pvtest::installCapture());
    // Discards anything captured earlier, so the empty result below speaks for the quiet call
    // alone.
    pvtest::takeCaptured();
    tmx_internal::l_quiet = 1;
    show_version();
    tmx_internal::l_quiet = 0;
    EXPECT_EQ(pvtest::takeCaptured(), "");
    show_version();
    const std::string out = pvtest::takeCaptured();
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" test.
    EXPECT_EQ(out.rfind("\n" + std::string(70, '=') + "\n", 0), 0u);
    // Without a start position rfind gives the last occurrence, so the remaining text is the
    // banner's final version line.
    const std::string last = out.substr(out.rfind("version : "));
    EXPECT_EQ(last.rfind("version : 2.99.122 (", 0), 0u);
    // 13 is the length of the expected ending, counting the newline.
    EXPECT_EQ(last.substr(last.size() - 13), ") Prec=float\n");
    EXPECT_EQ(std::string(version_show_version()).rfind("$Npr: on$ $Id: ", 0), 0u);
    EXPECT_EQ(std::string(bpf_get_version()).rfind("bpf library version 1.1  Compiled ", 0), 0u);
    EXPECT_EQ(std::string(get_compile_date_time()).size(), 20u);
}
