// Message delivery: selector lookup, argument conversion by argument form, and the fallbacks
// (int <-> float, attributes, "anything").
#include "Runtime.h"

#include <exception>
#include <ffi.h>

namespace maxsdk {

namespace {

// Delivers a message to an object. dispatch tries the method named by the selector, then for a
// number the method of the other number type, then an attribute, then "anything", and stops at the
// first that applies. callMethod hands the raw atoms to methods that take a list, and sends the
// others through callTyped, which checks and converts the atoms and makes the call with libffi.
// Method calls run inside guarded, so a C++ exception ends as a posted line and not in the caller.
const char* argumentName(short type) {
  switch (type) {
    case A_LONG: case A_DEFLONG: return "int";
    case A_FLOAT: case A_DEFFLOAT: return "float";
    case A_SYM: case A_DEFSYM: return "symbol";
    case A_OBJ: return "object";
    default: return "?";
  }
}

// Returns null after an exception and does not touch the failed flag, so dispatch still answers
// MAX_ERR_NONE for a method that threw.
template <typename F>
void* guarded(const void* postAs, const char* what, F&& call) {
  try {
    return call();
  } catch (const std::exception& e) {
    postLine(PostKind::Bug, postAs, format("exception in %s: %s", what, e.what()));
  } catch (...) {
    postLine(PostKind::Bug, postAs, format("exception in %s", what));
  }
  return nullptr;
}

} // namespace

// Sets failed when the call could not be made, which a null result alone does not say, since a
// method may return null itself.
void* callTyped(method fn, void* self, const std::vector<short>& types, long ac, const t_atom* av,
                const void* postAs, const char* what, bool withSelf, bool& failed) {
  failed = false;
  const long n = long(types.size());
  union Value {
    long l;
    double d;
    void* p;
  };
  // One slot more than the argument limit, for self; types must not be longer than
  // kMaxTypedArguments.
  Value values[kMaxTypedArguments + 1];
  // libffi takes the address of each value, so values has to stay in place until the call is over.
  void* pointers[kMaxTypedArguments + 1];
  ffi_type* ffiTypes[kMaxTypedArguments + 1];
  int count = 0;
  // Self takes slot 0, which puts atom i in slot i + 1; count follows the slot and i the atom.
  if (withSelf) {
    values[0].p = self;
    ffiTypes[0] = &ffi_type_pointer;
    pointers[0] = &values[0];
    count = 1;
  }
  for (long i = 0; i < n; ++i) {
    short type = types[size_t(i)];
    bool present = i < ac && av != nullptr;
    const t_atom* a = present ? av + i : nullptr;
    bool optional = type == A_DEFLONG || type == A_DEFFLOAT || type == A_DEFSYM;
    bool number = present && (a->a_type == A_LONG || a->a_type == A_FLOAT);
    bool symbol = present && a->a_type == A_SYM;
    // Optional means the atom may be missing, not that it may be of another kind. With types
    // A_LONG, A_DEFSYM the atoms "5" pass, while "5 6" fails with "argument 2 should be symbol".
    // Int and float atoms can stand in for each other.
    if ((!present && !optional) || (present && (type == A_SYM || type == A_DEFSYM) && !symbol) ||
        (present && type != A_SYM && type != A_DEFSYM && type != A_OBJ && !number) ||
        (present && type == A_OBJ && a->a_type != A_OBJ)) {
      postLine(PostKind::Error, postAs,
               format("bad arguments for message \"%s\": argument %ld should be %s", what, i + 1,
                      argumentName(type)));
      failed = true;
      return nullptr;
    }
    Value& v = values[count];
    switch (type) {
      case A_LONG: case A_DEFLONG:
        v.l = present ? atom_getlong(a) : 0;
        ffiTypes[count] = &ffi_type_slong;
        break;
      case A_FLOAT: case A_DEFFLOAT:
        // Passed as a double, so the method must declare its parameter double; a float parameter
        // would be read wrongly.
        v.d = present ? atom_getfloat(a) : 0.0;
        ffiTypes[count] = &ffi_type_double;
        break;
      case A_OBJ:
        v.p = a->a_w.w_obj;
        ffiTypes[count] = &ffi_type_pointer;
        break;
      default:
        v.p = present ? atom_getsym(a) : emptySymbol();
        ffiTypes[count] = &ffi_type_pointer;
        break;
    }
    pointers[count] = &values[count];
    ++count;
  }
  // Too many atoms only cause a warning, and the call goes ahead with the first n.
  if (ac > n) {
    postLine(PostKind::Warn, postAs,
             format("extra arguments for message \"%s\" ignored", what));
  }
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, unsigned(count), &ffi_type_pointer, ffiTypes) != FFI_OK) {
    postLine(PostKind::Bug, postAs, format("cannot call \"%s\"", what));
    failed = true;
    return nullptr;
  }
  return guarded(postAs, what, [&]() -> void* {
    // libffi writes integer and pointer results as a full ffi_arg, so the result needs at least
    // that much room.
    ffi_arg result = 0;
    ffi_call(&cif, reinterpret_cast<void (*)()>(fn), &result, pointers);
    return reinterpret_cast<void*>(result);
  });
}

