#include "osc/ZspOscRefusalReason.h"

#include "osc/ZspOscBundle.h"
#include "osc/ZspOscDocumentation.h"
#include "osc/ZspOscMessage.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace zsp
{

namespace
{

// The argument kinds that documentation types name.
enum class Kind
{
    Number,
    Boolean,
    Integer,
    Text
};

struct Shape
{
    std::vector<Kind> kinds;
    bool more = false;  // "..." at the end: the last group may repeat
    bool known = false; // every part of the type text was understood
    String text;        // as the documentation (or the state) writes it
};

std::vector<std::string_view> SplitAddress(std::string_view text)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start < text.size())
    {
        size_t const slash = text.find('/', start + 1);
        size_t const end = slash == std::string_view::npos ? text.size() : slash;
        parts.push_back(text.substr(start, end - start));
        start = end;
    }
    return parts;
}

// The documented pattern names the message's address: same number of parts, each equal, or a
// placeholder ("/[index]") in the documentation, or a wildcard in the message. `indexed` tells
// whether a placeholder took a part of the message (an index that may be out of range).
bool NamesAddress(std::string_view documented, std::string_view address, bool* indexed = nullptr)
{
    std::vector<std::string_view> const a = SplitAddress(documented), b = SplitAddress(address);
    if (a.size() != b.size())
        return false;
    bool placeholders = false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        bool const placeholder = a[i].size() > 1 && a[i][1] == '[';
        bool const wildcard = b[i].find_first_of("*?[{") != std::string_view::npos;
        if (a[i] != b[i] && !placeholder && !wildcard)
            return false;
        placeholders = placeholders || (placeholder && a[i] != b[i]);
    }
    if (indexed != nullptr)
        *indexed = placeholders;
    return true;
}

Shape ShapeOfTypes(String const& types)
{
    Shape shape;
    shape.text = types;
    shape.known = true;
    std::string_view rest = types.ToStringView();
    while (!rest.empty())
    {
        if (rest == "...")
        {
            shape.more = true;
            break;
        }
        size_t const end = rest.find(']');
        if (rest.front() != '[' || end == std::string_view::npos)
        {
            shape.known = false;
            break;
        }
        std::string_view const word = rest.substr(1, end - 1);
        if (word == "number")
            shape.kinds.push_back(Kind::Number);
        else if (word == "boolean")
            shape.kinds.push_back(Kind::Boolean);
        else if (word == "int")
            shape.kinds.push_back(Kind::Integer);
        else if (word == "string")
            shape.kinds.push_back(Kind::Text);
        else
        {
            shape.known = false;
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return shape;
}

Shape ShapeOfStateMessage(OscMessage const& message)
{
    Shape shape;
    shape.known = true;
    for (unsigned long i = 0; i < message.GetNumArguments(); ++i)
    {
        switch (message.GetArgument(i).GetType())
        {
        case 'T':
        case 'F':
            shape.kinds.push_back(Kind::Boolean);
            shape.text << "[boolean]";
            break;
        case 's':
            shape.kinds.push_back(Kind::Text);
            shape.text << "[string]";
            break;
        default:
            shape.kinds.push_back(Kind::Number);
            shape.text << "[number]";
            break;
        }
    }
    return shape;
}

bool Fits(OscArgument const& argument, Kind kind)
{
    switch (kind)
    {
    case Kind::Number:
        return argument.IsNumber();
    case Kind::Boolean:
        return argument.IsBooleanWord() || argument.GetType() == 'i' || argument.GetType() == 'h';
    case Kind::Integer:
        return argument.GetType() == 'i' || argument.GetType() == 'h' ||
               (argument.IsNumber() && std::floor(argument.GetValueAsDouble()) == argument.GetValueAsDouble());
    case Kind::Text:
        return argument.GetType() == 's';
    }
    return false;
}

char const* Refusal(Kind kind)
{
    switch (kind)
    {
    case Kind::Number:
        return "not a number: ";
    case Kind::Boolean:
        return "not a boolean (true, false, 1 or 0): ";
    case Kind::Integer:
        return "not an integer: ";
    case Kind::Text:
        return "not a string: ";
    }
    return "";
}

String Expects(Shape const& shape)
{
    return shape.text.IsEmpty() ? String("expects no argument") : "expects " + shape.text;
}

// The empty text when the arguments have the shape.
String Mismatch(OscMessage const& message, Shape const& shape)
{
    if (!shape.known)
        return String();
    unsigned long const given = message.GetNumArguments();
    size_t const group = shape.kinds.size();
    bool const countFits = shape.more ? given >= group : given == group;
    if (!countFits)
        return "wrong number of arguments (" + String(static_cast<long long>(given)) + " given), " + Expects(shape);
    for (unsigned long i = 0; i < given && group > 0; ++i)
    {
        Kind const kind = shape.kinds[i < group ? i : group - 1];
        OscArgument const& argument = message.GetArgument(i);
        if (!Fits(argument, kind))
            return Refusal(kind) + argument.ToString() + " (" + Expects(shape) + ")";
    }
    return String();
}

} // namespace

String RefusalReason(OscMessage const& message, OscDocumentation const& documentation, OscBundle const& state)
{
    for (unsigned long i = 0; i < message.GetNumArguments(); ++i)
    {
        OscArgument const& argument = message.GetArgument(i);
        if (argument.IsNumber() && !std::isfinite(argument.GetValueAsDouble()))
            return "not a finite number: " + argument.ToString();
    }
    std::string_view const address = message.GetPattern().ToString().ToStringView();
    std::vector<Shape> shapes;
    bool indexed = false;
    for (unsigned long i = 0; i < documentation.GetNumEntries(); ++i)
    {
        OscDocumentation::Entry const& entry = documentation.GetEntry(i);
        bool entryIndexed = false;
        if (NamesAddress(entry.GetPattenAsString().ToStringView(), address, &entryIndexed))
        {
            shapes.push_back(ShapeOfTypes(entry.types));
            indexed = indexed || entryIndexed;
        }
    }
    if (shapes.empty())
    {
        OscBundle const flat = state.Flattened();
        for (OscBundle::Element const& element : flat)
        {
            OscMessage const* stated = element.GetMessage();
            if (stated != nullptr && NamesAddress(stated->GetPattern().ToString().ToStringView(), address))
            {
                shapes.push_back(ShapeOfStateMessage(*stated));
                break;
            }
        }
    }
    if (shapes.empty())
        return "unknown address";
    String first;
    for (Shape const& shape : shapes)
    {
        String const mismatch = Mismatch(message, shape);
        if (mismatch.IsEmpty())
        {
            // The shape fits: the handler refused the value itself, or the index of the address.
            String const what = indexed ? "index out of range or value not accepted" : "value not accepted";
            return shape.known ? what + " (" + Expects(shape) + ")" : what;
        }
        if (first.IsEmpty())
            first = mismatch;
    }
    return first;
}

} // namespace zsp
