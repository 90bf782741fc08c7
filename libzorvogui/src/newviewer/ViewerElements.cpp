/*
 * Draws loudspeakers, subwoofers and anchors, and runs the numbered collections that own the
 * elements of each kind. A message entering a collection is tried first as a count, then as a list
 * for the whole kind, then as a deletion, and last it is handed to the elements its index part
 * names. The `elements` vector owns the elements and sets their order, while the index lists
 * derived from it have to be rebuilt after every insertion or removal and before anyone is
 * notified. Changes go out through the per-kind notify methods near the end, which choose between
 * a bundle, a list or nothing.
 */
#include "newviewer/ViewerElements.h"
#include "newviewer/ViewerMultiView.h"

#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerLegend.h"
#include "newviewer/ViewerOscArguments.h"
#include "utils/VortaSpeakers.h"

#include <algorithm>
#include <cmath>

namespace viewer
{

// ---- kinds ----

namespace
{

// The loudspeaker and subwoofer icon: a square of side D around the screen position, then, when
// selected, the red frame and the position text.
void paintLoudspeakerIcon(ElementOnVortaViewer const& e, juce::Graphics& g, float D)
{
    // With D = 50 the filled square is inset by 4 on each side, so it is 42 wide inside a 50 wide
    // box. The selection frame uses the full box and therefore surrounds the icon without covering
    // it.
    juce::Point<float> const c = e.GetScreenPosition();
    juce::Rectangle<float> const box(c.x - D / 2.0f, c.y - D / 2.0f, D, D);
    g.setColour(e.GetColor());
    g.fillRoundedRectangle(box.reduced(D * 0.08f), D * 0.08f);
    // The outline is derived from the fill colour, so it stays visible on the initial black as
    // well as on a light colour set later.
    g.setColour(e.GetColor().contrasting(0.3f));
    g.drawRoundedRectangle(box.reduced(D * 0.08f), D * 0.08f, 1.0f);
    if (!e.IsSelected())
        return;
    g.setColour(juce::Colours::red);
    g.drawRoundedRectangle(box, 2.0f, 2.0f);
    g.setColour(juce::Colours::white);
    zgui::SetDefaultFont(g, 10.0);
    // The text area is 100 by 20 pixels, centred under the box. For a centre at (200, 100) and D =
    // 40 it spans x 150 to 250 and y 120 to 140.
    g.drawText(e.GetTextFromPosition(e.GetPosition()),
               juce::Rectangle<int>(static_cast<int>(c.x) - 50, static_cast<int>(c.y) + static_cast<int>(D / 2.0f), 100, 20),
               juce::Justification::centred, false);
}

} // namespace

Speaker::Speaker(ViewerComponent& view, unsigned int i) : ElementOnVortaViewer(view, speaker, i)
{
    SetColor(juce::Colours::black, false);
    // Meter and label can each be null, hence the separate tests. The meter is raised first and
    // the label second, so the label ends on top where they overlap.
    if (vumeter != nullptr)
        vumeter->toFront(false);
    if (label != nullptr)
        label->toFront(false);
}

void Speaker::paint(juce::Graphics& g)
{
    // The emphasis factor scales D itself, so the icon, its selection frame and the offset of the
    // position text grow together.
    float const D = static_cast<float>(GetIconSize() * viewer.GetEmphasis().GetEmphasisFactor(*this));
    paintLoudspeakerIcon(*this, g, D);
}

Subwoofer::Subwoofer(ViewerComponent& view, unsigned int i) : ElementOnVortaViewer(view, subwoofer, i)
{
    SetColor(juce::Colours::black, false);
    if (vumeter != nullptr)
        vumeter->toFront(false);
    if (label != nullptr)
        label->toFront(false);
}

void Subwoofer::paint(juce::Graphics& g) { paintLoudspeakerIcon(*this, g, static_cast<float>(GetIconSize())); }

Anchor::Anchor(ViewerComponent& view, unsigned int i) : ElementOnVortaViewer(view, anchor, i)
{
    SetColor(juce::Colours::black, false);
    if (label != nullptr)
        label->toFront(false);
}

void Anchor::paint(juce::Graphics& g)
{
    // h is the length of one arm: an icon size of 20 gives arms of 10 and a cross 20 pixels
    // across.
    float const h = static_cast<float>(GetIconSize()) * 0.5f;
    g.setColour(color);
    g.drawVerticalLine(static_cast<int>(screenPosition.x), screenPosition.y - h, screenPosition.y + h);
    g.drawHorizontalLine(static_cast<int>(screenPosition.y), screenPosition.x - h, screenPosition.x + h);
}

// ---- the collection ----

CollectionBase::CollectionBase(ViewerComponent& v) : viewer(v) { setInterceptsMouseClicks(false, true); }

// The children leave from the last, each in one step; an element that left its collection by
// itself, first to last, moved all the others down each time.
CollectionBase::~CollectionBase() { removeAllChildren(); }

// Every element gets the full area of the collection, not just the area of its icon, so all of
// them share one coordinate origin. SetNumElements and RemoveElement call this directly as well,
// because a new element has no bounds until then.
void CollectionBase::resized()
{
    for (auto const& e : elements)
        e->setBounds(getLocalBounds());
}

// Derives both lookup structures from `elements`. Call it after each change of the vector: byIndex
// yields positions in that vector, and a stale one would lead a message to the wrong element or
// past the end.
void CollectionBase::rebuildIndices()
{
    indicesForMaxMsp.Clear();
    for (auto const& e : elements)
        indicesForMaxMsp.PushBack(e->GetIndexForMaxMsp());
    byIndex.Rebuild(elements.size(), [this](unsigned long i) { return elements[i]->GetIndexForMaxMsp(); });
}

// Entry i belongs to elements[i]. processListUnder relies on this order when it writes the
// coordinates back.
zsp::Point3Array CollectionBase::positions() const
{
    zsp::Point3Array a;
    for (auto const& e : elements)
        a.PushBack(e->GetPosition());
    return a;
}

// Grows or shrinks to `count`. Growing in mode 0 also moves the elements already present, since
// the default layout depends on the total; shrinking drops elements from the end and leaves the
// others with their index and position.
void CollectionBase::SetNumElements(unsigned int count, bool notify, int initMode)
{
    // An unchanged count ends here: nothing is repositioned and no notification goes out, whatever
    // `notify` and `initMode` say.
    if (count == elements.size())
        return;
    // Tested before the clamp, so that an excessive count is reported instead of being cut
    // silently. After this test the clamp can only raise the count to the minimum.
    if (count > GetMaxNumberOfElements())
        throw zsp::Exception(zsp::String("too many elements. max number is ") +
                                 zsp::String(std::to_string(GetMaxNumberOfElements())),
                             zsp::SourceLineInfo("ViewerElements", 121));
    count = std::clamp(count, GetMinNumberOfElements(), GetMaxNumberOfElements());
    if (count > elements.size())
    {
        // Holds one place for each element of the new total, not just for the added ones, so it
        // can be indexed by collection position.
        zsp::Point3Array places;
        if (initMode != 0)
            for (unsigned int i = 0; i < count; ++i)
                places.PushBack(zsp::Point3(0, 1, 0));
        else
            places = Vorta::Speakers::GetDefaultPositionsFor2D(count);
        // Only the default layout reaches existing elements. Going from 4 to 6 gives the first
        // four the first four places of the six-element layout.
        if (initMode == 0)
            for (unsigned long i = 0; i < elements.size(); ++i)
                elements[i]->SetPosition(places[i], false, false);
        elements.reserve(count);
        // Indices stay unique after deletions: each new element takes the smallest free one,
        // which is position + 1 whenever nothing was deleted. Fewer than `count` indices are in
        // use, so a free one always lies in 1 … count: flags up to there suffice.
        std::vector<bool> used(count + 2, false);
        for (auto const& e : elements)
            if (e->GetIndexForMaxMsp() < used.size())
                used[e->GetIndexForMaxMsp()] = true;
        // Example: indices 1 and 3 remain after a deletion and count is 4. The new elements take 2
        // and then 4, so the collection order becomes 1, 3, 2, 4: position and index may differ.
        unsigned int next = 1;
        while (elements.size() < count)
        {
            while (next < used.size() && used[next])
                ++next;
            if (next < used.size())
                used[next] = true;
            // createElement hands over a raw pointer from `new`; the unique_ptr takes it at once,
            // so the element is freed if a later step throws.
            std::unique_ptr<ElementOnVortaViewer> e(createElement(next));
            // The element is not in the vector yet, so elements.size() is exactly the position it
            // is about to take.
            e->SetPosition(places[elements.size()], false, true);
            addAndMakeVisible(*e);
            elements.push_back(std::move(e));
        }
    }
    else
        elements.resize(count);
    // Has to come before the notifications, so that a listener asking for the indices or sending a
    // message back finds the new numbering.
    rebuildIndices();
    if (notify)
    {
        notifyNumberOfElementsChanged();
        notifyPositionsChanged();
    }
    resized();
}

// `position` is the place in the collection, not the index in the address. The remaining elements
// keep their indices: removing position 1 from indices 1, 2, 3 leaves 1, 3. A position past the
// end is ignored.
void CollectionBase::RemoveElement(unsigned long position, bool notify)
{
    if (position >= elements.size())
        return;
    // Erasing destroys the element, and a JUCE component leaves its parent when destroyed, so no
    // separate removal of the child is needed.
    elements.erase(elements.begin() + static_cast<long>(position));
    rebuildIndices();
    if (notify)
    {
        notifyNumberOfElementsChanged();
        notifyPositionsChanged();
    }
    resized();
}

// Returns true once a step has taken the message. The order goes from the whole kind to single
// elements, and exceptions from SetNumElements or tryToDetectError pass on to the caller.
bool CollectionBase::ProcessMessage(zsp::OscMessage const& m, zsp::MessageFlag const& flag)
{
    bool const notify = !flag.IsSilent();
    if (args::IsWholeNumber(m) && m.PatternMatches(GetOscPattern()))
    {
        // Mode 0 means that raising the count by message puts the whole kind on the default
        // layout, replacing positions set earlier. Those have to be sent after the count.
        SetNumElements(args::GetWholeNumber(m), notify, 0);
        return true;
    }
    if (processListMessage(m, flag))
        return true;
    zsp::OscAddress const& root = GetRootOscPatternForOneElement();
    if (!m.PatternStartsWith(root.ToString()))
        return false;
    // An element's address is the root, its index, then its own vocabulary: the index part names
    // the elements that may take the message.
    zsp::OscAddressPattern const& pattern = m.GetPattern();
    if (pattern.GetNumPatterns() == 3 && pattern.GetLastPattern() == zsp::String("delete"))
    {
        // Only the position is noted during the walk, because RemoveElement rebuilds the very
        // index being walked. The `found < 0` test keeps the first match, so one message deletes
        // at most one element even if its index part names several.
        long found = -1;
        byIndex.ForEachNamedBy(pattern, 1, [&](unsigned long i) {
            if (found < 0 && pattern.StartsWith(elements[i]->GetRootPattern()))
                found = long(i);
        });
        if (found < 0)
            return false;
        RemoveElement(static_cast<unsigned long>(found), notify);
        return true;
    }
    bool handled = false;
    // The element is called on the left of `||`, so that a success by an earlier element does not
    // short-circuit the call for the later ones. One success is enough for the message to count as
    // handled.
    byIndex.ForEachNamedBy(pattern, 1, [&](unsigned long i) { handled = elements[i]->ProcessMessage(m, flag) || handled; });
    if (handled)
        return true;
    // Reached only when no element took the message. It may throw a readable explanation, in which
    // case the `false` below is not returned.
    tryToDetectError(m);
    return false;
}

void CollectionBase::tryToDetectError(zsp::OscMessage const& m) const
{
    zsp::OscAddress const& root = GetRootOscPatternForOneElement();
    detectIndexError(m, root, indicesForMaxMsp);
    zsp::OscAddressPattern const& pattern = m.GetPattern();
    // Catches a singular address used for a list. If the last part is a valid format name,
    // "/source/xyz 0 1 0" yields the hint "/sources/xyz 0 1 0".
    if (pattern.GetNumPatterns() == 2 && m.AllArgumentsAreNumbers() &&
        zsp::Coordinates::IsValidFormatName(pattern.GetLastPattern()))
        throw zsp::Exception(zsp::String("maybe you meant \"") + root.ToString() + zsp::String("s/") +
                                 pattern.GetLastPattern() + zsp::String(" ") + m.StringRepresentationWithoutPattern() +
                                 zsp::String("\" ?"),
                             zsp::SourceLineInfo("ViewerElements", 54));
}

// The count comes first because, on replay, it creates the elements and may reset their positions;
// the messages that follow then restore the state of each one.
zsp::OscBundle CollectionBase::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    zsp::OscMessage count{zsp::OscAddressPattern(GetOscPattern())};
    count.Add(static_cast<int>(elements.size()));
    b.Add(std::move(count));
    if (!elements.empty() && GetRootOscPatternForOneElement().ToString() == zsp::String("/speaker"))
        b.Add(GetPositionsAsOscMessage());
    // Flattening puts the messages of each element directly into this bundle instead of nesting
    // one bundle per element.
    for (auto const& e : elements)
        b.AddFlattening(e->GetCurrentStateAsOscBundle());
    return b;
}

