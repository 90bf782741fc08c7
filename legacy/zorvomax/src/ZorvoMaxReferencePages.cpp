/*
 * Exports an external's state as a JSON file and describes its class in an XML reference page. An
 * export goes through the message-order helper, picks a path, takes the state as a dictionary and
 * turns it into text entry by entry. The page is built by an object that asks the host for labels,
 * metadata and the class's documentation records and writes them section by section. Both outputs
 * follow the same order: begin a replacement at the target path, build the whole text in memory,
 * then write and commit it, with a failure posted to the object.
 */
#include "ZorvoMaxReferencePages.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "MaxCommonSymbols.h"
#include "ZorvoMaxAtoms.h"
#include "ZorvoMaxAttributes.h"
#include "ZorvoMaxClass.h"
#include "ZorvoMaxFiles.h"
#include "files/ZorvoDspFile.h"
#include "outsidefiles.h"

namespace legacy {

namespace {

using zorvodsp::String;

const char* const kAuthor = "the Zorvo authors";
const char* const kRightsNotice = "Copyright the Zorvo authors. All rights reserved.";

std::string tabs(int n) { return std::string(static_cast<std::size_t>(n), '\t'); }

// The "label" of one of the object's documentation attributes, empty when it has none.
String documentationLabel(t_object* x, const char* attribute) {
    return MaxAttribute(x, gensym(attribute)).GetLabel(String());
}

// Reference-page type of an attribute type symbol; "float32" is the runtime's 32-bit float.
const char* pageType(t_symbol* type) {
    if (type == nullptr) return "unknown";
    const std::string t = type->s_name;
    if (t == "long") return "int";
    if (t == "float" || t == "float32" || t == "float64") return "float";
    if (t == "symbol") return "symbol";
    return "unknown";
}

// Type of a metadata entry, read from what it holds.
const char* metadataType(const std::vector<t_atom>& atoms) {
    if (atoms.size() != 1) return "unknown";
    switch (atoms.front().a_type) {
        case A_LONG: return "int";
        case A_FLOAT: return "float";
        case A_SYM: return "symbol";
        default: return "unknown";
    }
}

std::vector<t_atom> readMetadata(t_object* x, t_symbol* attribute, t_symbol* metadata) {
    // The null pointer and zero count ask the host to allocate the atoms. They are copied into the
    // vector, so callers hold plain values and the host's memory can be released here, even after
    // a failed read.
    long ac = 0;
    t_atom* av = nullptr;
    std::vector<t_atom> atoms;
    if (object_attr_attr_getvalueof(x, attribute, metadata, &ac, &av) == MAX_ERR_NONE && av != nullptr && ac > 0)
        atoms.assign(av, av + ac);
    if (av != nullptr) sysmem_freeptr(av);
    return atoms;
}

String trimmedEnd(String text) {
    text.TrimEnd();
    return text;
}

// JSON string with quotes, backslashes and control characters escaped.
std::string jsonString(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p != '\0'; ++p) {
        // Bytes of UTF-8 text above 0x7F can be negative as plain char and would then pass the
        // test for control characters below. As an unsigned value, 0xC3 for example is 195 and is
        // copied as it is.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A float in six decimals ("%f", 0.5 gives 0.500000) when that reads back as the same value,
// which the attributes keep in single precision; otherwise (1e-07, 0.1234567) in the fewest
// digits that read back as it (std::to_chars, C conventions), so that no digit is lost.
std::string jsonFloat(double value) {
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(value)) return "null";
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%f", value);
    const float single = static_cast<float>(value);
    // A single-precision 0.1 arrives widened to about 0.100000001490116, prints as 0.100000 and
    // reads back as 0.1. That differs as a double but is equal once cast to float, so the
    // comparison is made in the precision the value came in.
    const bool isSingle = static_cast<double>(single) == value;
    double read = 0.0;
    // A large value such as 1e300 needs more than 64 characters in this format; snprintf then
    // returns the full length it wanted, and the cut text must not be taken for the number.
    const bool complete = length > 0 && length < static_cast<int>(sizeof buffer);
    if (complete && std::from_chars(buffer, buffer + length, read).ec == std::errc() &&
        (isSingle ? static_cast<float>(read) == single : read == value))
        return buffer;
    // The overload matters: the float version needs only the digits that tell one float from its
    // neighbours, so 0.1234567 stays short, where the double version would spell out the widened
    // value.
    const std::to_chars_result written = isSingle ? std::to_chars(buffer, buffer + sizeof buffer, single)
                                                  : std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, written.ptr);
    // Still a real number for a JSON reader: 3e+09 stays one, 1234567.1 has its point.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// One atom's JSON text; empty for an atom type JSON cannot hold.
std::string jsonAtom(const t_atom& a) {
    char buffer[512];
    switch (a.a_type) {
        case A_LONG: std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(a.a_w.w_long)); return buffer;
        case A_FLOAT: return jsonFloat(a.a_w.w_float);
        case A_SYM: return jsonString(a.a_w.w_sym->s_name);
        default: return std::string();
    }
}

}  // namespace

