/*
 * Builds the panel of controls for a view and keeps it in step with the scene. Rows turn a change
 * of a control into an OSC message, and the panel's Send passes it to the multi view if there is
 * one and otherwise to the single view; only the view point buttons write to the first view
 * directly. In the other direction Refresh calls each row's visibilityChanged, which reads the
 * current state into the controls. That happens when the panel is shown and when certain grid or
 * element messages arrive while it is visible. The panel also answers its own "/settings"
 * messages.
 */
#include "newviewer/ViewerSettings.h"

#include "common/ZguiCommon.h"
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerMultiView.h"
#include "newviewer/ViewerOscArguments.h"

#include <cmath>

namespace viewer
{

namespace
{

juce::Colour const settingsOnColour(static_cast<juce::uint8>(239), static_cast<juce::uint8>(255),
                                    static_cast<juce::uint8>(0));

juce::Font settingsControlFont() { return zgui::GetFont(zsp::String("Arial"), zsp::String("plain"), 11.0f); }

void settingsLabel(widgets::Label& label)
{
    label.SetFont(zgui::GetFont(zsp::String("Arial"), zsp::String("bold"), 13.0f));
    label.SetJustificationType(juce::Justification::centred);
}

void settingsToggle(widgets::ToggleTextButton& toggle, char const* tooltip, juce::Button::Listener* listener)
{
    toggle.SetFont(settingsControlFont());
    toggle.SetOnColor(settingsOnColour);
    toggle.SetTooltip(zsp::String(tooltip));
    toggle.AddListener(listener);
}

void settingsRadio(widgets::RadioButton& radio, zsp::StringArray const& texts, widgets::RadioButton::Listener* listener)
{
    radio.SetButtonsText(texts);
    radio.SetFont(settingsControlFont());
    radio.SetOnColor(settingsOnColour);
    radio.addListener(listener);
}

// The range is set before the initial value because a JUCE slider limits its value to the range,
// and the listener joins last so that setting up cannot call it. The step of 1.0 keeps whole
// numbers, and the wheel is switched off so that scrolling over the panel does not alter a value.
void settingsNumbox(widgets::Numbox& box, char const* tooltip, double low, double high, double initial,
                    juce::Slider::Listener* listener)
{
    box.SetFont(settingsControlFont());
    box.SetTooltip(zsp::String(tooltip));
    box.setRange(low, high, 1.0);
    box.SetValue(initial, false);
    box.setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::black);
    box.setScrollWheelEnabled(false);
    box.addListener(listener);
}

zsp::OscMessage settingsBoolean(zsp::String const& address, bool value)
{
    zsp::OscMessage m{zsp::OscAddressPattern(address)};
    m.Add(value);
    return m;
}

zsp::OscMessage settingsText(char const* address, zsp::String const& text)
{
    zsp::OscMessage m{zsp::OscAddressPattern(address)};
    m.Add(text);
    return m;
}

// The cast picks the integer argument type and drops any fraction towards zero, so 7.9 is sent as
// 7.
zsp::OscMessage settingsInteger(char const* address, double value)
{
    zsp::OscMessage m{zsp::OscAddressPattern(address)};
    m.Add(static_cast<int>(value));
    return m;
}

} // namespace

// ---- rows ----

SettingsRow::SettingsRow(PanelSettings& p) : panel(p)
{
    marginStart = 2;
    marginEnd = 2;
    // An empty item that neither grows nor shrinks, as a fixed space before the first control.
    flexBox.items.add(juce::FlexItem().withWidth(2.0f).withFlex(0.0f, 0.0f));
}

// Controls appear from left to right in the order of these calls, each followed by a fixed gap of
// 4 pixels. The flex item keeps only a pointer to the control, so the control has to live as long
// as the row.
void SettingsRow::addItem(juce::Component& control, float width)
{
    addAndMakeVisible(control);
    flexBox.items.add(juce::FlexItem(control).withWidth(width).withFlex(0.0f, 0.0f));
    flexBox.items.add(juce::FlexItem().withWidth(4.0f).withFlex(0.0f, 0.0f));
}

void SettingsRow::send(zsp::OscMessage const& message) { panel.Send(message); }

// ---- grid row ----

