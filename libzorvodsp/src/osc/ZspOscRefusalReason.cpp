/*
 * Puts into words why a message was refused. Documented type texts and the arguments of the
 * current state are both turned into a Shape, a list of argument kinds with the text to show for
 * it; the OscRefusalShapes constructor does this ahead of time because it allocates. The noexcept
 * functions then only read those shapes and write through a BoundedText over the caller's string.
 * A reason is sought in a fixed order: a number that is not finite, an unknown address, arguments
 * that do not fit, and finally a value that fits but was not accepted. AppendArgumentsMisfit makes
 * the same comparison straight from a type text, with the kinds in a local array.
 */
#include "osc/ZspOscRefusalReason.h"

#include "common/ZspBoundedText.h"

#include "osc/ZspOscBundle.h"
#include "osc/ZspOscDocumentation.h"
#include "osc/ZspOscMessage.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace zsp
{

namespace
{

using Kind = OscRefusalShapes::Kind;
using Shape = OscRefusalShapes::Shape;

// An argument as OscArgument::ToString writes it: numbers as String writes them ("%g" with six
// significant digits, fixed notation with six decimals when that shows a letter), strings
// between double quotes (a double quote inside becomes a space, a line break "\n").
void AppendArgument(OscArgument const& argument, BoundedText& out) noexcept
{
    switch (argument.GetType())
    {
    case 'i':
        out << static_cast<long long>(argument.GetInt32());
        return;
    case 'h':
        out << argument.GetInt64();
        return;
    case 'f':
    case 'd':
    {
        double const value = argument.GetValueAsDouble();
        // Large enough for any double in fixed notation: the largest has 309 digits before the
        // point, and a sign, the point and six decimals bring it to 317 characters.
        char digits[400];
        auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6).ptr;
        // A letter means an exponent, or a value such as "inf". 1234.5 stays "1234.5", while
        // 1000000 first gives "1e+06" and is written again as "1000000.000000".
        if (std::any_of(digits, end, [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }))
            end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6).ptr;
        out << std::string_view(digits, static_cast<std::size_t>(end - digits));
        return;
    }
    case 's':
        out << '"';
        for (char const c : argument.GetValueAsString().ToStringView())
        {
            if (c == '"')
                out << ' ';
            else if (c == '\n')
                out << "\\n";
            else
                out << c;
        }
        out << '"';
        return;
    case 'T':
        out << "true";
        return;
    case 'F':
        out << "false";
        return;
    // Arguments of other types write nothing, which is why AppendArguments has to remove trailing
    // spaces.
    default:
        return;
    }
}

// The parts of an address, "/a/b/c" read as "/a", "/b", "/c".
class AddressParts
{
public:
    // Keeps a view and copies nothing, so the text must outlive the object.
    explicit AddressParts(std::string_view text) noexcept : m_rest(text) {}
    bool Next(std::string_view& part) noexcept
    {
        if (m_rest.empty())
            return false;
        // The search starts at 1 to step over the part's own leading slash. In "/a/b" it finds
        // position 2, giving "/a" and leaving "/b". Every part therefore has at least one
        // character, so repeated calls come to an end.
        std::size_t const slash = m_rest.find('/', 1);
        std::size_t const end = slash == std::string_view::npos ? m_rest.size() : slash;
        part = m_rest.substr(0, end);
        m_rest.remove_prefix(end);
        return true;
    }

private:
    std::string_view m_rest;
};

// The documented pattern names the message's address: same number of parts, each equal, or a
// placeholder ("/[index]") in the documentation, or a wildcard in the message. `indexed` tells
// whether a placeholder took a part of the message (an index that may be out of range).
bool NamesAddress(std::string_view documented, std::string_view address, bool* indexed = nullptr) noexcept
{
    AddressParts a(documented), b(address);
    std::string_view x, y;
    bool placeholders = false;
    for (;;)
    {
        // Both sides advance before they are compared, so an address that ends earlier than the
        // other is noticed: "/a/b" does not name "/a/b/c".
        bool const moreA = a.Next(x), moreB = b.Next(y);
        if (moreA != moreB)
            return false;
        if (!moreA)
            break;
        // Position 0 holds the slash, so the bracket of a placeholder is at position 1.
        bool const placeholder = x.size() > 1 && x[1] == '[';
        bool const wildcard = y.find_first_of("*?[{") != std::string_view::npos;
        if (x != y && !placeholder && !wildcard)
            return false;
        // Counts only a placeholder that stood for a different text: "/source/[index]/aed" against
        // "/source/99/aed" sets it, a part that is literally the same does not.
        placeholders = placeholders || (placeholder && x != y);
    }
    // Written only on success. After a false return the caller's flag still has the value it was
    // given.
    if (indexed != nullptr)
        *indexed = placeholders;
    return true;
}

