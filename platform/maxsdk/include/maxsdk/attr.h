/* Attributes: offset storage, accessors, filters, attribute-attributes, argument processing. */
#ifndef MAXSDK_ATTR_H
#define MAXSDK_ATTR_H

#include "maxsdk/core.h"

/* Ties struct members to named, typed attributes of a class and then reads and writes them by name
   on its instances. The declaration macros turn a member into a byte offset, wrap it in an
   attribute object and hand that to class_addattr. The macros for accessors and filters and the
   ones for labels, styles or defaults then name the attribute again, so its declaration has to run
   first. On the instance side, values travel as atoms or through typed shortcuts, and creation
   arguments or a dictionary can supply them while an object is being built. */
MAXSDK_BEGIN_C

/* Attribute types by name: "char", "long", "float32", "float64", "symbol", "atom", "object". */
MAXSDK_API t_object* attr_offset_new(const char* name, const t_symbol* type, long flags,
                                     const method mget, const method mset, long offset);
/* An array of up to size values; offsetcount locates a long that holds the number in use
 * (0 for a fixed-size array). */
MAXSDK_API t_object* attr_offset_array_new(const char* name, t_symbol* type, long size, long flags,
                                           method mget, method mset, long offsetcount,
                                           long offset);
/* The declaration macros pass a new attribute straight in and keep no pointer to it;
   class_attr_get finds it again by name. */
MAXSDK_API t_max_err class_addattr(t_class* c, t_object* attr);
/* Takes an interned symbol, whereas the class_attr_addattr functions take the attribute's name as
   a C string. */
MAXSDK_API t_object* class_attr_get(t_class* c, t_symbol* attrname);
/* The flags decide which bounds count, so 0 remains usable as a real limit: min 0 with usemin 1
   clips at zero, while min 0 with usemin 0 sets no lower limit. */
MAXSDK_API t_max_err attr_addfilter_clip(void* attr, double min, double max, long usemin,
                                         long usemax);
MAXSDK_API t_max_err attr_addfilter_clip_scale(void* attr, double scale, double min, double max,
                                               long usemin, long usemax);

/* Attribute-attributes ("label", "style", "default", "order", "save", "category", ...). */
MAXSDK_API t_max_err class_attr_addattr_parse(t_class* c, const char* attrname,
                                              const char* attrname2, const t_symbol* type,
                                              long flags, const char* parsestr);
/* The value arrives as ready-made atoms, so there is no text to split into words or numbers. */
MAXSDK_API t_max_err class_attr_addattr_atoms(t_class* c, const char* attrname,
                                              const char* attrname2, const t_symbol* type,
                                              long flags, long ac, t_atom* av);
/* fmt letters: 's' t_symbol*, 'l' long, 'i' int, 'f' and 'd' double. */
MAXSDK_API t_max_err class_attr_addattr_format(t_class* c, const char* attrname,
                                               const char* attrname2, const t_symbol* type,
                                               long flags, const char* fmt, ...);
/* Reads an attribute-attribute; *av is allocated with sysmem_newptr when null. */
MAXSDK_API t_max_err class_attr_attr_getvalueof(t_class* c, t_symbol* attrname,
                                                t_symbol* attrattrname, long* ac, t_atom** av);
/* The instance's own value (object_attr_attr_setvalueof) when it set one, else the class's. */
MAXSDK_API t_max_err object_attr_attr_getvalueof(void* x, t_symbol* attrname,
                                                 t_symbol* attrattrname, long* ac, t_atom** av);
/* Sets an attribute-attribute (such as "style" or "label") for this instance only, leaving the
 * class and its other instances as they are. */
MAXSDK_API t_max_err object_attr_attr_setvalueof(void* x, t_symbol* attrname,
                                                 t_symbol* attrattrname, long ac, const t_atom* av);
