// Attributes: offset storage of scalars and arrays, accessors, clip filters,
// attribute-attributes, and the message forms "name values" and "getname".
#include "Runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

namespace maxsdk {

namespace {

// The type names are interned once as symbols, so the code below can compare types by pointer
// instead of by text.
struct Types {
  t_symbol* charT = gensym("char");
  t_symbol* longT = gensym("long");
  t_symbol* float32T = gensym("float32");
  t_symbol* float64T = gensym("float64");
  t_symbol* symbolT = gensym("symbol");
  t_symbol* atomT = gensym("atom");
  t_symbol* objectT = gensym("object");
  t_symbol* atomLongT = gensym("atom_long");
};

// Built on the first call and never deleted, so the reference stays valid even while other static
// objects are being destroyed at exit.
const Types& types() {
  static const Types* t = new Types;
  return *t;
}

// Bytes that one element takes in the object's record. 0 marks a type with no known layout, which
// makeAttr accepts only if both accessors are given.
long valueSize(t_symbol* type) {
  const Types& t = types();
  if (type == t.charT) return sizeof(unsigned char);
  if (type == t.longT || type == t.atomLongT) return sizeof(t_atom_long);
  if (type == t.float32T) return sizeof(float);
  if (type == t.float64T) return sizeof(double);
  if (type == t.symbolT) return sizeof(t_symbol*);
  if (type == t.atomT) return sizeof(t_atom);
  if (type == t.objectT) return sizeof(t_object*);
  return 0;
}

bool numericType(t_symbol* type) {
  const Types& t = types();
  return type == t.charT || type == t.longT || type == t.atomLongT || type == t.float32T ||
         type == t.float64T;
}

// Attribute objects travel as a t_object pointer to their ob member and are cast back to AttrImpl
// here and in the methods below. This requires ob to stay at the very start of AttrImpl.
void attrFree(t_object* x) { delete reinterpret_cast<AttrImpl*>(x); }

ClassImpl* attrClass();

// Methods of attribute objects, reached with object_method.
void* attrSetMethod(t_object* x, t_symbol* which, method fn) {
  auto* a = reinterpret_cast<AttrImpl*>(x);
  // A null function is ignored, so an accessor can be replaced but not removed. Code that relies
  // on an attribute having both accessors stays right after this call.
  if (which == gensym("get")) {
    if (fn) a->getter = fn;
  } else if (which == gensym("set")) {
    if (fn) a->setter = fn;
  } else {
    runtimeError(nullptr, "setmethod", format("attribute \"%s\": expected get or set",
                                              a->name->s_name));
  }
  return nullptr;
}

void* attrGetType(t_object* x) { return reinterpret_cast<AttrImpl*>(x)->type; }
void* attrGetName(t_object* x) { return reinterpret_cast<AttrImpl*>(x)->name; }
void* attrGetFlags(t_object* x) {
  // The flags are an integer carried in the pointer-sized return value; the caller must cast them
  // back and not dereference them.
  return reinterpret_cast<void*>(reinterpret_cast<AttrImpl*>(x)->flags);
}

// The class shared by the attribute objects, made on the first call. asAttr recognises an
// attribute by comparing against this one pointer, so there must be a single instance of it.
ClassImpl* attrClass() {
  static ClassImpl* cls = [] {
    ClassImpl* c = internalClass("attr_offset", attrFree);
    addInternalMethod(c, "setmethod", reinterpret_cast<method>(attrSetMethod));
    addInternalMethod(c, "gettype", reinterpret_cast<method>(attrGetType));
    addInternalMethod(c, "getname", reinterpret_cast<method>(attrGetName));
    addInternalMethod(c, "getflags", reinterpret_cast<method>(attrGetFlags));
    return c;
  }();
  return cls;
}

AttrImpl* asAttr(const void* attr, const char* caller) {
  // Liveness is tested first because reading the class goes through the object's instance data,
  // which a dead or foreign pointer does not have.
  if (!isLive(attr) || rawInstance(attr)->cls != attrClass()) {
    runtimeError(nullptr, caller, "not an attribute");
    return nullptr;
  }
  return static_cast<AttrImpl*>(const_cast<void*>(attr));
}

// Common constructor for scalar and array attributes. It checks everything before allocating, so a
// refusal leaves nothing to free. The result belongs to no class until class_addattr sets its
// owner.
AttrImpl* makeAttr(const char* name, t_symbol* type, long flags, method get, method set,
                   long offset, long size, long offsetCount, bool array, const char* caller) {
  if (name == nullptr || *name == '\0' || type == nullptr) {
    runtimeError(nullptr, caller, "an attribute needs a name and a type");
    return nullptr;
  }
  // Without a known element size the record cannot be read or written directly. Such a type
  // therefore needs a getter and a setter to do both jobs.
  if (valueSize(type) == 0 && (get == nullptr || set == nullptr)) {
    runtimeError(nullptr, caller, format("attribute \"%s\": unknown type \"%s\"", name, type->s_name));
    return nullptr;
  }
  if (offset < 0 || size < 1 || offsetCount < 0) {
    runtimeError(nullptr, caller, format("attribute \"%s\": bad offset or size", name));
    return nullptr;
  }
  auto* a = new AttrImpl;
  a->name = gensym(name);
  a->type = type;
  a->flags = flags;
  a->getter = get;
  a->setter = set;
  a->offset = offset;
  a->size = size;
  a->offsetCount = offsetCount;
  a->array = array;
  // Registration gives the object its class, which asAttr later looks for.
  registerObject(&a->ob, attrClass());
  return a;
}

// The lookup for calls where an unknown name is an error: it posts a message and returns null.
// Code that only probes for a name asks the class's own findAttr instead, which needs no instance.
AttrImpl* findAttr(void* x, t_symbol* s, const char* caller) {
  Instance* inst = instanceOf(x, caller);
  if (inst == nullptr) return nullptr;
  if (s == nullptr) {
    runtimeError(x, caller, "null attribute name");
    return nullptr;
  }
  AttrImpl* a = inst->cls->findAttr(s);
  if (a == nullptr) postLine(PostKind::Error, x, format("no attribute \"%s\"", s->s_name));
  return a;
}

// Tells whether direct access stays within the object's record. Four float32 values at offset 16
// end at byte 32, so a 32-byte record holds them and a 24-byte one does not. An offsetCount of 0
// means there is no stored count to check.
bool fitsRecord(const AttrImpl* a, const void* x) {
  long end = a->offset + valueSize(a->type) * a->size;
  long countEnd = a->offsetCount ? a->offsetCount + long(sizeof(long)) : 0;
  long size = rawInstance(x)->cls->cls->c_size;
  return end <= size && countEnd <= size;
}

long storedCount(const AttrImpl* a, const char* base) {
  if (!a->array) return 1;
  if (a->offsetCount == 0) return a->size;
  long n = 0;
  std::memcpy(&n, base + a->offsetCount, sizeof n);
  // The count lives in the object's record, where the object's own code can change it, so it is
  // limited before it drives a loop. For an array of 4, a stored 10 reads as 4 and a stored -1 as
  // 0.
  return std::clamp(n, 0L, a->size);
}

// Turns element i of the record into an atom. The caller must have passed fitsRecord and kept i
// below storedCount, since no bounds are tested here. Values wider than a byte are copied with
// memcpy, which needs no particular alignment of the field.
void readValue(const AttrImpl* a, const char* base, long i, t_atom* out) {
  const Types& t = types();
  const char* p = base + a->offset + valueSize(a->type) * i;
  if (a->type == t.charT) {
    atom_setlong(out, *reinterpret_cast<const unsigned char*>(p));
  } else if (a->type == t.longT || a->type == t.atomLongT) {
    t_atom_long v;
    std::memcpy(&v, p, sizeof v);
    atom_setlong(out, v);
  } else if (a->type == t.float32T) {
    float v;
    std::memcpy(&v, p, sizeof v);
    atom_setfloat(out, v);
  } else if (a->type == t.float64T) {
    double v;
    std::memcpy(&v, p, sizeof v);
    atom_setfloat(out, v);
  } else if (a->type == t.symbolT) {
    t_symbol* v;
    std::memcpy(&v, p, sizeof v);
    // A symbol field still zero in a freshly cleared record reads as the empty symbol.
    atom_setsym(out, v ? v : emptySymbol());
  } else if (a->type == t.atomT) {
    // An atom field carries its own type, so it is handed over whole, whatever it holds.
    std::memcpy(out, p, sizeof(t_atom));
  } else {
    // Just the object type is left. An unknown type has both accessors, and those are used before
    // this function is reached.
    t_object* v;
    std::memcpy(&v, p, sizeof v);
    atom_setobj(out, v);
  }
}

// Stores one atom as element i, converting it to the attribute's type. A mismatch posts an error,
// returns false and leaves that element unchanged.
bool writeValue(const AttrImpl* a, char* base, long i, const t_atom& in, const void* x) {
  const Types& t = types();
  char* p = base + a->offset + valueSize(a->type) * i;
  bool number = in.a_type == A_LONG || in.a_type == A_FLOAT;
  if (numericType(a->type) && !number) {
    postLine(PostKind::Error, x, format("attribute \"%s\" takes numbers", a->name->s_name));
    return false;
  }
  if (a->type == t.charT) {
    // Limiting comes before narrowing: 300 is stored as 255, where a bare cast to a byte would
    // wrap it to 44.
    t_atom_long v = std::clamp<t_atom_long>(atom_getlong(&in), 0, 255);
    *reinterpret_cast<unsigned char*>(p) = static_cast<unsigned char>(v);
  } else if (a->type == t.longT || a->type == t.atomLongT) {
    t_atom_long v = atom_getlong(&in);
    std::memcpy(p, &v, sizeof v);
  } else if (a->type == t.float32T) {
    float v = float(atom_getfloat(&in));
    std::memcpy(p, &v, sizeof v);
  } else if (a->type == t.float64T) {
    double v = atom_getfloat(&in);
    std::memcpy(p, &v, sizeof v);
  } else if (a->type == t.symbolT) {
    if (in.a_type != A_SYM) {
      postLine(PostKind::Error, x, format("attribute \"%s\" takes symbols", a->name->s_name));
      return false;
    }
    t_symbol* v = atom_getsym(&in);
    std::memcpy(p, &v, sizeof v);
  } else if (a->type == t.atomT) {
    // An atom field accepts a value of whatever type, so there is no check to fail.
    std::memcpy(p, &in, sizeof(t_atom));
  } else {
    if (in.a_type != A_OBJ) {
      postLine(PostKind::Error, x, format("attribute \"%s\" takes objects", a->name->s_name));
      return false;
    }
    t_object* v = in.a_w.w_obj;
    std::memcpy(p, &v, sizeof v);
  }
  return true;
}

// Scales and then clips the numbers in place; symbols and objects pass through. Because scaling
// comes first, the bounds apply to the stored value: with scale 0.5 and maximum 10, an input of 30
// becomes 15 and is clipped to 10.
void applyFilters(const AttrImpl* a, std::vector<t_atom>& atoms) {
  // Leaving early is more than a shortcut: the loop works in double, which cannot hold integers
  // beyond 2 to the 53rd exactly. Unfiltered values keep their full precision this way.
  if (!a->clipMin && !a->clipMax && !a->scaled) return;
  const bool holdsFractions = a->type == types().float32T || a->type == types().float64T;
  for (t_atom& atom : atoms) {
    if (atom.a_type != A_LONG && atom.a_type != A_FLOAT) continue;
    double v = atom_getfloat(&atom);
    if (a->scaled) v *= a->scale;
    if (a->clipMin && v < a->minValue) v = a->minValue;
    if (a->clipMax && v > a->maxValue) v = a->maxValue;
    // A whole number given to an attribute that holds fractions stays one unless its clipping
    // gave a fraction: clipped to such a bound it keeps the bound (1 into 0.1 .. 0.9 is 0.9).
    if (atom.a_type == A_LONG && (!holdsFractions || v == std::trunc(v))) {
      // With scale 0.5, the integer 7 becomes 3.5. An attribute of type long gets the integer 3
      // here, while a float32 attribute takes the other branch and gets 3.5.
      atom_setlong(&atom, t_atom_long(std::trunc(v)));
    } else {
      atom_setfloat(&atom, v);
    }
  }
}

// Fits parsed atoms to the declared type of the attribute-attribute. The source text is passed as
// well, because joining the atoms again could not restore its original spacing.
std::vector<t_atom> coerceAttrAttr(t_symbol* type, std::vector<t_atom> atoms,
                                   const std::string& text) {
  const Types& t = types();
  if (type == t.float32T || type == t.float64T) {
    for (t_atom& a : atoms) {
      // A number written without a decimal point parses as an integer, so it is turned into a
      // float here to match the declared type.
      if (a.a_type == A_LONG) atom_setfloat(&a, double(a.a_w.w_long));
    }
  }
  if (type == t.symbolT && atoms.size() > 1) {
    // A symbol attribute-attribute given as several words keeps them as one text.
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    t_atom a;
    // Cuts the surrounding blanks and interns the rest. For "  My Label " b is 2 and e is 9, so 8
    // characters are taken and the result is the single symbol "My Label".
    atom_setsym(&a, gensym(b == std::string::npos ? "" : text.substr(b, e - b + 1).c_str()));
    return {a};
  }
  return atoms;
}

// Shared end of the three class_attr_addattr calls. The attribute must already have been added to
// the class, because it is looked up there by name.
t_max_err setAttrAttr(t_class* c, const char* attrname, const char* attrname2, long flags,
                      std::vector<t_atom> atoms, const char* caller) {
  (void)flags;
  ClassImpl* impl = classImpl(c);
  if (impl == nullptr || attrname == nullptr || attrname2 == nullptr) {
    runtimeError(nullptr, caller, "needs a class, an attribute name and a name");
    return MAX_ERR_INVALID_PTR;
  }
  AttrImpl* a = impl->findAttr(gensym(attrname));
  if (a == nullptr) {
    runtimeError(nullptr, caller,
                 format("class \"%s\" has no attribute \"%s\"", c->c_sym->s_name, attrname));
    return MAX_ERR_GENERIC;
  }
  t_symbol* key = gensym(attrname2);
  // Setting a name again replaces its values in place, so names stay unique and keep the position
  // of their first use. That is the order object_attr_getnames reports.
  for (auto& entry : a->attrAttrs) {
    if (entry.first == key) {
      entry.second = std::move(atoms);
      return MAX_ERR_NONE;
    }
  }
  a->attrAttrs.emplace_back(key, std::move(atoms));
  return MAX_ERR_NONE;
}

// Hands a list to the caller. If *av is non-null, *ac must hold its capacity in atoms, and a large
// enough array is reused. Otherwise a new block is allocated, which the caller releases with
// sysmem_freeptr.
t_max_err copyOut(const std::vector<t_atom>& atoms, long* ac, t_atom** av, const char* caller) {
  if (ac == nullptr || av == nullptr) {
    runtimeError(nullptr, caller, "null result pointers");
    return MAX_ERR_INVALID_PTR;
  }
  long n = long(atoms.size());
  // Room for at least one atom is requested, so an empty list also succeeds with a non-null *av
  // and a count of 0. An *ac of 4 with 3 values reuses the array and sets *ac to 3.
  if (*av == nullptr || *ac < n) {
    *av = static_cast<t_atom*>(sysmem_newptr(long(sizeof(t_atom)) * std::max(n, 1L)));
    if (*av == nullptr) return MAX_ERR_OUT_OF_MEM;
  }
  if (n) std::memcpy(*av, atoms.data(), sizeof(t_atom) * size_t(n));
  *ac = n;
  return MAX_ERR_NONE;
}

// Adapter for defer_low, whose callback takes a short count. The result is dropped because the
// original sender is no longer waiting for it.
void deferredSet(void* x, t_symbol* s, short ac, t_atom* av) { object_attr_setvalueof(x, s, ac, av); }

} // namespace

// Null means the name was never set, whereas an empty list means it was set without values. The
// pointer leads into the attribute's own list, so use it before that list is changed.
const std::vector<t_atom>* findAttrAttr(const AttrImpl* attr, t_symbol* name) {
  for (auto& entry : attr->attrAttrs) {
    if (entry.first == name) return &entry.second;
  }
  return nullptr;
}

// Tries a message as an attribute access. The return value says whether the message named an
// attribute and is used up; handled says whether the access worked. A refused access thus returns
// true with handled false, and the caller need not search further.
bool dispatchAttribute(t_object* x, Instance* inst, t_symbol* s, long ac, t_atom* av, bool& handled) {
  handled = false;
  // The full name is tried before the "get" form, so an attribute whose own name begins with "get"
  // can still be set by message.
  if (AttrImpl* a = inst->cls->findAttr(s)) {
    // The user flag is tested here and not in object_attr_setvalueof. Messages are refused for
    // such an attribute while code can still set it.
    if (a->flags & (ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER)) {
      postLine(PostKind::Error, x, format("attribute \"%s\" is read-only", s->s_name));
      return true;
    }
    // Off the main thread the change is queued. handled is then true because the message was
    // passed on, not because the value was accepted; the later call may still refuse it.
    if ((a->flags & ATTR_SET_DEFER_LOW) && !isMainThread()) {
      defer_low(x, reinterpret_cast<method>(deferredSet), s, short(ac), av);
      handled = true;
      return true;
    }
    handled = object_attr_setvalueof(x, s, ac, av) == MAX_ERR_NONE;
    return true;
  }
  const char* name = s->s_name;
  // A plain "get" is rejected as well, since nothing would be left for the attribute name. For
  // "getgain" the lookup below uses "gain".
  if (std::strncmp(name, "get", 3) != 0 || name[3] == '\0') return false;
  AttrImpl* a = inst->cls->findAttr(gensym(name + 3));
  if (a == nullptr) return false;
  if (a->flags & (ATTR_GET_OPAQUE | ATTR_GET_OPAQUE_USER)) {
    postLine(PostKind::Error, x, format("attribute \"%s\" cannot be read", a->name->s_name));
    return true;
  }
  t_object* dumpout = nullptr;
  // The answer to a "get" message leaves through the dump outlet, so without one the value is not
  // read at all.
  if (object_obex_lookup(x, gensym("dumpout"), &dumpout) != MAX_ERR_NONE || dumpout == nullptr) {
    postLine(PostKind::Error, x, "no dump outlet");
    return true;
  }
  // Starting from a null pointer makes the read allocate its own array. It is released after the
  // outlet call returns, and also when reading fails.
  long n = 0;
  t_atom* values = nullptr;
  if (object_attr_getvalueof(x, a->name, &n, &values) == MAX_ERR_NONE) {
    outlet_anything(dumpout, a->name, short(n), values);
    handled = true;
  }
  sysmem_freeptr(values);
  return true;
}

namespace host {

// GCC 12 warns (-Wrestrict) that std::string's inlined copy may overlap itself when a string
// is built from a literal and a temporary string; a known false positive of that compiler's
// optimiser (its bug 105329), fatal in a Release build with -Werror. Silenced here only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
std::vector<std::string> attributeLines(t_object* x) {
  std::vector<std::string> lines;
  Instance* inst = instanceOf(x, "attributeLines");
  if (inst == nullptr) return lines;
  // Writes one line per attribute with name, type and current values. Lines for its clip bounds
  // and its attribute-attributes follow. The latter come from the class, so values overridden on
  // this instance are not listed.
  for (const AttrImpl* a : inst->cls->attrs) {
    std::string const name = a->name->s_name;
    std::string line = name + ": " + a->type->s_name;
    // Both are reset for each attribute, so a read cannot mistake an array already freed in the
    // previous turn for one it may reuse.
    long n = 0;
    t_atom* values = nullptr;
    // A write-only attribute is listed without its value (reading it would post an error).
    if (!(a->flags & ATTR_GET_OPAQUE) && object_attr_getvalueof(x, a->name, &n, &values) == MAX_ERR_NONE &&
        n > 0)
      line += " " + formatAtoms(n, values);
    sysmem_freeptr(values);
    lines.push_back(line);
    if (a->clipMin) lines.push_back(name + " min: " + formatFloat(a->minValue));
    if (a->clipMax) lines.push_back(name + " max: " + formatFloat(a->maxValue));
    for (const auto& [key, atoms] : a->attrAttrs)
      lines.push_back(name + " " + key->s_name + ":" +
                      (atoms.empty() ? "" : " " + formatAtoms(long(atoms.size()), atoms.data())));
  }
  return lines;
}
#pragma GCC diagnostic pop

} // namespace host

} // namespace maxsdk