// The kinds a documentation's type text names ("[number][boolean]...", "[quaternion]" for four
// numbers), handed to `push` one by one; false at a part it does not understand (or when `push`
// refuses one). `more` tells whether the text ends with "...".
template <typename Push>
bool ParseTypes(std::string_view rest, Push&& push, bool& more) noexcept
{
    more = false;
    // An empty text passes straight through and succeeds with no kinds, which means that no
    // argument is expected. When parsing fails midway, the kinds already pushed remain, so callers
    // must go by the result and not by the kinds.
    while (!rest.empty())
    {
        // Recognised only as the whole remaining text, so dots anywhere but at the end make the
        // parse fail.
        if (rest == "...")
        {
            more = true;
            return true;
        }
        size_t const end = rest.find(']');
        if (rest.front() != '[' || end == std::string_view::npos)
            return false;
        // For "[number]" the closing bracket is at 7, and the six characters from position 1 are
        // the word.
        std::string_view const word = rest.substr(1, end - 1);
        bool pushed = true;
        if (word == "number")
            pushed = push(Kind::Number);
        else if (word == "boolean")
            pushed = push(Kind::Boolean);
        else if (word == "int")
            pushed = push(Kind::Integer);
        else if (word == "string")
            pushed = push(Kind::Text);
        else if (word == "quaternion")
            for (int i = 0; i < 4 && pushed; ++i)
                pushed = push(Kind::Number);
        else
            return false;
        if (!pushed)
            return false;
        rest.remove_prefix(end + 1);
    }
    return true;
}

// The text is kept even if it cannot be parsed; `known` then stays false and the shape is not used
// to judge arguments.
Shape ShapeOfTypes(String const& types)
{
    Shape shape;
    shape.text = types.GetStdString();
    shape.known = ParseTypes(
        types.ToStringView(),
        [&](Kind kind) {
            shape.kinds.push_back(kind);
            return true;
        },
        shape.more);
    return shape;
}

// A shape read without allocating: the kinds in fixed storage, the text the caller's.
struct ShapeView
{
    // Borrowed, like the text: the Shape or array behind the view must stay alive and unchanged
    // while it is used.
    Kind const* kinds = nullptr;
    size_t count = 0;
    bool more = false;
    bool known = false;
    std::string_view text;
};

ShapeView ViewOf(Shape const& shape) noexcept
{
    // The values are given in the order of ShapeView's fields, so reordering those fields means
    // changing this line too.
    return {shape.kinds.data(), shape.kinds.size(), shape.more, shape.known, shape.text};
}

// Takes a message of the state as the example of what its address expects: arguments 0.5 and true
// give the kinds Number and Boolean and the text "[number][boolean]". Types other than booleans
// and strings count as numbers.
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
            shape.text += "[boolean]";
            break;
        case 's':
            shape.kinds.push_back(Kind::Text);
            shape.text += "[string]";
            break;
        default:
            shape.kinds.push_back(Kind::Number);
            shape.text += "[number]";
            break;
        }
    }
    return shape;
}

bool Fits(OscArgument const& argument, Kind kind) noexcept
{
    switch (kind)
    {
    case Kind::Number:
        return argument.IsNumber();
    case Kind::Boolean:
        return argument.IsBooleanWord() || argument.GetType() == 'i' || argument.GetType() == 'h';
    case Kind::Integer:
        // A number of another type also fits if it is whole: 3.0 does, 3.5 does not.
        return argument.GetType() == 'i' || argument.GetType() == 'h' ||
               (argument.IsNumber() && std::floor(argument.GetValueAsDouble()) == argument.GetValueAsDouble());
    case Kind::Text:
        return argument.GetType() == 's';
    }
    return false;
}

// Each text ends in a colon and a space because AppendMisfit writes the offending argument
// directly after it.
char const* Refusal(Kind kind) noexcept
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

void AppendExpects(ShapeView const& shape, BoundedText& out) noexcept
{
    if (shape.text.empty())
        out << "expects no argument";
    else
        out << "expects " << shape.text;
}

// The arguments do not have the shape: the count, or the first argument of another kind. Null
// when they have it (or the shape is not known).
enum class Misfit
{
    None,
    Count,
    Argument
};