MAXSDK_API t_max_err object_attr_attr_setsym(void* x, t_symbol* attrname, t_symbol* attrattrname,
                                             t_symbol* s);

/* Instance side. */
MAXSDK_API t_object* object_attr_get(void* x, t_symbol* attrname);
/* The general setter: ac may exceed 1, which array attributes need, while the typed setters below
   carry a single value. */
MAXSDK_API t_max_err object_attr_setvalueof(void* x, t_symbol* s, long ac, const t_atom* av);
/* *av is allocated with sysmem_newptr when null (or when *ac is too small). */
MAXSDK_API t_max_err object_attr_getvalueof(void* x, t_symbol* s, long* ac, t_atom** av);
MAXSDK_API t_max_err object_attr_setlong(void* x, t_symbol* s, t_atom_long c);
MAXSDK_API t_max_err object_attr_setfloat(void* x, t_symbol* s, t_atom_float c);
MAXSDK_API t_max_err object_attr_setsym(void* x, t_symbol* s, t_symbol* c);
/* The three typed getters return the value itself and no t_max_err. Where a failure must be told
   from a real 0, use object_attr_getvalueof, which reports an error code. */
MAXSDK_API t_atom_long object_attr_getlong(void* x, t_symbol* s);
MAXSDK_API t_atom_float object_attr_getfloat(void* x, t_symbol* s);
MAXSDK_API t_symbol* object_attr_getsym(void* x, t_symbol* s);
MAXSDK_API long object_attr_getdisabled(void* x, t_symbol* attrname);
/* Acts on the instance x, not on its class, so other instances keep their own state. */
MAXSDK_API t_max_err object_attr_setdisabled(void* x, t_symbol* attrname, long way);
/* Names of the object's attributes in declaration order; *names from sysmem_newptr. */
MAXSDK_API t_max_err object_attr_getnames(void* x, long* argc, t_symbol*** argv);
/* Reorders the pointers in the caller's own array. The names from object_attr_getnames come in
   declaration order, so sort them only where that order no longer matters. */
MAXSDK_API t_max_err symbolarray_sort(long ac, t_symbol** av);

/* Creation arguments: "@name values..." pairs after the leading plain arguments. */
MAXSDK_API long attr_args_offset(short ac, t_atom* av);
/* Takes the whole argument list, plain arguments included. With "440 0.5 @mode 2",
   attr_args_offset gives 2: the constructor reads the first two atoms itself and this call applies
   mode. Set the members' defaults before it, or they overwrite what the user typed. */
MAXSDK_API void attr_args_process(void* x, short ac, t_atom* av);
/* Applies saved values to the instance, so here too the defaults must already be in place.
   object_dictionaryarg finds the dictionary among the constructor's arguments and may return null. */
MAXSDK_API t_max_err attr_dictionary_process(void* x, t_dictionary* d);
MAXSDK_API t_max_err attr_dictionary_check(void* x, t_dictionary* d);

/* Declaration helpers. */
#define MAXSDK_ATTR_SYMBOL_VALUE(c, attrname, attrattr, flags, text) \
  class_attr_addattr_format((c), (attrname), (attrattr), gensym("symbol"), (flags), "s", gensym(text))

/* Null accessors leave reading and writing to the plain storage at the offset. Only the offset and
   the type name are passed on, so the compiler cannot notice a member of another width: the member
   must really be a char. */
#define CLASS_ATTR_CHAR(c, attrname, flags, structname, structmember)                           \
  class_addattr((c), attr_offset_new((attrname), gensym("char"), (flags), (method)0, (method)0, \
                                     calcoffset(structname, structmember)))
#define CLASS_ATTR_LONG(c, attrname, flags, structname, structmember)                           \
  class_addattr((c), attr_offset_new((attrname), gensym("long"), (flags), (method)0, (method)0, \
                                     calcoffset(structname, structmember)))
/* Registers "float32", so the member must be a 4-byte float; a double member needs
   CLASS_ATTR_DOUBLE, which registers "float64". */