namespace {

// The first type alone decides the form of the call. A method without types goes to callTyped and
// receives only self.
void* callMethod(t_object* x, const MethodEntry& m, t_symbol* s, long ac, t_atom* av, t_atom* rv,
                 bool& failed) {
  failed = false;
  const char* name = s->s_name;
  if (!m.types.empty() && m.types[0] == A_GIMME) {
    using Fn = void* (*)(void*, t_symbol*, long, t_atom*);
    return guarded(x, name, [&] { return reinterpret_cast<Fn>(m.fn)(x, s, ac, av); });
  }
  if (!m.types.empty() && m.types[0] == A_GIMMEBACK) {
    using Fn = void* (*)(void*, t_symbol*, long, t_atom*, t_atom*);
    // Gives the method a place to write its answer when the sender wants none, so it need not test
    // for null.
    t_atom ignored;
    return guarded(x, name, [&] { return reinterpret_cast<Fn>(m.fn)(x, s, ac, av, rv ? rv : &ignored); });
  }
  return callTyped(m.fn, x, m.types, ac, av, x, name, true, failed);
}

// Such a method counts as absent for messages, and the search goes on to the fallbacks.
bool hostOnly(const MethodEntry& m) { return !m.types.empty() && m.types[0] == A_CANT; }

} // namespace

t_max_err dispatch(t_object* x, t_symbol* s, long ac, t_atom* av, t_atom* rv) {
  Instance* inst = instanceOf(x, "message");
  if (inst == nullptr) return MAX_ERR_INVALID_PTR;
  if (s == nullptr) {
    runtimeError(x, "message", "null selector");
    return MAX_ERR_GENERIC;
  }
  if (ac < 0 || (ac > 0 && av == nullptr)) {
    runtimeError(x, "message", format("bad atom list for \"%s\"", s->s_name));
    return MAX_ERR_GENERIC;
  }
  ClassImpl* cls = inst->cls;
  bool failed = false;
  const MethodEntry* m = cls->findMethod(s);
  if (m != nullptr && !hostOnly(*m)) {
    callMethod(x, *m, s, ac, av, rv, failed);
    return failed ? MAX_ERR_GENERIC : MAX_ERR_NONE;
  }
  // A number reaches the method of the other number type.
  static t_symbol* const intSym = gensym("int");
  static t_symbol* const floatSym = gensym("float");
  // Without an atom there is no number to convert, so a bare "int" goes on to the attributes and
  // "anything".
  if ((s == intSym || s == floatSym) && ac >= 1) {
    const MethodEntry* other = cls->findMethod(s == intSym ? floatSym : intSym);
    if (other != nullptr && !hostOnly(*other)) {
      // The selector changes to the name of the method called, while the atoms keep their type: a
      // list method for float sent int 5 sees "float" with an int atom.
      callMethod(x, *other, s == intSym ? floatSym : intSym, ac, av, rv, failed);
      return failed ? MAX_ERR_GENERIC : MAX_ERR_NONE;
    }
  }
  bool handled = false;
  // A true return ends the search either way; handled only chooses the result code.
  if (dispatchAttribute(x, inst, s, ac, av, handled)) return handled ? MAX_ERR_NONE : MAX_ERR_GENERIC;
  static t_symbol* const anythingSym = gensym("anything");
  const MethodEntry* anything = cls->findMethod(anythingSym);
  if (anything != nullptr) {
    // Passes the selector as sent, so the method can tell which message it stands in for.
    callMethod(x, *anything, s, ac, av, rv, failed);
    return failed ? MAX_ERR_GENERIC : MAX_ERR_NONE;
  }
  postLine(PostKind::Error, x, format("doesn't understand \"%s\"", s->s_name));
  return MAX_ERR_GENERIC;
}

} // namespace maxsdk

// Checks liveness before the cast, as x can be any pointer. Only a method of the A_GIMMEBACK form
// can write rv; otherwise it is left as the caller set it.
extern "C" t_max_err object_method_typed(void* x, t_symbol* s, long ac, t_atom* av, t_atom* rv) {
  if (!maxsdk::isLive(x)) {
    maxsdk::runtimeError(nullptr, "object_method_typed", x ? "not a live object" : "null object");
    return MAX_ERR_INVALID_PTR;
  }
  return maxsdk::dispatch(static_cast<t_object*>(x), s, ac, av, rv);
}