// Sets `at` only when it returns Misfit::Argument. A shape that is not known gives None, so an
// unreadable type text does not lead to a complaint about the arguments.
Misfit MisfitOf(OscMessage const& message, ShapeView const& shape, unsigned long& at) noexcept
{
    if (!shape.known)
        return Misfit::None;
    unsigned long const given = message.GetNumArguments();
    size_t const group = shape.count;
    // With "..." the listed kinds are the minimum, otherwise the count must be exact.
    bool const countFits = shape.more ? given >= group : given == group;
    if (!countFits)
        return Misfit::Count;
    // The test for an empty group keeps group - 1 below from wrapping round; a text of just "..."
    // accepts any arguments.
    for (unsigned long i = 0; i < given && group > 0; ++i)
    {
        // Arguments beyond the list repeat its last kind, not the whole list. With
        // "[number][boolean]..." the third argument is checked against index 1, Boolean.
        Kind const kind = shape.kinds[i < group ? i : group - 1];
        if (!Fits(message.GetArgument(i), kind))
        {
            at = i;
            return Misfit::Argument;
        }
    }
    return Misfit::None;
}

// To be called only with a misfit that MisfitOf has found, together with the `at` it set.
void AppendMisfit(OscMessage const& message, ShapeView const& shape, Misfit misfit, unsigned long at,
                  BoundedText& out) noexcept
{
    if (misfit == Misfit::Count)
    {
        out << "wrong number of arguments (" << static_cast<long long>(message.GetNumArguments()) << " given), ";
        AppendExpects(shape, out);
        return;
    }
    size_t const group = shape.count;
    // Picks the kind by the same rule as MisfitOf, so the text names the kind that failed. The
    // group cannot be empty here, because Misfit::Argument arises only when there are kinds.
    out << Refusal(shape.kinds[at < group ? at : group - 1]);
    AppendArgument(message.GetArgument(at), out);
    out << " (";
    AppendExpects(shape, out);
    out << ')';
}

void AppendReason(OscMessage const& message, OscRefusalShapes const& shapes, BoundedText& out) noexcept
{
    // Checked before the address and the shapes: a NaN or infinity is still a number by type, so
    // it could fit a shape and end up with a less exact reason.
    for (unsigned long i = 0; i < message.GetNumArguments(); ++i)
    {
        OscArgument const& argument = message.GetArgument(i);
        if (argument.IsNumber() && !std::isfinite(argument.GetValueAsDouble()))
        {
            out << "not a finite number: ";
            AppendArgument(argument, out);
            return;
        }
    }
    std::string_view const address = message.GetPattern().ToString().ToStringView();
    // Every documented entry naming the address, in order; else the first address of the state.
    bool indexed = false;
    bool named = false;
    // Goes through all the entries instead of stopping at the first, since the same address may be
    // documented several times and any of them may hold the placeholder.
    for (OscRefusalShapes::Entry const& entry : shapes.Documented())
    {
        bool entryIndexed = false;
        if (NamesAddress(entry.pattern, address, &entryIndexed))
        {
            named = true;
            indexed = indexed || entryIndexed;
        }
    }
    // Hands the candidate shapes to `visit` until it returns true. Documented entries take
    // precedence: once one names the address, the state is not consulted, even if none of the
    // documented shapes fits.
    auto const first = [&](auto&& visit) {
        if (named)
        {
            for (OscRefusalShapes::Entry const& entry : shapes.Documented())
                if (NamesAddress(entry.pattern, address) && visit(entry.shape))
                    return;
            return;
        }
        for (OscRefusalShapes::Entry const& entry : shapes.Stated())
            if (NamesAddress(entry.pattern, address))
            {
                visit(entry.shape);
                return;
            }
    };
    // Both point into `shapes`, which the caller keeps alive during the call, so no shape is
    // copied.
    Shape const* fitting = nullptr;
    Shape const* firstMisfit = nullptr;
    unsigned long firstAt = 0;
    Misfit firstKind = Misfit::None;
    bool any = false;
    first([&](Shape const& shape) {
        any = true;
        unsigned long at = 0;
        Misfit const misfit = MisfitOf(message, ViewOf(shape), at);
        if (misfit == Misfit::None)
        {
            fitting = &shape;
            return true;
        }
        // Only the first misfit is kept, so if several documented forms all fail, the reason
        // describes the one listed first. A later form that fits still overrides it.
        if (firstMisfit == nullptr)
        {
            firstMisfit = &shape;
            firstAt = at;
            firstKind = misfit;
        }
        return false;
    });
    if (!any)
    {
        out << "unknown address";
        return;
    }
    if (fitting != nullptr)
    {
        // The shape fits: the handler refused the value itself, or the index of the address.
        out << (indexed ? "index out of range or value not accepted" : "value not accepted");
        // A shape whose types could not be read also counts as fitting, but it has no reliable
        // expectation to quote.
        if (fitting->known)
        {
            out << " (";
            AppendExpects(ViewOf(*fitting), out);
            out << ')';
        }
        return;
    }
    // firstMisfit is set here: at least one shape was visited and none fitted, so the first visit
    // recorded it.
    AppendMisfit(message, ViewOf(*firstMisfit), firstKind, firstAt, out);
}

} // namespace