// Gives one atom as a bare value and several as a list, with null for an atom that has no JSON
// form, so the list keeps its length and positions. A list ending in a number gets a space before
// the bracket: 1 2 gives [ 1, 2 ], while 1 a gives [ 1, "a"]. No atoms give an empty string, which
// the caller has to replace where a value is required.
std::string zorvomax_atoms_to_json(long argc, const t_atom* argv) {
    if (argc <= 0 || argv == nullptr) return std::string();
    if (argc == 1) {
        const std::string value = jsonAtom(argv[0]);
        return value.empty() ? "null" : value;
    }
    std::string text = "[ ";
    for (long i = 0; i + 1 < argc; ++i) {
        const std::string value = jsonAtom(argv[i]);
        text += (value.empty() ? "null" : value) + ", ";
    }
    const t_atom& last = argv[argc - 1];
    const std::string value = jsonAtom(last);
    text += value.empty() ? "null" : value;
    if (last.a_type == A_LONG || last.a_type == A_FLOAT) text += ' ';
    return text + "]";
}

// Writes each entry on its own line in the order the host lists the keys. An entry that can't be
// read is reported and written as null, and the export goes on; the result is false only when the
// keys can't be listed or the file can't be begun, written or committed.
bool DictionaryToJson(t_object* x, t_dictionary* dictionary, const char* path) {
    // Refused before the text is built when nothing may be written there.
    outside::Replacement replacement;
    std::string reason;
    if (!replacement.Begin(path, reason)) {
        object_error(x, "could not create %s (%s)", path, reason.c_str());
        return false;
    }
    std::ostringstream out;
    long n = 0;
    t_symbol** keys = nullptr;
    const t_max_err error = dictionary_getkeys_ordered(dictionary, &n, &keys);
    if (error != MAX_ERR_NONE) {
        object_error(x, "couldnt get dict key : %s", zorvomax_max_err_name(error));
        return false;
    }
    out << "{\n";
    for (long i = 0; i < n; ++i) {
        out << "    " << jsonString(keys[i]->s_name) << " : ";
        long ac = 0;
        t_atom* av = nullptr;
        // These atoms stay the dictionary's own memory, so they are not freed here; the key list,
        // in contrast, goes back through dictionary_freekeys after the loop.
        if (dictionary_getatoms(dictionary, keys[i], &ac, &av) != MAX_ERR_NONE || ac < 1) {
            object_error(x, "entry %s is not atom ? ", keys[i]->s_name);
            out << "null";
        } else if (ac == 1 && av[0].a_type == A_OBJ && atomarray_isarray(av[0].a_w.w_obj)) {
            long arrayCount = 0;
            t_atom* arrayAtoms = nullptr;
            atomarray_getatoms(av[0].a_w.w_obj, &arrayCount, &arrayAtoms);
            const std::string value = zorvomax_atoms_to_json(arrayCount, arrayAtoms);
            // An array with no atoms converts to an empty string and is written as []; an array
            // holding the single atom 5 is written as 5, without brackets.
            out << (value.empty() ? "[]" : value);
        } else {
            out << zorvomax_atoms_to_json(ac, av);
        }
        if (i + 1 < n) out << ", ";
        out << "\n";
    }
    out << "}\n";
    if (keys != nullptr) dictionary_freekeys(dictionary, n, keys);
    // Written whole beside the file and moved over it: a full disk leaves the earlier file as it
    // was (it goes to the trash only once the new one is complete).
    const std::string text = out.str();
    if (!replacement.Write(text.data(), text.size(), reason) || !replacement.Commit(reason)) {
        object_error(x, "could not write %s (%s)", path, reason.c_str());
        return false;
    }
    return true;
}

