// The OSC documentation the collections publish. Sources, loudspeakers and stereo pairs share
// one template of rows; HOA fields have two entries. The other kinds document nothing of their
// own (only the common vocabulary, when asked).
#include "newviewer/ViewerElements.h"

namespace viewer
{
namespace
{

// One bit per kind, so that a row can list several: docSource | docStereo is 5, which shares no
// bit with docSpeaker (2).
enum DocKinds : unsigned
{
    docSource = 1,
    docSpeaker = 2,
    docStereo = 4,
};

// One documented address with its texts cut where the element word goes, so that one row serves
// several kinds. The pointers refer to string literals and need no ownership.
struct DocRow
{
    // Appended to the root and "/[index]"; "/yaw" becomes "/source/[index]/yaw" for sources.
    char const* suffix;
    char const* types;
    char const* descriptionStart; // followed by the element word
    char const* descriptionEnd;   // after the element word
    char const* titleStart;       // followed by the element word; null for no title
    // Read only when titleStart is not null, so rows without a title leave both null.
    char const* titleEnd;
    // Mask of DocKinds bits; a row whose mask lacks the requested kind is left out.
    unsigned kinds;
};

// Rows in their published order; the plural "/level" row is added last, the position block
// after "/level".
DocRow const collectionDocRows[] = {
    {"/visible", "b", "set the visibility of the i-th ", "", "set ", " visible", docSource | docSpeaker | docStereo},
    {"/editable", "b", "set the editability of the i-th ", "", "set ", " editable", docSource | docSpeaker | docStereo},
    {"/select", "b", "select the i-th ", "", "select ", "", docSource | docSpeaker | docStereo},
    {"/mute", "b", "mute the i-th ", "", "mute ", "", docSource},
    {"/color", "[color]", "set the color of the i-th ", "", "set ", " color", docSource | docSpeaker | docStereo},
    {"/proportion", "n", "set the proportion the i-th ", "", "set ", " proportion", docSource | docSpeaker | docStereo},
    {"/constraint/circular", "b", "set the circular constraints for the i-th ", "", nullptr, nullptr,
     docSource | docSpeaker | docStereo},
    {"/label", "s", "set the label for the i-th ", "", "set ", " label", docSource | docSpeaker | docStereo},
    {"/label/visible", "b", "set the visibility for the label for the i-th ", "", nullptr, nullptr,
     docSource | docSpeaker | docStereo},
    {"/label/color", "[color]", "set the color for the label for the i-th ", "", nullptr, nullptr,
     docSource | docSpeaker | docStereo},
    {"/label/justification", "s", "set the text justification for the label for the i-th ", "", nullptr, nullptr,
     docSource | docSpeaker | docStereo},
    {"/vumeter/visible", "b", "set the visibility for the vumeter for the i-th ", "", nullptr, nullptr,
     docSource | docSpeaker | docStereo},
    {"/level", "n", "set the vumeter level (in dB) for the i-th ", "", nullptr, nullptr, docSource | docSpeaker | docStereo},
};

// Kept apart from the first table because the position block is inserted between the two.
// "/tofront" is listed twice on purpose, once without an argument and once with a boolean that
// chooses front or back. Loudspeakers take only the last three rows.
DocRow const collectionDocRowsAfterPositions[] = {
    {"/aperture", "n", "set the aperture of the i-th ", "", "set ", " aperture", docSource | docStereo},
    {"/aperture/visible", "b", "set the visibility for the aperture of the i-th ", "", nullptr, nullptr, docSource | docStereo},
    {"/aperture/color", "[color]", "set the color for the aperture of the i-th ", "", nullptr, nullptr, docSource | docStereo},
    {"/yaw/mode", "s", "set the yaw mode of the i-th ", "", nullptr, nullptr, docSource | docStereo},
    {"/yaw", "n", "set the yaw angle (in deg) of the i-th ", ", using Euler zyx convention", "set ", " yaw",
     docSource | docStereo},
    {"/pitch", "n", "set the pitch angle (in deg) of the i-th ", ", using Euler zyx convention", "set ", " pitch",
     docSource | docStereo},
    {"/roll", "n", "set the roll angle (in deg) of the i-th ", ", using Euler zyx convention", "set ", " roll",
     docSource | docStereo},
    {"/orientation", "nnnn", "set the orientation quaternion (xyzw) of the i-th ", "", "set ", " orientation",
     docSource | docStereo},
    {"/history/visible", "b", "set the visibility for the history of the i-th ", "", nullptr, nullptr, docSource},
    {"/history/color", "[color]", "set the color for the history of the i-th ", "", nullptr, nullptr, docSource},
    {"/history/thickness", "n", "set the line thickness for the history of the i-th ", "", nullptr, nullptr, docSource},
    {"/history/size", "u", "set the (past) size for the history of the i-th ", "", nullptr, nullptr, docSource},
    {"/history/clear", "", "clear the history of the i-th ", "", nullptr, nullptr, docSource},
    {"/tofront", "", "bring the i-th ", " to the front of its siblings", nullptr, nullptr, docSource | docSpeaker},
    {"/toback", "", "bring the i-th ", " to the back of its siblings", nullptr, nullptr, docSource | docSpeaker},
    {"/tofront", "b", "bring the i-th ", " to the front or back of its siblings", nullptr, nullptr,
     docSource | docSpeaker},
};

// Builds the rows for one kind in published order: count, first table, positions, second table,
// plural level. `kind` has to be a single bit, because a combination would match no case of the
// switch and lose the position block. `word` goes into the texts, `root` and `plural` into the
// addresses.
zsp::OscDocumentation collectionDocumentation(DocKinds kind, char const* word, char const* root, char const* plural)
{
    zsp::String const w(word);
    // Stereo pairs get no titles at all, even from rows that have title texts.
    bool const titled = kind != docStereo;
    // Joins "set ", the word and " visible" into "set source visible". The null test comes first,
    // so no string is built from a null pointer.
    auto title = [&](char const* start, char const* end) {
        return titled && start != nullptr ? zsp::String(start) + w + zsp::String(end) : zsp::String();
    };
    // The row count is passed along because an array handed over as a pointer loses its size; the
    // callers use std::size, so added rows are picked up without further change.
    auto addRows = [&](zsp::OscDocumentation& d, DocRow const* rows, unsigned long count) {
        for (unsigned long i = 0; i < count; ++i)
        {
            DocRow const& r = rows[i];
            if ((r.kinds & kind) == 0)
                continue;
            // For sources the yaw row gives the description "set the yaw angle (in deg) of the
            // i-th source, using Euler zyx convention" and the title "set source yaw".
            d.Add(zsp::OscAddressPattern(zsp::String(root) + "/[index]" + r.suffix), zsp::String(r.types),
                  zsp::String(r.descriptionStart) + w + zsp::String(r.descriptionEnd), title(r.titleStart, r.titleEnd));
        }
    };

    zsp::OscDocumentation d;
    // The trailing "s" forms the plural in both texts: "set the number of sources" and "number of
    // sources". A new word must therefore take a regular plural.
    d.Add(zsp::OscAddressPattern(zsp::String(root) + "/number"), zsp::String("u"), "set the number of " + w + "s",
          title("number of ", "s"));
    addRows(d, collectionDocRows, std::size(collectionDocRows));
    // Sources and loudspeakers take a ready-made position block from OscDocumentation, while
    // stereo pairs list their addresses here.
    switch (kind)
    {
    case docSource: d.Add(zsp::OscDocumentation::GetSourcePositionDoc()); break;
    case docSpeaker: d.Add(zsp::OscDocumentation::GetSpeakerPositionDoc()); break;
    case docStereo:
    {
        // Pairs of address suffix and argument types. The loop below gives all of them the same
        // description and no title.
        static char const* const suffixes[][2] = {
            {"/xyz", "nnn"}, {"/xy", "nn"},  {"/x", "n"},    {"/y", "n"},     {"/z", "n"},       {"/aed", "nnn"},
            {"/ade", "nnn"}, {"/ae", "nn"},  {"/ad", "nnn"}, {"/az", "n"},    {"/azim", "n"},    {"/elev", "n"},
            {"/dist", "n"},  {"/azim++", "n"}, {"/elev++", "n"}, {"/dist++", "n"}, {"/dist*=", "n"}};
        for (auto const& s : suffixes)
            d.Add(zsp::OscAddressPattern(zsp::String(root) + "/[index]" + s[0]), zsp::String(s[1]),
                  "set the position of the i-th StereoPair", zsp::String());
        break;
    }
    }
    addRows(d, collectionDocRowsAfterPositions, std::size(collectionDocRowsAfterPositions));
    // Documents the list that CollectionBase::processListUnder spreads over the meters. That
    // method accepts "/levels" as well, but only "/level" is published here.
    d.Add(zsp::OscAddressPattern(zsp::String(plural) + "/level"), zsp::String("nnnn..."),
          "set the vumeter levels (in dB) for all " + w + "s", zsp::String());
    return d;
}

} // namespace

// The parameter is unnamed because the result does not depend on it; loudspeakers, stereo pairs
// and HOA fields do the same.
zsp::OscDocumentation Sources::GetOscDocumentation(bool) const
{
    return collectionDocumentation(docSource, "source", "/source", "/sources");
}

zsp::OscDocumentation Speakers::GetOscDocumentation(bool) const
{
    return collectionDocumentation(docSpeaker, "speaker", "/speaker", "/speakers");
}

zsp::OscDocumentation StereoPairs::GetOscDocumentation(bool) const
{
    // The word and the root differ here: texts say "StereoPair", addresses say "/stereo".
    return collectionDocumentation(docStereo, "StereoPair", "/stereo", "/stereos");
}

// Written out by hand, since the shared template would add many rows beyond the two listed here.
// Neither entry has a title.
zsp::OscDocumentation HoaFields::GetOscDocumentation(bool) const
{
    zsp::OscDocumentation d;
    d.Add(zsp::OscAddressPattern("/hoa/number"), zsp::String("u"), "set the number of HOA fields", zsp::String());
    d.Add(zsp::OscAddressPattern("/hoa/[index]/yaw"), zsp::String("n"), "set the yaw angle of the i-th HOA field",
          zsp::String());
    return d;
}

// Kinds without documentation of their own: the common vocabulary when asked.
#define ZORVO_VIEWER_BASE_DOCUMENTATION(Name)                                                                          \
    zsp::OscDocumentation Name::GetOscDocumentation(bool withCommonMessages) const                                    \
    {                                                                                                                  \
        return zsp::OscInterface::GetOscDocumentation(withCommonMessages);                                            \
    }
// The collection macro in the header declares this override for every kind, so each one needs a
// definition even when it adds nothing. Naming zsp::OscInterface in the call bypasses virtual
// dispatch; an unqualified call would come back to the same method without end.
ZORVO_VIEWER_BASE_DOCUMENTATION(Subwoofers)
ZORVO_VIEWER_BASE_DOCUMENTATION(Smartphones)
ZORVO_VIEWER_BASE_DOCUMENTATION(Microphones)
ZORVO_VIEWER_BASE_DOCUMENTATION(Anchors)
ZORVO_VIEWER_BASE_DOCUMENTATION(Eigenmikes)
#undef ZORVO_VIEWER_BASE_DOCUMENTATION

} // namespace viewer