zsp::OscMessage CollectionBase::GetPositionsAsOscMessage() const
{
    return positions().CreateOscMessage(viewer.GetCoordinatesFormat(),
                                        GetRootOscPatternForOneElement().ToString() + zsp::String("s"));
}

zsp::OscBundle CollectionBase::GetPositionsAsOscBundle() const
{
    zsp::OscBundle b;
    // The address comes from the element itself, so gaps left by deletions stay visible: indices 1
    // and 3 produce addresses with 1 and 3.
    for (auto const& e : elements)
        b.Add(e->GetPosition().CreateOscMessage(viewer.GetCoordinatesFormat(), e->GetRootPattern().ToString()));
    return b;
}

// Uses the same address that ProcessMessage accepts for setting the count, so a receiver of the
// same vocabulary can follow it.
void CollectionBase::sendCount()
{
    zsp::OscMessage m{zsp::OscAddressPattern(GetOscPattern())};
    m.Add(static_cast<int>(elements.size()));
    viewer.notifyViewerChanged(m);
}

void CollectionBase::sendPositionsAsList(char const* listPrefix)
{
    if (elements.empty())
        return;
    viewer.notifyViewerChanged(positions().CreateOscMessage(viewer.GetCoordinatesFormat(), zsp::String(listPrefix)));
}