GridSettings::GridSettings(PanelSettings& p)
    : SettingsRow(p), label(zsp::String("grid")), modeButtons(static_cast<unsigned int>(
                                                       Grid::GetModeMap().GetUniqueListOfKeysAsStringArray(true).Size()),
                                                   false),
      divisionsToggle(zsp::String("divisions"))
{
    settingsLabel(label);
    settingsRadio(modeButtons, Grid::GetModeMap().GetUniqueListOfKeysAsStringArray(true), this);
    settingsToggle(divisionsToggle, "angular divisions", this);
    settingsNumbox(linesBox, "number of lines", 1.0, 100.0, 5.0, this);
    settingsNumbox(angularDivisionsBox, "number of angular divisions", 6.0, 50.0, 5.0, this);
    addItem(label, 54.0f);
    // 50 pixels for each mode, for example 150 for three. The number of buttons and their texts
    // come from the same mode map, so a mode added there gets its button and its space without a
    // change here.
    addItem(modeButtons, 50.0f * static_cast<float>(modeButtons.GetNumButtons()));
    addItem(linesBox, 42.0f);
    addItem(divisionsToggle, 46.0f);
    addItem(angularDivisionsBox, 42.0f);
}

GridSettings::~GridSettings() = default;

// Reads the grid into the controls. JUCE calls this when the row is shown or hidden, and
// PanelSettings::Refresh calls it directly to update a row that is already visible.
void GridSettings::visibilityChanged()
{
    Grid const& grid = panel.GetViewer().GetGrid();
    modeButtons.SetSelectedButton(Grid::GetModeMap().GetPrimaryKey(grid.GetMode()).ToLowerCase(), false);
    divisionsToggle.SetToggleState(grid.AreAngularDivisionsVisible(), false);
    linesBox.SetValue(static_cast<double>(grid.GetNumberOfLines()), false);
    angularDivisionsBox.SetValue(static_cast<double>(grid.GetAngularDivisions()), false);
}

void GridSettings::RadioButtonChanged(widgets::RadioButton& radio)
{
    if (&radio == &modeButtons)
        send(settingsText("/grid/mode", modeButtons.GetSelectedButtonText()));
}

void GridSettings::buttonClicked(juce::Button* button)
{
    // The toggle state read here is sent as the wanted new value, not as a request to flip, so
    // sending it twice gives the same result.
    if (button == &divisionsToggle)
        send(settingsBoolean(zsp::String("/grid/angulardivisions/visible"), divisionsToggle.getToggleState()));
}

void GridSettings::sliderValueChanged(juce::Slider* slider)
{
    if (slider == &linesBox)
        send(settingsInteger("/grid/line/number", std::trunc(linesBox.getValue())));
    else if (slider == &angularDivisionsBox)
        send(settingsInteger("/grid/angulardivisions/number", std::trunc(angularDivisionsBox.getValue())));
}

// ---- display row ----

namespace
{
// The names for the layout buttons. An automatic layout gets no button, so it cannot be chosen
// here; lower-casing first makes the filter independent of how the map spells it. The constructor
// calls this once for the number of buttons and once for their texts, and the two must agree.
zsp::StringArray settingsLayoutNames()
{
    zsp::StringArray names;
    zsp::StringArray const all = Layout::GetLayoutMap().GetUniqueListOfKeysAsStringArray(true);
    for (unsigned long i = 0; i < all.Size(); ++i)
        if (!all[i].ToLowerCase().Contains(zsp::String("automatic")))
            names.PushBack(all[i]);
    return names;
}
} // namespace

DisplaySettings::DisplaySettings(PanelSettings& p)
    : SettingsRow(p), label(zsp::String("display")),
      layoutButtons(static_cast<unsigned int>(settingsLayoutNames().Size()), false),
      zoomLockToggle(zsp::String("zoom lock")), viewPointButtons(4, false)
{
    settingsLabel(label);
    settingsRadio(layoutButtons, settingsLayoutNames(), this);
    layoutButtons.SetTooltip(zsp::String("layout"));
    settingsToggle(zoomLockToggle, "zoom lock", this);
    // The order on screen, with "ae" before "yz", differs from the order of the enum. Code for
    // these buttons must therefore go by text and not by index, and each text must be a name that
    // ViewPoint::GetType accepts.
    settingsRadio(viewPointButtons, zsp::StringArray{zsp::String("xy"), zsp::String("xz"), zsp::String("ae"), zsp::String("yz")},
                  this);
    viewPointButtons.SetTooltip(zsp::String("viewpoint"));
    addItem(label, 54.0f);
    addItem(layoutButtons, 150.0f);
    addItem(zoomLockToggle, 46.0f);
    addItem(viewPointButtons, 120.0f);
}

DisplaySettings::~DisplaySettings() = default;

