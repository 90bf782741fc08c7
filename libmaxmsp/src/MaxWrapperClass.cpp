/*
 * Wraps the Max SDK calls that set up a class: methods and attributes are added to a t_class,
 * attributes are then refined by name, and the class is registered as a box. An attribute has to
 * be added before its accessors, style, label or default are set, because those calls look it up
 * in the class. Failures in adding a method, registering or allocating are posted to the console
 * and do not stop the caller.
 */
#include "MaxWrapperClass.h"

#include "outsidefiles.h"

namespace maxmsp
{

namespace
{

void addMethod(t_class* c, method fn, char const* name, short form)
{
    // The argument types are a variadic list ended by 0, so a method without arguments passes the
    // terminator alone.
    t_max_err const result = form == A_NOTHING ? class_addmethod(c, fn, name, 0) : class_addmethod(c, fn, name, form, 0);
    if (result != MAX_ERR_NONE)
        object_post(nullptr, "error when adding method %s", name);
}

void addOffsetAttribute(t_class* c, zsp::String const& name, char const* type, long offset, bool opaque)
{
    // The two null pointers stand for the getter and setter: Max then reads and writes the field
    // directly at this byte offset in the object, so the offset must belong to a field of the
    // named type.
    t_object* const attribute = attr_offset_new(name.c_str(), gensym(type), opaque ? kOpaqueAttributeFlags : kAttributeFlags,
                                                 nullptr, nullptr, offset);
    class_addattr(c, attribute);
}

// A save that removed what an earlier save or export of the same file left when it did not end
// (its temporary, once the new file is in place) says so on the console: the user may have
// wanted it. Saves run on the main thread.
void postRemovedTemporary(outside::RemovedTemporary const& removed)
{
    // The line goes through "%s" so that a percent sign in a file name is not taken as a format.
    post("%s", outside::RemovalLine(removed).c_str());
}

} // namespace

void AddClassFlagNewDictionary(t_class* c)
{
    if (c != nullptr)
        c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
}

void ClassRegister(t_class* c)
{
    // Set at registration, before an object of this class can exist and save anything.
    outside::SetRemovalNotice(postRemovedTemporary);
    class_parameter_init(c);
    if (class_register(CLASS_BOX, c) != MAX_ERR_NONE)
        object_post(nullptr, "error in when registering class");
}

void AddMethodGimme(t_class* c, method fn, char const* name) { addMethod(c, fn, name, A_GIMME); }

// A_CANT marks a method that the host calls with its own C signature: Max does not check its
// arguments, and a patcher message cannot reach it.
void AddAssistMethod(t_class* c, method fn) { addMethod(c, fn, "assist", A_CANT); }

void AddMethodFullPacket(t_class* c, method fn) { addMethod(c, fn, "FullPacket", A_GIMME); }

// Receives messages whose selector has no method of its own; the selector arrives as the symbol
// argument.
void AddMethodAnything(t_class* c, method fn) { addMethod(c, fn, "anything", A_GIMME); }

void AddDspChainMethod(t_class* c, method fn) { addMethod(c, fn, "dsp64", A_CANT); }

void AddDblClickMethod(t_class* c, method fn) { addMethod(c, fn, "dblclick", A_CANT); }

void AddMethodNoArgument(t_class* c, method fn, char const* name) { addMethod(c, fn, name, A_NOTHING); }

void AddMethodHostOnly(t_class* c, method fn, char const* name) { addMethod(c, fn, name, A_CANT); }

void AddMethodBang(t_class* c, method fn) { addMethod(c, fn, "bang", A_NOTHING); }

// Max's "long" is a t_atom_long, 64 bits wide in a 64-bit host, so the field must have that type
// and not a plain int.
void ClassAttrLongOffset(t_class* c, zsp::String const& name, long offset, bool opaque)
{
    addOffsetAttribute(c, name, "long", offset, opaque);
}

void ClassAttrSymOffset(t_class* c, zsp::String const& name, long offset, bool opaque)
{
    addOffsetAttribute(c, name, "symbol", offset, opaque);
}

void ClassAttrAccessors(t_class* c, zsp::String const& name, method getter, method setter)
{
    t_object* const attribute = class_attr_get(c, gensym(name.c_str()));
    object_method(attribute, gensym("setmethod"), gensym("get"), getter);
    object_method(attribute, gensym("setmethod"), gensym("set"), setter);
}

void ClassAttrStyleOnOff(t_class* c, zsp::String const& name)
{
    class_attr_addattr_parse(c, name.c_str(), "style", gensym("symbol"), kAttributeFlags, "onoff");
}

void ClassAttrLabel(t_class* c, zsp::String const& name, zsp::String const& label)
{
    class_attr_addattr_parse(c, name.c_str(), "label", gensym("symbol"), kAttributeFlags, label.c_str());
}

void ClassAttrDefault(t_class* c, zsp::String const& name, unsigned int value)
{
    t_object* const attribute = class_attr_get(c, gensym(name.c_str()));
    // The default is handed over as text, so the attribute's own type is needed to parse it: 4
    // becomes "4" and is read back as that type.
    auto* const type = static_cast<t_symbol*>(object_method(attribute, gensym("gettype")));
    class_attr_addattr_parse(c, name.c_str(), "default", type, kAttributeFlags, zsp::String(value).c_str());
}

zsp::StringArray GetListOfAttributeNames(t_object* x)
{
    zsp::StringArray names;
    long count = 0;
    t_symbol** symbols = nullptr;
    if (object_attr_getnames(x, &count, &symbols) != MAX_ERR_NONE || symbols == nullptr)
        return names;
    symbolarray_sort(count, symbols);
    for (long i = 0; i < count; ++i)
        names.PushBack(symbols[i]->s_name);
    // Max allocated the array for this call, so it is freed here; the symbols it points to stay in
    // the host's symbol table.
    sysmem_freeptr(symbols);
    return names;
}

// Gives raw object memory without running a C++ constructor, and null after posting the error, so
// the caller must check the result before using it.
void* ObjectAlloc(t_class* c)
{
    void* const x = object_alloc(c);
    if (x == nullptr)
        object_error(nullptr, "couldnt allocate memory");
    return x;
}

} // namespace maxmsp