void zorvomax_exportdict(t_object* x, t_symbol* s, long argc, t_atom* argv) {
    zorvomax_reader_in_order<&zorvomax_exportdict_now>(x, s, argc, argv);
}

void zorvomax_exportdict_now(t_object* x, t_symbol*, long argc, t_atom* argv) {
    String path;
    // A leading symbol is the path; no argument, or a first argument of another type such as a
    // number, opens the save dialog.
    if (argc > 0 && argv != nullptr && argv[0].a_type == A_SYM) path = argv[0].a_w.w_sym->s_name;
    else path = zorvomax_saveas_dialog_json();
    if (path.IsEmpty()) return;
    t_dictionary* state = GetStateAsDictionary(x);
    DictionaryToJson(x, state, path.c_str());
    object_free(state);
}

void zorvomax_generatexml(t_object* x) {
    zorvomax_common_symbols_init();
    MaxXmlDocumentation page(x, 1, "./_c74_ref.xsl", kRightsNotice);
    page.WriteReferencePage();
}

// ---- MaxXmlDocumentation

MaxXmlDocumentation::MaxXmlDocumentation(t_object* x, int sortMode, const char* stylesheet, const char* rightsNotice)
    : object_(x), sortMode_(sortMode), stylesheet_(stylesheet), rightsNotice_(rightsNotice) {}

// Serves the three public getters, which differ in the entry they read; caller is used just for
// the console message. The list is cleared first, so a missing attribute, entry or array leaves it
// empty and no earlier texts remain.
void MaxXmlDocumentation::readSymbols(const char* caller, const char* attribute, std::vector<String>& texts) const {
    texts.clear();
    t_class* c = object_class(object_);
    if (c == nullptr || class_attr_get(c, gensym("classdescription")) == nullptr) {
        object_post(object_, "MaxXmlDocumentation::%s no %s class attribute", caller, "classdescription");
        return;
    }
    long ac = 0;
    t_atom* av = nullptr;
    if (class_attr_attr_getvalueof(c, gensym("classdescription"), gensym(attribute), &ac, &av) == MAX_ERR_NONE &&
        ac >= 1 && av[0].a_type == A_OBJ && atomarray_isarray(av[0].a_w.w_obj)) {
        long n = 0;
        t_atom* atoms = nullptr;
        atomarray_getatoms(av[0].a_w.w_obj, &n, &atoms);
        // A non-symbol atom still adds an empty text, because positions carry meaning: the inlet
        // or outlet number, and the grouping by three of the arguments.
        for (long i = 0; i < n; ++i)
            texts.emplace_back(atoms[i].a_type == A_SYM ? atoms[i].a_w.w_sym->s_name : "");
    }
    if (av != nullptr) sysmem_freeptr(av);
}

void MaxXmlDocumentation::GetObjectListOfInletsDescription(std::vector<String>& texts) const {
    readSymbols("GetObjectListOfInletsDescription", "inlets", texts);
}

void MaxXmlDocumentation::GetObjectListOfOutletsDescription(std::vector<String>& texts) const {
    readSymbols("GetObjectListOfOutletsDescription", "outlets", texts);
}

