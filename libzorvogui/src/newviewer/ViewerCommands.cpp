// The view's keyboard commands: zoom, display shifts, view point, grid mode, constraints,
// selection of sources, apertures, loudspeakers and editability. They set the view's values
// directly; only the zoom is reported to the view's listeners.
#include "newviewer/ViewerComponent.h"

#include "common/ZguiCommon.h"

#include <cmath>
#include <vector>

namespace viewer
{

namespace
{

// One row per command. The id is what perform() switches on, the name serves as both short name
// and description, and the keys become the default key presses.
struct CommandRow
{
    int id;
    char const* name;
    std::vector<juce::KeyPress> keys;
};

// Built once on the first call and then shared by getAllCommands() and getCommandInfo(), so both
// see the same ids in the same order. An id here must equal the enumerator that perform() handles:
// a row without a matching case would be offered to the user, yet perform() would return false for
// it.
std::vector<CommandRow> const& viewerCommandTable()
{
    using K = juce::KeyPress;
    int const shift = juce::ModifierKeys::shiftModifier;
    int const ctrl = juce::ModifierKeys::ctrlModifier;
    // A key press matches only with the same modifiers, which is why '+' is listed with and
    // without shift, and why plain 'a' and ctrl 'a' can be two commands. The third argument 0
    // leaves the text character out of the comparison.
    static std::vector<CommandRow> const table = {
        {8194, "change viewpoint", {K('v', 0, 0)}},
        {8195, "increase zoom", {K('+', 0, 0), K('+', shift, 0), K(K::numberPadAdd, 0, 0)}},
        {8196, "decrease zoom", {K('-', 0, 0), K(K::numberPadSubtract, 0, 0)}},
        {8197, "reset zoom", {K('=', 0, 0), K(K::numberPadEquals, 0, 0)}},
        {8198, "shift display right", {K(K::rightKey, shift, 0)}},
        {8199, "shift display left", {K(K::leftKey, shift, 0)}},
        {8200, "shift display up", {K(K::upKey, shift, 0)}},
        {8201, "shift display down", {K(K::downKey, shift, 0)}},
        {8202, "change grid", {K('g', 0, 0)}},
        {8203, "circular constraint", {K('c', 0, 0)}},
        {8204, "select all sources", {K('a', ctrl, 0)}},
        {8205, "show/hide aperture", {K('a', 0, 0)}},
        {8206, "show/hide listener", {K('l', 0, 0)}},
        {8207, "select next source", {K(K::pageUpKey, 0, 0)}},
        {8208, "select previous source", {K(K::pageDownKey, 0, 0)}},
        {8209, "show speakers", {K('s', 0, 0)}},
        {8210, "sources editable", {K('s', shift | ctrl, 0)}},
        {8211, "(loud)speakers editable", {K('l', shift | ctrl, 0)}},
    };
    return table;
}

// Flips a flag on a whole collection: cleared everywhere when any element has it, else set.
template <typename Get, typename Set>
void toggleAll(CollectionBase& c, Get get, Set set)
{
    // The whole collection is read before anything is written, because setting elements during the
    // first pass would change the answer for later ones. With states on, off, off the first call
    // gives all off and the next all on; the mixed state is not restored. An empty collection is
    // left as it is.
    bool any = false;
    for (unsigned long i = 0; i < c.GetNumElements(); ++i)
        any = any || get(c.GetElement(i));
    for (unsigned long i = 0; i < c.GetNumElements(); ++i)
        set(c.GetElement(i), !any);
}

// Moves the single selected source by `step` (±1), wrapping; with none selected, `first` is
// taken. Nothing with two or more selected; the new one is selected only when editable.
void selectNeighbour(Sources& sources, int step, unsigned long first)
{
    // `first` must be a valid index whenever the collection is not empty, since it is used
    // unchecked below.
    unsigned long const n = sources.GetNumElements();
    if (n == 0)
        return;
    unsigned long selectedCount = 0;
    unsigned long at = 0;
    for (unsigned long i = 0; i < n; ++i)
        if (sources.GetElement(i).IsSelected())
        {
            ++selectedCount;
            at = i;
        }
    if (selectedCount > 1)
        return;
    unsigned long k = first;
    if (selectedCount == 1)
    {
        // The old source is deselected before the new one is tested, so stepping onto a source
        // that is not editable leaves nothing selected. The following step then starts again from
        // `first`.
        sources.GetElement(at).Select(false);
        // The step is added to n as an int first, so that -1 never becomes a huge unsigned value.
        // With n = 3 and at = 0, step -1 gives (0 + 3 + 2) % 3 = 2, and with at = 2, step 1 gives
        // (2 + 3 + 4) % 3 = 0.
        k = (at + n + static_cast<unsigned long>(step + static_cast<int>(n))) % n;
    }
    if (sources.GetElement(k).IsEditable())
        sources.GetElement(k).Select(true);
}

} // namespace

// Commands this view does not handle go on to the nearest parent component that is a command
// target.
juce::ApplicationCommandTarget* ViewerComponent::getNextCommandTarget() { return findFirstTargetParentComponent(); }

void ViewerComponent::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    for (CommandRow const& row : viewerCommandTable())
        commands.add(row.id);
}

