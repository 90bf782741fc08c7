// The help pages: an introduction and one catalogue text per option, printed as plain text or,
// when the help flag ends in "html", as one page in the help mark-up ("[TAG ...]", "[REF ...]",
// "[startLIST]" ...). Each text gets its markers, tags and cross references as "%s" arguments.
// Everything goes through the message functions; nothing is read or written here.

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "leccmd/leccmd_internal.h"
#include "modules/show_version.h"
#include "tmx/messages.h"

namespace leccmd_internal {
namespace {

// The kind decides which of x and t an argument uses. A new kind needs a case in HelpRun::build,
// which otherwise yields an empty string, and a decision in helpEntryInfo, which reports x as a
// reference unless the kind is excluded there.
enum class Tok {
    Tag,       // T(x): the anchor of the entry
    List,      // L
    EndList,   // E
    Indent,    // I
    EndIndent, // EI
    Details,   // S(x): "(see details)"
    SeeHelp,   // SH(x): "(see help)"
    Name,      // N(x): the anchor as its own text
    Ref,       // R(x, t)
    Cmd,       // CMD(x): "prog x"
    Head,      // HEAD(x, t): a section title
    Text       // a literal argument
};

// One "%s" argument in symbolic form. It stays independent of the output form until HelpRun::build
// turns it into text, so one table serves both plain text and mark-up. Both pointers are borrowed,
// and the table fills them with string literals.
struct HelpArg {
    Tok tok;
    const char* x = "";
    const char* t = "";
};

// Section letters of an entry; 'a' prints every entry, 'A' selects the analysis entries.
struct HelpEntry {
    // Catalogue key of the text; the table holds no help wording beyond a few titles and link
    // texts.
    const char* key;
    // Each character is one section, so an entry marked "pf" is printed for both -hp and -hf.
    const char* letters;
    bool formatted;  // false: the text is printed as it stands
    // In the order of the conversions in the catalogue text. Inserting or dropping one shifts all
    // that follow into the wrong places.
    std::vector<HelpArg> args;
};

// These short builders keep the table below readable; each fixes the kind and leaves unused fields
// as empty strings, never null.
HelpArg T(const char* x) { return {Tok::Tag, x}; }
HelpArg S(const char* x) { return {Tok::Details, x}; }
HelpArg SH(const char* x) { return {Tok::SeeHelp, x}; }
HelpArg N(const char* x) { return {Tok::Name, x}; }
// Here the anchor and the visible text differ, whereas N shows the anchor itself.
HelpArg R(const char* x, const char* t) { return {Tok::Ref, x, t}; }
HelpArg CMD(const char* x) { return {Tok::Cmd, x}; }
HelpArg HEAD(const char* x, const char* t) { return {Tok::Head, x, t}; }
// Passes t through unchanged in both output forms and has no anchor.
HelpArg TXT(const char* t) { return {Tok::Text, "", t}; }
// Markers carry no data, so one constant of each is shared by all entries. They still take up an
// argument position in plain text, where they become empty strings.
const HelpArg L{Tok::List};
const HelpArg E{Tok::EndList};
const HelpArg I{Tok::Indent};
const HelpArg EI{Tok::EndIndent};

// The list is copied into the entry's vector, which is needed because the braces at the call site
// live only until the end of that expression.
HelpEntry fmt(const char* key, const char* letters, std::initializer_list<HelpArg> args) {
    return {key, letters, true, args};
}
// For texts without conversions: printEntry hands them over as an argument, not as a format, so a
// percent sign in them is harmless.
HelpEntry raw(const char* key, const char* letters) {
    return {key, letters, false, {}};
}

// Built on the first call and kept for the rest of the run, so references to the table and its
// entries stay valid. Both usage and helpEntryInfo walk this one table.
const std::vector<HelpEntry>& helpEntries() {
    // The order here is the printing order, also when only some sections are selected. An
    // introduction therefore has to stand before the entries of its section.
    static const std::vector<HelpEntry> entries = {
        fmt("leccmd:helpintro", "h", {TXT(TMX_VERSION)}),
        fmt("leccmd:usageAna", "A", {T("-hA")}),
        fmt("leccmd:usage-A", "A",
            {L, S("-Afft"), S("-Areasfft"), S("-Afreeze"), S("-Anewfreeze"), E, L, S("-Aced"), S("-Aced_inv"),
             S("-Alpc"), S("-Alpc_inv"), S("-Atenv"), S("-Atenv_inv"), E, L, S("-Af0"), S("-Af0p"), E, L,
             S("-Aformant_lpc"), S("-Aformant_ced"), S("-Aformant_tenv"), E, L, S("-Apic"), S("-Amask"), E, I}),
        fmt("leccmd:usage-Afft", "A", {I, T("-Afft"), N("-Atenv"), N("-Atenv"), N("-envf0sc")}),
        fmt("leccmd:usage-Areasfft", "A", {T("-Areasfft")}),
        fmt("leccmd:usage-Afreeze", "A", {T("-Afreeze")}),
        fmt("leccmd:usage-Anewfreeze", "A", {T("-Anewfreeze"), L, E}),
        fmt("leccmd:usage-Alpc", "A", {T("-Alpc")}),
        fmt("leccmd:usage-Alpc_inv", "A", {T("-Alpc_inv")}),
        fmt("leccmd:usage-Aced", "A", {T("-Aced")}),
        fmt("leccmd:usage-Aced_inv", "A", {T("-Aced_inv")}),
        fmt("leccmd:usage-Atenv", "A", {T("-Atenv"), N("-F0")}),
        fmt("leccmd:usage-Atenv_inv", "A", {T("-Atenv_inv"), N("-Atenv"), CMD("-O")}),
        fmt("leccmd:usage-Af0", "A", {T("-Af0"), L, E}),
        fmt("leccmd:usage-Af0p", "A", {T("-Af0p"), HEAD("-ht", "Transients"), L, E}),
        fmt("leccmd:usage-Aformant_lpc", "A", {T("-Aformant_lpc")}),
        fmt("leccmd:usage-Aformant_ced", "A", {T("-Aformant_ced")}),
        fmt("leccmd:usage-Aformant_tenv", "A", {T("-Aformant_tenv"), N("-Atenv")}),
        fmt("leccmd:usage-Apic", "A", {T("-Apic")}),
        fmt("leccmd:usage-Amask", "A", {T("-Amask"), L, E, N("-Apic"), EI}),
        fmt("leccmd:usageproc", "p", {T("-hp")}),
        raw("leccmd:usage-age", "p"),
        fmt("leccmd:usage-avseg", "p", {HEAD("-ho", "Output")}),
        fmt("leccmd:usageinput", "i", {T("-hi")}),
        raw("leccmd:usage-B", "i"),
        raw("leccmd:usage-C", "i"),
        fmt("leccmd:usage-cross-ps", "p", {T("-cross-ps"), N("-G")}),
        fmt("leccmd:usage-cross-exp", "p", {T("-cross-exp"), N("-G")}),
        raw("leccmd:usage-D", "p"),
        raw("leccmd:usage-E", "i"),
        fmt("leccmd:usage-envintro", "e",
            {T("-he"), L, S("-envp"), S("-envscal"), S("-envscal-no"), S("-envtr"), S("-envwarp"), S("-envpl"),
             S("-envmo"), S("-envf0sc"), S("-envorder"), S("-envf0max"), S("-lpcorder"), S("-envgl"),
             S("-envglnew"), S("-envrd"), S("-envrdnew"), S("-envrd_par"), S("-envglmrk"), E}),
        fmt("leccmd:usage-envmo", "e", {T("-envmo"), L, E}),
        fmt("leccmd:usage-envf0sc", "e", {T("-envf0sc")}),
        fmt("leccmd:usage-envp", "e", {T("-envp")}),
        fmt("leccmd:usage-envpl", "e", {T("-envpl"), N("-trans"), N("-transke"), N("-envglnew"), N("-envwarp")}),
        fmt("leccmd:usage-envgl", "e", {T("-envgl"), HEAD("-hs", "Shape invariant mode"), N("-F0")}),
        fmt("leccmd:usage-envglnew", "e", {T("-envglnew"), N("-envgl"), N("-envgl"), N("-envgl")}),
        fmt("leccmd:usage-envrd", "e",
            {T("-envrd"), HEAD("-hs", "Shape invariant mode"), N("-F0"), N("-envrd_par"), N("-M")}),
        fmt("leccmd:usage-envrd_par", "e", {T("-envrd_par"), N("-hv"), L, E}),
        fmt("leccmd:usage-envrdnew", "e", {T("-envrdnew"), N("-envrd"), N("-envrd"), N("-envrd")}),
        fmt("leccmd:usage-envglmrk", "e", {T("-envglmrk"), N("-O")}),
        fmt("leccmd:usage-envwarp", "e", {T("-envwarp"), L, E, N("-transke"), N("-transenv"), N("-trans")}),
        fmt("leccmd:usage-envscal", "e",
            {T("-envscal"), L, E, L, E, N("-Afft"), N("-Anewfreeze"), N("-Atenv"), N("-Aced"), N("-Alpc"),
             N("-Atenv_inv"), N("-Aced_inv"), N("-Alpc_inv"), N("-Fenvscal"), L, E}),
        fmt("leccmd:usage-envscal-no", "e",
            {T("-envscal-no"), N("-envscal"), N("-envscal"), N("-Afft"), N("-Atenv"), N("-Aced"), N("-Alpc"),
             N("-envscal"), L, E}),
        fmt("leccmd:usage-envtr", "e", {T("-envtr"), N("-transke")}),
        fmt("leccmd:usage-envorder", "e", {T("-envorder")}),
        fmt("leccmd:usage-envf0max", "e", {T("-envf0max")}),
        fmt("leccmd:usage-F", "p", {T("-F0")}),
        fmt("leccmd:usage-filepat", "i", {T("-filepat"), N("-ofilepat")}),
        fmt("leccmd:usage-ofilepat", "i", {T("-ofilepat"), N("-filepat")}),
        fmt("leccmd:usage-filterintro", "pf",
            {T("-hf"), L, S("-Fbande"), S("-Fgabarit"), S("-Fenvscal"), S("-Fbreakpt"), S("-Fsurface"), S("-Ffof"),
             S("-Fclip"), S("-Ffshift"), S("-Fsub"), S("-Fdenoise"), S("-Fvconv"), E,
             R("filtermodules", "Filter module description")}),
        fmt("leccmd:usage-ffile", "f", {T("filtermodules"), I}),
        fmt("leccmd:usage-ffile-bande", "f", {T("-Fbande"), L, E}),
        fmt("leccmd:usage-ffile-breakp", "f", {T("-Fbreakpt"), L, E, L, E}),
        fmt("leccmd:usage-ffile-clip", "f", {T("-Fclip")}),
        fmt("leccmd:usage-ffile-denois", "f", {T("-Fdenoise")}),
        fmt("leccmd:usage-ffile-envscal", "f", {T("-Fenvscal"), N("-envscal")}),
        fmt("leccmd:usage-ffile-formant", "f", {T("-Ffof"), L, E, L, E, L, E}),
        fmt("leccmd:usage-ffile-fshift", "f", {T("-Ffshift"), L, E}),
        fmt("leccmd:usage-ffile-vconv", "f", {T("-Fvconv")}),
        fmt("leccmd:usage-ffile-gabarit", "f", {T("-Fgabarit"), L, E, L, E, L, E}),
        fmt("leccmd:usage-ffile-surface", "f",
            {T("-Fsurface"), L, E, L, E, L, E, L, E, L, E, L, E, L, E, L, E, L, E, L, E}),
        fmt("leccmd:usage-ffile-subtract", "f",
            {T("-Fsub"), R("-Odef", "(see -O)"), N("-avbeta"), N("-avsfac"), N("-avrelax"), N("-avgamma"),
             N("-avdet"), L, E, L, N("-avbeta"), N("-avsfac"), N("-avrelax"), N("-avgamma"), N("-avdet"), E,
             N("-avdet"), EI}),
        fmt("leccmd:usage-f-avbeta", "f", {T("-avbeta"), R("-Fsub", "(-Fsub)")}),
        fmt("leccmd:usage-f-avsfac", "f", {T("-avsfac"), R("-Fsub", "(-Fsub)")}),
        fmt("leccmd:usage-f-avgamma", "f", {T("-avgamma"), R("-Fsub", "(-Fsub)")}),
        fmt("leccmd:usage-f-avrelax", "f", {T("-avrelax"), R("-Fsub", "(-Fsub)")}),
        fmt("leccmd:usage-f-avdet", "f", {T("-avdet"), R("-Fsub", "(-Fsub)")}),
        raw("leccmd:usage-female", "p"),
        fmt("leccmd:usage-G", "p", {T("-G"), L, E, L, N("-cross-exp"), E, L, E, L, E, L, E}),
        fmt("leccmd:usage-G2", "p", {N("-Atenv_inv"), N("-Alpc_inv")}),
        fmt("leccmd:usage-g", "p", {L, E}),
        raw("leccmd:usage-H", "p"),
        fmt("leccmd:usage-I", "pi", {L, E, L, E}),
        fmt("leccmd:usage-icps", "p", {T("-icps")}),
        fmt("leccmd:usage-info", "p", {T("-info")}),
        raw("leccmd:usage-inplace", "i"),
        fmt("leccmd:usage-isdata", "i", {HEAD("-ho", "tmx output")}),
        fmt("leccmd:usage-J", "p", {T("-J"), N("-W")}),
        fmt("leccmd:usage-lpcorder", "pe", {T("-lpcorder")}),
        raw("leccmd:usage-logfile", "p"),
        fmt("leccmd:usage-M", "p",
            {T("-M"), N("-F0"), N("-winn"), N("-oversamp"), L, E, L, E, L, E, N("-winn")}),
        raw("leccmd:usage-male", "p"),
        fmt("leccmd:usage-meta", "p", {T("-meta")}),
        fmt("leccmd:usage-mixlist", "pi", {L, E, L, E}),
        fmt("leccmd:usage-N", "p", {T("-N"), N("-Np")}),
        fmt("leccmd:usage-Np", "p", {T("-Np")}),
        raw("leccmd:usage-nn", "p"),
        raw("leccmd:usage-norm", "p"),
        raw("leccmd:usage-ns", "p"),
        fmt("leccmd:usageoutput", "o", {T("-ho")}),
        raw("leccmd:outputfile", "o"),
        fmt("leccmd:usagebody-O", "o", {T("-O"), L, E, L, E}),
        fmt("leccmd:usagebody-Odef", "o", {T("-Odef"), L, E}),
        raw("leccmd:usagebody-Oformat", "o"),
        fmt("leccmd:usagebody-Odatatable", "o", {L, E, L, E}),
        fmt("leccmd:usage-oversamp", "p", {T("-oversamp")}),
        fmt("leccmd:usage-P", "p", {T("-P"), HEAD("-ht", "Transients"), T("-parover"), CMD("-cross_ps")}),
        raw("leccmd:usage-quiet", "p"),
        raw("leccmd:usage-R", "p"),
        raw("leccmd:usage-resS", "p"),
        raw("leccmd:usage-resM", "p"),
        fmt("leccmd:usage-rnd", "r",
            {T("-hr"), N("-shape"), HEAD("-hv", "VUF"), N("-rnd_stval"), N("-rnd_ff"), HEAD("-hv", "VUF"), L,
             S("-rnd_force"), SH("-rnd_stval"), SH("-rnd_ff"), SH("-rnd_vufke"), SH("-rnd_sin"), SH("-rnd_voi"), E}),
        fmt("leccmd:usage-rnd_stval", "r", {T("-rnd_stval"), HEAD("-hr", "Phase randomization"), N("-rnd_ff")}),
        fmt("leccmd:usage-rnd_ff", "r", {T("-rnd_ff")}),
        fmt("leccmd:usage-rnd_force", "r", {T("-rnd_force")}),
        fmt("leccmd:usage-rnd_sin", "r",
            {T("-rnd_sin"), HEAD("-hs", "Shape Invariant Processing"), HEAD("-hv", "VUF Estimation")}),
        fmt("leccmd:usage-rnd_voi", "r",
            {T("-rnd_voi"), HEAD("-hs", "Shape Invariant Processing"), HEAD("-hv", "VUF Estimation")}),
        fmt("leccmd:usage-rnd_vufke", "r", {T("-rnd_vufke"), HEAD("-he", "Envelope Estimation")}),
        raw("leccmd:usage-S", "i"),
        fmt("leccmd:usage-shape", "s",
            {T("-hs"), HEAD("-hv", "VUF Estimation"), HEAD("-hr", "Phase randomization"), T("-shape"),
             HEAD("-hv", "VUF Estimation"), HEAD("-hr", "Phase randomization"), T("-sh_rand")}),
        raw("leccmd:usage-t", "p"),
        fmt("leccmd:usage-transient", "t", {T("-ht"), L, E}),
        fmt("leccmd:usage-td", "t", {L, E, TXT("%")}),
        fmt("leccmd:usage-trans", "p",
            {T("transposition"), T("-trans"), T("-transenv"), T("-transnc"), T("-transmo"), L, E, T("-transnc"), L,
             E, L, E}),
        fmt("leccmd:usage-tr-filt", "p", {T("-tr_filt"), N("-F0")}),
        raw("leccmd:usage-tlpc", "p"),
        raw("leccmd:usage-U", "p"),
        raw("leccmd:usage-v", "p"),
        fmt("leccmd:usage-vufintro", "v",
            {T("-hv"), HEAD("-vu_errlev", "-vu_errlev"), HEAD("-vu_errlev", "-vu_errlev"), HEAD("-vu_rth", "-vu_rth"),
             L, S("-Vuf"), S("-vu_errlev"), S("-vu_nument"), S("-vu_rth"), S("-vu_f0lim"), S("-vu_fr"),
             S("-vu_fac"), S("-vu_dem"), S("-vu_remix"), S("-vu_res"), S("-vu_peakst"), S("-vu_rep"), E,
             HEAD("-hr", "Phase randomization")}),
        fmt("leccmd:usage-vuf", "v", {T("-Vuf"), HEAD("-rnd_stval", "-rnd_stval"), HEAD("-rnd_ff", "-rnd_ff")}),
        fmt("leccmd:usage_vu_errlev", "v", {T("-vu_errlev"), HEAD("-vu_rth", "-vu_rth")}),
        fmt("leccmd:usage_vu_nument", "v", {T("-vu_nument")}),
        fmt("leccmd:usage_vu_rth", "v", {T("-vu_rth")}),
        fmt("leccmd:usage_vu_f0lim", "v", {T("-vu_f0lim"), HEAD("-vu_dem", "-vu_dem"), L, E}),
        fmt("leccmd:usage_vu_fr", "v", {T("-vu_fr"), HEAD("-vu_rth", "-vu_rth")}),
        fmt("leccmd:usage_vu_fac", "v", {T("-vu_fac")}),
        fmt("leccmd:usage_vu_dem", "v",
            {T("-vu_dem"), L, E, HEAD("-F0", "-F0"), HEAD("-vu_errlev", "-vu_errlev"),
             HEAD("-vu_f0lim", "-vu_f0lim"), HEAD("-parover", "-parover")}),
        fmt("leccmd:usage_vu_remix", "v", {T("-vu_remix")}),
        fmt("leccmd:usage_vu_peakst", "v", {T("-vu_peakst")}),
        fmt("leccmd:usage_vu_res", "v", {T("-vu_res"), HEAD("-vu_peakst", "-vu_peakst")}),
        fmt("leccmd:usage_vu_rep", "v", {T("-vu_rep"), HEAD("-vu_errlev", "-vu_errlev")}),
        fmt("leccmd:usage-W", "p", {T("-W"), L, E}),
        fmt("leccmd:usage-winn", "p", {T("-winn"), HEAD("-M", "-M")}),
        raw("leccmd:usage-Z", "p"),
    };
    return entries;
}

// One mark-up page and the anchors found on it. The initializer_list does not own its elements:
// they live as long as the static table because the table is initialised directly with braces.
// Storing a list passed through a constructor or function would leave it dangling.
struct PageAnchors {
    const char* page;
    std::initializer_list<const char*> anchors;
};

// The section page each anchor is documented on.
const std::array<PageAnchors, 10>& anchorPages() {
    // The array size is part of the type, so adding a page means raising the 10 here and in the
    // return type. An anchor missing from these lists still gets a link, but to the page of all
    // sections.
    static const std::array<PageAnchors, 10> pages = {{
        {"tmxhelpAnalyse.html",
         {"-Aced", "-Aced_inv", "-Af0", "-Af0p", "-Afft", "-Aformant_ced", "-Aformant_lpc", "-Aformant_tenv",
          "-Afreeze", "-Alpc", "-Alpc_inv", "-Amask", "-Anewfreeze", "-Apic", "-Areasfft", "-Atenv", "-Atenv_inv"}},
        {"tmxhelpEnv.html",
         {"-envf0max", "-envf0sc", "-envgl", "-envglmrk", "-envglnew", "-envmo", "-envorder", "-envp", "-envpl",
          "-envrd", "-envrd_par", "-envrdnew", "-envscal", "-envscal-no", "-envtr", "-envwarp", "-he", "-lpcorder"}},
        {"tmxhelpFilter.html",
         {"-Fbande", "-Fbreakpt", "-Fclip", "-Fdenoise", "-Fenvscal", "-Ffof", "-Ffshift", "-Fgabarit", "-Fsub",
          "-Fsurface", "-Fvconv", "-avbeta", "-avdet", "-avgamma", "-avrelax", "-avsfac", "filtermodules"}},
        {"tmxhelpInput.html", {"-filepat", "-ofilepat"}},
        {"tmxhelpOutput.html", {"-O", "-Odef", "-ho"}},
        {"tmxhelpProcessing.html",
         {"-F0", "-G", "-M", "-Np", "-W", "-cross-exp", "-cross_ps", "-oversamp", "-parover", "-trans", "-transenv",
          "-transke", "-winn"}},
        {"tmxhelpRand.html", {"-hr", "-rnd_ff", "-rnd_force", "-rnd_sin", "-rnd_stval", "-rnd_voi", "-rnd_vufke"}},
        {"tmxhelpShapeInv.html", {"-hs", "-shape"}},
        {"tmxhelpTransients.html", {"-ht"}},
        {"tmxhelpVUF.html",
         {"-Vuf", "-hv", "-vu_dem", "-vu_errlev", "-vu_f0lim", "-vu_fac", "-vu_fr", "-vu_nument", "-vu_peakst",
          "-vu_remix", "-vu_rep", "-vu_res", "-vu_rth"}},
    }};
    return pages;
}

// Serves two cases: every reference in a run over all sections, and anchors that anchorPages does
// not list.
constexpr const char* kAllPage = "tmxhelpAll.html";

// The settings of one help request. usage fills them once before printing, and the const methods
// below only read them while they turn symbolic arguments into text.
struct HelpRun {
    // May be empty, for instance when the command path ends in a slash; build then falls back to
    // the bare option name.
    std::string prog;  // the command name
    bool html = false;
    bool allSections = false;  // letter 'a': every reference names the page of all sections

