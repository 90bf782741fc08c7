/* The runtime's table of common symbols, filled by common_symbols_init(). */
#ifndef MAXSDK_COMMONSYMS_H
#define MAXSDK_COMMONSYMS_H

#include "maxsdk/core.h"

/* Expands one list of names and texts into a struct of symbol pointers and gives short macros for
   reading it. The shorthands go through the global table pointer, so common_symbols_init() has to
   run before the first of them is used. Since gensym keeps one pointer per text, a symbol can be
   compared with a table entry by pointer, without comparing strings. */
MAXSDK_BEGIN_C

/* X(member, text) for every common symbol. */
#define MAXSDK_COMMON_SYMBOLS(X)            \
  X(s_nothing, "")                          \
  X(s_anything, "anything")                 \
  X(s_append, "append")                     \
  X(s_assist, "assist")                     \
  X(s_attr_modified, "attr_modified")       \
  X(s_bang, "bang")                         \
  X(s_box, "box")                           \
  X(s_category, "category")                 \
  X(s_clear, "clear")                       \
  X(s_data, "data")                         \
  X(s_default, "default")                   \
  X(s_dictionary, "dictionary")             \
  X(s_done, "done")                         \
  X(s_dsp, "dsp")                           \
  X(s_dsp64, "dsp64")                       \
  X(s_dsp_add64, "dsp_add64")               \
  X(s_dspstate, "dspstate")                 \
  X(s_dumpout, "dumpout")                   \
  X(s_float, "float")                       \
  X(s_float32, "float32")                   \
  X(s_float64, "float64")                   \
  X(s_free, "free")                         \
  X(s_get, "get")                           \
  X(s_getname, "getname")                   \
  X(s_gettype, "gettype")                   \
  X(s_int, "int")                           \
  X(s_label, "label")                       \
  X(s_list, "list")                         \
  X(s_long, "long")                         \
  X(s_modified, "modified")                 \
  X(s_multichanneloutputs, "multichanneloutputs") \
  X(s_multichannelsignal, "multichannelsignal")   \
  X(s_new, "new")                           \
  X(s_nobox, "nobox")                       \
  X(s_none, "none")                         \
  X(s_notify, "notify")                     \
  X(s_order, "order")                       \
  X(s_save, "save")                         \
  X(s_set, "set")                           \
  X(s_setmethod, "setmethod")               \
  X(s_signal, "signal")                     \
  X(s_style, "style")                       \
  X(s_symbol, "symbol")

#define MAXSDK_COMMON_SYMBOL_MEMBER(member, text) t_symbol* member;
typedef struct maxsdk_common_symbols_table {
  /* Each entry becomes one field: X(s_bang, "bang") yields "t_symbol* s_bang;" and ignores the
     text here. The list's order fixes the field offsets, so inserting or moving an entry requires
     rebuilding everything compiled against this struct. */
  MAXSDK_COMMON_SYMBOLS(MAXSDK_COMMON_SYMBOL_MEMBER)
} t_common_symbols_table;
#undef MAXSDK_COMMON_SYMBOL_MEMBER

/* Null before common_symbols_init(). */
MAXSDK_API extern t_common_symbols_table* _common_symbols;
MAXSDK_API t_common_symbols_table* common_symbols_gettable(void);

/* Reads the table at every use, so it is no constant and cannot serve as a case label. Entries
   without a shorthand, such as s_get, are reached as _common_symbols->s_get. */
#define _sym_nothing (_common_symbols->s_nothing)
#define _sym_anything (_common_symbols->s_anything)
#define _sym_bang (_common_symbols->s_bang)
#define _sym_dumpout (_common_symbols->s_dumpout)
/* This is "float", the message name; the attribute types are "float32" and "float64", and only the
   latter has a shorthand. */
#define _sym_float (_common_symbols->s_float)
#define _sym_int (_common_symbols->s_int)
#define _sym_list (_common_symbols->s_list)
#define _sym_long (_common_symbols->s_long)
#define _sym_float64 (_common_symbols->s_float64)
#define _sym_symbol (_common_symbols->s_symbol)
/* Attached clients receive this as msg in their "notify" method when a server's attribute is set. */
#define _sym_attr_modified (_common_symbols->s_attr_modified)
#define _sym_modified (_common_symbols->s_modified)
#define _sym_signal (_common_symbols->s_signal)
#define _sym_none (_common_symbols->s_none)
#define _sym_data (_common_symbols->s_data)

MAXSDK_END_C

#endif