void CollectionBase::sendPositionsAsBundle()
{
    viewer.notifyViewerChanged(
        positions().CreateOscBundle(viewer.GetCoordinatesFormat()).WithPatternPrepended(GetRootOscPatternForOneElement()));
}

// Shared by the kinds that have list messages. A `false` lets ProcessMessage go on with its later
// steps. The finite test looks at the value as a float, so a double such as 1e300, which is
// infinite as a float, is refused too.
bool CollectionBase::processListUnder(char const* listPrefix, bool withLevels, zsp::OscMessage const& m,
                                      zsp::MessageFlag const& flag)
{
    if (!m.PatternStartsWith(listPrefix))
        return false;
    // Non-finite values are refused whole: none reaches a meter or a position.
    for (unsigned long i = 0; i < m.GetNumArguments(); ++i)
        if (m.GetArgument(i).IsNumber() && !std::isfinite(static_cast<float>(m.GetArgument(i).GetValueAsDouble())))
            return false;
    zsp::String const prefix(listPrefix);
    // Without `withLevels` a level message gets no special treatment and goes on to the position
    // part below.
    if (withLevels && m.AllArgumentsAreNumbers() &&
        (m.PatternMatches(prefix + zsp::String("/level")) || m.PatternMatches(prefix + zsp::String("/levels"))))
    {
        // Values go by collection position, not by index. Three values for five elements set the
        // first three meters, and surplus values are ignored. An element without a meter still
        // uses up its value, so the later ones stay aligned.
        unsigned long const n = std::min<unsigned long>(elements.size(), m.GetNumArguments());
        for (unsigned long i = 0; i < n; ++i)
            if (VumeterForElementOnVortaViewer* meter = elements[i]->GetVumeter())
                meter->SetLevel(static_cast<float>(m.GetArgument(i).GetValueAsDouble()));
        return true;
    }
    if (m.GetPattern().GetNumPatterns() != 2)
        return false;
    // Parsing works on a copy, so a message that is refused leaves the elements untouched.
    zsp::Point3Array moved = positions();
    if (!moved.ProcessMessage(GetRootOscPatternForOneElement(), zsp::OscAddress(prefix), m))
        return false;
    // Elements are moved without reporting one by one; the single notifyPositionsChanged below
    // covers the whole list.
    for (unsigned long i = 0; i < elements.size(); ++i)
        elements[i]->SetPosition(moved[i], false, false);
    if (!flag.IsSilent())
        notifyPositionsChanged();
    return true;
}

