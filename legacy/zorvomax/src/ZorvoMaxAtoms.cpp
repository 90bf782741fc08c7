/*
 * Checks and reads atoms, turns them into console text and sends them through outlets. The posting
 * functions share zorvomax_atoms_to_text, so numbers look alike in each console line. The sending
 * functions gather their values into a temporary vector for outlet_anything, while AtomList keeps
 * its atoms between messages. zorvomax_dumpout_new depends on the host symbol table, so
 * zorvomax_common_symbols_init has to run before it.
 */
#include "ZorvoMaxAtoms.h"

#include <algorithm>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <locale.h>

#include "MaxCommonSymbols.h"

namespace legacy {

namespace {

// printf of one double with a point as decimal separator, whatever its length.
std::string formatNumber(const char* format, double value) {
    // This call only measures. The second one writes the text with its closing null, for which one
    // extra byte is reserved and then cut off again.
    const int n = std::snprintf(nullptr, 0, format, value);
    if (n <= 0) return std::string();
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, value);
    text.resize(static_cast<std::size_t>(n));
    // snprintf follows the process locale, so 0.25 may come out as "0,25". The separator can be
    // longer than one byte, hence the replacement by its full length.
    const char* point = localeconv()->decimal_point;
    if (point != nullptr && point[0] != '\0' && std::strcmp(point, ".") != 0) {
        const std::size_t at = text.find(point);
        if (at != std::string::npos) text.replace(at, std::strlen(point), 1, '.');
    }
    return text;
}

bool isNumber(const t_atom& a) { return a.a_type == A_LONG || a.a_type == A_FLOAT; }

// A float of a console text: "%f" without its trailing zeros ("1.", "0.25", "2.5") where "%g"
// writes no exponent, "%g" beyond ("1e+308", "1e-07"), where "%f" would write hundreds of
// digits or round to "0.".
std::string floatText(double value) {
    // "%g" turns to an exponent from 1e6 up and below 1e-4: 999999 stays plain, 1000000 gives
    // "1e+06". nan and inf hold no 'e' and pass through "%f" unchanged.
    const std::string general = formatNumber("%g", value);
    if (general.find('e') != std::string::npos) return general;
    return zorvomax_trim_trailing_zeros(formatNumber("%f", value));
}

}  // namespace

// Only as many atoms as there are letters are looked at, so without exact any surplus goes
// unchecked. A null argv is accepted when there are no letters to match.
bool zorvomax_check_atoms(const char* types, const t_atom* argv, long argc, long exact) {
    if (types == nullptr) return false;
    const long n = static_cast<long>(std::strlen(types));
    if (exact ? argc != n : argc < n) return false;
    if (n > 0 && argv == nullptr) return false;
    for (long i = 0; i < n; ++i) {
        const short type = argv[i].a_type;
        switch (types[i]) {
            case 'f': if (type != A_FLOAT) return false; break;
            case 'i':
            case 'l': if (type != A_LONG) return false; break;
            case 'n': if (!isNumber(argv[i])) return false; break;
            case 's': if (type != A_SYM) return false; break;
            default: return false;
        }
    }
    return true;
}

// Tests the float itself, so 0.5 is true; symbols and null are false.
bool zorvomax_atom_istrue(const t_atom* a) {
    if (a == nullptr) return false;
    if (a->a_type == A_LONG) return a->a_w.w_long != 0;
    if (a->a_type == A_FLOAT) return a->a_w.w_float != 0;
    return false;
}

// Decides on the value atom_getlong gives and reduces it to 1 or 0, so 3 returns 1.
long zorvomax_atom_getbool(const t_atom* a) {
    return a != nullptr && atom_getlong(a) != 0 ? 1 : 0;
}

float zorvomax_atom_getnumber(const t_atom* a, float fallback) {
    if (a == nullptr) return fallback;
    if (a->a_type == A_LONG) return static_cast<float>(a->a_w.w_long);
    if (a->a_type == A_FLOAT) return static_cast<float>(a->a_w.w_float);
    return fallback;
}

// Expects a text with a decimal point, which stops the removal: "10.000" becomes "10.", while
// "100" would shrink to "1".
std::string zorvomax_trim_trailing_zeros(std::string text) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    return text;
}

// The blank follows each atom instead of separating them, so a list that isn't empty ends in one.
// A null argv gives an empty text whatever argc says.
std::string zorvomax_atoms_to_text(long argc, const t_atom* argv) {
    std::string text;
    if (argv == nullptr) return text;
    for (long i = 0; i < argc; ++i) {
        const t_atom& a = argv[i];
        if (a.a_type == A_LONG) {
            text += std::to_string(a.a_w.w_long) + ' ';
        } else if (a.a_type == A_FLOAT) {
            text += floatText(a.a_w.w_float) + ' ';
        } else if (a.a_type == A_SYM && a.a_w.w_sym != nullptr) {
            text += a.a_w.w_sym->s_name;
            text += ' ';
        }
    }
    return text;
}

// The atoms travel as a "%s" argument, so a percent sign inside a symbol is printed as it is.
// Without atoms the message still ends in a blank.
void zorvomax_error_with_atoms(void* x, long argc, const t_atom* argv, const char* message) {
    if (argc > 0 && argv != nullptr)
        object_error(x, "%s %s", message, zorvomax_atoms_to_text(argc, argv).c_str());
    else
        object_error(x, "%s ", message);
}

void zorvomax_post_attribute(void* x, long argc, const t_atom* argv, const char* name) {
    object_post(x, "%s : %s", name, zorvomax_atoms_to_text(argc, argv).c_str());
}

