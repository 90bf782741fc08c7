/*
 * Registers the messages that the externals have in common on a Max class and keeps their
 * documentation inside the class. The documentation hangs on the class attribute classdescription:
 * its metadata holds a dictionary of methods and separate atom arrays for arguments, inlets and
 * outlets, each made on first use. That attribute has to exist before the documenting calls;
 * without it, the method functions return quietly and the array functions post a message. A method
 * has to be described before its arguments are, because the argument pairs are added to the
 * method's record.
 */
#include "ZorvoMaxClass.h"

#include "ZorvoMaxAttributes.h"
#include "ZorvoMaxReferencePages.h"

#include "outsidefiles.h"

namespace legacy {

namespace {

// class_addmethod takes a list of argument types ended by 0, so a handler without arguments is
// registered with the 0 alone. A failure is posted and setup goes on with the next method.
void addChecked(t_class* c, method handler, const char* name, short form) {
    const t_max_err error = form == A_NOTHING ? class_addmethod(c, handler, name, 0)
                                              : class_addmethod(c, handler, name, form, 0);
    // No instance exists while a class is being set up, so the error names no object.
    if (error != MAX_ERR_NONE) object_error(nullptr, "error when adding method %s", name);
}

// A save that removed what an earlier write of the same file left when it did not end (its
// temporary, once the new file is in place) says so on the console. Saves run on the main thread.
void postRemovedTemporary(const outside::RemovedTemporary& removed) {
    // The line goes through %s and is not used as the format itself, so a percent sign in a file
    // name is printed as it is.
    post("%s", outside::RemovalLine(removed).c_str());
}

t_symbol* classDescriptionName() { return gensym("classdescription"); }
t_symbol* methodsName() { return gensym("methods"); }

}  // namespace

void zorvomax_addmethod_gimme(t_class* c, method handler, const char* name) {
    addChecked(c, handler, name, A_GIMME);
}

void zorvomax_addmethod_bang(t_class* c, method handler) { addChecked(c, handler, "bang", A_NOTHING); }

// A_CANT marks a message that a patch cannot send: the host calls the handler directly with C
// arguments, whose types are not checked against its signature.
void zorvomax_addmethod_assist(t_class* c, method handler) {
    class_addmethod(c, handler, "assist", A_CANT, 0);
}

void zorvomax_addmethod_dump(t_class* c) {
    addChecked(c, reinterpret_cast<method>(zorvomax_dump_message), "dump", A_GIMME);
    zorvomax::class_doc_method(c, "dump",
                               "dump value of an attribute. <br/> if no attribute-name is specified "
                               "this will dump the value of all attributes.");
    // Must follow class_doc_method for the same name, which makes the record this pair is added
    // to.
    zorvomax::class_doc_method_arg(c, "dump", "name of the attribute", "symbol");
}

void zorvomax_addmethod_reset(t_class* c) {
    addChecked(c, reinterpret_cast<method>(zorvomax_reset_message), "reset", A_GIMME);
    zorvomax::class_doc_method(c, "reset",
                               "reset one attribute to its default value. <br/> if no attribute name "
                               "is specified this will reset the value of all attributes.");
    zorvomax::class_doc_method_arg(c, "reset", "name of the attribute", "symbol");
}

void zorvomax_addmethods_window(t_class* c, method openHandler, method closeHandler) {
    class_addmethod(c, openHandler, "open", 0);
    // The same handler serves a message from a patch and a double-click. The second is A_CANT
    // because the host makes that call, with arguments of its own.
    class_addmethod(c, openHandler, "dblclick", A_CANT, 0);
    class_addmethod(c, closeHandler, "wclose", 0);
    const char* openText =
        "opens the Graphical User Interface window. (or brings the window to front if it was "
        "already opened)";
    zorvomax::class_doc_method(c, "open", openText);
    zorvomax::class_doc_method(c, "dblclick", openText);
    zorvomax::class_doc_method(c, "wclose", "closes the Graphical User Interface window.");
}

void zorvomax_addmethods_common(t_class* c) {
    outside::SetRemovalNotice(postRemovedTemporary);
    class_addmethod(c, reinterpret_cast<method>(zorvomax_generatexml), "generatexml", 0);
    zorvomax::class_doc_method(c, "generatexml", "this method is for service use only.");

    class_addmethod(c, reinterpret_cast<method>(zorvomax_version), "version", 0);
    zorvomax::class_doc_method(c, "version", "post version of the object to the Max window.");

    addChecked(c, reinterpret_cast<method>(zorvomax_postattributes_message), "postattributes", A_GIMME);
    zorvomax::class_doc_method(c, "postattributes",
                               "post the value of an attribute to Max window. <br/> if no attribute "
                               "name is specified this post the value of all attributes.");
    zorvomax::class_doc_method_arg(c, "postattributes", "name of the attribute", "symbol");

    // These two names are what the pattr system calls to store and restore an object. They take a
    // count and an atom array instead of message arguments, hence A_CANT.
    class_addmethod(c, reinterpret_cast<method>(zorvomax_getvalueof), "getvalueof", A_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(zorvomax_setvalueof), "setvalueof", A_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(zorvomax_preset), "preset", 0);

    // The name must stay the same as the symbol that zorvomax_preset writes into its line, or
    // stored presets would no longer reach this handler. A_GIMME lets it take a state of any
    // length.
    addChecked(c, reinterpret_cast<method>(zorvomax_recallpreset), "recallpreset", A_GIMME);
    zorvomax::class_doc_method(
        c, "recallpreset",
        "this method is provided for compatibility with the Max/MSP <m>preset</m> object. This "
        "method is called by the preset object when recalling a preset. This should not be used in "
        "any other situation.");

    addChecked(c, reinterpret_cast<method>(zorvomax_exportdict), "exportdict", A_GIMME);
    zorvomax::class_doc_method(c, "exportdict", "export current state as a JSON file.");

    addChecked(c, reinterpret_cast<method>(zorvomax_dumpdict), "dumpdict", A_GIMME);
    zorvomax::class_doc_method(c, "dumpdict",
                               "outputs current state as a dictionary (through the dump outlet).");
}

// Returns the class it was given, so it can be wrapped around the call that creates one; a null
// class passes through. The flag is added to those already set.
t_class* zorvomax_class_add_flag_newdictionary(t_class* c) {
    if (c != nullptr) c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    return c;
}

// Offers the reading to the object's own readinorder method, if it has one, by passing it the
// reader and the message arguments. False means that there is no such method or that it returned
// 0.
bool zorvomax_read_in_order(t_object* x, method reader, t_symbol* s, long argc, t_atom* argv) {
    // Being static, the symbol is looked up once, on the first call.
    static t_symbol* const readInOrder = gensym("readinorder");
    using ReadInOrder = long (*)(t_object*, method, t_symbol*, long, t_atom*);
    const method handler = object_getmethod(x, readInOrder);
    // The method pointer carries no type, so a readinorder handler must have exactly the
    // ReadInOrder signature; the compiler cannot check it. The null test comes first, so a missing
    // handler is not called.
    return handler != nullptr && reinterpret_cast<ReadInOrder>(handler)(x, reader, s, argc, argv) != 0;
}

void zorvomax_version(t_object* x) {
    t_symbol* name = gensym("externalversion");
    if (object_attr_get(x, name) == nullptr) {
        object_error(x, "Couldnt get external version");
        return;
    }
    long ac = 0;
    t_atom* av = nullptr;
    // The version text is the label of the externalversion attribute, not its value. A label that
    // is absent or not a symbol gives the unknown version message.
    const t_max_err error = object_attr_attr_getvalueof(x, name, gensym("label"), &ac, &av);
    if (error == MAX_ERR_NONE && ac >= 1 && av != nullptr && av[0].a_type == A_SYM)
        object_post(x, "Version %s", av[0].a_w.w_sym->s_name);
    else
        object_post(x, "unknown version");
    if (av != nullptr) sysmem_freeptr(av);
}

void zorvomax_dumpdict(t_object* x, t_symbol*, long, t_atom*) {
    object_warn(x, "the dumpdict message requires Max 6");
}

namespace zorvomax {

// Returns the dictionary held by the class, or null when there is no class, no description or no
// method documented yet. It creates nothing; class_doc_method does that.
t_dictionary* class_doc_methods(t_class* c) {
    if (c == nullptr || class_attr_get(c, classDescriptionName()) == nullptr) return nullptr;
    long ac = 0;
    t_atom* av = nullptr;
    t_dictionary* methods = nullptr;
    if (class_attr_attr_getvalueof(c, classDescriptionName(), methodsName(), &ac, &av) == MAX_ERR_NONE &&
        ac >= 1 && av[0].a_type == A_OBJ)
        methods = av[0].a_w.w_obj;
    // Frees only the array that carried the pointer. The dictionary itself stays with the class,
    // so callers must not free it.
    if (av != nullptr) sysmem_freeptr(av);
    return methods;
}

void class_doc_method(t_class* c, const char* name, const char* description) {
    if (c == nullptr || name == nullptr || class_attr_get(c, classDescriptionName()) == nullptr) return;
    t_dictionary* methods = class_doc_methods(c);
    if (methods == nullptr) {
        methods = dictionary_new();
        t_atom holder;
        // The dictionary is stored as an object pointer in a single atom, the form in which
        // class_doc_methods looks for it.
        atom_setobj(&holder, methods);
        class_attr_addattr_atoms(c, "classdescription", "methods", gensym("object"), 0, 1, &holder);
    }
    // A record starts with the description and a long 0, and class_doc_method_arg adds two atoms
    // for each argument: a method with one argument has four.
    t_atom record[2];
    atom_setsym(&record[0], gensym(description != nullptr ? description : ""));
    atom_setlong(&record[1], 0);
    t_object* previous = nullptr;
    // The old record is fetched while the name still leads to it, and freed only after the new one
    // is in the dictionary. Describing a method again starts a fresh record, so the arguments
    // added to the old one have to be added again.
    const bool replacing = dictionary_getatomarray(methods, gensym(name), &previous) == MAX_ERR_NONE;
    dictionary_appendatomarray(methods, gensym(name), atomarray_new(2, record));
    if (replacing) object_free(previous);
}

void class_doc_method_arg(t_class* c, const char* name, const char* argumentDescription,
                          const char* typeName) {
    if (c == nullptr || name == nullptr) return;
    t_dictionary* methods = class_doc_methods(c);
    if (methods == nullptr) return;
    t_object* record = nullptr;
    // A method that has not been described is passed over without a message.
    if (dictionary_getatomarray(methods, gensym(name), &record) != MAX_ERR_NONE) return;
    t_atom pair[2];
    atom_setsym(&pair[0], gensym(argumentDescription != nullptr ? argumentDescription : ""));
    atom_setsym(&pair[1], gensym(typeName != nullptr ? typeName : ""));
    // Pairs are stored in the order of the calls, so arguments have to be documented in the order
    // they are given.
    atomarray_appendatoms(record, 2, pair);
}

// The atom array held by the class description's entry, made on first use; null (after the
// caller's post) when the class has no description.
static t_object* zorvomaxDocArray(t_class* c, const char* arrayName) {
    if (c == nullptr || class_attr_get(c, classDescriptionName()) == nullptr) return nullptr;
    long ac = 0;
    t_atom* av = nullptr;
    t_object* array = nullptr;
    // An entry that is not an atom array counts as absent, and a new empty array is then added
    // under the same name.
    if (class_attr_attr_getvalueof(c, classDescriptionName(), gensym(arrayName), &ac, &av) == MAX_ERR_NONE &&
        ac >= 1 && av[0].a_type == A_OBJ && atomarray_isarray(av[0].a_w.w_obj))
        array = av[0].a_w.w_obj;
    if (av != nullptr) sysmem_freeptr(av);
    if (array == nullptr) {
        array = atomarray_new(0, nullptr);
        t_atom holder;
        atom_setobj(&holder, array);
        class_attr_addattr_atoms(c, "classdescription", arrayName, gensym("object"), 0, 1, &holder);
    }
    // The array stays with the class; callers add to it but do not free it.
    return array;
}

void class_doc_arg(t_class* c, const char* name, const char* type, const char* description) {
    t_object* array = zorvomaxDocArray(c, "arguments");
    if (array == nullptr) {
        post("zorvomax::class_doc_arg no %s class attribute", "classdescription");
        return;
    }
    // Arguments lie flat in the array, three atoms each, so the second one starts at atom 3. A
    // null text becomes an empty symbol, which keeps this spacing intact.
    t_atom triple[3];
    atom_setsym(&triple[0], gensym(name != nullptr ? name : ""));
    atom_setsym(&triple[1], gensym(type != nullptr ? type : ""));
    atom_setsym(&triple[2], gensym(description != nullptr ? description : ""));
    atomarray_appendatoms(array, 3, triple);
}

void class_doc_array_add_description(t_class* c, const char* arrayName, long index, const char* text) {
    t_object* array = zorvomaxDocArray(c, arrayName);
    if (array == nullptr) {
        post("zorvomax::class_doc_array_add_description no %s class attribute", "classdescription");
        return;
    }
    long size = 0;
    t_atom* atoms = nullptr;
    atomarray_getatoms(array, &size, &atoms);
    // Fills the gap up to index: with size 1 and index 3, atoms 1 and 2 become "not documented"
    // and atom 3 gets the text. An index below size adds nothing and leaves the existing entry, so
    // inlets and outlets have to be documented in rising order.
    for (long i = size; i <= index; ++i) {
        t_atom entry;
        atom_setsym(&entry, gensym(i == index && text != nullptr ? text : "not documented"));
        atomarray_appendatoms(array, 1, &entry);
    }
}

void class_doc_inlets(t_class* c, long index, const char* text) { class_doc_array_add_description(c, "inlets", index, text); }

void class_doc_outlets(t_class* c, long index, const char* text) {
    class_doc_array_add_description(c, "outlets", index, text);
}

}  // namespace zorvomax
}  // namespace legacy
