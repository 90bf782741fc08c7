#pragma once
// Attribute services of the older externals: metadata, public attributes, dump, reset,
// dictionaries, the pattr flat state and preset lines. Main thread only.

#include <maxsdk.h>

#include <initializer_list>
#include <vector>

#include "text/ZorvoDspString.h"

namespace legacy {

using SymbolList = std::vector<t_symbol*>;

// One attribute of a Max object and its metadata ("label", "default", "order" ...).
class MaxAttribute {
public:
    MaxAttribute(t_object* x, t_symbol* name);

    bool Exists() const { return attribute_ != nullptr; }
    t_symbol* GetName() const { return name_; }
    long GetFlags() const;
    zorvodsp::String GetValueOf(t_symbol* metadata, const zorvodsp::String& defaultText) const;
    zorvodsp::String GetLabel(const zorvodsp::String& defaultText) const;
    zorvodsp::String GetDescription(const zorvodsp::String& defaultText) const;
    void GetEnumChoices(std::vector<zorvodsp::String>& choices, const zorvodsp::String& defaultText) const;
    bool CanBeReset() const;
    bool IsInvisible() const;
    bool HasOrder() const;
    long GetOrder() const;
    bool IsBoxAttribute() const;
    // The place of a setting kept after the alphabetical ones (metadata "appended", 1, 2 ...);
    // 0 for the others. Such settings came later: a state written before them ends where they
    // begin and still loads.
    long GetAppendedRank() const;
    // The attributes whose values, in order, make an appended setting's value (metadata
    // "gathers"): a state written before the setting existed holds them, and its load sets the
    // setting from them last. Empty for the others.
    SymbolList GetGatheredAttributes() const;
    t_symbol* GetType() const;

private:
    // Reads a metadata entry; MAX_ERR_GENERIC (absent) counts as an empty successful read.
    bool readMetadata(t_symbol* metadata, std::vector<t_atom>& atoms, t_max_err& error) const;

    t_object* object_;
    t_symbol* name_;
    t_object* attribute_;
};


// mode 1 alphabetical, 2 by "order", anything else the host's order.
SymbolList GetAttributeNames(t_object* x, int sortMode);
void SortAttributeNamesByOrder(t_object* x, SymbolList& names);
int CompareAttributeOrder(long left, long right);
void SelectPublicAttributes(t_object* x, SymbolList& names);
// The public attributes in alphabetical order, then the appended ones by their rank.
SymbolList GetPublicAttributes(t_object* x);
// Marks a class attribute as kept after the alphabetical ones, at `rank` (1, 2 ...): the state
// (dump, flat state, dictionary) holds it last, so a setting that needs the others in place is
// applied after them, and a state written without it still loads. `gathered` names the
// attributes of one value each that make its value in order (see GetGatheredAttributes).
void zorvomax_class_attr_appended(t_class* c, const char* name, long rank,
                                  std::initializer_list<const char*> gathered = {});
long GetNumberOfAtomsNeededToStoreAttribute(t_object* x, t_symbol* name);
long GetNumberOfAtomsNeededToStoreAttributes(t_object* x, const SymbolList& names);

void PostValueOfAttribute(t_object* x, t_symbol* name);
void zorvomax_postattributes_all(t_object* x);
void DumpAttribute(t_object* x, t_symbol* name, void* dumpOutlet);
void zorvomax_dumpattributes(t_object* x, void* dumpOutlet, const SymbolList& names);
void zorvomax_dump(t_object* x, void* dumpOutlet);
void ResetAttributeToDefault(t_object* x, t_symbol* name, bool force, bool verbose);
void ResetAllAttributesToDefault(t_object* x);
t_max_err zorvomax_attr_setlong(t_object* x, t_symbol* name, t_atom_long value);

bool zorvomax_process_dictionary_arg(t_object* x, long argc, t_atom* argv);
// Sets each of the n named attributes (t_symbol* arguments) from the creation dictionary.
bool zorvomax_dictionary_set_attributes(t_object* x, long argc, t_atom* argv, long n, ...);
void AppendAttributeToDictionary(t_object* x, t_dictionary* dictionary, t_symbol* name);
// A new dictionary (the caller frees it) with one entry per public attribute.
t_dictionary* GetStateAsDictionary(t_object* x);

t_max_err zorvomax_getvalueof(t_object* x, long* ac, t_atom** av);
t_max_err zorvomax_setvalueof(t_object* x, long ac, t_atom* av);
void zorvomax_preset(t_object* x);

// Message handlers.
// "dump" reads in the message order (zorvomax_read_in_order); the _now form reads at once.
void zorvomax_dump_message(t_object* x, t_symbol* s, long argc, t_atom* argv);
void zorvomax_dump_message_now(t_object* x, t_symbol* s, long argc, t_atom* argv);
void zorvomax_postattributes_message(t_object* x, t_symbol* s, long argc, t_atom* argv);
void zorvomax_reset_message(t_object* x, t_symbol* s, long argc, t_atom* argv);
void zorvomax_recallpreset(t_object* x, t_symbol* s, long argc, t_atom* argv);

}  // namespace legacy