#define CLASS_ATTR_FLOAT(c, attrname, flags, structname, structmember)                             \
  class_addattr((c), attr_offset_new((attrname), gensym("float32"), (flags), (method)0, (method)0, \
                                     calcoffset(structname, structmember)))
#define CLASS_ATTR_DOUBLE(c, attrname, flags, structname, structmember)                            \
  class_addattr((c), attr_offset_new((attrname), gensym("float64"), (flags), (method)0, (method)0, \
                                     calcoffset(structname, structmember)))
/* The member holds a t_symbol pointer, not characters, so a char array cannot back it. */
#define CLASS_ATTR_SYM(c, attrname, flags, structname, structmember)                              \
  class_addattr((c), attr_offset_new((attrname), gensym("symbol"), (flags), (method)0, (method)0, \
                                     calcoffset(structname, structmember)))
#define CLASS_ATTR_ATOM(c, attrname, flags, structname, structmember)                           \
  class_addattr((c), attr_offset_new((attrname), gensym("atom"), (flags), (method)0, (method)0, \
                                     calcoffset(structname, structmember)))
/* The 0 ahead of the member's offset is offsetcount and selects a fixed-size array. The size
   counts elements, not bytes: a member declared with 4 longs takes 4. */
#define CLASS_ATTR_LONG_ARRAY(c, attrname, flags, structname, structmember, size)                 \
  class_addattr((c), attr_offset_array_new((attrname), gensym("long"), (size), (flags), (method)0, \
                                           (method)0, 0, calcoffset(structname, structmember)))
#define CLASS_ATTR_DOUBLE_ARRAY(c, attrname, flags, structname, structmember, size)         \
  class_addattr((c), attr_offset_array_new((attrname), gensym("float64"), (size), (flags), \
                                           (method)0, (method)0, 0,                        \
                                           calcoffset(structname, structmember)))
#define CLASS_ATTR_SYM_ARRAY(c, attrname, flags, structname, structmember, size)                    \
  class_addattr((c), attr_offset_array_new((attrname), gensym("symbol"), (size), (flags), (method)0, \
                                           (method)0, 0, calcoffset(structname, structmember)))
/* The member's order here is array, then count, but attr_offset_array_new wants the count's offset
   first. sizemember must be a long, and maxsize is the array's capacity: with room for 16 and a
   count of 5, five values are in use. */
#define CLASS_ATTR_LONG_VARSIZE(c, attrname, flags, structname, structmember, sizemember, maxsize) \
  class_addattr((c), attr_offset_array_new((attrname), gensym("long"), (maxsize), (flags),        \
                                           (method)0, (method)0,                                  \
                                           calcoffset(structname, sizemember),                    \
                                           calcoffset(structname, structmember)))
#define CLASS_ATTR_DOUBLE_VARSIZE(c, attrname, flags, structname, structmember, sizemember, maxsize) \
  class_addattr((c), attr_offset_array_new((attrname), gensym("float64"), (maxsize), (flags),       \
                                           (method)0, (method)0,                                    \
                                           calcoffset(structname, sizemember),                      \
                                           calcoffset(structname, structmember)))

/* Sends "setmethod" to the attribute object twice, once per direction, so both a getter and a
   setter are passed. The do/while block keeps the local variable private, which lets one function
   use the macro repeatedly, and makes it a single statement after an if. */
#define CLASS_ATTR_ACCESSORS(c, attrname, getter, setter)                                    \
  do {                                                                                       \
    t_object* maxsdk_attr_ = class_attr_get((c), gensym(attrname));                          \
    object_method(maxsdk_attr_, gensym("setmethod"), gensym("get"), (method)(getter));       \
    object_method(maxsdk_attr_, gensym("setmethod"), gensym("set"), (method)(setter));       \
  } while (0)
