// Message buffers: lines of atoms, each ended by a semicolon atom.
#include "Runtime.h"

namespace maxsdk {

namespace {

// Keeps messages in one flat array of atoms and lends that array to callers. binbuf_new registers
// each buffer under an internal class whose free function deletes it, and the other entry points
// check their pointer through asBinbuf first.
struct Binbuf {
  t_object ob;
  std::vector<t_atom> atoms;
};

void binbufFree(t_object* x) { delete reinterpret_cast<Binbuf*>(x); }

ClassImpl* binbufClass() {
  static ClassImpl* cls = internalClass("binbuf", binbufFree);
  return cls;
}

Binbuf* asBinbuf(const void* x, const char* caller) {
  // Liveness comes first, since the class can be read only from a live object.
  if (!isLive(x) || rawInstance(x)->cls != binbufClass()) {
    runtimeError(nullptr, caller, x ? "not a binbuf" : "null binbuf");
    return nullptr;
  }
  return static_cast<Binbuf*>(const_cast<void*>(x));
}

} // namespace

} // namespace maxsdk

using namespace maxsdk;

extern "C" {

t_binbuf* binbuf_new(void) {
  auto* b = new Binbuf;
  registerObject(&b->ob, binbufClass());
  return &b->ob;
}

void binbuf_insert(void* x, t_symbol* s, short argc, t_atom* argv) {
  Binbuf* b = asBinbuf(x, "binbuf_insert");
  if (b == nullptr) return;
  if (argc < 0 || (argc > 0 && argv == nullptr)) {
    runtimeError(nullptr, "binbuf_insert", "bad atom list");
    return;
  }
  std::vector<t_atom> line;
  if (s != nullptr) {
    t_atom a;
    atom_setsym(&a, s);
    line.push_back(a);
  }
  line.insert(line.end(), argv, argv + argc);
  t_atom semi{};
  semi.a_type = A_SEMI;
  line.push_back(semi);
  // New lines go to the front: inserting "a" and then "b" gives "b ; a ;".
  b->atoms.insert(b->atoms.begin(), line.begin(), line.end());
}

// Lends the buffer's own storage: callers must not free it, and the next insert or the buffer's
// end invalidates it.
t_max_err binbuf_getatoms(void* x, long* ac, t_atom** av) {
  Binbuf* b = asBinbuf(x, "binbuf_getatoms");
  if (b == nullptr) return MAX_ERR_INVALID_PTR;
  if (ac == nullptr || av == nullptr) {
    runtimeError(nullptr, "binbuf_getatoms", "null result pointers");
    return MAX_ERR_INVALID_PTR;
  }
  *ac = long(b->atoms.size());
  *av = b->atoms.data();
  return MAX_ERR_NONE;
}

} // extern "C"
