/*
 * Chooses, orders, reads and writes back the attributes of a Max object. When they cover the whole
 * object, the dump, reset, dictionary, flat-state and preset functions start from
 * GetPublicAttributes, which fixes both the names and their order. The flat state is values laid
 * end to end with no names, so zorvomax_getvalueof and zorvomax_setvalueof match only while both
 * see the same names, order and atom counts. MaxAttribute answers the metadata questions that the
 * filter and the sorts ask, with a fresh lookup on each call. Atom arrays handed out by the host
 * are copied or used in place, then released with sysmem_freeptr.
 */
#include "ZorvoMaxAttributes.h"
#include "ZorvoMaxClass.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>

#include "MaxCommonSymbols.h"
#include "ZorvoMaxAtoms.h"

namespace legacy {

namespace {

constexpr long kPrivateToUserFlags = 0x300;  // getter or setter private to the user

// Reads an attribute's value into owned atoms.
t_max_err readValue(t_object* x, t_symbol* name, std::vector<t_atom>& atoms, long& count) {
    // Zero and null ask the attribute to allocate the array itself, which makes this function its
    // owner.
    long ac = 0;
    t_atom* av = nullptr;
    const t_max_err error = object_attr_getvalueof(x, name, &ac, &av);
    // The raw count goes back beside the atoms because the two can differ: a negative count, or a
    // count with a null array, leaves the vector empty. GetNumberOfAtomsNeededToStoreAttribute
    // tests the raw number.
    count = ac;
    atoms.clear();
    if (error == MAX_ERR_NONE && av != nullptr && ac > 0) atoms.assign(av, av + ac);
    // Freed outside the success test, so an array that comes back along with an error is released
    // too.
    if (av != nullptr) sysmem_freeptr(av);
    return error;
}

// A value atom as the flat state and the dump keep it: floats through single precision.
bool copyValueAtom(const t_atom& in, t_atom& out) {
    // An atom of another type leaves out untouched, so callers must act on false: the dump drops
    // the atom, the flat-state writer does not advance, and the flat-state reader puts 0 in its
    // place.
    switch (in.a_type) {
        case A_LONG: atom_setlong(&out, in.a_w.w_long); return true;
        // Where w_float is a double, 0.1 leaves here as about 0.1000000015, so a stored value can
        // differ slightly from the live one.
        case A_FLOAT: atom_setfloat(&out, static_cast<float>(in.a_w.w_float)); return true;
        case A_SYM: atom_setsym(&out, in.a_w.w_sym); return true;
        default: return false;
    }
}

t_symbol* sym(const char* text) { return gensym(text); }

}  // namespace

// ---- MaxAttribute

MaxAttribute::MaxAttribute(t_object* x, t_symbol* name)
    : object_(x), name_(name), attribute_(x != nullptr && name != nullptr ? object_attr_get(x, name) : nullptr) {}

// The attribute is itself an object, so the flags come from sending it getflags. A missing
// attribute gives 0, the same as no flags set; check Exists first where the difference matters.
long MaxAttribute::GetFlags() const {
    if (attribute_ == nullptr) return 0;
    return reinterpret_cast<long>(object_method(attribute_, sym("getflags")));
}

t_symbol* MaxAttribute::GetType() const {
    if (attribute_ == nullptr) return nullptr;
    return static_cast<t_symbol*>(object_method(attribute_, sym("gettype")));
}

// Does not test attribute_, so each public method does that before calling. The host's code is
// passed back through error for the caller's message; true with no atoms means that the entry is
// absent or empty.
bool MaxAttribute::readMetadata(t_symbol* metadata, std::vector<t_atom>& atoms, t_max_err& error) const {
    atoms.clear();
    long ac = 0;
    t_atom* av = nullptr;
    error = object_attr_attr_getvalueof(object_, name_, metadata, &ac, &av);
    const bool ok = error == MAX_ERR_NONE || error == MAX_ERR_GENERIC;
    if (ok && error == MAX_ERR_NONE && av != nullptr && ac > 0) atoms.assign(av, av + ac);
    // The atoms have been copied by now, and the array is released whatever the result was.
    if (av != nullptr) sysmem_freeptr(av);
    return ok;
}

// Turns the first atom of a metadata entry into text and ignores any further atoms. The default
// text stands in for a missing attribute, a failed read, an empty entry and an atom type that has
// no text form here.
zorvodsp::String MaxAttribute::GetValueOf(t_symbol* metadata, const zorvodsp::String& defaultText) const {
    if (attribute_ == nullptr) return defaultText;
    std::vector<t_atom> atoms;
    t_max_err error;
    if (!readMetadata(metadata, atoms, error)) {
        post("MaxAttribute::GetValueOf : %s in object_attr_getvalueof (%s %s)", zorvomax_max_err_name(error),
             metadata->s_name, name_->s_name);
        return defaultText;
    }
    if (atoms.empty()) return defaultText;
    const t_atom& a = atoms.front();
    if (a.a_type == A_LONG) {
        std::ostringstream text;
        text << a.a_w.w_long;
        return zorvodsp::String(text.str());
    }
    if (a.a_type == A_FLOAT) {
        char buffer[64];
        // Two decimals only: 3.14159 becomes 3.14 and 0.001 becomes 0.00, so the text suits
        // display and not reading the value back. snprintf cuts a very large number at 63
        // characters rather than running past the buffer.
        std::snprintf(buffer, sizeof buffer, "%.2f", a.a_w.w_float);
        return zorvodsp::String(buffer);
    }
    if (a.a_type == A_SYM) return zorvodsp::String(a.a_w.w_sym->s_name);
    post("MaxAttribute::GetValueOf : %s (%s): unhandled atom type ?", name_->s_name, metadata->s_name);
    return defaultText;
}

zorvodsp::String MaxAttribute::GetLabel(const zorvodsp::String& defaultText) const {
    return GetValueOf(sym("label"), defaultText);
}

zorvodsp::String MaxAttribute::GetDescription(const zorvodsp::String& defaultText) const {
    return GetValueOf(sym("description"), defaultText);
}

void MaxAttribute::GetEnumChoices(std::vector<zorvodsp::String>& choices,
                                  const zorvodsp::String& defaultText) const {
    choices.clear();
    std::vector<t_atom> atoms;
    t_max_err error = MAX_ERR_NONE;
    // With no attribute the read is skipped and atoms stays empty, which leads to the default
    // choice at the end.
    if (attribute_ != nullptr && !readMetadata(sym("enumvals"), atoms, error))
        post("MaxAttribute::GetEnumChoices : %s in object_attr_getvalueof", zorvomax_max_err_name(error));
    for (const t_atom& a : atoms) {
        if (a.a_type == A_SYM) {
            choices.emplace_back(a.a_w.w_sym->s_name);
        } else {
            post("enumvals attribute with an atom that is not a symbol ??");
            // The empty text keeps the place, so the later choices stay at the index they have in
            // the enumvals entry.
            choices.emplace_back();
        }
    }
    // The list is never returned empty: a missing attribute, a failed read or an empty entry gives
    // the default text as the single choice.
    if (choices.empty()) choices.push_back(defaultText);
}

// Reset is allowed unless dontreset holds exactly 1. A value of 0 or 2, an absent entry, a failed
// read and a wrong type all allow it; a missing attribute does not.
bool MaxAttribute::CanBeReset() const {
    if (attribute_ == nullptr) return false;
    std::vector<t_atom> atoms;
    t_max_err error;
    if (!readMetadata(sym("dontreset"), atoms, error)) {
        post("MaxAttribute::CanBeReset : %s in object_attr_getvalueof", zorvomax_max_err_name(error));
        return true;
    }
    if (atoms.empty()) return true;
    if (atoms.front().a_type != A_LONG) {
        post("bug ? MaxAttribute::CanBeReset()");
        return true;
    }
    return atoms.front().a_w.w_long != 1;
}

// Visible is the fallback: only a long equal to 1 hides the attribute. A failed read or a wrong
// type therefore does not remove it from the public list.
bool MaxAttribute::IsInvisible() const {
    if (attribute_ == nullptr) return false;
    std::vector<t_atom> atoms;
    t_max_err error;
    if (!readMetadata(sym("invisible"), atoms, error)) {
        post("MaxAttribute::IsInvisible : %s in object_attr_getvalueof", zorvomax_max_err_name(error));
        return false;
    }
    if (atoms.empty()) return false;
    if (atoms.front().a_type != A_LONG) {
        post("error attribute invisible not typed long ??");
        return false;
    }
    return atoms.front().a_w.w_long == 1;
}

// True for any order entry that has an atom, even one that is 0 or not a long; GetOrder returns 0
// in those cases.
bool MaxAttribute::HasOrder() const {
    if (attribute_ == nullptr) return false;
    std::vector<t_atom> atoms;
    t_max_err error;
    if (!readMetadata(sym("order"), atoms, error)) {
        post("Error in MaxAttribute::GetOrder : %s", zorvomax_max_err_name(error));
        return false;
    }
    return !atoms.empty();
}

// 0 stands for no order, so an explicit order of 0 is sorted with the unordered attributes. The
// entry is read twice, once by HasOrder and once here for its value.
long MaxAttribute::GetOrder() const {
    if (!HasOrder()) return 0;
    std::vector<t_atom> atoms;
    t_max_err error;
    if (!readMetadata(sym("order"), atoms, error) || atoms.empty()) {
        post("Error in MaxAttribute::GetOrder : %s", zorvomax_max_err_name(error));
        return 0;
    }
    if (atoms.front().a_type != A_LONG) {
        post("bug ? order attribute is supposed to be of type long for %s", name_->s_name);
        return 0;
    }
    return static_cast<long>(atoms.front().a_w.w_long);
}

long MaxAttribute::GetAppendedRank() const {
    if (attribute_ == nullptr) return 0;
    std::vector<t_atom> atoms;
    t_max_err error;
    if (!readMetadata(sym("appended"), atoms, error) || atoms.empty() || atoms.front().a_type != A_LONG) return 0;
    // A negative rank such as -3 becomes 0 and so counts as not appended. This keeps rank 0 the
    // lowest, and zorvomax_setvalueof needs that to find where the appended settings begin.
    return std::max<long>(0, static_cast<long>(atoms.front().a_w.w_long));
}

SymbolList MaxAttribute::GetGatheredAttributes() const {
    SymbolList names;
    if (attribute_ == nullptr) return names;
    std::vector<t_atom> atoms;
    t_max_err error;
    if (!readMetadata(sym("gathers"), atoms, error)) return names;
    // Atoms that are not symbols are dropped without a message. The order of the others is kept,
    // since it becomes the order of the atoms in the appended setting's value.
    for (const t_atom& atom : atoms)
        if (atom.a_type == A_SYM && atom.a_w.w_sym != nullptr) names.push_back(atom.a_w.w_sym);
    return names;
}

// Decides by name alone, so an attribute that an external defines itself under one of these names
// is also kept out of the public list.
bool MaxAttribute::IsBoxAttribute() const {
    static const char* const boxAttributes[] = {
        "annotation", "background", "hidden", "hint", "ignoreclick", "parameter_enable",
        "patching_position", "patching_rect", "patching_size", "presentation",
        "presentation_position", "presentation_rect", "presentation_size", "varname"};
    // gensym gives one shared symbol for each text, so comparing pointers is enough to compare
    // names.
    for (const char* name : boxAttributes)
        if (name_ == gensym(name)) return true;
    return false;
}

// ---- Attribute lists

SymbolList GetAttributeNames(t_object* x, int sortMode) {
    long n = 0;
    t_symbol** names = nullptr;
    SymbolList result;
    if (object_attr_getnames(x, &n, &names) == MAX_ERR_NONE && names != nullptr) {
        // This sorts the host's array in place, so it has to come before the copy. The sort by
        // order works on the copied list instead.
        if (sortMode == 1) symbolarray_sort(n, names);
        result.assign(names, names + n);
    }
    // Only the array of pointers is freed; the symbols belong to the host's symbol table and stay
    // valid in result.
    if (names != nullptr) sysmem_freeptr(names);
    if (sortMode == 2) SortAttributeNamesByOrder(x, result);
    return result;
}

// Gives -1 for (2, 5), 0 for (4, 4) and 1 for (5, 2). With a 0 on one side and a positive order on
// the other it gives 1 both ways, as for (0, 3) and (3, 0), so a sort may use it only on nonzero
// orders.
int CompareAttributeOrder(long left, long right) {
    if (left != 0 && right >= left) return left < right ? -1 : 0;
    return 1;
}

void SortAttributeNamesByOrder(t_object* x, SymbolList& names) {
    std::vector<std::pair<long, t_symbol*>> ordered;
    // The orders are looked up once here, so the sorting below compares plain numbers without
    // asking the host again.
    for (t_symbol* name : names) ordered.emplace_back(MaxAttribute(x, name).GetOrder(), name);
    // Ordered attributes first by their order; the unordered (0) ones after them. The pairwise
    // comparison alone is no strict ordering (0 compares after everything both ways), so the two
    // groups are split first.
    std::stable_partition(ordered.begin(), ordered.end(), [](const auto& entry) { return entry.first != 0; });
    // After the partition the first 0 ends the ordered group; with no 0 present this is end().
    // Orders 3, 0, 1, 0 become 3, 1, 0, 0 and then 1, 3, 0, 0. Equal orders and the unordered
    // attributes keep the sequence they came in.
    const auto firstUnordered = std::find_if(ordered.begin(), ordered.end(), [](const auto& e) { return e.first == 0; });
    std::stable_sort(ordered.begin(), firstUnordered, [](const auto& a, const auto& b) {
        return CompareAttributeOrder(a.first, b.first) < 0;
    });
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = ordered[i].second;
}

// Counts by reading the whole value, so the answer holds for this moment only: an attribute of
// variable length can give another number later. A failed read gives 0, which
// SelectPublicAttributes takes as a reason to leave the attribute out.
long GetNumberOfAtomsNeededToStoreAttribute(t_object* x, t_symbol* name) {
    std::vector<t_atom> atoms;
    long count = 0;
    const t_max_err error = readValue(x, name, atoms, count);
    if (error != MAX_ERR_NONE) {
        object_error(x, "GetNumberOfAtomsNeededToStoreAttribute : %s in object_attr_getvalueof (%s)",
                     zorvomax_max_err_name(error), name->s_name);
        return 0;
    }
    if (count < 0) {
        object_error(x, "GetNumberOfAtomsNeededToStoreAttribute : error in object_attr_getvalueof %s (ac=%ld)",
                     name->s_name, count);
        return 0;
    }
    return count;
}

long GetNumberOfAtomsNeededToStoreAttributes(t_object* x, const SymbolList& names) {
    long total = 0;
    for (t_symbol* name : names) total += GetNumberOfAtomsNeededToStoreAttribute(x, name);
    return total;
}

void SelectPublicAttributes(t_object* x, SymbolList& names) {
    SymbolList kept;
    for (t_symbol* name : names) {
        const MaxAttribute attribute(x, name);
        if (!attribute.Exists() || attribute.IsInvisible()) continue;
        // Either of the two bits is enough to exclude the attribute.
        if ((attribute.GetFlags() & kPrivateToUserFlags) != 0) continue;
        if (attribute.IsBoxAttribute()) continue;
        // An attribute that holds no atoms now is left out, so the public list itself can change
        // as values become empty or filled. Being the last test, it reads the value only of
        // attributes that passed the others.
        if (GetNumberOfAtomsNeededToStoreAttribute(x, name) == 0) continue;
        kept.push_back(name);
    }
    names = kept;
}

SymbolList GetPublicAttributes(t_object* x) {
    SymbolList names = GetAttributeNames(x, 1);
    SelectPublicAttributes(x, names);
    std::vector<std::pair<long, t_symbol*>> ranked;
    for (t_symbol* name : names) ranked.emplace_back(MaxAttribute(x, name).GetAppendedRank(), name);
    // The stable sort keeps names of equal rank in alphabetical order, with rank 0 in front: a, b,
    // c, d with ranks 0, 2, 0, 1 become a, c, d, b.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = ranked[i].second;
    return names;
}

void zorvomax_class_attr_appended(t_class* c, const char* name, long rank,
                                  std::initializer_list<const char*> gathered) {
    // The rank is passed as text, which the host parses into a long: rank 2 goes in as the string
    // 2.
    class_attr_addattr_parse(c, name, "appended", gensym("long"), 0, std::to_string(rank).c_str());
    // With nothing gathered no entry is written, and GetGatheredAttributes then returns an empty
    // list. zorvomax_setvalueof leaves such a setting as it is when it loads a state that ends
    // before it.
    if (gathered.size() == 0) return;
    std::vector<t_atom> names(gathered.size());
    std::size_t i = 0;
    for (const char* attribute : gathered) atom_setsym(&names[i++], gensym(attribute));
    class_attr_addattr_atoms(c, name, "gathers", gensym("symbol"), 0, static_cast<long>(names.size()), names.data());
}

// ---- Posting, dumping, resetting

void PostValueOfAttribute(t_object* x, t_symbol* name) {
    if (object_attr_get(x, name) == nullptr) {
        object_error(x, "no attribute %s", name->s_name);
        return;
    }
    std::vector<t_atom> atoms;
    long count = 0;
    const t_max_err error = readValue(x, name, atoms, count);
    if (error != MAX_ERR_NONE) {
        object_error(x, "PostValueOfAttribute : %s in object_attr_getvalueof (%s)", zorvomax_max_err_name(error),
                     name->s_name);
        return;
    }
    // An empty value is still passed on for posting, with a count of 0, whereas DumpAttribute
    // sends nothing for it.
    zorvomax_post_attribute(x, static_cast<long>(atoms.size()), atoms.data(), name->s_name);
}

void zorvomax_postattributes_all(t_object* x) {
    const SymbolList names = GetPublicAttributes(x);
    object_post(x, "found %d attributes", static_cast<int>(names.size()));
    for (t_symbol* name : names) PostValueOfAttribute(x, name);
}

void DumpAttribute(t_object* x, t_symbol* name, void* dumpOutlet) {
    if (dumpOutlet == nullptr) {
        object_error(x, "no dump outlet");
        return;
    }
    if (object_attr_get(x, name) == nullptr) {
        object_error(x, "no attribute %s", name->s_name);
        return;
    }
    std::vector<t_atom> atoms;
    long count = 0;
    const t_max_err error = readValue(x, name, atoms, count);
    if (error != MAX_ERR_NONE) {
        object_error(x, "DumpAttribute : %s in object_attr_getvalueof (%s)", zorvomax_max_err_name(error),
                     name->s_name);
        return;
    }
    if (atoms.empty()) return;
    // The attribute's name is the message selector. The atoms go out as they were read, without
    // the single-precision step that zorvomax_dumpattributes applies.
    outlet_anything(dumpOutlet, name, static_cast<short>(atoms.size()), atoms.data());
}

void zorvomax_dumpattributes(t_object* x, void* dumpOutlet, const SymbolList& names) {
    if (dumpOutlet == nullptr) {
        object_error(x, "no dump outlet");
        return;
    }
    // Each attribute takes its own atoms plus one for its name and one for the closing comma:
    // values of 1 and 4 atoms need 5 + 2 * 2 = 9. The sum is exact only for names that hold a
    // value, as those from GetPublicAttributes do.
    const long allocated =
        GetNumberOfAtomsNeededToStoreAttributes(x, names) + 2 * static_cast<long>(names.size());
    std::vector<t_atom> list;
    list.reserve(static_cast<std::size_t>(allocated));
    t_symbol* comma = gensym(",");
    for (t_symbol* name : names) {
        std::vector<t_atom> atoms;
        long count = 0;
        const t_max_err error = readValue(x, name, atoms, count);
        if (error != MAX_ERR_NONE) {
            object_error(x, "DumpAllAttributes : %s in object_attr_getvalueof (%s)", zorvomax_max_err_name(error),
                         name->s_name);
            // One unreadable attribute does not stop the dump; the others still go out, and the
            // count check after the loop reports the difference.
            continue;
        }
        if (atoms.empty()) continue;
        t_atom a;
        atom_setsym(&a, name);
        list.push_back(a);
        for (const t_atom& value : atoms) {
            if (copyValueAtom(value, a)) list.push_back(a);
            else object_warn(x, "unknown atom type in zorvomax_dumpattributes");
        }
        // The comma closes every attribute, the last one included, so a receiver can split the
        // list on it.
        atom_setsym(&a, comma);
        list.push_back(a);
    }
    // A skipped attribute or a dropped atom leaves the list shorter than counted. This is
    // reported, and the list is sent all the same.
    if (static_cast<long>(list.size()) != allocated)
        object_error(x, "%d atoms allocated but %d atoms dumped", static_cast<int>(allocated),
                     static_cast<int>(list.size()));
    outlet_list(dumpOutlet, nullptr, static_cast<short>(list.size()), list.data());
}

void zorvomax_dump(t_object* x, void* dumpOutlet) {
    if (dumpOutlet == nullptr) {
        object_error(x, "no dump outlet");
        return;
    }
    zorvomax_dumpattributes(x, dumpOutlet, GetPublicAttributes(x));
}

namespace {
// force overrides a dontreset mark, and verbose affects just the warning about a missing default.
// An attribute held back by dontreset is passed over without a message, even when verbose is set.
void resetOne(t_object* x, t_symbol* name, bool force, bool verbose) {
    const MaxAttribute attribute(x, name);
    if (!attribute.Exists()) {
        object_error(x, "no attribute %s", name->s_name);
        return;
    }
    if (!attribute.CanBeReset() && !force) return;
    long ac = 0;
    t_atom* av = nullptr;
    const t_max_err error = object_attr_attr_getvalueof(x, name, gensym("default"), &ac, &av);
    // MAX_ERR_GENERIC means here that there is no default entry, so it goes on to the verbose
    // branch and is not reported as a bug.
    if (error != MAX_ERR_NONE && error != MAX_ERR_GENERIC) {
        object_bug(x, "ResetAttributeToDefault : %s in object_attr_getvalueof default %s",
                   zorvomax_max_err_name(error), name->s_name);
    } else if (error == MAX_ERR_NONE && ac >= 1 && av != nullptr) {
        // The whole default goes in with one call, so an attribute with several values never
        // passes through a half-reset state. The array is freed only after the setter has read it.
        object_attr_setvalueof(x, name, ac, av);
    } else if (verbose) {
        object_warn(x, "attribute %s doesnt have a default value", name->s_name);
    }
    if (av != nullptr) sysmem_freeptr(av);
}
}  // namespace

void ResetAttributeToDefault(t_object* x, t_symbol* name, bool force, bool verbose) {
    resetOne(x, name, force, verbose);
}

void ResetAllAttributesToDefault(t_object* x) {
    // The names are collected before the first reset, so a reset that changes which attributes are
    // public does not disturb the loop. Appended settings end the list and are therefore reset
    // after the others.
    for (t_symbol* name : GetPublicAttributes(x)) resetOne(x, name, false, false);
}

t_max_err zorvomax_attr_setlong(t_object* x, t_symbol* name, t_atom_long value) {
    t_atom a;
    atom_setlong(&a, value);
    return object_attr_setvalueof(x, name, 1, &a);
}

// ---- Dictionaries

bool zorvomax_process_dictionary_arg(t_object* x, long argc, t_atom* argv) {
    // The dictionary is found among the creation arguments and still belongs to them, so it is not
    // freed here.
    t_dictionary* d = object_dictionaryarg(argc, argv);
    if (d == nullptr) {
        object_bug(x, "couldnt process dictionnary");
        return false;
    }
    attr_dictionary_process(x, d);
    return true;
}

// The variable arguments must be exactly n values of type t_symbol*, as va_arg can check neither
// their number nor their type. A true result says that each named entry was found and read, not
// what the object's setters returned.
bool zorvomax_dictionary_set_attributes(t_object* x, long argc, t_atom* argv, long n, ...) {
    t_dictionary* d = object_dictionaryarg(argc, argv);
    if (d == nullptr) {
        object_bug(x, "couldnt process dictionnary");
        return false;
    }
    bool allSet = true;
    va_list args;
    va_start(args, n);
    for (long i = 0; i < n; ++i) {
        t_symbol* name = va_arg(args, t_symbol*);
        // A null name counts as a failure, but the loop goes on: the remaining names are still
        // set, so false can come back with part of the attributes changed.
        if (name == nullptr) {
            allSet = false;
            continue;
        }
        if (!dictionary_hasentry(d, name)) {
            object_error(x, "dictionary dont have entry for %s", name->s_name);
            allSet = false;
            continue;
        }
        t_atom a;
        // One atom is read and set for each entry, so this function is meant for attributes of a
        // single value.
        if (dictionary_getatom(d, name, &a) != MAX_ERR_NONE) {
            object_error(x, "error getting atom value from dict for entry %s", name->s_name);
            allSet = false;
            continue;
        }
        object_attr_setvalueof(x, name, 1, &a);
    }
    va_end(args);
    if (!allSet) object_error(x, "error parsing dictionary");
    return allSet;
}

void AppendAttributeToDictionary(t_object* x, t_dictionary* dictionary, t_symbol* name) {
    if (object_attr_get(x, name) == nullptr) {
        object_error(x, "no attribute %s", name->s_name);
        return;
    }
    std::vector<t_atom> atoms;
    long count = 0;
    const t_max_err error = readValue(x, name, atoms, count);
    if (error != MAX_ERR_NONE) {
        object_bug(x, "AppendAttributeToDictionary : %s in object_attr_getvalueof (%s)",
                   zorvomax_max_err_name(error), name->s_name);
        return;
    }
    // A single atom becomes a plain entry of its own type and several become an atom array; an
    // empty value adds no entry. A single float passes through single precision, while a list is
    // stored as read.
    if (atoms.size() == 1) {
        const t_atom& a = atoms.front();
        if (a.a_type == A_LONG) dictionary_appendlong(dictionary, name, a.a_w.w_long);
        else if (a.a_type == A_FLOAT) dictionary_appendfloat(dictionary, name, static_cast<float>(a.a_w.w_float));
        else if (a.a_type == A_SYM) dictionary_appendsym(dictionary, name, a.a_w.w_sym);
        else object_warn(x, "unknown atom type in AppendAttributeToDictionary");
    } else if (atoms.size() > 1) {
        dictionary_appendatoms(dictionary, name, static_cast<long>(atoms.size()), atoms.data());
    }
}

t_dictionary* GetStateAsDictionary(t_object* x) {
    t_dictionary* d = dictionary_new();
    for (t_symbol* name : GetPublicAttributes(x)) AppendAttributeToDictionary(x, d, name);
    return d;
}

// ---- Flat state and presets

t_max_err zorvomax_getvalueof(t_object* x, long* ac, t_atom** av) {
    // Works in two ways. With *ac at 0 or *av null it allocates the array, which the caller then
    // owns and frees, as zorvomax_preset does; otherwise it fills the caller's array, up to the
    // *ac atoms that fit.
    if (ac == nullptr || av == nullptr) {
        object_bug(x, "zorvomax_getvalueof : there is a problem");
        return MAX_ERR_NONE;
    }
    const SymbolList names = GetPublicAttributes(x);
    const long total = GetNumberOfAtomsNeededToStoreAttributes(x, names);
    long room = total;
    if (*ac > 0 && *av != nullptr) {
        object_warn(x, "zorvomax_getvalueof : memory passed in");
        room = *ac;
    } else {
        *av = total > 0 ? static_cast<t_atom*>(sysmem_newptr(static_cast<long>(sizeof(t_atom)) * total)) : nullptr;
        // A null array with a total of 0 is a normal empty state; only a refused allocation is an
        // error.
        if (total > 0 && *av == nullptr) {
            *ac = 0;
            return MAX_ERR_OUT_OF_MEM;
        }
    }
    long written = 0;
    for (t_symbol* name : names) {
        long count = 0;
        t_atom* values = nullptr;
        const t_max_err error = object_attr_getvalueof(x, name, &count, &values);
        // An attribute that fails to read writes nothing, so the values after it move up. The
        // comparison with total below then reports the gap.
        if (error != MAX_ERR_NONE) {
            object_error(x, "zorvomax_getvalueof : %s in object_attr_getvalueof (%s)", zorvomax_max_err_name(error),
                         name->s_name);
        } else if (values == nullptr) {
            object_error(x, "zorvomax_getvalueof : error in object_attr_getvalueof %s (tmpac=%ld)", name->s_name,
                         count);
        } else {
            // The values are read a second time here, after the counting, so room limits the
            // writing if one has grown since, or if the caller's array is smaller than the state.
            for (long i = 0; i < count && written < room; ++i) {
                if (copyValueAtom(values[i], (*av)[written])) ++written;
                else object_bug(x, "zorvomax_getvalueof : unknown atom type");
            }
        }
        if (values != nullptr) sysmem_freeptr(values);
    }
    *ac = written;
    // A caller's array of 4 atoms for a state of 6 ends here with 4 written: it is reported, *ac
    // says 4 and the result is still MAX_ERR_NONE.
    if (written != total)
        object_error(x, "%d atoms allocated but %d atoms stored by the pattrstorage", static_cast<int>(total),
                     static_cast<int>(written));
    return MAX_ERR_NONE;
}

t_max_err zorvomax_setvalueof(t_object* x, long ac, t_atom* av) {
    // An empty state is no error and changes nothing, so recallpreset without arguments has no
    // effect.
    if (ac <= 0 || av == nullptr) return MAX_ERR_NONE;
    SymbolList names = GetPublicAttributes(x);
    // Runs parallel to names. The state holds no lengths, so the object's present atom counts are
    // what divides it among the attributes.
    std::vector<long> counts;
    long expected = 0, beforeAppended = 0;
    std::size_t alphabetical = 0;
    for (t_symbol* name : names) {
        counts.push_back(GetNumberOfAtomsNeededToStoreAttribute(x, name));
        expected += counts.back();
        // Rank 0 comes first in the public list, so the number of such attributes is also the
        // index at which the appended ones begin.
        if (MaxAttribute(x, name).GetAppendedRank() == 0) {
            beforeAppended += counts.back();
            ++alphabetical;
        }
    }
    // A state written before the appended settings existed ends where they begin: it sets the
    // others, then each appended setting that its gathered attributes make (a state that set
    // them one by one lost what the object clamps by the others of the moment); the rest stay as
    // they are.
    SymbolList appended;
    // With alphabetical counts 1, 1, 4 and one appended setting of 2, a full state has 8 atoms and
    // an older one 6. When 6 arrive, names is cut to the first three and expected drops to 6; 7
    // atoms would be refused below. counts keeps its full length, but its first entries still
    // match names.
    if (ac != expected && ac == beforeAppended) {
        appended.assign(names.begin() + static_cast<std::ptrdiff_t>(alphabetical), names.end());
        names.resize(alphabetical);
        expected = beforeAppended;
    }
    // The length is checked before the first attribute is set, so a state that does not fit
    // changes nothing. The message is the only sign of it, as the result stays MAX_ERR_NONE.
    if (ac != expected) {
        object_error(x, "setvalueof error (received %d atoms. %d atoms were expected)", static_cast<int>(ac),
                     static_cast<int>(expected));
        return MAX_ERR_NONE;
    }
    long consumed = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const long n = counts[i];
        if (n <= 0) continue;
        if (consumed + n > expected) {
            object_error(x, "error reading atoms in zorvomax_setvalueof");
            break;
        }
        std::vector<t_atom> values(static_cast<std::size_t>(n));
        for (long k = 0; k < n; ++k) {
            if (!copyValueAtom(av[consumed + k], values[static_cast<std::size_t>(k)])) {
                object_warn(x, "unknown atom type in zorvomax_setvalueof");
                // The 0 holds the place of the unreadable atom, so the rest of a list value keeps
                // its positions.
                atom_setlong(&values[static_cast<std::size_t>(k)], 0);
            }
        }
        // Moves on before the set and whatever its result, so a value the object refuses does not
        // shift those of the attributes after it.
        consumed += n;
        const t_max_err error = object_attr_setvalueof(x, names[i], n, values.data());
        if (error != MAX_ERR_NONE)
            object_error(x, "%s in object_attr_setvalueof %s", zorvomax_max_err_name(error), names[i]->s_name);
    }
    for (t_symbol* setting : appended) {
        std::vector<t_atom> values;
        for (t_symbol* gathered : MaxAttribute(x, setting).GetGatheredAttributes()) {
            // Finds where the gathered attribute starts in the state by adding up the counts
            // before it: with counts 1, 4, 1 the third one starts at 1 + 4 = 5.
            long at = 0;
            std::size_t i = 0;
            while (i < names.size() && names[i] != gathered) at += counts[i++];
            // A gathered attribute must be in the state and hold exactly one atom. If one is not,
            // the values collected so far are dropped, so the setting keeps its current value
            // instead of getting a partial one.
            if (i == names.size() || counts[i] != 1 || at >= ac) {
                values.clear();
                break;
            }
            values.emplace_back();
            // Taken from the incoming atoms and not read back from the object, whose setters may
            // already have limited the values set above.
            if (!copyValueAtom(av[at], values.back())) atom_setlong(&values.back(), 0);
        }
        if (values.empty()) continue;
        const t_max_err error = object_attr_setvalueof(x, setting, static_cast<long>(values.size()), values.data());
        if (error != MAX_ERR_NONE)
            object_error(x, "%s in object_attr_setvalueof %s", zorvomax_max_err_name(error), setting->s_name);
    }
    return MAX_ERR_NONE;
}