OscRefusalShapes::OscRefusalShapes(OscDocumentation const& documentation, OscBundle const& state)
{
    for (unsigned long i = 0; i < documentation.GetNumEntries(); ++i)
    {
        OscDocumentation::Entry const& entry = documentation.GetEntry(i);
        documented.push_back({entry.GetPattenAsString().GetStdString(), ShapeOfTypes(entry.types)});
    }
    // Held in a local because the loop reads messages that belong to it; what is stored are copies
    // of the address text and a new shape. Flattening brings the messages of nested bundles into
    // the same loop.
    OscBundle const flat = state.Flattened();
    for (OscBundle::Element const& element : flat)
        if (OscMessage const* message = element.GetMessage())
            stated.push_back({message->GetPattern().ToString().GetStdString(), ShapeOfStateMessage(*message)});
}

String RefusalReason(OscMessage const& message, OscDocumentation const& documentation, OscBundle const& state)
{
    OscRefusalShapes const shapes(documentation, state);
    // Room for the whole reason: the texts it quotes (the expected shapes, one argument) fit.
    std::size_t room = 1024;
    // A string argument may double in length, since each line break is written as two characters.
    for (unsigned long i = 0; i < message.GetNumArguments(); ++i)
        room += 2 * message.GetArgument(i).GetValueAsString().ToStringView().size();
    for (auto const* entries : {&shapes.Documented(), &shapes.Stated()})
        for (OscRefusalShapes::Entry const& entry : *entries)
            room = std::max(room, 1024 + entry.shape.text.size());
    String text;
    text.GetStdString().reserve(room);
    AppendRefusalReason(message, shapes, text);
    return text;
}

// Takes shapes built beforehand, so one OscRefusalShapes can serve many messages without being
// built again for each.
void AppendRefusalReason(OscMessage const& message, OscRefusalShapes const& shapes, String& text) noexcept
{
    BoundedText out(text.GetStdString());
    AppendReason(message, shapes, out);
}

// Returns true only when it has written a misfit. False means that the arguments fit or that the
// type text could not be used.
bool AppendArgumentsMisfit(OscMessage const& message, std::string_view types, BoundedText& out) noexcept
{
    // Room for 16 kinds, or four quaternions. A text that names more makes the push refuse, the
    // shape counts as not known, and no misfit is reported.
    std::array<Kind, 16> kinds{};
    ShapeView shape;
    shape.kinds = kinds.data();
    shape.text = types;
    shape.known = ParseTypes(
        types,
        [&](Kind kind) {
            if (shape.count == kinds.size())
                return false;
            kinds[shape.count++] = kind;
            return true;
        },
        shape.more);
    unsigned long at = 0;
    Misfit const misfit = MisfitOf(message, shape, at);
    if (misfit == Misfit::None)
        return false;
    AppendMisfit(message, shape, misfit, at, out);
    return true;
}

void AppendArguments(OscMessage const& message, BoundedText& out) noexcept
{
    // The arguments one space apart, trailing spaces removed (an argument written as nothing).
    std::string& text = out.Text();
    // The trimming below stops here, so text that was already in the output, such as the space
    // AppendRefusalLine writes first, is left alone.
    std::size_t const start = text.size();
    for (unsigned long i = 0; i < message.GetNumArguments(); ++i)
    {
        if (i > 0)
            out << ' ';
        AppendArgument(message.GetArgument(i), out);
    }
    while (text.size() > start && text.back() == ' ')
        text.pop_back();
}

// Writes a line such as: when processing "/a 1 2". Reason: unknown address. The caller's own
// reason takes precedence over one worked out from the shapes; with neither, the line ends after
// the closing quote.
void AppendRefusalLine(OscMessage const& message, OscRefusalShapes const* shapes, String& text,
                       std::string_view ownReason) noexcept
{
    BoundedText out(text.GetStdString());
    out << "when processing \"" << message.GetPattern().ToString().ToStringView();
    // The separating space is written only when arguments follow, so a bare address is quoted
    // without a trailing space.
    if (message.GetNumArguments() != 0)
    {
        out << ' ';
        AppendArguments(message, out);
    }
    out << '"';
    if (!ownReason.empty())
        out << ". Reason: " << ownReason;
    else if (shapes != nullptr)
    {
        out << ". Reason: ";
        AppendReason(message, *shapes, out);
    }
}

} // namespace zsp