// ---- the kinds' addresses and lists ----

#define ZORVO_VIEWER_COLLECTION_ADDRESSES(Name, count, root, maximum)                                                  \
    zsp::OscAddress const& Name::GetOscPattern() const                                                                 \
    {                                                                                                                  \
        static zsp::OscAddress const address(count);                                                                   \
        return address;                                                                                                \
    }                                                                                                                  \
    zsp::OscAddress const& Name::GetRootOscPatternForOneElement() const                                                \
    {                                                                                                                  \
        static zsp::OscAddress const address(root);                                                                    \
        return address;                                                                                                \
    }                                                                                                                  \
    unsigned int Name::GetMaxNumberOfElements() const { return maximum; }

// Each row gives the count address, the element root and the maximum that SetNumElements enforces:
// a count of 33 subwoofers throws, 32 is accepted. The addresses are function-local statics, which
// is why the methods can return references to them.
ZORVO_VIEWER_COLLECTION_ADDRESSES(Sources, "/source/number", "/source", 512)
ZORVO_VIEWER_COLLECTION_ADDRESSES(StereoPairs, "/stereo/number", "/stereo", 512)
ZORVO_VIEWER_COLLECTION_ADDRESSES(Speakers, "/speaker/number", "/speaker", 2048)
ZORVO_VIEWER_COLLECTION_ADDRESSES(Subwoofers, "/subwoofer/number", "/subwoofer", 32)
ZORVO_VIEWER_COLLECTION_ADDRESSES(Smartphones, "/phone/number", "/phone", 2048)
ZORVO_VIEWER_COLLECTION_ADDRESSES(Microphones, "/microphone/number", "/microphone", 512)
ZORVO_VIEWER_COLLECTION_ADDRESSES(HoaFields, "/hoa/number", "/hoa", 512)
ZORVO_VIEWER_COLLECTION_ADDRESSES(Anchors, "/anchor/number", "/anchor", 32768)
ZORVO_VIEWER_COLLECTION_ADDRESSES(Eigenmikes, "/eigenmike/number", "/eigenmike", 128)