void zorvomax_preset(t_object* x) {
    const SymbolList names = GetPublicAttributes(x);
    const long total = GetNumberOfAtomsNeededToStoreAttributes(x, names);
    long ac = 0;
    t_atom* av = nullptr;
    zorvomax_getvalueof(x, &ac, &av);
    // Only a complete state is stored, since zorvomax_setvalueof would refuse one of another
    // length. An object with no public attributes also ends here, as its count is 0.
    if (ac == 0 || av == nullptr || ac != total) {
        object_error(x, "error in zorvomax_preset");
        if (av != nullptr) sysmem_freeptr(av);
        return;
    }
    // The line is the object, its class name, the message recallpreset and then the values, hence
    // the 3 extra places: a state of 5 atoms makes a line of 8.
    std::vector<t_atom> line(static_cast<std::size_t>(total + 3));
    atom_setobj(&line[0], x);
    atom_setsym(&line[1], object_classname(x));
    atom_setsym(&line[2], gensym("recallpreset"));
    std::copy(av, av + ac, line.begin() + 3);
    sysmem_freeptr(av);
    // While the preset object stores, the symbol _preset points to the buffer that collects the
    // lines. Otherwise it is null and the line is dropped.
    t_object* buffer = gensym("_preset")->s_thing;
    if (buffer != nullptr) binbuf_insert(buffer, nullptr, static_cast<short>(line.size()), line.data());
}

