#pragma once
// Atom checks, console texts and outlet helpers of the older Max layer (main thread).

#include <maxsdk.h>

#include <string>
#include <vector>

namespace legacy {

// True when the atoms match the type letters ('f' float, 'i' or 'l' long, 'n' long or float,
// 's' symbol); with exact set the count must equal the number of letters, otherwise be at least
// that. Any other letter fails.
bool zorvomax_check_atoms(const char* types, const t_atom* argv, long argc, long exact);
bool zorvomax_atom_istrue(const t_atom* a);
long zorvomax_atom_getbool(const t_atom* a);
// The value of a long or float atom, the fallback for any other atom.
float zorvomax_atom_getnumber(const t_atom* a, float fallback);

// "%f" with its trailing '0' characters removed ("1." for 1, "0.25" for 0.25).
std::string zorvomax_trim_trailing_zeros(std::string text);
// Console text of an atom list: each long "%ld ", each float trimmed "%f" ("%g" for a magnitude
// from 1e6 up or below 1e-4: "1e+308") and a blank, each symbol and a blank; other atoms add
// nothing.
std::string zorvomax_atoms_to_text(long argc, const t_atom* argv);
void zorvomax_error_with_atoms(void* x, long argc, const t_atom* argv, const char* message);
void zorvomax_post_attribute(void* x, long argc, const t_atom* argv, const char* name);
void zorvomax_post_floats(void* x, const float* values, long n, const char* label);
const char* zorvomax_max_err_name(t_max_err error);

// Sends the selector with n atoms read from the variable arguments as the letters say: 'f' a
// double stored as a float atom, 'i' or 'l' a long, 's' a symbol.
void zorvomax_outlet_anything_va(void* outlet, t_symbol* selector, const char* types, long n, ...);
void zorvomax_outlet_floats(void* outlet, t_symbol* selector, long n, const float* values);
void zorvomax_atom_getfloat_array(long argc, const t_atom* argv, long n, float* values);

// Creates an outlet for any message and keeps it in the object's extension under "dumpout".
void* zorvomax_dumpout_new(void* x);
// The object's dump outlet, or null.
void* zorvomax_dumpout_get(void* x);

namespace zorvomax {

// A growable atom list for outgoing messages: starts with a capacity and grows by half of it.
class AtomList {
public:
    explicit AtomList(long capacity);
    void AppendLong(t_atom_long value);
    void AppendFloat(double value);
    void AppendSymbol(t_symbol* value);
    void Append(long n, const t_atom* atoms);
    // Sends the selector with every atom as one message (nothing when empty); clear 1 then
    // empties the list, keeping its room.
    void Outlet(void* outlet, t_symbol* selector, long clear);
    void Clear() { atoms_.clear(); }
    long GetCount() const { return static_cast<long>(atoms_.size()); }
    long GetCapacity() const { return capacity_; }
    t_atom* GetAtoms() { return atoms_.data(); }
    const t_atom* GetAtoms() const { return atoms_.data(); }

private:
    void makeRoom(long n);
    long capacity_;
    std::vector<t_atom> atoms_;
};

}  // namespace zorvomax
}  // namespace legacy
