#pragma once
// Class registration of the older externals: common messages and their documentation records.
// Called from an external's main on the host's main thread.

#include <maxsdk.h>

namespace legacy {

void zorvomax_addmethod_gimme(t_class* c, method handler, const char* name);
void zorvomax_addmethod_bang(t_class* c, method handler);
void zorvomax_addmethod_assist(t_class* c, method handler);
void zorvomax_addmethod_dump(t_class* c);
void zorvomax_addmethod_reset(t_class* c);
void zorvomax_addmethods_window(t_class* c, method openHandler, method closeHandler);
// "generatexml", "version", "postattributes", "getvalueof", "setvalueof", "preset",
// "recallpreset", "exportdict" and "dumpdict", in this order; and from then on the temporaries
// the external's writes remove (left by earlier writes of the same file that did not end) are
// posted, each as one line.
void zorvomax_addmethods_common(t_class* c);
// Instances receive their creation arguments with the creation dictionary (class flag 4).
t_class* zorvomax_class_add_flag_newdictionary(t_class* c);

// Handlers of "version" and "dumpdict".
void zorvomax_version(t_object* x);

// A reader of the state asked by message ("exportdict", "dump") reads it as the messages before
// it left it. An object that applies its messages later on the main thread registers the
// method "readinorder" (A_CANT: object, reader, selector, count, atoms; returns a long): it
// hands the reader (the host's deferred-call signature) to the main thread behind its own
// waiting work and returns 1, or returns 0 when the state is up to date now. True when the
// reader was handed over.
bool zorvomax_read_in_order(t_object* x, method reader, t_symbol* s, long argc, t_atom* argv);

// The message handler of a reader `Now` (it reads the state at once) that reads in the message
// order: handed over by zorvomax_read_in_order, else run now.
template <void (*Now)(t_object*, t_symbol*, long, t_atom*)>
void zorvomax_reader_in_line(t_object* x, t_symbol* s, short argc, t_atom* argv) {
    Now(x, s, argc, argv);
}
template <void (*Now)(t_object*, t_symbol*, long, t_atom*)>
void zorvomax_reader_in_order(t_object* x, t_symbol* s, long argc, t_atom* argv) {
    if (!zorvomax_read_in_order(x, reinterpret_cast<method>(&zorvomax_reader_in_line<Now>), s, argc, argv))
        Now(x, s, argc, argv);
}
void zorvomax_dumpdict(t_object* x, t_symbol* s, long argc, t_atom* argv);

namespace zorvomax {

// Message documentation kept on the class attribute "classdescription", in its "methods"
// dictionary: name -> [description, 0, (argument description, type)...]. Both do nothing when the
// class has no "classdescription" attribute.
void class_doc_method(t_class* c, const char* name, const char* description);
void class_doc_method_arg(t_class* c, const char* name, const char* argumentDescription,
                          const char* typeName);
// The "methods" dictionary of the class, or null.
t_dictionary* class_doc_methods(t_class* c);

// Class arguments (name, type, description triples) and the texts of inlets and outlets, kept as
// atom arrays in the "arguments", "inlets" and "outlets" entries of "classdescription". An index
// past the end is reached with "not documented" entries; an existing entry is left as it is.
void class_doc_arg(t_class* c, const char* name, const char* type, const char* description);
void class_doc_array_add_description(t_class* c, const char* arrayName, long index, const char* text);
void class_doc_inlets(t_class* c, long index, const char* text);
void class_doc_outlets(t_class* c, long index, const char* text);

}  // namespace zorvomax
}  // namespace legacy