void ViewerComponent::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& result)
{
    // Ids are unique in the table, so at most one row fills the result; an unknown id leaves its
    // name and keys untouched.
    for (CommandRow const& row : viewerCommandTable())
        if (row.id == id)
        {
            result.setInfo(row.name, row.name, "viewer", 0);
            for (juce::KeyPress const& key : row.keys)
                result.addDefaultKeypress(key.getKeyCode(), key.getModifiers());
        }
    // Without an active command manager the command is still described, but marked as disabled.
    if (!IsApplicationCommandManagerActive())
        result.setActive(false);
}

// Returns false only for an id without a case, which lets JUCE try the next target. A command that
// has nothing to do, such as a loudspeaker command in operating0, still returns true and so counts
// as handled.
bool ViewerComponent::perform(juce::ApplicationCommandTarget::InvocationInfo const& info)
{
    float const w = static_cast<float>(getWidth());
    // Adds delta to one coordinate of the offset, chosen by member pointer, and leaves the other
    // two alone. The offset is a copy, so it has to be set back, and the listeners of the
    // proportions are then told explicitly. The sum is rounded to float before it is stored.
    auto const shift = [this](double zsp::Point3::*axis, float delta) {
        zsp::Point3 offset = proportions.GetOffset();
        offset.*axis = static_cast<double>(static_cast<float>(offset.*axis) + delta);
        proportions.SetOffset(offset);
        proportions.notifyListeners();
    };
    // Up and down move y when looking from the top and z in the other view points.
    bool const top = proportions.GetViewPoint() == ViewPoint::xy;
    bool done = true;
    // Reached from a key press inside JUCE's dispatch: failures are posted, never thrown.
    RunGuarded([&] {
        switch (info.commandID)
        {
        case changeViewPoint:
            // Steps through the four view points and wraps from 3 to 0, which relies on the
            // enumerators being 0 to 3 without gaps.
            proportions.SetViewPoint(static_cast<ViewPoint::Type>((proportions.GetViewPoint() + 1) % 4));
            proportions.notifyListeners();
            repaint();
            break;
        // One step multiplies the zoom by about 1.11 and the opposite step by its inverse, so one
        // of each returns to the start apart from rounding.
        case increaseZoom: proportions.SetZoom(proportions.GetZoom() * std::pow(2.0f, 0.15f), true); break;
        case decreaseZoom: proportions.SetZoom(proportions.GetZoom() * std::pow(2.0f, -0.15f), true); break;
        case resetZoom: proportions.SetZoom(1.0f, true); break;
        // Shifting the display right lowers the offset: a view 600 wide changes x by -60.
        case shiftRight: shift(&zsp::Point3::x, w / -10.0f); break;
        case shiftLeft: shift(&zsp::Point3::x, w / 10.0f); break;
        case shiftUp: shift(top ? &zsp::Point3::y : &zsp::Point3::z, w / -10.0f); break;
        case shiftDown: shift(top ? &zsp::Point3::y : &zsp::Point3::z, w / 10.0f); break;
        // Cycles through three modes, so the enumerators must be 0 to 2.
        case changeGrid: grid.SetMode(static_cast<Grid::Mode>((grid.GetMode() + 1) % 3)); break;
        case circularConstraint:
            // Each collection is toggled on its own, so one press can clear the constraint on the
            // sources and set it on the loudspeakers.
            for (CollectionBase* c : std::initializer_list<CollectionBase*>{&sources, &stereoPairs, &speakers, &eigenmikes,
                                                                              &smartphones, &subwoofers})
                toggleAll(
                    *c, [](ElementOnVortaViewer& e) { return e.IsCircularConstraint(); },
                    [](ElementOnVortaViewer& e, bool on) { e.SetCircularConstraint(on); });
            break;
        case selectAllSources:
            for (unsigned long i = 0; i < sources.GetNumElements(); ++i)
                sources.GetElement(i).Select(true);
            break;
        case showHideAperture:
            if (operating != operating0)
            {
                // Same rule as toggleAll(), written out because the flag belongs to the aperture,
                // which is reached through Get() and not through the element that toggleAll()
                // hands over.
                bool any = false;
                for (unsigned long i = 0; i < sources.GetNumElements(); ++i)
                    any = any || sources.Get(i).GetAperture().isVisible();
                for (unsigned long i = 0; i < sources.GetNumElements(); ++i)
                    sources.Get(i).GetAperture().setVisible(!any);
            }
            break;
        case showHideListener: listenerElement.setVisible(!listenerElement.isVisible()); break;
        case selectNextSource: selectNeighbour(sources, 1, 0); break;
        case selectPreviousSource:
            // With none selected, the last source (if editable).
            selectNeighbour(sources, -1, sources.GetNumElements() == 0 ? 0 : sources.GetNumElements() - 1);
            break;
        case showSpeakers:
            if (operating != operating0)
                toggleAll(
                    speakers, [](ElementOnVortaViewer& e) { return e.isVisible(); },
                    [](ElementOnVortaViewer& e, bool on) { e.setVisible(on); });
            break;
        case sourcesEditable:
            toggleAll(
                sources, [](ElementOnVortaViewer& e) { return e.IsEditable(); },
                [](ElementOnVortaViewer& e, bool on) { e.SetEditableSilently(on); });
            // The editable flags are set through the silent setter, so the redraw is requested
            // here once for the whole collection.
            repaint();
            break;
        case speakersEditable:
            if (operating != operating0)
            {
                toggleAll(
                    speakers, [](ElementOnVortaViewer& e) { return e.IsEditable(); },
                    [](ElementOnVortaViewer& e, bool on) { e.SetEditableSilently(on); });
                repaint();
            }
            break;
        default: done = false; break;
        }
    });
    return done;
}

} // namespace viewer