void DisplaySettings::visibilityChanged()
{
    ViewerComponent& view = panel.GetViewer();
    MultiViewerComponent* const multi = view.GetMultiViewer();
    // Without a multi view this row is never added to the panel, but Refresh still calls it.
    if (multi == nullptr)
        return;
    Layout::Type const type = multi->GetLayout().type;
    // An automatic layout has no button, so the previous selection is left as it is.
    if (type != Layout::automatic)
        layoutButtons.SetSelectedButton(Layout::GetName(type), false);
    // Indexed by the value of ViewPoint::Type, so the order must follow the enum: 2 is yz and 3 is
    // ae.
    static char const* const viewPointNames[] = {"xy", "xz", "yz", "ae"};
    int const vp = static_cast<int>(multi->GetFirstView().GetProportions().GetViewPoint());
    // The enum can hold any int, so the value is checked before it is used as an index.
    if (vp >= 0 && vp < 4)
        viewPointButtons.SetSelectedButton(zsp::String(viewPointNames[vp]), false);
    // The buttons act on the first view only, so they are offered only when the layout shows a
    // single view.
    viewPointButtons.setVisible(type == Layout::single);
    zoomLockToggle.SetToggleState(view.GetProportions().IsZoomLocked(), false);
}

void DisplaySettings::RadioButtonChanged(widgets::RadioButton& radio)
{
    if (&radio == &layoutButtons)
    {
        send(settingsText("/layout", layoutButtons.GetSelectedButtonText()));
        // Read the layout back after sending: the view point buttons appear or vanish with it, and
        // the selection follows the layout that is really in force.
        visibilityChanged();
    }
    else if (&radio == &viewPointButtons)
    {
        // Only the first view, directly: nothing is sent and the second view keeps its own.
        MultiViewerComponent* const multi = panel.GetViewer().GetMultiViewer();
        if (multi == nullptr)
            return;
        panel.GetViewer().RunGuarded([&] {
            // GetType throws for a name it does not know, so the lookup belongs inside the guarded
            // call.
            ViewPoint::Type const type = ViewPoint::GetType(viewPointButtons.GetSelectedButtonText());
            Proportions& proportions = multi->GetFirstView().GetProportions();
            if (type != proportions.GetViewPoint())
            {
                // SetViewPoint only stores the value. Without notifyListeners the elements would
                // keep the positions of the old view point; an unchanged type skips both and
                // causes no redraw.
                proportions.SetViewPoint(type);
                proportions.notifyListeners();
            }
        });
    }
}

void DisplaySettings::buttonClicked(juce::Button* button)
{
    if (button == &zoomLockToggle)
        send(settingsBoolean(zsp::String("/display/zoom/lock"), zoomLockToggle.getToggleState()));
}

// ---- element rows ----

ElementsSettings::ElementsSettings(PanelSettings& p, zsp::String const& k)
    : SettingsRow(p), kind(k), label(k + zsp::String("s")), visibleToggle(zsp::String("visible")),
      editableToggle(zsp::String("editable")), circularToggle(zsp::String("circular")),
      emphasisToggle(zsp::String("emphasis")), vumeterToggle(zsp::String("vumeter")), labelsToggle(zsp::String("labels"))
{
    settingsLabel(label);
    // The kind is singular, such as "source", and the "s" is added for texts only, giving "all
    // sources visible". The joined string is a temporary that lives until the end of the
    // statement, long enough for settingsToggle to make its own string from it.
    settingsToggle(visibleToggle, ("all " + kind + "s visible").c_str(), this);
    settingsToggle(editableToggle, ("all " + kind + "s editable").c_str(), this);
    settingsToggle(circularToggle, ("all " + kind + "s circular constraint").c_str(), this);
    settingsToggle(emphasisToggle, ("emphasize " + kind + "s").c_str(), this);
    settingsNumbox(proportionBox, "proportion", 25.0, 300.0, 100.0, this);
    proportionBox.SetTextValueSuffix(zsp::String(" %"));
    settingsToggle(labelsToggle, "labels visible", this);
    settingsToggle(vumeterToggle, "vumeters visible", this);
    addItem(label, 54.0f);
    addItem(visibleToggle, 42.0f);
    addItem(editableToggle, 42.0f);
    addItem(circularToggle, 42.0f);
    addItem(emphasisToggle, 42.0f);
    addItem(proportionBox, 42.0f);
    addItem(labelsToggle, 42.0f);
    // Otherwise the toggle is set up but never becomes a child of the row, so it does not show.
    // The choice is made once, when the row is built.
    if (p.GetViewer().GetOperating() != ViewerComponent::operating0)
        addItem(vumeterToggle, 42.0f);
}