/* The 0 given as maximum is a mere filler because usemax is 0: with minval 1, a value of -3
   becomes 1 and 1000 passes. */
#define CLASS_ATTR_FILTER_MIN(c, attrname, minval) \
  attr_addfilter_clip(class_attr_get((c), gensym(attrname)), (minval), 0, 1, 0)
/* Mirror case: the filler is the minimum, so with maxval 10 a value of 50 becomes 10 and -50
   passes. */
#define CLASS_ATTR_FILTER_MAX(c, attrname, maxval) \
  attr_addfilter_clip(class_attr_get((c), gensym(attrname)), 0, (maxval), 0, 1)
#define CLASS_ATTR_FILTER_CLIP(c, attrname, minval, maxval) \
  attr_addfilter_clip(class_attr_get((c), gensym(attrname)), (minval), (maxval), 1, 1)

#define CLASS_ATTR_ATTR_PARSE(c, attrname, attrname2, type, flags, parsestr) \
  class_attr_addattr_parse((c), (attrname), (attrname2), (type), (flags), (parsestr))
/* Interns the text whole instead of parsing it, so a label such as "Loop Start" stays one symbol
   with its space. */
#define CLASS_ATTR_LABEL(c, attrname, flags, labelstr) \
  MAXSDK_ATTR_SYMBOL_VALUE((c), (attrname), "label", (flags), (labelstr))
#define CLASS_ATTR_CATEGORY(c, attrname, flags, parsestr) \
  MAXSDK_ATTR_SYMBOL_VALUE((c), (attrname), "category", (flags), (parsestr))
/* Goes through the parser, unlike the label, so the style is given as a single word. */
#define CLASS_ATTR_STYLE(c, attrname, flags, parsestr) \
  class_attr_addattr_parse((c), (attrname), "style", gensym("symbol"), (flags), (parsestr))
#define CLASS_ATTR_STYLE_LABEL(c, attrname, flags, stylestr, labelstr) \
  do {                                                                 \
    CLASS_ATTR_STYLE((c), (attrname), (flags), (stylestr));            \
    CLASS_ATTR_LABEL((c), (attrname), (flags), (labelstr));            \
  } while (0)
/* The position is passed as text, such as "3", and parsed into a long. */
#define CLASS_ATTR_ORDER(c, attrname, flags, parsestr) \
  class_attr_addattr_parse((c), (attrname), "order", gensym("long"), (flags), (parsestr))
#define CLASS_ATTR_SAVE(c, attrname, flags) \
  class_attr_addattr_parse((c), (attrname), "save", gensym("long"), (flags), "1")
/* The values are parsed as atoms, so spaces separate the entries: "off low high" gives three. The
   style must be "enum" for the list to serve as a menu, hence both calls. */
#define CLASS_ATTR_ENUM(c, attrname, flags, parsestr)                                          \
  do {                                                                                         \
    CLASS_ATTR_STYLE((c), (attrname), (flags), "enum");                                        \
    class_attr_addattr_parse((c), (attrname), "enumvals", gensym("atom"), (flags), (parsestr)); \
  } while (0)
/* The default takes the attribute's own type. */
#define CLASS_ATTR_DEFAULT(c, attrname, flags, parsestr)                                         \
  class_attr_addattr_parse(                                                                      \
      (c), (attrname), "default",                                                                \
      (t_symbol*)object_method(class_attr_get((c), gensym(attrname)), gensym("gettype")), (flags), \
      (parsestr))
/* CLASS_ATTR_DEFAULT asks the attribute for its type, so the attribute must already be declared
   when this runs. */
#define CLASS_ATTR_DEFAULT_SAVE(c, attrname, flags, parsestr) \
  do {                                                        \
    CLASS_ATTR_DEFAULT((c), (attrname), (flags), (parsestr)); \
    CLASS_ATTR_SAVE((c), (attrname), (flags));                \
  } while (0)

MAXSDK_END_C

#endif