    // In a run over all sections the targets are on the same page, so the lookup is skipped.
    // Otherwise "-Afft" leads to tmxhelpAnalyse.html.
    const char* page(const char* anchor) const {
        if (allSections) return kAllPage;
        return helpPageOf(anchor);
    }
    // Page and anchor are joined with "#": "-O" gives the target tmxhelpOutput.html#-O, or
    // tmxhelpAll.html#-O when all sections are printed.
    std::string ref(const char* anchor, const std::string& text) const {
        return std::string("[REF \"") + page(anchor) + "#" + anchor + "\">" + text + "]";
    }
    // Turns one symbolic argument into its final text. Each kind yields exactly one string,
    // possibly empty, so the count and order of the arguments are the same in both output forms.
    std::string build(const HelpArg& a) const {
        switch (a.tok) {
        // In plain text an anchor becomes a single space, not an empty string as the list and
        // indent markers do.
        case Tok::Tag: return html ? std::string("[TAG \"") + a.x + "\"]" : std::string(" ");
        case Tok::List: return html ? "[startLIST]" : "";
        case Tok::EndList: return html ? "[endLIST]" : "";
        case Tok::Indent: return html ? "[startIndent]" : "";
        case Tok::EndIndent: return html ? "[endIndent]" : "";
        case Tok::Details: return html ? ref(a.x, "(see details)") : "(see details)";
        case Tok::SeeHelp: return html ? ref(a.x, "(see help)") : "(see help)";
        case Tok::Name: return html ? ref(a.x, a.x) : a.x;
        case Tok::Ref: return html ? ref(a.x, a.t) : a.t;
        // In plain text the command is quoted, as in "tramel -O" with the quotes printed; in
        // mark-up the same words become the link text without quotes.
        case Tok::Cmd:
            if (prog.empty()) return html ? ref(a.x, a.x) : a.x;
            return html ? ref(a.x, prog + " " + a.x) : "\"" + prog + " " + a.x + "\"";
        // The title t shows only in mark-up. Plain text names the command that prints the section
        // instead, so HEAD("-hs", "Shape invariant mode") reads "tramel -hs" in quotes.
        case Tok::Head:
            if (prog.empty()) return html ? ref(a.x, a.x) : a.x;
            // The title gets a trailing space inside the link text.
            return html ? ref(a.x, std::string(a.t) + " ") : "\"" + prog + " " + a.x + "\"";
        case Tok::Text: return a.t;
        }
        // Reached only by a value without a case above; the argument then prints as nothing.
        return "";
    }
};

// Decides whether an entry belongs to the requested section. A letter that no entry carries
// selects nothing, and usage then prints just its head.
bool entrySelected(const HelpEntry& e, char letter) {
    if (letter == 'a') return true;
    for (const char* l = e.letters; *l; ++l) {
        // Since 'a' has already returned above, the test on the 'A' mark can succeed only for the
        // letter 'A': setting bit 0x20 turns 0x41 into 0x61. Other marks need an exact match, so
        // upper and lower case differ.
        if (*l == 'A' ? (letter | 0x20) == 'a' : *l == letter) return true;
    }
    return false;
}

// The longest argument list of an entry; texts are checked at load to hold no more conversions
// than their key's signature, so the surplus pointers are never read.
constexpr std::size_t kMaxHelpArgs = 32;

// Prints one entry in two stages: all arguments are first built as strings, then their pointers
// are passed in a call of fixed length. The strings have to outlive that call, which is why they
// are held in a local vector.
void printEntry(const HelpRun& run, const HelpEntry& e) {
    if (!e.formatted) {
        // The text is an argument of "%s" here, so it is never interpreted as a format.
        ComplexMessage("\n%s\n", LookupMessage(e.key));
        return;
    }
    std::vector<std::string> built;
    built.reserve(e.args.size());
    // All strings are built before any pointer is taken, as a growing vector could move them and
    // invalidate earlier pointers.
    for (const HelpArg& a : e.args) built.push_back(run.build(a));
    std::array<const char*, kMaxHelpArgs> p{};
    // Replaces the null pointers of the initialisation, so a position without an argument reads as
    // an empty string.
    p.fill("");
    // Arguments beyond kMaxHelpArgs would be dropped silently. The longest list in the table, that
    // of "leccmd:usage-A", has 28.
    for (std::size_t i = 0; i < built.size() && i < kMaxHelpArgs; ++i) p[i] = built[i].c_str();
    // A variadic call cannot expand an array, so each slot is written out. Changing kMaxHelpArgs
    // means changing this list as well.
    MESSAGE_with_args(e.key, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12],
                      p[13], p[14], p[15], p[16], p[17], p[18], p[19], p[20], p[21], p[22], p[23], p[24], p[25],
                      p[26], p[27], p[28], p[29], p[30], p[31]);
}

}  // namespace