#undef ZORVO_VIEWER_COLLECTION_ADDRESSES

void Sources::notifyPositionsChanged() { sendPositionsAsBundle(); }
// SetNumElements and RemoveElement call this before notifyPositionsChanged, so receivers learn the
// new count ahead of the positions.
void Sources::notifyNumberOfElementsChanged() { sendCount(); }
bool Sources::processListMessage(zsp::OscMessage const& m, zsp::MessageFlag const& f)
{
    return processListUnder("/sources", true, m, f);
}

void StereoPairs::notifyPositionsChanged() { sendPositionsAsBundle(); }
void StereoPairs::notifyNumberOfElementsChanged() { sendCount(); }
bool StereoPairs::processListMessage(zsp::OscMessage const& m, zsp::MessageFlag const& f)
{
    return processListUnder("/stereos", true, m, f);
}

// Loudspeakers, subwoofers, phones and microphones report their positions as one list message,
// whereas sources and stereo pairs use a bundle. With no element left, only the count goes out.
void Speakers::notifyPositionsChanged() { sendPositionsAsList("/speakers"); }
void Speakers::notifyNumberOfElementsChanged() { sendCount(); }
bool Speakers::processListMessage(zsp::OscMessage const& m, zsp::MessageFlag const& f)
{
    // The layout call has to wait until the new positions are in the elements. It depends on
    // `handled` and not on the flag, so a silent message adjusts the layout too.
    bool const handled = processListUnder("/speakers", true, m, f);
    // A list of loudspeaker positions may change the page's automatic layout.
    if (handled && viewer.GetMultiViewer() != nullptr)
        viewer.GetMultiViewer()->AdjustLayoutForSpeakers();
    return handled;
}

