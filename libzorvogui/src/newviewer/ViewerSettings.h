// The view's settings panel: a translucent column of rows over the top left of the view (grid;
// display, only in a multi view; sources; loudspeakers, except in operating mode 0), hidden at
// first and toggled by the gear button. Every control applies its change as an OSC message sent
// into the viewer (the multi view when there is one, so both views follow), except the view
// point, written directly into the first view. The controls are re-read from the view, without
// sending anything, whenever the panel opens and, while it is open, after any message about the
// grid or the visibility, editability or circular constraint of sources or loudspeakers.
// The panel answers "/settings/visible" and "/settings/editable". JUCE message thread only.
#pragma once

#include "osc/ZspOscInterface.h"
#include "widgets/ZguiWidgetsButtons.h"
#include "widgets/ZguiWidgetsLists.h"
#include "widgets/ZguiWidgetsValue.h"

namespace viewer
{

class ViewerComponent;
class CollectionBase;
class PanelSettings;

// A row: fixed-width controls after a 2-pixel gap, each followed by a 4-pixel gap.
class SettingsRow : public widgets::HorizontalFlexBox
{
public:
    explicit SettingsRow(PanelSettings& panel);

protected:
    void addItem(juce::Component& control, float width);
    // Sends the message into the viewer (flag 0); a failure is posted on the view's console.
    void send(zsp::OscMessage const& message);

    PanelSettings& panel;
};

class GridSettings : public SettingsRow,
                     private widgets::RadioButton::Listener,
                     private juce::Button::Listener,
                     private juce::Slider::Listener
{
public:
    explicit GridSettings(PanelSettings& panel);
    ~GridSettings() override;
    void visibilityChanged() override;

    widgets::RadioButton& GetModeButtons() noexcept { return modeButtons; }
    widgets::ToggleTextButton& GetDivisionsToggle() noexcept { return divisionsToggle; }
    widgets::Numbox& GetLinesBox() noexcept { return linesBox; }
    widgets::Numbox& GetAngularDivisionsBox() noexcept { return angularDivisionsBox; }

private:
    void RadioButtonChanged(widgets::RadioButton& radio) override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;

    widgets::Label label;
    widgets::RadioButton modeButtons;
    widgets::ToggleTextButton divisionsToggle;
    widgets::Numbox linesBox;
    widgets::Numbox angularDivisionsBox;
};

class DisplaySettings : public SettingsRow, private widgets::RadioButton::Listener, private juce::Button::Listener
{
public:
    explicit DisplaySettings(PanelSettings& panel);
    ~DisplaySettings() override;
    void visibilityChanged() override;

    widgets::RadioButton& GetLayoutButtons() noexcept { return layoutButtons; }
    widgets::ToggleTextButton& GetZoomLockToggle() noexcept { return zoomLockToggle; }
    widgets::RadioButton& GetViewPointButtons() noexcept { return viewPointButtons; }

private:
    void RadioButtonChanged(widgets::RadioButton& radio) override;
    void buttonClicked(juce::Button* button) override;

    widgets::Label label;
    widgets::RadioButton layoutButtons;
    widgets::ToggleTextButton zoomLockToggle;
    widgets::RadioButton viewPointButtons;
};

// The row of one element kind ("source" or "speaker"): switches for all elements at once, the
// kind's emphasis and the size proportion in percent.
class ElementsSettings : public SettingsRow, private juce::Button::Listener, private juce::Slider::Listener
{
public:
    ElementsSettings(PanelSettings& panel, zsp::String const& kind);
    ~ElementsSettings() override;

    zsp::String const& GetKind() const noexcept { return kind; }
    widgets::ToggleTextButton& GetVisibleToggle() noexcept { return visibleToggle; }
    widgets::ToggleTextButton& GetEditableToggle() noexcept { return editableToggle; }
    widgets::ToggleTextButton& GetCircularToggle() noexcept { return circularToggle; }
    widgets::ToggleTextButton& GetEmphasisToggle() noexcept { return emphasisToggle; }
    widgets::Numbox& GetProportionBox() noexcept { return proportionBox; }
    widgets::ToggleTextButton& GetVumeterToggle() noexcept { return vumeterToggle; }
    widgets::ToggleTextButton& GetLabelsToggle() noexcept { return labelsToggle; }

protected:
    // The controls from the collection's elements ("all" holds for an empty collection) and
    // the kind's emphasis switch.
    void readFrom(CollectionBase const& collection, bool emphasised);

private:
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    zsp::OscMessage switchMessage(char const* suffix, bool value) const;

    zsp::String const kind;
    widgets::Label label;
    widgets::ToggleTextButton visibleToggle;
    widgets::ToggleTextButton editableToggle;
    widgets::ToggleTextButton circularToggle;
    widgets::ToggleTextButton emphasisToggle;
    widgets::Numbox proportionBox;
    widgets::ToggleTextButton vumeterToggle;
    widgets::ToggleTextButton labelsToggle;
};

class SourcesSettings : public ElementsSettings
{
public:
    explicit SourcesSettings(PanelSettings& panel);
    void visibilityChanged() override;
};

class SpeakersSettings : public ElementsSettings
{
public:
    explicit SpeakersSettings(PanelSettings& panel);
    void visibilityChanged() override;
};

class PanelSettings : public widgets::VerticalFlexBox, public zsp::OscInterface
{
public:
    explicit PanelSettings(ViewerComponent& view);
    ~PanelSettings() override;

    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    // While open, grid messages and the visibility, editability or circular constraint of
    // sources or loudspeakers refresh the controls (not handled here); "/settings/visible"
    // (only while the gear is shown) and "/settings/editable" (the gear; hiding it closes the
    // panel) are handled.
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;

    // Shows each element row when its collection is not empty, then re-reads every row.
    void Refresh();
    // Into the multi view when the view belongs to one, else into the view; flag 0.
    void Send(zsp::OscMessage const& message);

    ViewerComponent& GetViewer() const noexcept { return viewer; }
    GridSettings& GetGridRow() noexcept { return gridRow; }
    DisplaySettings& GetDisplayRow() noexcept { return displayRow; }
    SourcesSettings& GetSourcesRow() noexcept { return sourcesRow; }
    SpeakersSettings& GetSpeakersRow() noexcept { return speakersRow; }

private:
    ViewerComponent& viewer;
    GridSettings gridRow;
    DisplaySettings displayRow;
    SourcesSettings sourcesRow;
    SpeakersSettings speakersRow;
};

} // namespace viewer