// Searches the pages in order for an exact, case-sensitive match and returns the first page found.
// The result points to a literal and is never null; the anchor itself must not be null, since
// strcmp reads it.
const char* helpPageOf(const char* anchor) {
    for (const PageAnchors& p : anchorPages())
        for (const char* a : p.anchors)
            if (std::strcmp(a, anchor) == 0) return p.page;
    return kAllPage;
}

// Describes the table for callers that want to check it against the catalogue or the anchors: for
// each entry the key, the number of arguments and the anchors it refers to, in table order and
// without printing anything.
std::vector<HelpEntryInfo> helpEntryInfo() {
    std::vector<HelpEntryInfo> out;
    for (const HelpEntry& e : helpEntries()) {
        // Unformatted entries report zero arguments, since their texts are printed without any.
        HelpEntryInfo info{e.key, e.formatted ? e.args.size() : 0, {}};
        // Skips kinds without a target, and Tag, which defines an anchor instead of pointing to
        // one. Duplicates stay: "leccmd:usage-envglnew" reports 4 arguments and "-envgl" three
        // times.
        for (const HelpArg& a : e.args)
            if (a.tok != Tok::Text && a.tok != Tok::List && a.tok != Tok::EndList && a.tok != Tok::Indent &&
                a.tok != Tok::EndIndent && a.tok != Tok::Tag)
                info.references.push_back(a.x);
        out.push_back(std::move(info));
    }
    return out;
}