void MaxXmlDocumentation::GetObjectListOfArguments(std::vector<String>& names, std::vector<String>& descriptions,
                                                   std::vector<String>& types) const {
    std::vector<String> all;
    readSymbols("GetObjectListOfArguments", "arguments", all);
    names.clear();
    descriptions.clear();
    types.clear();
    // Three consecutive texts make one argument, and the bound drops an incomplete group: 7 texts
    // give the groups at 0 and 3, and the last text is ignored. The three output lists therefore
    // keep equal lengths and share an index.
    for (std::size_t i = 0; i + 3 <= all.size(); i += 3) {
        names.push_back(all[i]);
        descriptions.push_back(all[i + 1]);
        types.push_back(all[i + 2]);
    }
}

// Turns each readable documentation record into a Method, in the order the dictionary lists its
// keys. A missing class attribute is posted, while a missing methods dictionary just leaves the
// list empty.
void MaxXmlDocumentation::getObjectMethodsDescription(std::vector<Method>& methods) const {
    methods.clear();
    t_class* c = object_class(object_);
    if (c == nullptr || class_attr_get(c, gensym("classdescription")) == nullptr) {
        object_post(object_, "MaxXmlDocumentation::getObjectMethodsDescription no %s class attribute",
                    "classdescription");
        return;
    }
    t_dictionary* records = zorvomax::class_doc_methods(c);
    if (records == nullptr) return;
    long n = 0;
    t_symbol** keys = nullptr;
    if (dictionary_getkeys_ordered(records, &n, &keys) != MAX_ERR_NONE) return;
    for (long i = 0; i < n; ++i) {
        t_object* record = nullptr;
        if (dictionary_getatomarray(records, keys[i], &record) != MAX_ERR_NONE) continue;
        long ac = 0;
        t_atom* av = nullptr;
        atomarray_getatoms(record, &ac, &av);
        Method m;
        m.name = keys[i]->s_name;
        if (ac >= 1 && av[0].a_type == A_SYM) m.description = av[0].a_w.w_sym->s_name;
        // Pairs start at 2, after the description and the 0. With 6 atoms k is 2 and then 4; with
        // 5 the last atom has no partner and is dropped. Both lists grow together, so the page can
        // read them with one index.
        for (long k = 2; k + 1 < ac; k += 2) {
            m.argumentDescriptions.emplace_back(av[k].a_type == A_SYM ? av[k].a_w.w_sym->s_name : "");
            m.argumentTypes.emplace_back(av[k + 1].a_type == A_SYM ? av[k + 1].a_w.w_sym->s_name : "");
        }
        methods.push_back(m);
    }
    dictionary_freekeys(records, n, keys);
}

// Writes one attribute element, with the host's metadata for it as nested entries. The label fills
// the digest and is also handed over as the default for the description.
void MaxXmlDocumentation::writeAttribute(std::ostream& out, t_symbol* name) const {
    const MaxAttribute attribute(object_, name);
    const long flags = attribute.GetFlags();
    // A set bit turns the matching 1 into 0: flags of 0x200 give get 1 and set 0, and flags of 0
    // give 1 for both.
    out << tabs(2) << "<attribute name=\"" << name->s_name << "\" get=\"" << ((flags & 0x100) ? 0 : 1)
        << "\" set=\"" << ((flags & 0x200) ? 0 : 1) << "\" type=\"" << pageType(attribute.GetType())
        << "\" size=\"1\">\n";
    const String label = attribute.GetLabel(String());
    out << tabs(3) << "<digest>\n" << tabs(4) << label << "\n" << tabs(3) << "</digest>\n";
    out << tabs(3) << "<description>\n" << tabs(4) << attribute.GetDescription(label) << "\n"
        << tabs(3) << "</description>\n";
    out << tabs(3) << "<attributelist>\n";
    SymbolList metadata;
    {
        long n = 0;
        t_symbol** names = nullptr;
        t_object* attributeObject = object_attr_get(object_, name);
        if (attributeObject != nullptr && object_attr_getnames(attributeObject, &n, &names) == MAX_ERR_NONE &&
            names != nullptr) {
            // Sorting makes the page independent of the order in which the host lists the names.
            // The pointers are copied before the array is freed; the symbols themselves are
            // interned and stay valid.
            symbolarray_sort(n, names);
            metadata.assign(names, names + n);
        }
        if (names != nullptr) sysmem_freeptr(names);
    }
    for (t_symbol* meta : metadata) {
        if (meta == gensym("description") || meta == gensym("digest")) continue;
        String value;
        if (meta == gensym("enumvals")) {
            std::vector<String> choices;
            attribute.GetEnumChoices(choices, String());
            for (std::size_t i = 0; i < choices.size(); ++i) value += (i ? " " : "") + choices[i];
        } else {
            value = attribute.GetValueOf(meta, String());
        }
        // The type comes from a second read of the raw atoms, because value is already text by now
        // and no longer tells a number from a symbol.
        out << tabs(4) << "<attribute name=\"" << meta->s_name << "\" get=\"1\" set=\"1\" type=\""
            << metadataType(readMetadata(object_, name, meta)) << "\" value=\"" << trimmedEnd(value) << "\" />\n";
    }
    out << tabs(3) << "</attributelist>\n";
    out << tabs(2) << "</attribute>\n";
}