using namespace maxsdk;

extern "C" {

// A scalar is an array of size 1 with no stored count and array set to false, so reading it yields
// exactly one value.
t_object* attr_offset_new(const char* name, const t_symbol* type, long flags, const method mget,
                          const method mset, long offset) {
  AttrImpl* a = makeAttr(name, const_cast<t_symbol*>(type), flags, mget, mset, offset, 1, 0, false,
                         "attr_offset_new");
  return a ? &a->ob : nullptr;
}

// offsetcount is the byte offset of a long in the record that holds the current number of values.
// With 0 there is no such field and a read returns all size elements.
t_object* attr_offset_array_new(const char* name, t_symbol* type, long size, long flags, method mget,
                                method mset, long offsetcount, long offset) {
  AttrImpl* a = makeAttr(name, type, flags, mget, mset, offset, size, offsetcount, true,
                         "attr_offset_array_new");
  return a ? &a->ob : nullptr;
}

// Joins an attribute to a class after checking both. An attribute can have one owner, and a name
// can occur once per class. Until all checks have passed, neither object is changed.
t_max_err class_addattr(t_class* c, t_object* attr) {
  ClassImpl* impl = classImpl(c);
  if (impl == nullptr) {
    runtimeError(nullptr, "class_addattr", "not a class");
    return MAX_ERR_INVALID_PTR;
  }
  AttrImpl* a = asAttr(attr, "class_addattr");
  if (a == nullptr) return MAX_ERR_INVALID_PTR;
  if (a->owner != nullptr) {
    runtimeError(nullptr, "class_addattr",
                 format("attribute \"%s\" already belongs to a class", a->name->s_name));
    return MAX_ERR_GENERIC;
  }
  if (impl->findAttr(a->name) != nullptr) {
    runtimeError(nullptr, "class_addattr", format("class \"%s\" already has attribute \"%s\"",
                                                   c->c_sym->s_name, a->name->s_name));
    return MAX_ERR_DUPLICATE;
  }
  // With both accessors the record is not touched through the offset, so its bounds do not matter.
  // If one is missing, that direction still uses the offset and the check has to apply.
  bool custom = a->getter != nullptr && a->setter != nullptr;
  long end = a->offset + valueSize(a->type) * a->size;
  if (!custom && (end > c->c_size || a->offsetCount + long(sizeof(long)) > c->c_size)) {
    runtimeError(nullptr, "class_addattr",
                 format("attribute \"%s\" lies outside the %ld-byte record of \"%s\"",
                        a->name->s_name, c->c_size, c->c_sym->s_name));
    return MAX_ERR_GENERIC;
  }
  a->owner = impl;
  // The list keeps the order of addition, which the name and text listings follow, while the index
  // maps names to attributes. Both must be updated together or the two views would disagree.
  impl->attrs.push_back(a);
  impl->attrIndex[a->name] = a;
  return MAX_ERR_NONE;
}

t_object* class_attr_get(t_class* c, t_symbol* attrname) {
  ClassImpl* impl = classImpl(c);
  if (impl == nullptr || attrname == nullptr) {
    runtimeError(nullptr, "class_attr_get", "needs a class and a name");
    return nullptr;
  }
  // An unknown name is no error: callers probe for optional attributes ("classdescription").
  AttrImpl* a = impl->findAttr(attrname);
  return a ? &a->ob : nullptr;
}

// Sets the bounds used by later writes; a value already stored is not clipped now. Each call
// replaces both bounds, so passing 0 for usemin or usemax switches that side off.
t_max_err attr_addfilter_clip(void* attr, double min, double max, long usemin, long usemax) {
  AttrImpl* a = asAttr(attr, "attr_addfilter_clip");
  if (a == nullptr) return MAX_ERR_INVALID_PTR;
  a->clipMin = usemin != 0;
  a->clipMax = usemax != 0;
  a->minValue = min;
  a->maxValue = max;
  return MAX_ERR_NONE;
}

t_max_err attr_addfilter_clip_scale(void* attr, double scale, double min, double max, long usemin,
                                    long usemax) {
  t_max_err err = attr_addfilter_clip(attr, min, max, usemin, usemax);
  if (err == MAX_ERR_NONE) {
    // The cast needs no check of its own, because the clip call has just verified that attr is an
    // attribute.
    AttrImpl* a = static_cast<AttrImpl*>(attr);
    a->scaled = true;
    a->scale = scale;
  }
  return err;
}

// Parses the text into atoms and fits them to the given type before storing. A null text counts as
// empty, and a parse error leaves the class unchanged.
t_max_err class_attr_addattr_parse(t_class* c, const char* attrname, const char* attrname2,
                                   const t_symbol* type, long flags, const char* parsestr) {
  std::vector<t_atom> atoms;
  std::string error;
  std::string text = parsestr ? parsestr : "";
  if (!host::parseText(text, atoms, error)) {
    runtimeError(nullptr, "class_attr_addattr_parse", error);
    return MAX_ERR_GENERIC;
  }
  return setAttrAttr(c, attrname, attrname2, flags,
                     coerceAttrAttr(const_cast<t_symbol*>(type), atoms, text),
                     "class_attr_addattr_parse");
}

t_max_err class_attr_addattr_atoms(t_class* c, const char* attrname, const char* attrname2,
                                   const t_symbol*, long flags, long ac, t_atom* av) {
  // A null pointer is accepted when the count is 0, which stores an empty list.
  if (ac < 0 || (ac > 0 && av == nullptr)) {
    runtimeError(nullptr, "class_attr_addattr_atoms", "bad atom list");
    return MAX_ERR_GENERIC;
  }
  return setAttrAttr(c, attrname, attrname2, flags, std::vector<t_atom>(av, av + ac),
                     "class_attr_addattr_atoms");
}

// Each letter of fmt consumes one argument, so "sl" expects a t_symbol pointer and then a long.
// The arguments must match exactly, as nothing can check them: s takes a symbol and not a C
// string, l a long, i an int, f and d a double.
t_max_err class_attr_addattr_format(t_class* c, const char* attrname, const char* attrname2,
                                    const t_symbol*, long flags, const char* fmt, ...) {
  std::vector<t_atom> atoms;
  va_list args;
  va_start(args, fmt);
  for (const char* p = fmt ? fmt : ""; *p; ++p) {
    t_atom a;
    switch (*p) {
      case 's': atom_setsym(&a, va_arg(args, t_symbol*)); break;
      case 'l': atom_setlong(&a, va_arg(args, long)); break;
      case 'i': atom_setlong(&a, va_arg(args, int)); break;
      case 'f': case 'd': atom_setfloat(&a, va_arg(args, double)); break;
      default:
        // va_end has to run on this early exit too. Nothing has been stored yet, so the values
        // gathered so far are simply dropped.
        va_end(args);
        runtimeError(nullptr, "class_attr_addattr_format", format("unknown format letter '%c'", *p));
        return MAX_ERR_GENERIC;
    }
    atoms.push_back(a);
  }
  va_end(args);
  return setAttrAttr(c, attrname, attrname2, flags, std::move(atoms), "class_attr_addattr_format");
}

t_max_err class_attr_attr_getvalueof(t_class* c, t_symbol* attrname, t_symbol* attrattrname,
                                     long* ac, t_atom** av) {
  ClassImpl* impl = classImpl(c);
  AttrImpl* a = impl && attrname ? impl->findAttr(attrname) : nullptr;
  if (a == nullptr) {
    runtimeError(nullptr, "class_attr_attr_getvalueof", "no such class or attribute");
    return MAX_ERR_GENERIC;
  }
  const std::vector<t_atom>* values = findAttrAttr(a, attrattrname);
  // An attribute-attribute that was never set returns an error without a message, so callers can
  // probe for it. An unknown class or attribute does post one.
  if (values == nullptr) return MAX_ERR_GENERIC;
  return copyOut(*values, ac, av, "class_attr_attr_getvalueof");
}

t_max_err object_attr_attr_getvalueof(void* x, t_symbol* attrname, t_symbol* attrattrname, long* ac,
                                      t_atom** av) {
  Instance* inst = instanceOf(x, "object_attr_attr_getvalueof");
  if (inst == nullptr) return MAX_ERR_INVALID_PTR;
  // Values set on this instance win over those of the class; if none match, the class is asked.
  for (const Instance::AttrAttrOverride& o : inst->attrAttrs) {
    if (o.attr == attrname && o.name == attrattrname) {
      return copyOut(o.values, ac, av, "object_attr_attr_getvalueof");
    }
  }
  return class_attr_attr_getvalueof(inst->cls->cls, attrname, attrattrname, ac, av);
}

// Overrides an attribute-attribute for this one instance; the class and its other instances keep
// theirs. The attribute must exist in the class, but the attribute-attribute name may be new.
t_max_err object_attr_attr_setvalueof(void* x, t_symbol* attrname, t_symbol* attrattrname, long ac,
                                      const t_atom* av) {
  Instance* inst = instanceOf(x, "object_attr_attr_setvalueof");
  if (inst == nullptr) return MAX_ERR_INVALID_PTR;
  if (attrname == nullptr || attrattrname == nullptr || inst->cls->findAttr(attrname) == nullptr) {
    runtimeError(x, "object_attr_attr_setvalueof",
                 format("no attribute \"%s\"", attrname ? attrname->s_name : ""));
    return MAX_ERR_GENERIC;
  }
  if (ac < 0 || (ac > 0 && av == nullptr)) {
    runtimeError(x, "object_attr_attr_setvalueof", "bad atoms");
    return MAX_ERR_GENERIC;
  }
  std::vector<t_atom> values(av, av + ac);
  for (Instance::AttrAttrOverride& o : inst->attrAttrs) {
    if (o.attr == attrname && o.name == attrattrname) {
      o.values = std::move(values);
      return MAX_ERR_NONE;
    }
  }
  inst->attrAttrs.push_back({attrname, attrattrname, std::move(values)});
  return MAX_ERR_NONE;
}

t_max_err object_attr_attr_setsym(void* x, t_symbol* attrname, t_symbol* attrattrname, t_symbol* s) {
  t_atom a;
  atom_setsym(&a, s);
  return object_attr_attr_setvalueof(x, attrname, attrattrname, 1, &a);
}

// Posts nothing when the class lacks the attribute, so it can be used to test for one.
t_object* object_attr_get(void* x, t_symbol* attrname) {
  Instance* inst = instanceOf(x, "object_attr_get");
  if (inst == nullptr || attrname == nullptr) return nullptr;
  AttrImpl* a = inst->cls->findAttr(attrname);
  return a ? &a->ob : nullptr;
}

// The central write, used by messages, typed setters, arguments and dictionaries alike. Values are
// copied, filtered, then given to the custom setter or stored in the record, and a successful
// change is announced at the end.
t_max_err object_attr_setvalueof(void* x, t_symbol* s, long ac, const t_atom* av) {
  AttrImpl* a = findAttr(x, s, "object_attr_setvalueof");
  if (a == nullptr) return MAX_ERR_GENERIC;
  if (ac < 0 || (ac > 0 && av == nullptr)) {
    runtimeError(x, "object_attr_setvalueof", "bad atom list");
    return MAX_ERR_GENERIC;
  }
  if (a->flags & ATTR_SET_OPAQUE) {
    postLine(PostKind::Error, x, format("attribute \"%s\" is read-only", s->s_name));
    return MAX_ERR_GENERIC;
  }
  // Filtering changes atoms in place, so it works on a copy and the caller's list stays as it was.
  std::vector<t_atom> atoms(av, av + ac);
  applyFilters(a, atoms);
  // A custom setter takes over storage completely: no record check, count update or minimum number
  // of values applies. It receives the filtered values, possibly none.
  if (a->setter != nullptr) {
    using Setter = t_max_err (*)(void*, void*, long, t_atom*);
    t_max_err result = MAX_ERR_GENERIC;
    // Exceptions are stopped here because this function is called through a C interface. The
    // result then keeps its error value, so no change is announced.
    try {
      result = reinterpret_cast<Setter>(a->setter)(x, &a->ob, ac, atoms.data());
    } catch (...) {
      postLine(PostKind::Bug, x, format("exception in the setter of \"%s\"", s->s_name));
    }
    if (result == MAX_ERR_NONE) notifyAttributeModified(x, &a->ob);
    return result;
  }
  if (!fitsRecord(a, x)) {
    runtimeError(x, "object_attr_setvalueof", format("attribute \"%s\" has no storage", s->s_name));
    return MAX_ERR_GENERIC;
  }
  if (ac == 0) {
    postLine(PostKind::Error, x, format("attribute \"%s\" needs a value", s->s_name));
    return MAX_ERR_GENERIC;
  }
  char* base = static_cast<char*>(x);
  // Extra values are dropped: 6 values for an array of 4 store the first 4, record a count of 4
  // and post a warning.
  long n = std::min(ac, a->size);
  for (long i = 0; i < n; ++i) {
    // The first value that does not fit ends the call. Elements before it are already stored, but
    // the count is not updated and no notification is sent.
    if (!writeValue(a, base, i, atoms[size_t(i)], x)) return MAX_ERR_GENERIC;
  }
  // The count is written as a long, the same type storedCount reads back. It follows the values,
  // so it covers elements that are already in place.
  if (a->array && a->offsetCount) std::memcpy(base + a->offsetCount, &n, sizeof n);
  if (ac > a->size) {
    postLine(PostKind::Warn, x,
             format("attribute \"%s\" holds %ld values; the rest is ignored", s->s_name, a->size));
  }
  // Sent last, so whoever reacts to it reads the finished values and count.
  notifyAttributeModified(x, &a->ob);
  return MAX_ERR_NONE;
}

// The central read. On entry *av is either null or an array with room for *ac atoms; on success
// *ac is the number of values. An array allocated here is the caller's to release.
t_max_err object_attr_getvalueof(void* x, t_symbol* s, long* ac, t_atom** av) {
  AttrImpl* a = findAttr(x, s, "object_attr_getvalueof");
  if (a == nullptr) return MAX_ERR_GENERIC;
  if (ac == nullptr || av == nullptr) {
    runtimeError(x, "object_attr_getvalueof", "null result pointers");
    return MAX_ERR_INVALID_PTR;
  }
  if (a->flags & ATTR_GET_OPAQUE) {
    postLine(PostKind::Error, x, format("attribute \"%s\" cannot be read", s->s_name));
    return MAX_ERR_GENERIC;
  }
  if (a->getter != nullptr) {
    using Getter = t_max_err (*)(void*, void*, long*, t_atom**);
    try {
      // A custom getter gets the caller's pointers directly and must itself follow the rule of
      // reusing or allocating the array.
      return reinterpret_cast<Getter>(a->getter)(x, &a->ob, ac, av);
    } catch (...) {
      postLine(PostKind::Bug, x, format("exception in the getter of \"%s\"", s->s_name));
      return MAX_ERR_GENERIC;
    }
  }
  if (!fitsRecord(a, x)) {
    runtimeError(x, "object_attr_getvalueof", format("attribute \"%s\" has no storage", s->s_name));
    return MAX_ERR_GENERIC;
  }
  const char* base = static_cast<const char*>(x);
  long n = storedCount(a, base);
  std::vector<t_atom> values(static_cast<size_t>(n));
  for (long i = 0; i < n; ++i) readValue(a, base, i, &values[size_t(i)]);
  return copyOut(values, ac, av, "object_attr_getvalueof");
}

// The typed setters wrap one value in an atom and take the full path, so filters, custom setter
// and notification apply to them too.
t_max_err object_attr_setlong(void* x, t_symbol* s, t_atom_long c) {
  t_atom a;
  atom_setlong(&a, c);
  return object_attr_setvalueof(x, s, 1, &a);
}

// The value may still be converted on storage: 2.9 set on an unfiltered long attribute is stored
// as 2.
t_max_err object_attr_setfloat(void* x, t_symbol* s, t_atom_float c) {
  t_atom a;
  atom_setfloat(&a, c);
  return object_attr_setvalueof(x, s, 1, &a);
}

t_max_err object_attr_setsym(void* x, t_symbol* s, t_symbol* c) {
  t_atom a;
  atom_setsym(&a, c);
  return object_attr_setvalueof(x, s, 1, &a);
}

// Reads the first value and releases the temporary array, so it is copied out before the free. If
// reading fails or there are no values, out is left unset and must not be used.
static bool firstValue(void* x, t_symbol* s, t_atom& out) {
  long n = 0;
  t_atom* values = nullptr;
  bool ok = object_attr_getvalueof(x, s, &n, &values) == MAX_ERR_NONE && n > 0;
  if (ok) out = values[0];
  sysmem_freeptr(values);
  return ok;
}

// A failed read returns 0, which cannot be told from a stored 0. Callers that need the difference
// must use object_attr_getvalueof.
t_atom_long object_attr_getlong(void* x, t_symbol* s) {
  t_atom a;
  return firstValue(x, s, a) ? atom_getlong(&a) : 0;
}

t_atom_float object_attr_getfloat(void* x, t_symbol* s) {
  t_atom a;
  return firstValue(x, s, a) ? atom_getfloat(&a) : 0.0;
}

t_symbol* object_attr_getsym(void* x, t_symbol* s) {
  t_atom a;
  return firstValue(x, s, a) ? atom_getsym(&a) : emptySymbol();
}

long object_attr_getdisabled(void* x, t_symbol* attrname) {
  Instance* inst = instanceOf(x, "object_attr_getdisabled");
  // An unknown attribute counts as not disabled, without a message.
  return inst && inst->disabledAttrs.count(attrname) ? 1 : 0;
}

t_max_err object_attr_setdisabled(void* x, t_symbol* attrname, long way) {
  if (findAttr(x, attrname, "object_attr_setdisabled") == nullptr) return MAX_ERR_GENERIC;
  // The lookup above has already validated x, so its instance data can be taken without a second
  // check.
  Instance* inst = rawInstance(x);
  if (way) {
    inst->disabledAttrs.insert(attrname);
  } else {
    inst->disabledAttrs.erase(attrname);
  }
  return MAX_ERR_NONE;
}

// Returns a new array of names, which the caller must release; the symbols in it are not copies.
// It has room for at least one entry, so a count of 0 still comes with a non-null pointer.
t_max_err object_attr_getnames(void* x, long* argc, t_symbol*** argv) {
  Instance* inst = instanceOf(x, "object_attr_getnames");
  if (inst == nullptr) return MAX_ERR_INVALID_PTR;
  if (argc == nullptr || argv == nullptr) {
    runtimeError(x, "object_attr_getnames", "null result pointers");
    return MAX_ERR_INVALID_PTR;
  }
  // Attribute objects are instances too and can be passed as x. They are told apart by their class
  // and list a different set of names.
  if (inst->cls == attrClass()) {
    // An attribute object: the names of its attribute-attributes, in the order they were added.
    const auto& entries = reinterpret_cast<AttrImpl*>(x)->attrAttrs;
    *argc = long(entries.size());
    *argv = static_cast<t_symbol**>(
        sysmem_newptr(long(sizeof(t_symbol*)) * std::max<long>(long(entries.size()), 1)));
    if (*argv == nullptr) return MAX_ERR_OUT_OF_MEM;
    for (size_t i = 0; i < entries.size(); ++i) (*argv)[i] = entries[i].first;
    return MAX_ERR_NONE;
  }
  const auto& attrs = inst->cls->attrs;
  *argc = long(attrs.size());
  *argv = static_cast<t_symbol**>(
      sysmem_newptr(long(sizeof(t_symbol*)) * std::max<long>(long(attrs.size()), 1)));
  if (*argv == nullptr) return MAX_ERR_OUT_OF_MEM;
  for (size_t i = 0; i < attrs.size(); ++i) (*argv)[i] = attrs[i]->name;
  return MAX_ERR_NONE;
}

// Sorts by text and not by pointer, in the byte order of strcmp, so "Zoom" comes before "alpha".
// Null entries compare as empty text and end up first.
t_max_err symbolarray_sort(long ac, t_symbol** av) {
  // Comes before the null test, so an empty list may have a null array.
  if (ac <= 1) return MAX_ERR_NONE;
  if (av == nullptr) {
    runtimeError(nullptr, "symbolarray_sort", "null array");
    return MAX_ERR_INVALID_PTR;
  }
  std::sort(av, av + ac, [](const t_symbol* a, const t_symbol* b) {
    return std::strcmp(a ? a->s_name : "", b ? b->s_name : "") < 0;
  });
  return MAX_ERR_NONE;
}

// Index of the first symbol starting with '@', which is also the number of plain arguments before
// it. For 440 0.5 @gain 1 the result is 2; without such a symbol it is ac.
long attr_args_offset(short ac, t_atom* av) {
  if (av == nullptr) return 0;
  for (short i = 0; i < ac; ++i) {
    if (av[i].a_type == A_SYM && av[i].a_w.w_sym && av[i].a_w.w_sym->s_name[0] == '@') return i;
  }
  return ac;
}

// Applies arguments of the form "@name values". A failed attribute posts its message and the loop
// moves on to the next one.
void attr_args_process(void* x, short ac, t_atom* av) {
  Instance* inst = instanceOf(x, "attr_args_process");
  if (inst == nullptr || ac <= 0 || av == nullptr) return;
  long i = attr_args_offset(ac, av);
  while (i < ac) {
    // At this point av[i] is an '@' symbol, since both the starting offset and the inner loop stop
    // on one. Adding 1 skips the '@'.
    t_symbol* name = gensym(av[i].a_w.w_sym->s_name + 1);
    long j = i + 1;
    std::vector<t_atom> values;
    // Collects values up to the next '@' symbol or the end. In @size 10 20 @gain 1 the first turn
    // takes 10 and 20, and j stops at index 3, where the next turn begins.
    while (j < ac && !(av[j].a_type == A_SYM && av[j].a_w.w_sym->s_name[0] == '@')) {
      // A dictionary object among the arguments is not an attribute value and is left out. Its
      // liveness is tested before its class name is asked for.
      bool dictionary = av[j].a_type == A_OBJ && isLive(av[j].a_w.w_obj) &&
                        std::strcmp(classNameOf(av[j].a_w.w_obj), "dictionary") == 0;
      if (!dictionary) values.push_back(av[j]);
      ++j;
    }
    if (inst->cls->findAttr(name) == nullptr) {
      postLine(PostKind::Error, x, format("no attribute \"%s\"", name->s_name));
    } else {
      object_attr_setvalueof(x, name, long(values.size()), values.data());
    }
    i = j;
  }
}

// Sets the attributes whose names occur as keys. Other keys are skipped silently, since a
// dictionary may hold unrelated data; attr_dictionary_check is the call that reports them.
t_max_err attr_dictionary_process(void* x, t_dictionary* d) {
  Instance* inst = instanceOf(x, "attr_dictionary_process");
  if (inst == nullptr) return MAX_ERR_INVALID_PTR;
  long n = 0;
  t_symbol** keys = nullptr;
  if (dictionary_getkeys(d, &n, &keys) != MAX_ERR_NONE) return MAX_ERR_GENERIC;
  for (long i = 0; i < n; ++i) {
    if (inst->cls->findAttr(keys[i]) == nullptr) continue;
    long ac = 0;
    t_atom* av = nullptr;
    // An entry without atoms is passed over, so the attribute keeps its present value.
    if (dictionary_getatoms(d, keys[i], &ac, &av) == MAX_ERR_NONE && ac > 0) {
      object_attr_setvalueof(x, keys[i], ac, av);
    }
  }
  dictionary_freekeys(d, n, keys);
  return MAX_ERR_NONE;
}

// Looks at names without changing an attribute. The loop goes on after an unknown key, so one call
// reports them all and then returns an error.
t_max_err attr_dictionary_check(void* x, t_dictionary* d) {
  Instance* inst = instanceOf(x, "attr_dictionary_check");
  if (inst == nullptr) return MAX_ERR_INVALID_PTR;
  long n = 0;
  t_symbol** keys = nullptr;
  if (dictionary_getkeys(d, &n, &keys) != MAX_ERR_NONE) return MAX_ERR_GENERIC;
  t_max_err result = MAX_ERR_NONE;
  for (long i = 0; i < n; ++i) {
    if (inst->cls->findAttr(keys[i]) == nullptr) {
      postLine(PostKind::Error, x, format("no attribute \"%s\"", keys[i]->s_name));
      result = MAX_ERR_GENERIC;
    }
  }
  dictionary_freekeys(d, n, keys);
  return result;
}

} // extern "C"