// ---- Message handlers

void zorvomax_dump_message(t_object* x, t_symbol* s, long argc, t_atom* argv) {
    zorvomax_reader_in_order<&zorvomax_dump_message_now>(x, s, argc, argv);
}

void zorvomax_dump_message_now(t_object* x, t_symbol*, long argc, t_atom* argv) {
    void* outlet = zorvomax_dumpout_get(x);
    if (outlet == nullptr) {
        object_error(x, "no dump outlet");
        return;
    }
    // Without arguments everything is dumped. With some, only the first is looked at, so further
    // ones after a name are ignored.
    if (argc == 0) zorvomax_dump(x, outlet);
    else if (argv != nullptr && argv[0].a_type == A_SYM) DumpAttribute(x, argv[0].a_w.w_sym, outlet);
    else zorvomax_error_with_atoms(x, argc, argv, "invalid message : dump");
}

void zorvomax_postattributes_message(t_object* x, t_symbol*, long argc, t_atom* argv) {
    if (argc == 0) zorvomax_postattributes_all(x);
    else if (zorvomax_check_atoms("s", argv, argc, 1)) PostValueOfAttribute(x, argv[0].a_w.w_sym);
    else zorvomax_error_with_atoms(x, argc, argv, "invalid message : postattributes");
}

// Resetting one named attribute warns when it has no default, while resetting all of them stays
// quiet about it. Neither forces an attribute marked dontreset.
void zorvomax_reset_message(t_object* x, t_symbol*, long argc, t_atom* argv) {
    if (argc == 0) ResetAllAttributesToDefault(x);
    else if (zorvomax_check_atoms("s", argv, argc, 1)) ResetAttributeToDefault(x, argv[0].a_w.w_sym, false, true);
    else zorvomax_error_with_atoms(x, argc, argv, "invalid message : reset");
}

// Receives the values that zorvomax_preset stored after the message name, which are the flat state
// as zorvomax_setvalueof expects it.
void zorvomax_recallpreset(t_object* x, t_symbol*, long argc, t_atom* argv) { zorvomax_setvalueof(x, argc, argv); }

}  // namespace legacy