// Goes through atoms to get the same number format as the other console lines; with no values
// nothing is posted, not even the label.
void zorvomax_post_floats(void* x, const float* values, long n, const char* label) {
    if (n <= 0 || values == nullptr) return;
    std::vector<t_atom> atoms(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) atom_setfloat(&atoms[static_cast<std::size_t>(i)], values[i]);
    object_post(x, "%s : %s", label, zorvomax_atoms_to_text(n, atoms.data()).c_str());
}

const char* zorvomax_max_err_name(t_max_err error) {
    switch (error) {
        case MAX_ERR_NONE: return "MAX_ERR_NONE";
        case MAX_ERR_GENERIC: return "MAX_ERR_GENERIC";
        case MAX_ERR_INVALID_PTR: return "MAX_ERR_INVALID_PTR";
        case MAX_ERR_DUPLICATE: return "MAX_ERR_DUPLICATE";
        case MAX_ERR_OUT_OF_MEM: return "MAX_ERR_OUT_OF_MEM";
        default: return "unknown MAX_ERR";
    }
}

// n may be smaller than the number of letters, in which case only the first n are read. Nothing is
// sent unless all n values were read.
void zorvomax_outlet_anything_va(void* outlet, t_symbol* selector, const char* types, long n, ...) {
    if (types == nullptr || n < 0) return;
    // Never read more arguments than the letters describe.
    if (n > static_cast<long>(std::strlen(types))) {
        object_bug(nullptr, "zorvomax_outlet_anything_va : %ld values for \"%s\"", n, types);
        return;
    }
    std::vector<t_atom> atoms(static_cast<std::size_t>(n));
    va_list args;
    va_start(args, n);
    for (long i = 0; i < n; ++i) {
        t_atom& a = atoms[static_cast<std::size_t>(i)];
        switch (types[i]) {
            // A float passed through "..." arrives as a double, so it has to be read as one.
            case 'f': atom_setfloat(&a, static_cast<float>(va_arg(args, double))); break;
            case 'i':
            // Reads a full long, so callers have to pass a long and not a plain int.
            case 'l': atom_setlong(&a, va_arg(args, long)); break;
            case 's': atom_setsym(&a, va_arg(args, t_symbol*)); break;
            default:
                // The size of the unknown argument can't be told, so reading on is impossible; the
                // list is closed and the message dropped.
                va_end(args);
                object_bug(nullptr, "zorvomax_outlet_anything_va : unknown type letter '%c'", types[i]);
                return;
        }
    }
    va_end(args);
    outlet_anything(outlet, selector, static_cast<short>(n), atoms.data());
}

// A count of 0 sends the bare selector, and values may be null then.
void zorvomax_outlet_floats(void* outlet, t_symbol* selector, long n, const float* values) {
    if (n < 0 || (n > 0 && values == nullptr)) return;
    std::vector<t_atom> atoms(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) atom_setfloat(&atoms[static_cast<std::size_t>(i)], values[i]);
    outlet_anything(outlet, selector, static_cast<short>(n), atoms.data());
}

void zorvomax_atom_getfloat_array(long argc, const t_atom* argv, long n, float* values) {
    atom_getfloat_array(argc, argv, n, values);
}

void* zorvomax_dumpout_new(void* x) {
    void* outlet = outlet_new(x, nullptr);
    object_obex_store(x, zorvomax::g_host_common_symbols->s_dumpout, static_cast<t_object*>(outlet));
    return outlet;
}

// Looks the outlet up by a fresh gensym, which yields the same interned symbol it was stored under
// and needs no symbol table.
void* zorvomax_dumpout_get(void* x) {
    t_object* outlet = nullptr;
    if (object_obex_lookup(x, gensym("dumpout"), &outlet) != MAX_ERR_NONE) return nullptr;
    return outlet;
}

namespace zorvomax {

// A capacity below 1 becomes 1, so growth has something to start from.
AtomList::AtomList(long capacity) : capacity_(capacity > 0 ? capacity : 1) {
    atoms_.reserve(static_cast<std::size_t>(capacity_));
}

// Adds half the capacity, but at least 1, until the new atoms fit: 4, 6, 9, 13, and from 1 upwards
// 2, 3, 4, 6. Without that minimum a capacity of 1 would never grow and the loop wouldn't end.
void AtomList::makeRoom(long n) {
    while (GetCount() + n > capacity_) capacity_ += capacity_ / 2 > 0 ? capacity_ / 2 : 1;
    atoms_.reserve(static_cast<std::size_t>(capacity_));
}

void AtomList::AppendLong(t_atom_long value) {
    t_atom a;
    atom_setlong(&a, value);
    Append(1, &a);
}

void AtomList::AppendFloat(double value) {
    t_atom a;
    atom_setfloat(&a, value);
    Append(1, &a);
}

void AtomList::AppendSymbol(t_symbol* value) {
    t_atom a;
    atom_setsym(&a, value);
    Append(1, &a);
}

// The single way in for new atoms, so the capacity is kept up here alone. The source has to lie
// outside this list, since makeRoom may move the storage before the copy.
void AtomList::Append(long n, const t_atom* atoms) {
    if (n <= 0 || atoms == nullptr) return;
    makeRoom(n);
    atoms_.insert(atoms_.end(), atoms, atoms + n);
}

void AtomList::Outlet(void* outlet, t_symbol* selector, long clear) {
    if (atoms_.empty()) return;
    // The count is passed as a short, so one message carries at most 32767 atoms.
    outlet_anything(outlet, selector, static_cast<short>(std::min<size_t>(atoms_.size(), 32767)), atoms_.data());
    if (clear == 1) atoms_.clear();
}

}  // namespace zorvomax
}  // namespace legacy
