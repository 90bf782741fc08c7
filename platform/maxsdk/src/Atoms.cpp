// Atom accessors.
#include "Runtime.h"

#include <climits>
#include <cmath>

namespace {

// A null atom posts an error under the caller's name and yields false. The accessors then return
// their own fallback, an error code or a neutral value, before touching the atom.
bool checkAtom(const void* a, const char* caller) {
  if (a != nullptr) return true;
  maxsdk::runtimeError(nullptr, caller, "null atom");
  return false;
}

} // namespace

extern "C" {

t_max_err atom_setlong(t_atom* a, t_atom_long b) {
  if (!checkAtom(a, "atom_setlong")) return MAX_ERR_INVALID_PTR;
  a->a_type = A_LONG;
  a->a_w.w_long = b;
  return MAX_ERR_NONE;
}

t_max_err atom_setfloat(t_atom* a, double b) {
  if (!checkAtom(a, "atom_setfloat")) return MAX_ERR_INVALID_PTR;
  a->a_type = A_FLOAT;
  a->a_w.w_float = b;
  return MAX_ERR_NONE;
}

t_max_err atom_setsym(t_atom* a, t_symbol* b) {
  if (!checkAtom(a, "atom_setsym")) return MAX_ERR_INVALID_PTR;
  a->a_type = A_SYM;
  // A null symbol is stored as the empty symbol, so an atom set here can have its text read
  // without a null test.
  a->a_w.w_sym = b ? b : maxsdk::emptySymbol();
  return MAX_ERR_NONE;
}

t_max_err atom_setobj(t_atom* a, void* b) {
  if (!checkAtom(a, "atom_setobj")) return MAX_ERR_INVALID_PTR;
  a->a_type = A_OBJ;
  a->a_w.w_obj = static_cast<t_object*>(b);
  return MAX_ERR_NONE;
}

t_atom_long atom_getlong(const t_atom* a) {
  if (!checkAtom(a, "atom_getlong")) return 0;
  if (a->a_type == A_LONG) return a->a_w.w_long;
  if (a->a_type == A_FLOAT) {
    double v = a->a_w.w_float;
    if (std::isnan(v)) return 0;
    // Converting a double outside the integer range is undefined in C++, so NaN and both ends are
    // handled before the cast. The bound is 2 to the 63rd, the first double past the largest
    // 64-bit value, hence >= and not >. What remains is cut toward zero: -2.7 gives -2.
    if (v >= 9.2233720368547758e18) return LONG_MAX;
    if (v <= -9.2233720368547758e18) return LONG_MIN;
    return t_atom_long(v);
  }
  return 0;
}

t_atom_float atom_getfloat(const t_atom* a) {
  if (!checkAtom(a, "atom_getfloat")) return 0;
  if (a->a_type == A_FLOAT) return a->a_w.w_float;
  if (a->a_type == A_LONG) return double(a->a_w.w_long);
  return 0;
}

t_symbol* atom_getsym(const t_atom* a) {
  if (!checkAtom(a, "atom_getsym")) return maxsdk::emptySymbol();
  // An A_SYM atom holding a null pointer falls through to the empty symbol, so the result is the
  // same as for a wrong type.
  if (a->a_type == A_SYM && a->a_w.w_sym) return a->a_w.w_sym;
  return maxsdk::emptySymbol();
}

void* atom_getobj(const t_atom* a) {
  if (!checkAtom(a, "atom_getobj")) return nullptr;
  return a->a_type == A_OBJ ? a->a_w.w_obj : nullptr;
}

long atom_gettype(const t_atom* a) {
  if (!checkAtom(a, "atom_gettype")) return A_NOTHING;
  return a->a_type;
}

// Goes through atom_getlong, then limits to 0..255: a float 300.7 becomes 300 and then 255, -4
// becomes 0, and a symbol gives 0.
long atom_getcharfix(const t_atom* a) {
  t_atom_long v = atom_getlong(a);
  return v < 0 ? 0 : v > 255 ? 255 : long(v);
}

// Stricter than atom_getlong: a missing argument or one that is not a number is an error instead
// of 0. On error *c is left as it was, so a caller can put its default there beforehand.
t_max_err atom_arg_getlong(t_atom_long* c, long idx, long ac, const t_atom* av) {
  if (c == nullptr || av == nullptr || idx < 0 || idx >= ac) return MAX_ERR_GENERIC;
  if (av[idx].a_type != A_LONG && av[idx].a_type != A_FLOAT) return MAX_ERR_GENERIC;
  *c = atom_getlong(av + idx);
  return MAX_ERR_NONE;
}

t_max_err atom_arg_getfloat(float* c, long idx, long ac, const t_atom* av) {
  if (c == nullptr || av == nullptr || idx < 0 || idx >= ac) return MAX_ERR_GENERIC;
  if (av[idx].a_type != A_LONG && av[idx].a_type != A_FLOAT) return MAX_ERR_GENERIC;
  *c = float(atom_getfloat(av + idx));
  return MAX_ERR_NONE;
}

t_max_err atom_arg_getdouble(double* c, long idx, long ac, const t_atom* av) {
  if (c == nullptr || av == nullptr || idx < 0 || idx >= ac) return MAX_ERR_GENERIC;
  if (av[idx].a_type != A_LONG && av[idx].a_type != A_FLOAT) return MAX_ERR_GENERIC;
  *c = atom_getfloat(av + idx);
  return MAX_ERR_NONE;
}

t_max_err atom_arg_getsym(t_symbol** c, long idx, long ac, const t_atom* av) {
  if (c == nullptr || av == nullptr || idx < 0 || idx >= ac) return MAX_ERR_GENERIC;
  if (av[idx].a_type != A_SYM) return MAX_ERR_GENERIC;
  *c = atom_getsym(av + idx);
  return MAX_ERR_NONE;
}

t_max_err atom_alloc(long* ac, t_atom** av, char* alloc) { return atom_alloc_array(1, ac, av, alloc); }

// Makes sure the caller has at least minsize atoms. *alloc, when given, reports whether this call
// made the block.
t_max_err atom_alloc_array(long minsize, long* ac, t_atom** av, char* alloc) {
  if (ac == nullptr || av == nullptr) {
    maxsdk::runtimeError(nullptr, "atom_alloc_array", "null argument");
    return MAX_ERR_INVALID_PTR;
  }
  if (alloc) *alloc = 0;
  if (minsize < 1) minsize = 1;
  // An array that is large enough is kept along with its count: *ac of 4 with minsize 1 stays 4.
  // With a null *av the count is ignored, and a cleared block is allocated.
  if (*av != nullptr && *ac >= minsize) return MAX_ERR_NONE;
  *av = static_cast<t_atom*>(sysmem_newptrclear(long(sizeof(t_atom)) * minsize));
  if (*av == nullptr) return MAX_ERR_OUT_OF_MEM;
  *ac = minsize;
  if (alloc) *alloc = 1;
  return MAX_ERR_NONE;
}

} // extern "C"
