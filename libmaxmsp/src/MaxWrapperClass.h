// Thin helpers that build a Max class: method and attribute additions that report the host's
// refusals on the console, the creation-dictionary flag, registration, the attribute names of an
// object and the allocation of an instance. Main thread.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringArray.h"

#include <maxsdk.h>

namespace maxmsp
{

// Flag words of the attributes this layer adds: set at low priority on the main thread, and
// for an opaque attribute also not settable by messages.
constexpr long kAttributeFlags = ATTR_SET_DEFER_LOW;
constexpr long kOpaqueAttributeFlags = ATTR_SET_DEFER_LOW | ATTR_SET_OPAQUE_USER;

// Instances receive their creation arguments as a dictionary.
void AddClassFlagNewDictionary(t_class* c);
// class_parameter_init, then class_register in the "box" name space; a refusal posts
// "error in when registering class". From then on, the temporaries that the external's saves
// remove (left by earlier saves of the same file that did not end) are posted, each as one line
// ("removed "PATH" left by an earlier write that did not end (N bytes)").
void ClassRegister(t_class* c);

// One class_addmethod each; a refusal posts "error when adding method <selector>".
void AddMethodGimme(t_class* c, method fn, char const* name);
void AddAssistMethod(t_class* c, method fn);
void AddMethodFullPacket(t_class* c, method fn);
void AddMethodAnything(t_class* c, method fn);
void AddDspChainMethod(t_class* c, method fn);
void AddDblClickMethod(t_class* c, method fn);
void AddMethodNoArgument(t_class* c, method fn, char const* name);
void AddMethodBang(t_class* c, method fn);
// A method only the host calls, with its own argument list.
void AddMethodHostOnly(t_class* c, method fn, char const* name);

// A "long" or "symbol" attribute stored at `offset` of the object record.
void ClassAttrLongOffset(t_class* c, zsp::String const& name, long offset, bool opaque);
void ClassAttrSymOffset(t_class* c, zsp::String const& name, long offset, bool opaque);
// Installs the getter and the setter; a null one keeps the default access.
void ClassAttrAccessors(t_class* c, zsp::String const& name, method getter, method setter);
void ClassAttrStyleOnOff(t_class* c, zsp::String const& name);
void ClassAttrLabel(t_class* c, zsp::String const& name, zsp::String const& label);
// The attribute's "default", written in decimal in the attribute's own type.
void ClassAttrDefault(t_class* c, zsp::String const& name, unsigned int value);

// The names of every attribute of the object, sorted by the host.
zsp::StringArray GetListOfAttributeNames(t_object* x);

// A new instance, or null after posting "couldnt allocate memory".
void* ObjectAlloc(t_class* c);

} // namespace maxmsp
