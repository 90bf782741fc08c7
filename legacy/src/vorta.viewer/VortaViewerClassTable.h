#pragma once
// Attribute rows of the older externals' classes: one row gives an attribute's storage, clip,
// inspector texts and accessors; the scene attributes are shared by every class whose record
// begins with the viewer record.

#include <maxsdk.h>

#include <functional>
#include <string>

namespace legacy {

enum VortaAttributeClip { kVortaNoClip, kVortaClip, kVortaClipLow, kVortaClipHigh };

struct VortaAttributeRow {
    const char* name;
    const char* type;  // "long", "float32", "symbol"
    long size;         // 1 for a scalar, else the capacity
    long offset;
    long countOffset;  // the count field of a variable array, 0 for a fixed one
    VortaAttributeClip clip;
    double low, high;
    const char* minText;
    const char* maxText;
    const char* defaultText;
    bool dontReset;
    const char* label;
    const char* units;
    const char* style;
    const char* enumValues;
    const char* category;
    method setter;
    method getter;
    bool window;  // flags 0 (set at once); otherwise set with ATTR_SET_DEFER_LOW
};

// The element's text and a blank, once per element.
std::string vorta_attribute_repeated(const char* element, long count);
// A symbol attribute that a patch can neither read nor set, labelled for the documentation.
void vorta_class_documentation_attribute(t_class* c, const char* name, long offset, const char* label);
void vorta_class_declare_attribute(t_class* c, const VortaAttributeRow& a);
// The 73 scene attributes (format to zoffset, offsets within vorta_viewer_t) with their
// descriptions, in registration order; declare registers each row and may first change its
// setter ("display" and "defer" belong to the owner).
void vorta_viewer_register_scene_attributes(t_class* c, const std::function<void(VortaAttributeRow&)>& declare);

}  // namespace legacy