// Entry point of the help. The third character of helpFlag picks the section and the rest picks
// the form: "-hp" prints the processing section as plain text, "-hphtml" the same entries as
// mark-up.
void usage(const char* commandPath, const char* helpFlag) {
    HelpRun run;
    const char* name = commandPath ? commandPath : "tramel";
    // Keeps what follows the last slash, so "/usr/bin/tramel" becomes "tramel"; a name without a
    // slash is used whole.
    if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
    run.prog = name;

    // A bare "-h" or a null flag has no section letter, so only the version and the short hint are
    // printed. The check also guarantees the third character read below.
    if (!helpFlag || std::strlen(helpFlag) <= 2) {
        show_version();
        ComplexMessage("\n%s\n", LookupMessage("leccmd:usagehelp"));
        return;
    }
    const char letter = helpFlag[2];
    // With three characters exactly, helpFlag + 3 points at the terminating zero and compares as
    // an empty string. Any other ending than "html" gives plain text.
    run.html = std::strcmp(helpFlag + 3, "html") == 0;
    // Lower case only: 'A' asks for the analysis section, whose references still go to the
    // separate pages.
    run.allSections = letter == 'a';
    if (run.html)
        MESSAGE_with_args("leccmd:helphtml_head", run.prog.c_str(), TMX_VERSION);
    else
        show_version();
    // A single pass over the table, so an entry that belongs to several sections is printed once,
    // even for the letter 'a'.
    for (const HelpEntry& e : helpEntries())
        if (entrySelected(e, letter)) printEntry(run, e);
    // Closes the page begun by the head message, so it has to stay last; plain text has no
    // counterpart.
    if (run.html) ComplexMessage("\n%s\n", LookupMessage("leccmd:helphtml_food"));
}

}  // namespace leccmd_internal