void Subwoofers::notifyPositionsChanged() { sendPositionsAsList("/subwoofers"); }
void Subwoofers::notifyNumberOfElementsChanged() { sendCount(); }
bool Subwoofers::processListMessage(zsp::OscMessage const& m, zsp::MessageFlag const& f)
{
    return processListUnder("/subwoofers", true, m, f);
}

void Smartphones::notifyPositionsChanged() { sendPositionsAsList("/phones"); }
void Smartphones::notifyNumberOfElementsChanged() { sendCount(); }
bool Smartphones::processListMessage(zsp::OscMessage const& m, zsp::MessageFlag const& f)
{
    return processListUnder("/phones", true, m, f);
}

void Microphones::notifyPositionsChanged() { sendPositionsAsList("/microphones"); }
void Microphones::notifyNumberOfElementsChanged() { sendCount(); }
bool Microphones::processListMessage(zsp::OscMessage const& m, zsp::MessageFlag const& f)
{
    // The only list prefix here with levels switched off: "/microphones" serves positions alone.
    return processListUnder("/microphones", false, m, f);
}

// Position changes made through the collection are not sent for this kind; only its count is.
void HoaFields::notifyPositionsChanged() {}
void HoaFields::notifyNumberOfElementsChanged() { sendCount(); }
// Returning false makes ProcessMessage continue with the individual elements, so this kind is
// still reachable through its numbered addresses.
bool HoaFields::processListMessage(zsp::OscMessage const&, zsp::MessageFlag const&) { return false; }

void Anchors::notifyPositionsChanged() {}
// Neither count nor positions are sent for anchors, even when SetNumElements is called with
// `notify` set. The same holds for eigenmikes below.
void Anchors::notifyNumberOfElementsChanged() {}
bool Anchors::processListMessage(zsp::OscMessage const&, zsp::MessageFlag const&) { return false; }

void Eigenmikes::notifyPositionsChanged() {}
void Eigenmikes::notifyNumberOfElementsChanged() {}
bool Eigenmikes::processListMessage(zsp::OscMessage const&, zsp::MessageFlag const&) { return false; }

} // namespace viewer
