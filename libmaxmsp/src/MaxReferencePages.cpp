/*
 * Turns an object's name, texts, attribute names and OSC documentation into reference pages in
 * LaTeX, Markdown and Max's XML. The functions ending in PageText build a page as one string,
 * sharing the attribute texts, the filter for hidden attributes and the see-also splitting, and
 * differ in how they clean inline tags such as <m> and <o>. GenerateXmlReferencePage with a folder
 * writes the three pages together through staged replacements and reports failure by exception,
 * while the LaTeX and Markdown generators write a single page and return false on failure.
 */
#include "MaxReferencePages.h"

#include "common/ZspExceptions.h"

#include "outsidefiles.h"

#include <cstring>
#include <memory>
#include <string>

namespace zsp
{

namespace
{

// Returns a bare pointer that the caller must hand on; the uses here pass it straight to
// AddChildElement.
XmlElement* TextElement(char const* name, String const& text)
{
    auto* const element = new XmlElement(name);
    element->AddTextElement(text);
    return element;
}

// The see-also names, trimmed, without the overview.
StringArray SeeAlsoItems(String const& seeAlso)
{
    // An empty text gives an empty list, which the callers take as no see-also entries.
    if (seeAlso.IsEmpty())
        return StringArray();
    // The names are separated by commas and may have spaces around them: "a~, b~" gives "a~" and
    // "b~".
    StringArray items = StringArray::SplitString(seeAlso, ",", false);
    items.RemoveLeadingAndTrailingSpacesForEachItem();
    return items;
}

// Moves the list of possible values to a line of its own and closes the sentence: "Sets the gain.
// Possible values: 0, 1" becomes "Sets the gain.<br/>Possible values: 0, 1.". An empty description
// stays empty and gets no full stop.
String MethodDescription(String const& description)
{
    String text = description.Replacing(" Possible values: ", "<br/>Possible values: ");
    if (text.IsNotEmpty() && !text.EndsWith('.'))
        text << ".";
    return text;
}

// "  [args]  :  " or "   :  ".
String ArgumentsColumn(String const& types)
{
    // The outer brackets are taken off and put back below, so "[float]" and "float" both give "
    // [float]  :  ". Types with inner brackets also come back whole: "[f] [f]" is cut to "f] [f"
    // and then wrapped again.
    String const arguments = MaxReferencePages::getArgumentText(types);
    if (arguments.IsEmpty())
        return "   :  ";
    return "  [" + arguments + "]  :  ";
}

String PageFileName(String const& name, char const* extension) { return name + extension; }

// A page's lines, each ended by the library's line end.
class PageWriter
{
public:
    // Returns the writer itself so that calls can be chained. The text goes in as given, so
    // cleaning it for the page's format is up to the caller.
    PageWriter& line(String const& text)
    {
        page << text << String::NewLine();
        return *this;
    }
    PageWriter& empty() { return line(String()); }
    // Refers to the writer's own buffer; the page functions return it by value, which copies it
    // before their local writer ends.
    String const& Text() const { return page; }

private:
    String page;
};

// The tilde is replaced in the file name alone, not in the folder: "reverb~" gives
// "reverb_tilda.tex". The other two pages keep the tilde in their names.
File LaTeXPageFile(File const& folder, String const& name)
{
    return File::Combine(folder, PageFileName(name, ".tex").Replacing("~", "_tilda"));
}
File MarkdownPageFile(File const& folder, String const& name) { return File::Combine(folder, PageFileName(name, ".md")); }
// These three helpers are the one place where page names are made. The writing functions and
// GetPageFiles both rely on them, so a changed extension reaches both.
File XmlPageFile(File const& folder, String const& name) { return File::Combine(folder, PageFileName(name, ".maxref.xml")); }

// Writes one page whole (files/ZspFileReplacement.h); false, with nothing changed, when it cannot.
bool WritePage(File const& file, String const& text)
{
    // The reason for a failure stays in this local string; callers that need it have to go through
    // GenerateXmlReferencePage, which puts it into its exception.
    std::string error;
    return outside::WriteWhole(file.GetFullPathName().GetStdString(), std::string_view(text.c_str(), text.Length()),
                               error);
}

// Attribute names left out of all three pages. attributeShouldBeHidden compares whole names, so
// "annotation" does not cover "annotation_name" and both are listed.
char const* const kHiddenAttributes[] = {
    "annotation", "background", "canhilite", "description", "drawfirstin", "drawinlast", "droprole", "editactive",
    "growboth", "growy", "hidden", "hint", "hinttrack", "id", "ignoreclick", "jspainterfile", "maxclass",
    "maxfilename", "mousedragdelta", "numinlets", "numoutlets", "nextobject", "nogrow", "object", "opaque",
    "outlettype", "paintoverchildren", "patcher", "patching_position", "patching_rect", "patching_size", "position",
    "presentation", "presentation_position", "presentation_rect", "presentation_size", "prevobject",
    "prototypename", "rect", "size", "textfield", "useimagebuffer", "varname", "annotation_name",
    "##parameter_hasminmax##", "##parameter_minmax##", "parameter_mappable",
};

// Begins with the closing tag because it follows an attribute name whose <m> was opened at the end
// of the text before it; see twoTexts in getAttributeDescription.
char const* const kNotSettableByMessage =
    " </m> attribute cannot be set via message, <o>attrui</o> or inspector; it must be typed directly within the "
    "object box.";

} // namespace

// ---- the whole export ----

bool MaxReferencePages::GenerateXmlReferencePage(File const& folder, String const& name, String const& digest,
                                                 String const& description, String const& seeAlso,
                                                 StringArray const& attributes, OscDocumentation const& documentation)
{
    // Keeps a page's replacement next to its text, since it is begun and filled in one loop and
    // committed in a later one.
    struct Page
    {
        File file;
        String text;
        outside::Replacement replacement;
    };
    // The three texts are complete before the first replacement begins, so an exception while
    // building one of them leaves the files on disk untouched.
    Page pages[] = {
        {LaTeXPageFile(folder, name), latexPageText(name, digest, description, seeAlso, attributes, documentation), {}},
        {MarkdownPageFile(folder, name),
         markdownPageText(name, digest, description, seeAlso, attributes, documentation),
         {}},
        {XmlPageFile(folder, name), xmlPageText(name, digest, description, seeAlso, attributes, documentation), {}},
    };
    // All three or none: every page must be writable before the first is written, and each is
    // written whole before any replaces its earlier version (which goes to the trash).
    std::string error;
    // Begin and Write run for the three pages before the first Commit. A throw from this loop
    // therefore comes while no page has been replaced yet.
    for (Page& page : pages)
        if (!page.replacement.Begin(page.file.GetFullPathName().GetStdString(), error) ||
            !page.replacement.Write(page.text.c_str(), page.text.Length(), error))
            throw Exception("no reference page written: " + String(error), ZSP_HERE);
    // Collects the paths already replaced, for the message of a later failure: if the third commit
    // fails, the exception names the first two pages after "; written:". If the first one fails,
    // that part is left out.
    String written;
    for (Page& page : pages)
    {
        if (!page.replacement.Commit(error))
            throw Exception(String(error) + (written.IsEmpty() ? String() : "; written:" + written), ZSP_HERE);
        // The leading space separates the quoted paths from each other and from the colon in the
        // message.
        written << " " << page.file.GetFullPathName().Quoted('"');
    }
    // Failures leave by exception, so a caller has to catch and cannot rely on the result alone.
    return true;
}

StringArray MaxReferencePages::GetPageFiles(File const& folder, String const& name)
{
    // Names the files in the order in which GenerateXmlReferencePage commits them. It builds the
    // paths without looking at the disk, so a listed file need not exist.
    StringArray files;
    for (File const& file : {LaTeXPageFile(folder, name), MarkdownPageFile(folder, name), XmlPageFile(folder, name)})
        files.PushBack(file.GetFullPathName());
    return files;
}

String MaxReferencePages::xmlPageText(String const& name, String const& digest, String const& description,
                                      String const& seeAlso, StringArray const& attributes,
                                      OscDocumentation const& documentation)
{
    // Owns the element tree while it is turned into text. The overload called here, without a
    // folder, builds the tree and writes no file.
    std::unique_ptr<XmlElement> const root(
        GenerateXmlReferencePage(name, digest, description, seeAlso, attributes, documentation));
    String text = root->CreateDocument("<?xml-stylesheet href=\"./_c74_ref.xsl\" type=\"text/xsl\"?>\n\n", false, true,
                                       "UTF-8", 200);
    // The host's inline markup in the descriptions becomes real markup of the page.
    text.Replace("&lt;", "<");
    // Serializing escaped the tags in the descriptions; these two replacements undo that, so
    // "&lt;m&gt; rows &lt;/m&gt;" becomes "<m> rows </m>". They run over the whole document, so
    // the texts handed in must use angle brackets for well-formed tags alone.
    text.Replace("&gt;", ">");
    // Character references 246 and 228 are o and a with diaeresis; they become their two UTF-8
    // bytes, in keeping with the encoding named in the document's header.
    text.Replace("&#246;", "\xC3\xB6");
    text.Replace("&#228;", "\xC3\xA4");
    // The bytes up to the first zero byte, as the page is written.
    return String(std::string(text.c_str(), std::strlen(text.c_str())));
}

XmlElement* MaxReferencePages::GenerateXmlReferencePage(String const& name, String const& digest,
                                                        String const& description, String const& seeAlso,
                                                        StringArray const& attributes,
                                                        OscDocumentation const& documentation)
{
    // Held by a unique_ptr until the tree is complete, so an exception from one of the generate
    // functions below frees what was built; release then passes the tree to the caller.
    auto root = std::make_unique<XmlElement>("c74object");
    root->SetAttribute("name", name);
    root->SetAttribute("module", "vorta5");
    root->AddChildElement(TextElement("digest", digest));
    // Wraps the object's own name wherever it occurs in the description. The tags are plain text
    // here and are escaped on output, and turn into markup when xmlPageText undoes the escaping.
    root->AddChildElement(TextElement("description", description.Replacing(name, "<o>" + name + "</o>")));
    // The inlet, outlet and argument lists are written as empty elements; nothing handed to this
    // function describes them.
    root->AddChildElement(new XmlElement("inletlist"));
    root->AddChildElement(new XmlElement("outletlist"));
    root->AddChildElement(new XmlElement("objarglist"));
    root->AddChildElement(generateAttributesElement(attributes));
    root->AddChildElement(generateMethodsElement(documentation));
    root->AddChildElement(generateSeeAlsoElement(seeAlso));
    return root.release();
}

XmlElement* MaxReferencePages::generateAttributesElement(StringArray const& attributes)
{
    // Entries follow the order of the names handed in, less the hidden ones.
    auto list = std::make_unique<XmlElement>("attributelist");
    for (String const& name : attributes)
    {
        if (attributeShouldBeHidden(name))
            continue;
        String type, description, digest;
        // A name without a text of its own gives three empty strings. The attribute is still
        // listed, with an empty type, description and digest.
        getAttributeDescription(type, description, digest, name);
        auto* const attribute = new XmlElement("attribute");
        // Added to the list first and filled through the pointer afterwards.
        list->AddChildElement(attribute);
        attribute->SetAttribute("name", name);
        attribute->SetAttribute("type", type);
        attribute->SetAttribute("set", "1");
        attribute->SetAttribute("get", "1");
        attribute->SetAttribute("size", "1");
        attribute->AddChildElement(TextElement("description", description));
        attribute->AddChildElement(TextElement("digest", digest));
    }
    return list.release();
}

XmlElement* MaxReferencePages::generateMethodsElement(OscDocumentation const& documentation)
{
    auto list = std::make_unique<XmlElement>("methodlist");
    // One method element per documentation entry, in the order of the documentation; nothing is
    // filtered or merged here, unlike the attributes.
    for (unsigned long i = 0; i < documentation.GetNumEntries(); ++i)
    {
        OscDocumentation::Entry const& entry = documentation.GetEntry(i);
        auto* const method = new XmlElement("method");
        list->AddChildElement(method);
        method->SetAttribute("name", entry.GetPattenAsString());
        String const arguments = getArgumentText(entry.types);
        // An entry without arguments, whose types are empty or "[]", gets no arglist at all.
        // Otherwise the whole type text goes into the type of a single arg element, however many
        // arguments it names.
        if (arguments.IsNotEmpty())
        {
            auto* const argumentList = new XmlElement("arglist");
            method->AddChildElement(argumentList);
            auto* const argument = new XmlElement("arg");
            argumentList->AddChildElement(argument);
            argument->SetAttribute("type", arguments);
        }
        method->AddChildElement(TextElement("description", MethodDescription(entry.description)));
        // The description element is written even when it is empty, the digest just for an entry
        // with a title.
        if (entry.title.IsNotEmpty())
            method->AddChildElement(TextElement("digest", entry.title));
    }
    return list.release();
}

XmlElement* MaxReferencePages::generateSeeAlsoElement(String const& seeAlso)
{
    auto list = std::make_unique<XmlElement>("seealsolist");
    // Without see-also names the list stays empty, and the overview is not added either.
    if (seeAlso.IsEmpty())
        return list.release();
    StringArray items = SeeAlsoItems(seeAlso);
    // Added to the XML page alone: "a~, b~" gives three entries here and two in the LaTeX and
    // Markdown pages, which use SeeAlsoItems as it is.
    items.PushBack("vorta5.overview");
    for (String const& item : items)
    {
        auto* const element = new XmlElement("seealso");
        list->AddChildElement(element);
        element->SetAttribute("name", item);
    }
    return list.release();
}

// ---- attributes ----

void MaxReferencePages::getAttributeDescription(String& type, String& description, String& digest, String const& name)
{
    // Cleared first so that an unknown name yields empty strings and not whatever the caller's
    // variables held before.
    type = String();
    description = String();
    digest = String();

    // Opens the <m> tag and leaves it open; the texts appended to it start with " </m>". For
    // "rows" the result begins "The <m> rows </m> attribute represents the number of rows.".
    String const intro = "The <m> " + name;
    // For texts that mention the attribute once. The lambda captures by reference and sets the
    // three results directly.
    auto const oneText = [&](char const* typeText, String const& text, char const* digestText) {
        type = typeText;
        description = intro + text;
        digest = digestText;
    };
    // For texts that mention the attribute a second time: the first part has to end with an opened
    // "<m> " and the second to begin with " </m>", as the name is put between them.
    auto const twoTexts = [&](char const* typeText, String const& first, String const& second, char const* digestText) {
        type = typeText;
        description = intro + first + name + second;
        digest = digestText;
    };

    // Stays null for names that do not count channels, which sends them on to the chain of names
    // below. A name that does count them picks the word used in both texts: "sources" gives
    // "number of input channels", "channels" gives "number of input and output channels".
    char const* kind = nullptr;
    if (name == "inputs" || name == "inlets" || name == "sources")
        kind = "input";
    else if (name == "outputs" || name == "outlets" || name == "speakers")
        kind = "output";
    else if (name == "channels")
        kind = "input and output";
    if (kind != nullptr)
    {
        type = "int";
        description = intro + " </m> attribute represents the number of " + kind +
                      " channels of the object. This  attribute must be set in the object box, when the object is "
                      "instantiated; it can not be later set with a message, since  the number of signal inlets or "
                      "outlets can not be changed dynamically.";
        digest = String("number of ") + kind + " channels";
        return;
    }

    if (name == "rows")
        oneText("int", " </m> attribute represents the number of rows. It can not be changed dynamically.", "number of rows");
    else if (name == "cols")
        oneText("int", " </m> attribute represents the number of columns. It can not be changed dynamically.",
                "number of columns");
    else if (name == "rooms")
        oneText("int",
                " </m> attribute represents the number of shared late reverbs. It can not be changed dynamically.",
                "number of shared late reverbs");
    else if (name == "internals")
        twoTexts("int",
                 " </m> attribute represents the number of internal channels of the artificial reverberator. <br/> "
                 "Vorta uses a Feedback Delay Network (FDN) reverberator engine. <br/> Basically this can be seen as "
                 "an array of delay lines which are fed back into a mixing matrix. The <m> ",
                 " </m> attributes represents the size of the feedback matrix. <br/> Choosing the size of this matrix "
                 "is a trade-off between CPU consumption and the echo density. <br/> Increasing the size of the "
                 "matrix will generate a densier reverb tail at the expense of a higher CPU load. <br/> A typical "
                 "value of 8 is a good compromise between CPU load and natural sounding reverb. A value of 16 may be "
                 "useful especially when dealing with a very long reverberation time or with very percussive sound "
                 "(where a smaller FDN might sometimes sounds too poor). <br/> It is recommended not to use a value "
                 "below 6. ",
                 "number of internal (reverberation) channels");
    else if (name == "order")
        oneText("int",
                " </m> attribute represents the Ambisonic order of the stream. <br/>For 2D Ambisonic, the number of "
                "components is (2 x order+1).<br/>For 3D Ambisonic, the number of components is (order+1) x (order+1).",
                "Ambisonic order of the stream");
    else if (name == "beams")
        oneText("int", " </m> attribute represents the number of beamforming voices.", "number of beamforming voices");
    else if (name == "dimension")
        oneText("int", " </m> attribute represents the dimension of the Ambisonic stream: either 2D or 3D.",
                "dimension of the Ambisonic stream");
    else if (name == "embed")
        oneText("boolean",
                " </m> attribute allows to store the state of the object within the patcher. The complete state of "
                "the object is stored whenever the patcher is saved to disk. Upon loading the patcher or copying the "
                "object box, the state is restored.",
                "store state within the patcher");
    else if (name == "port")
    {
        // Set by hand because this text, like the one for "ip", does not start with the usual
        // introduction.
        type = "int";
        description = "Port number.";
        digest = "port number";
    }
    else if (name == "ip")
    {
        type = "string";
        description = "IP address.";
        digest = "IP address";
    }
    else if (name == "mc")
        twoTexts("int",
                 " </m> attribute enables multichannel patch-cord for this object (compatible with Max8 or higher). "
                 "Note that the <m> ",
                 kNotSettableByMessage, "multichannel patch-cord");
    else if (name == "initwith")
        twoTexts("string",
                 " </m> attribute can be used to specify the initial state of the object. You should provide a list "
                 "of comma-separated OSC commands. The list of messages should be quoted (with double-quotes). This is "
                 "similar to sending the list of commands via <o>loadbang</o> or <o>loadmess</o>.<br/> Have a look at "
                 "the <i>vorta5.tuto-osc-3.maxpat</i> example for further details.<br/> Note that the <m> ",
                 kNotSettableByMessage, "initial state of the object");
    else if (name == "mode")
        twoTexts("string",
                 " </m> attribute is used to specify the \"input type\" of each source. vorta5.vorta~ supports mono "
                 "and stereo input sources.<br/><br/> Note that the <m> ",
                 " </m> attribute cannot be set via message, <o>attrui</o> or inspector; it must be typed directly "
                 "within the object box.<br/><br/>Possible syntax:<br/>@mode \"mono\" : all sources are mono "
                 "(default)<br/>@mode \"stereo\" : all sources are stereo<br/>@mode \"mono mono stereo\" : a list of "
                 "modes for each of the 3 sources<br/>You can also use the shorthand notation : @mode \"m m "
                 "s\"<br/>@mode \"mono 2 stereo 1\" : 2 mono sources, followed by 1 stereo source<br/>You can also use "
                 "the shorthand notation : @mode \"m 2 s 1\"",
                 "source mode");
    else if (name == "parameter_enable")
        oneText("boolean",
                " </m> attribute is used for compatibility with snapshots. It can also be used to store the initial "
                "state of the object (see 'Initial Enable' in the Max inspector).",
                "compatibility with snapshots");
}

// The shared filter of the three page builders, so that an attribute is missing from either all
// pages or none.
bool MaxReferencePages::attributeShouldBeHidden(String const& name)
{
    for (char const* hidden : kHiddenAttributes)
        if (name == hidden)
            return true;
    // Covers a whole family by its prefix. "parameter_enable" has no leading underscore and is not
    // in the list, so it is shown, with the text given above.
    return name.StartsWith("_parameter_");
}

// ---- LaTeX and Markdown ----

bool MaxReferencePages::generateLaTeXReferencePage(File const& folder, String const& name, String const& digest,
                                                   String const& description, String const& seeAlso,
                                                   StringArray const& attributes, OscDocumentation const& documentation)
{
    // Replaces this one page on its own, outside the staged writing that GenerateXmlReferencePage
    // does for the three together.
    return WritePage(LaTeXPageFile(folder, name),
                     latexPageText(name, digest, description, seeAlso, attributes, documentation));
}

String MaxReferencePages::latexPageText(String const& name, String const& digest, String const& description,
                                        String const& seeAlso, StringArray const& attributes,
                                        OscDocumentation const& documentation)
{
    // Used twice below, as heading and as contents entry, so both are cleaned the same way.
    String const title = cleanForLaTeX(name) + " \\hspace{1cm} " + cleanForLaTeX(digest);
    PageWriter page;
    page.line("\\section*{" + title + "}");
    // A starred section does not enter the table of contents by itself, so the entry is added by
    // hand.
    page.line("\\addcontentsline{toc}{section}{" + title + "}");
    page.empty();
    page.line("\\subsection*{description}");
    // The name is wrapped before the cleaning because cleaning changes it: "reverb~" becomes
    // "reverb$\sim$\xspace" and would no longer be found. The \textbf command passes through,
    // since cleanForLaTeX leaves backslashes and braces alone.
    page.line(cleanForLaTeX(description.Replacing(name, "\\textbf{" + name + "}")));
    page.empty();
    page.line("\\subsection*{attributes}");
    page.empty();
    for (String const& attribute : attributes)
    {
        if (attributeShouldBeHidden(attribute))
            continue;
        String type, text, attributeDigest;
        getAttributeDescription(type, text, attributeDigest, attribute);
        page.empty();
        // The type needs no cleaning: getAttributeDescription sets it to int, boolean, string or
        // nothing.
        page.line("\\subsubsection*{@" + cleanForLaTeX(attribute) + "     [" + type + "]}");
        page.line(cleanForLaTeX(text));
    }
    page.empty();
    page.line("\\subsection*{methods}");
    page.empty();
    for (unsigned long i = 0; i < documentation.GetNumEntries(); ++i)
    {
        OscDocumentation::Entry const& entry = documentation.GetEntry(i);
        page.line(entry.GetPattenAsString() + ArgumentsColumn(entry.types) + cleanForLaTeX(entry.description) +
                  "\\newline");
    }
    page.line("\\subsection*{see also}");
    page.empty();
    StringArray const items = SeeAlsoItems(seeAlso);
    // LaTeX reports an error for an itemize environment without an item, so the environment is
    // left out when there are no names.
    if (!items.IsEmpty())
    {
        page.line("\\begin{itemize}");
        page.line("\\setlength{\\parskip}{0pt}");
        page.line("\\setlength{\\itemsep}{0pt plus 1pt}");
        for (String const& item : items)
            page.line("\\item " + cleanForLaTeX(item));
        page.line("\\end{itemize}");
    }
    return page.Text();
}

bool MaxReferencePages::generateMarkdownReferencePage(File const& folder, String const& name, String const& digest,
                                                      String const& description, String const& seeAlso,
                                                      StringArray const& attributes,
                                                      OscDocumentation const& documentation)
{
    // Like its LaTeX counterpart, writes one page and leaves the other two as they are.
    return WritePage(MarkdownPageFile(folder, name),
                     markdownPageText(name, digest, description, seeAlso, attributes, documentation));
}

String MaxReferencePages::markdownPageText(String const& name, String const& digest, String const& description,
                                           String const& seeAlso, StringArray const& attributes,
                                           OscDocumentation const& documentation)
{
    PageWriter page;
    page.line("# " + name + " : " + digest);
    page.empty();
    page.line("## description");
    // Double underscores set the object's name in bold.
    page.line(description.Replacing(name, "__" + name + "__"));
    page.empty();
    page.line("## attributes");
    page.empty();
    for (String const& attribute : attributes)
    {
        // Skipped before the heading is written, so a hidden attribute leaves no empty section
        // behind.
        if (attributeShouldBeHidden(attribute))
            continue;
        String type, text, attributeDigest;
        getAttributeDescription(type, text, attributeDigest, attribute);
        page.empty();
        page.line("###@" + attribute + "     [" + type + "]");
        page.line(cleanForMarkdown(text));
    }
    page.empty();
    page.line("## methods");
    page.empty();
    for (unsigned long i = 0; i < documentation.GetNumEntries(); ++i)
    {
        OscDocumentation::Entry const& entry = documentation.GetEntry(i);
        page.line(entry.GetPattenAsString() + ArgumentsColumn(entry.types) + cleanForMarkdown(entry.description) +
                  "</br>");
    }
    page.empty();
    page.line("## see also");
    page.empty();
    // With no names the loop does not run and the heading stands alone; a Markdown list needs no
    // surrounding lines that would have to be left out, as in LaTeX.
    for (String const& item : SeeAlsoItems(seeAlso))
        page.line("* " + cleanForMarkdown(item));
    return page.Text();
}

String MaxReferencePages::cleanForLaTeX(String const& text)
{
    // Applied from first to last over the whole text, so no replacement may contain a pattern that
    // comes after it: a "_" or "&" in an earlier result would be escaped again. "<m> a_b </m>"
    // becomes "\textit{ a\_b }". Backslashes and braces must stay out of the table, because
    // callers pass text that already holds commands. The \xspace command needs the xspace package
    // in the document that includes the page.
    static char const* const replacements[][2] = {
        {"<br/>", "\\newline "}, {"<m>", "\\textit{"}, {"</m>", "}"}, {"<o>", "\\textit{"}, {"</o>", "}"},
        {"<i>", "\\textit{"},    {"</i>", "}"},        {"~", "$\\sim$\\xspace"}, {"_", "\\_"},
        {"\xC3\xA4", "\\\"a"},   {"\xC3\xB6", "\\\"o"}, {"&", "\\&"},
    };
    String result = text;
    for (auto const& replacement : replacements)
        result.Replace(replacement[0], replacement[1]);
    return result;
}

String MaxReferencePages::cleanForMarkdown(String const& text)
{
    // The forms with a space come before the bare ones, so that the space inside the tag goes too:
    // "<m> rows </m>" becomes "*rows*". With the bare tags first it would be "* rows *", which
    // Markdown does not read as emphasis. A <br/> is not in the table and stays as inline HTML.
    static char const* const marks[] = {"<m> ", " </m>", "<m>", "</m>", "<o> ", " </o>",
                                        "<o>",  "</o>",  "<i> ", " </i>", "<i>", "</i>"};
    String result = text;
    for (char const* mark : marks)
        result.Replace(mark, "*");
    return result;
}

String MaxReferencePages::getArgumentText(String const& types)
{
    String text = types;
    // Tests for position 0, so a bracket further in stays. The two ends are handled independently
    // and lose at most one bracket each: "[float]" gives "float", "float" is unchanged, and "[]"
    // gives the empty text that callers take as no arguments.
    if (text.IndexOfFirstOccurence('[') == 0)
        text.RemoveFirstCharacters(1);
    if (text.EndsWith("]"))
        text.RemoveLastCharacter();
    return text;
}

} // namespace zsp