ElementsSettings::~ElementsSettings() = default;

zsp::OscMessage ElementsSettings::switchMessage(char const* suffix, bool value) const
{
    return settingsBoolean(zsp::String("/") + kind + zsp::String(suffix), value);
}

void ElementsSettings::buttonClicked(juce::Button* button)
{
    bool const on = button->getToggleState();
    if (button == &visibleToggle)
        send(switchMessage("/*/visible", on));
    else if (button == &editableToggle)
        send(switchMessage("/*/editable", on));
    else if (button == &circularToggle)
        send(switchMessage("/*/constraint/circular", on));
    else if (button == &emphasisToggle)
        send(settingsBoolean(zsp::String("/emphasis/") + kind, on));
    else if (button == &labelsToggle)
        send(switchMessage("/*/label/visible", on));
    else if (button == &vumeterToggle)
        send(switchMessage("/*/vumeter/visible", on));
}

void ElementsSettings::sliderValueChanged(juce::Slider* slider)
{
    if (slider != &proportionBox)
        return;
    zsp::OscMessage m{zsp::OscAddressPattern(zsp::String("/") + kind + zsp::String("/*/proportion"))};
    // Sent as a percentage, 150 for one and a half times the default, the same unit readFrom uses
    // for the box.
    m.Add(static_cast<float>(proportionBox.getValue()));
    send(m);
}

// A toggle is on only if every element has the property, so a single hidden source switches
// "visible" off. An element without a label or vumeter counts as not showing one, and the null
// check must stay in front of the call. An empty collection leaves the toggles on except emphasis,
// which comes from the argument; Refresh hides the row in that case.
void ElementsSettings::readFrom(CollectionBase const& collection, bool emphasised)
{
    bool visible = true, editable = true, circular = true, labels = true, meters = true;
    for (unsigned long i = 0; i < collection.GetNumElements(); ++i)
    {
        ElementOnVortaViewer const& e = collection.GetElement(i);
        visible = visible && e.isVisible();
        editable = editable && e.IsEditable();
        circular = circular && e.IsCircularConstraint();
        labels = labels && e.GetLabel() != nullptr && e.GetLabel()->isVisible();
        meters = meters && e.GetVumeter() != nullptr && e.GetVumeter()->isVisible();
    }
    visibleToggle.SetToggleState(visible, false);
    editableToggle.SetToggleState(editable, false);
    circularToggle.SetToggleState(circular, false);
    emphasisToggle.SetToggleState(emphasised, false);
    // The box can show one number only, so it takes the first element's, as a percentage of the
    // default for its type: 1.5 times the default shows 150. With no elements it keeps its old
    // value.
    if (collection.GetNumElements() > 0)
    {
        ElementOnVortaViewer const& first = collection.GetElement(0);
        proportionBox.SetValue(100.0 * static_cast<double>(first.GetProportion()) /
                                   static_cast<double>(ElementOnVortaViewer::GetDefaultProportion(first.GetType())),
                               false);
    }
    labelsToggle.SetToggleState(labels, false);
    vumeterToggle.SetToggleState(meters, false);
}

SourcesSettings::SourcesSettings(PanelSettings& p) : ElementsSettings(p, zsp::String("source")) {}

// Pairs the sources with their own emphasis flag; the speakers' row does the same with theirs, and
// mixing them up would show the wrong state.
void SourcesSettings::visibilityChanged()
{
    ViewerComponent& view = panel.GetViewer();
    readFrom(view.GetSources(), view.GetEmphasis().sources);
}

SpeakersSettings::SpeakersSettings(PanelSettings& p) : ElementsSettings(p, zsp::String("speaker")) {}

void SpeakersSettings::visibilityChanged()
{
    ViewerComponent& view = panel.GetViewer();
    readFrom(view.GetSpeakers(), view.GetEmphasis().speakers);
}

// ---- panel ----

PanelSettings::PanelSettings(ViewerComponent& v)
    : viewer(v), gridRow(*this), displayRow(*this), sourcesRow(*this), speakersRow(*this)
{
    marginStart = 0;
    marginEnd = 0;
    auto const gap = [this] { flexBox.items.add(juce::FlexItem().withHeight(4.0f).withFlex(0.0f, 0.0f)); };
    // Rows stack from top to bottom in the order of the calls, 20 pixels each with gaps of 4
    // around them. All four rows need 4 × 20 + 5 × 4 = 100 pixels, grid and sources alone 2 × 20 +
    // 3 × 4 = 52.
    auto const row = [this](juce::Component& r) {
        addAndMakeVisible(r);
        flexBox.items.add(juce::FlexItem(r).withHeight(20.0f).withFlex(0.0f, 0.0f));
    };
    gap();
    row(gridRow);
    // Whether there is a multi view is asked only here, at construction, so the panel does not
    // gain or lose this row later.
    if (viewer.GetMultiViewer() != nullptr)
    {
        gap();
        row(displayRow);
    }
    gap();
    row(sourcesRow);
    gap();
    if (viewer.GetOperating() != ViewerComponent::operating0)
    {
        row(speakersRow);
        gap();
    }
    setBufferedToImage(false);
    setPaintingIsUnclipped(false);
}

