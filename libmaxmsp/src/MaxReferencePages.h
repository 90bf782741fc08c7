// The reference pages of an external: an XML page in the host's documentation-browser format
// (c74object, with the host's reference stylesheet), a LaTeX section and a Markdown page, built
// from the object's documentation texts, its Max attribute names and the OSC documentation of
// its processor. The texts may carry the host's inline markup ("<m>", "<o>", "<i>", "<br/>"),
// which each writer translates.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringArray.h"
#include "files/ZspFile.h"
#include "osc/ZspOscDocumentation.h"
#include "utils/ZspXmlElement.h"

namespace zsp
{

class MaxReferencePages
{
public:
    // Writes, into `folder`: "<name>.tex" ('~' written "_tilda"), "<name>.md" and
    // "<name>.maxref.xml", in this order, all three or none: each is written whole before any
    // replaces its earlier version, which goes to the trash (files/ZspFileReplacement.h). True
    // when written; a page that cannot be written throws its reason ("no reference page written:
    // ..."), nothing then changed.
    static bool GenerateXmlReferencePage(File const& folder, String const& name, String const& digest,
                                         String const& description, String const& seeAlso,
                                         StringArray const& attributes, OscDocumentation const& documentation);
    // The three files, in that order.
    static StringArray GetPageFiles(File const& folder, String const& name);
    // The c74object tree, owned by the caller.
    static XmlElement* GenerateXmlReferencePage(String const& name, String const& digest, String const& description,
                                                String const& seeAlso, StringArray const& attributes,
                                                OscDocumentation const& documentation);

    static XmlElement* generateAttributesElement(StringArray const& attributes);
    static XmlElement* generateMethodsElement(OscDocumentation const& documentation);
    // Empty for an empty text; otherwise one seealso per comma-separated name, then the overview.
    static XmlElement* generateSeeAlsoElement(String const& seeAlso);

    // The type, description and digest of a well-known attribute; three empty texts otherwise.
    static void getAttributeDescription(String& type, String& description, String& digest, String const& name);
    // Attributes the host adds to every box, and every "_parameter_..." one.
    static bool attributeShouldBeHidden(String const& name);

    // One page each, written whole; false, with nothing changed, when it cannot be written.
    static bool generateLaTeXReferencePage(File const& folder, String const& name, String const& digest,
                                           String const& description, String const& seeAlso,
                                           StringArray const& attributes, OscDocumentation const& documentation);
    static bool generateMarkdownReferencePage(File const& folder, String const& name, String const& digest,
                                              String const& description, String const& seeAlso,
                                              StringArray const& attributes, OscDocumentation const& documentation);

    // The texts of the three pages.
    static String latexPageText(String const& name, String const& digest, String const& description,
                                String const& seeAlso, StringArray const& attributes,
                                OscDocumentation const& documentation);
    static String markdownPageText(String const& name, String const& digest, String const& description,
                                   String const& seeAlso, StringArray const& attributes,
                                   OscDocumentation const& documentation);
    static String xmlPageText(String const& name, String const& digest, String const& description,
                              String const& seeAlso, StringArray const& attributes,
                              OscDocumentation const& documentation);

    static String cleanForLaTeX(String const& text);
    static String cleanForMarkdown(String const& text);

    // An entry's types as one argument text: "[number]" gives "number", "[number][number]"
    // gives "number][number".
    static String getArgumentText(String const& types);
};

} // namespace zsp