bool MaxXmlDocumentation::WriteReferencePage() { return WriteReferencePage(zorvodsp::File::GetHomeDirectory()); }

bool MaxXmlDocumentation::WriteReferencePage(const String& folder) {
    const char* className = object_classname(object_)->s_name;
    const String path = zorvodsp::File::Join(folder, String(className) + ".maxref.xml");
    outside::Replacement replacement;
    std::string reason;
    if (!replacement.Begin(path.ToStdString(), reason)) {
        object_error(object_, "could not create %s (%s)", path.c_str(), reason.c_str());
        return false;
    }
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n";
    out << "<?xml-stylesheet href=\"" << stylesheet_ << "\" type=\"text/xsl\"?>\n\n";
    out << "<c74object name=\"" << className << "\">\n";

    String description = documentationLabel(object_, "classdescription");
    // Marks the class's own name inside the description with an o element; the digest is written
    // without this.
    description.ReplaceAll(className, (String("<o>") + className + "</o>").c_str());
    out << tabs(1) << "<digest>\n" << tabs(2) << documentationLabel(object_, "classdigest") << "\n"
        << tabs(1) << "</digest>\n";
    out << tabs(1) << "<description>\n" << tabs(2) << description << "\n" << tabs(1) << "</description>\n\n";

    // The atoms are read directly, not through documentationLabel, so that a missing or non-symbol
    // label can be told apart and replaced by the fallback text.
    std::vector<t_atom> version = readMetadata(object_, gensym("externalversion"), gensym("label"));
    const String versionText = !version.empty() && version.front().a_type == A_SYM
                                   ? String(version.front().a_w.w_sym->s_name)
                                   : String("unknown version");
    out << tabs(1) << "<!--METADATA-->\n" << tabs(1) << "<metadatalist>\n";
    const std::pair<const char*, String> entries[] = {
        {"author", String(kAuthor)}, {"copyright", String(rightsNotice_)}, {"version", versionText}};
    for (const auto& entry : entries)
        out << tabs(2) << "<metadata name=\"" << entry.first << "\">\n" << tabs(2) << entry.second << "\n"
            << tabs(2) << "</metadata>\n";
    out << tabs(1) << "</metadatalist>\n\n";

    // Inlets and outlets share one layout, so a table holds what differs: the heading, the element
    // names and which getter to ask.
    const struct {
        const char* comment;
        const char* list;
        const char* element;
        bool inlets;
    } ports[] = {{"INLETS", "inletlist", "inlet", true}, {"OUTLETS", "outletlist", "outlet", false}};
    for (const auto& port : ports) {
        std::vector<String> texts;
        if (port.inlets) GetObjectListOfInletsDescription(texts);
        else GetObjectListOfOutletsDescription(texts);
        out << tabs(1) << "<!--" << port.comment << "-->\n" << tabs(1) << "<" << port.list << ">\n";
        for (std::size_t i = 0; i < texts.size(); ++i)
            out << tabs(2) << "<" << port.element << " id=\"" << i << "\" name=\"" << texts[i] << "\">\n"
                << tabs(3) << "<digest>\n" << tabs(3) << "</digest>\n" << tabs(3) << "<description>\n"
                << tabs(4) << texts[i] << "\n" << tabs(3) << "</description>\n" << tabs(2) << "</" << port.element
                << ">\n";
        out << tabs(1) << "</" << port.list << ">\n\n";
    }

    std::vector<String> names, descriptions, types;
    GetObjectListOfArguments(names, descriptions, types);
    out << tabs(1) << "<!--ARGUMENTS-->\n" << tabs(1) << "<objarglist>\n";
    for (std::size_t i = 0; i < names.size(); ++i)
        out << tabs(2) << "<objarg name=\"" << names[i] << "\" type=\"" << types[i] << "\" optional=\"1\"> \n"
            << tabs(3) << "<digest>\n" << tabs(3) << "</digest>\n" << tabs(3) << "<description>\n" << tabs(3)
            << descriptions[i] << "\n" << tabs(3) << "</description>\n" << tabs(2) << "</objarg>\n";
    out << tabs(1) << "</objarglist>\n\n";

    out << tabs(1) << "<!--ATTRIBUTES-->\n" << tabs(1) << "<attributelist>\n";
    SymbolList attributes = GetAttributeNames(object_, sortMode_);
    SelectPublicAttributes(object_, attributes);
    for (t_symbol* name : attributes) {
        writeAttribute(out, name);
        out << "\n";
    }
    out << tabs(1) << "</attributelist>\n\n";

    std::vector<Method> methods;
    getObjectMethodsDescription(methods);
    out << tabs(1) << "<!--MESSAGES-->\n" << tabs(1) << "<methodlist>\n";
    for (const Method& m : methods) {
        out << tabs(2) << "<method name=\"" << m.name << "\">\n" << tabs(3) << "<arglist>\n";
        for (std::size_t i = 0; i < m.argumentDescriptions.size(); ++i)
            out << tabs(4) << "<arg name=\"" << m.argumentDescriptions[i] << "\" type=\"" << m.argumentTypes[i]
                << "\" optional=\"0\" id=\"0\" />\n";
        out << tabs(3) << "</arglist>\n" << tabs(3) << "<digest>\n" << tabs(3) << "</digest>\n" << tabs(3)
            << "<description>\n" << tabs(4) << m.description << "\n" << tabs(3) << "</description>\n" << tabs(2)
            << "</method>\n";
    }
    out << tabs(1) << "</methodlist>\n\n";

    String seeAlso = documentationLabel(object_, "classseealso");
    // Without this, a list such as a, b would give the second entry a leading space.
    seeAlso.Remove(" ");
    out << tabs(1) << "<!--SEEALSO-->\n" << tabs(1) << "<seealsolist>\n";
    std::size_t start = 0;
    // A const reference keeps the text alive whether ToStdString returns a reference or a
    // temporary; seeAlso must not change while the loop runs.
    const std::string& list = seeAlso.ToStdString();
    // Walks the list comma by comma. For foo,bar the comma at 3 gives foo and moves start to 4; no
    // further comma is found, so the rest, bar, is written and the loop ends.
    for (;;) {
        const std::size_t comma = list.find(',', start);
        out << tabs(2) << "<seealso name=\"" << list.substr(start, comma == std::string::npos ? std::string::npos : comma - start)
            << "\" />\n";
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    out << tabs(1) << "</seealsolist>\n\n";
    out << tabs(1) << "<!--MENU ITEMS-->\n" << tabs(1) << "<menuitemlist>\n" << tabs(1) << "</menuitemlist>\n\n";
    out << tabs(1) << "<!--EXAMPLE-->\n" << tabs(1) << "<examplelist>\n" << tabs(1) << "</examplelist>\n\n";
    out << "\n</c74object>\n\n";
    const std::string text = out.str();
    if (!replacement.Write(text.data(), text.size(), reason) || !replacement.Commit(reason)) {
        object_error(object_, "could not create %s (%s)", path.c_str(), reason.c_str());
        return false;
    }
    object_post(object_, "documentation generated in %s", path.c_str());
    return true;
}

}  // namespace legacy