PanelSettings::~PanelSettings() = default;

void PanelSettings::paint(juce::Graphics& g) { g.fillAll(juce::Colours::white.withAlpha(0.5f)); }

void PanelSettings::visibilityChanged()
{
    // While hidden the panel ignores changes of the scene, so it catches up with all of them when
    // it is shown.
    if (isVisible())
        Refresh();
}

// Hides the rows of empty collections, then has each row read its state. The direct calls are
// needed because JUCE calls visibilityChanged only when the flag really changes; a row that was
// visible and stays so would otherwise keep old values.
void PanelSettings::Refresh()
{
    sourcesRow.setVisible(viewer.GetSources().GetNumElements() > 0);
    speakersRow.setVisible(viewer.GetSpeakers().GetNumElements() > 0);
    sourcesRow.visibilityChanged();
    speakersRow.visibilityChanged();
    gridRow.visibilityChanged();
    displayRow.visibilityChanged();
}

void PanelSettings::Send(zsp::OscMessage const& message)
{
    viewer.RunGuarded([&] {
        // The multi view comes first, because a layout message concerns it and not a single view.
        if (MultiViewerComponent* const multi = viewer.GetMultiViewer(); multi != nullptr)
            multi->ProcessMessage(message, zsp::MessageFlag(zsp::MessageFlag::kNotify));
        else
            viewer.ProcessMessage(message, zsp::MessageFlag(zsp::MessageFlag::kNotify));
    });
}

// Does two things: it watches messages meant for others to know when to refresh, and it handles
// "/settings/visible" and "/settings/editable" itself. The result is true only for the second
// kind.
bool PanelSettings::ProcessMessage(zsp::OscMessage const& m, zsp::MessageFlag const&)
{
    if (isVisible())
    {
        bool const aboutElements = (m.PatternStartsWith("/source") || m.PatternStartsWith("/speaker")) &&
                                   (m.PatternEndsWith(zsp::OscAddress("/visible")) ||
                                    m.PatternEndsWith(zsp::OscAddress("/editable")) ||
                                    m.PatternEndsWith(zsp::OscAddress("/circular")));
        if (aboutElements || m.PatternStartsWith("/grid"))
        {
            // Refresh reads the scene and not the message, so the new value shows only if the
            // message has been applied before it gets here. Returning false leaves the message to
            // its real receiver.
            Refresh();
            return false;
        }
    }
    // "/settings" alone is not enough: after its first part is trimmed something must remain to
    // match, as "/settings/visible" becomes "/visible".
    if (m.GetPattern().GetNumPatterns() < 2 || !m.PatternStartsWith("/settings"))
        return false;
    zsp::OscMessage const rest = m.WithFirstPatternsTrimmed(1);
    bool handled = false;
    if (rest.PatternMatches("/visible") && args::IsBoolean(rest))
    {
        // While the settings button is hidden the panel cannot be opened by message either, but
        // the message still counts as handled.
        if (viewer.GetSettingsButton().isVisible())
            setVisible(args::GetBoolean(rest));
        handled = true;
    }
    if (rest.PatternMatches("/editable") && args::IsBoolean(rest))
    {
        bool const on = args::GetBoolean(rest);
        viewer.GetSettingsButton().setVisible(on);
        // Taking the button away also closes the panel, or it would stay open with no button to
        // close it. Giving the button back does not open the panel.
        if (!on)
            setVisible(false);
        handled = true;
    }
    return handled;
}

zsp::OscBundle PanelSettings::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    b.Add(settingsBoolean(zsp::String("/visible"), isVisible()));
    b.Add(settingsBoolean(zsp::String("/editable"), viewer.GetSettingsButton().isVisible()));
    // The messages are built with short addresses and get the prefix together, which gives the
    // same addresses that ProcessMessage accepts.
    b.PrependPattern(zsp::OscAddress("/settings"));
    return b;
}

} // namespace viewer
