// One view of the spatial scene: owns its mapping (Proportions), its decoration layers
// (background colour and picture, grid, axis, legend, ruler), the collections of elements, the
// listener, areas, multi-point elements, loudspeaker hull, rubber band, emphasis switches and
// settings panel; stacks them over its whole area, offers every OSC message to each of them and
// reports its changes to ViewerComponentListener objects.
// JUCE message thread only.
#pragma once

#include "common/ZguiComponent.h"
#include "geometry/ZspCoordinatesFormat.h"
#include "newviewer/ViewerElements.h"
#include "newviewer/ViewerEmphasis.h"
#include "newviewer/ViewerGrid.h"
#include "newviewer/ViewerArea.h"
#include "newviewer/ViewerBackgroundImage.h"
#include "newviewer/ViewerElementMouse.h"
#include "newviewer/ViewerLasso.h"
#include "newviewer/ViewerLegend.h"
#include "newviewer/ViewerListenerElement.h"
#include "newviewer/ViewerMulti.h"
#include "newviewer/ViewerProportions.h"
#include "newviewer/ViewerSettings.h"
#include "newviewer/ViewerSpeakerHull.h"
#include "widgets/ZguiWidgetsKeyMappingEditor.h"

#include <exception>
#include <vector>

namespace viewer
{

class ViewerComponent;
class MultiViewerComponent;

// Receiver of a view's changes, called synchronously on the message thread.
class ViewerComponentListener
{
public:
    virtual ~ViewerComponentListener() = default;
    // One change of the scene made in the view, as the OSC message that would make it.
    virtual void ViewerChanged(ViewerComponent& view, zsp::OscMessage const& message) = 0;
    virtual void ViewerChanged(ViewerComponent&, zsp::OscBundle const&) {}
    // A change of the view's own display, such as the zoom.
    virtual void MiscChanged(ViewerComponent&, zsp::OscMessage const&) {}
    // Mouse, lasso and selection reports.
    virtual void MouseOrSelectionChanged(ViewerComponent&, zsp::OscMessage const&) {}
};

class ViewerComponent : public zgui::ComponentWithOscInterface, public juce::ApplicationCommandTarget
{
public:
    // 0 and 1: the older editors; 2: the reverb editor.
    enum Operating : int
    {
        operating0 = 0,
        operating1 = 1,
        operating2 = 2,
    };

    explicit ViewerComponent(Operating const& operating = operating2, MultiViewerComponent* multiViewer = nullptr);
    ~ViewerComponent() override;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void mouseEnter(juce::MouseEvent const& e) override;
    void enablementChanged() override;

    // Keyboard commands 8194 … 8211 (zoom, shifts, view point, grid, selection, editability).
    enum CommandIDs : int
    {
        changeViewPoint = 8194,
        increaseZoom,
        decreaseZoom,
        resetZoom,
        shiftRight,
        shiftLeft,
        shiftUp,
        shiftDown,
        changeGrid,
        circularConstraint,
        selectAllSources,
        showHideAperture,
        showHideListener,
        selectNextSource,
        selectPreviousSource,
        showSpeakers,
        sourcesEditable,
        speakersEditable,
    };
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(juce::ApplicationCommandTarget::InvocationInfo const& info) override;

    // Offers the message to the common vocabulary and every layer and collection, then takes
    // "/format" (a coordinate format name); true when one of them took it.
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;

    // The signed angle in radians from the direction of b to that of a, as seen in the current
    // view point (not wrapped; 0 for an unknown view point).
    double WorldDeltaAngle(zsp::Point3 const& a, zsp::Point3 const& b) const;

    // Where the elements register for the view's mouse events.
    ElementMouse& GetElementMouse() noexcept { return elementMouse; }
    Proportions& GetProportions() noexcept { return proportions; }
    Proportions const& GetProportions() const noexcept { return proportions; }
    Background& GetBackground() noexcept { return background; }
    Grid& GetGrid() noexcept { return grid; }
    Axis& GetAxis() noexcept { return axis; }
    Legend& GetLegend() noexcept { return legend; }
    Ruler& GetRuler() noexcept { return ruler; }
    BackgroundImage& GetBackgroundImage() noexcept { return backgroundImage; }
    viewer::Listener& GetListener() noexcept { return listenerElement; }
    Multis& GetMultis() noexcept { return multis; }
    Areas& GetAreas() noexcept { return areas; }
    SpeakerHull& GetSpeakerHull() noexcept { return speakerHull; }
    Lasso& GetLasso() noexcept { return lasso; }
    PanelSettings& GetPanelSettings() noexcept { return panelSettings; }
    juce::Button& GetSettingsButton() noexcept { return settingsButton; }
    Anchors& GetAnchors() noexcept { return anchors; }
    Sources& GetSources() noexcept { return sources; }
    StereoPairs& GetStereoPairs() noexcept { return stereoPairs; }
    Speakers& GetSpeakers() noexcept { return speakers; }
    Subwoofers& GetSubwoofers() noexcept { return subwoofers; }
    HoaFields& GetHoaFields() noexcept { return hoaFields; }
    Smartphones& GetSmartphones() noexcept { return smartphones; }
    Eigenmikes& GetEigenmikes() noexcept { return eigenmikes; }
    Microphones& GetMicrophones() noexcept { return microphones; }
    Operating GetOperating() const noexcept { return operating; }
    MultiViewerComponent* GetMultiViewer() const noexcept { return multiViewer; }
    Emphasis& GetEmphasis() noexcept { return emphasis; }
    Emphasis const& GetEmphasis() const noexcept { return emphasis; }
    // The format of the positions the view reports ("aed" at first).
    zsp::Coordinates::Format GetCoordinatesFormat() const noexcept { return coordinatesFormat; }
    void SetCoordinatesFormat(zsp::Coordinates::Format format) noexcept { coordinatesFormat = format; }
    // While a rubber band is drawn, element drags and the HOA field's turning stay idle.
    bool IsLassoInProgress() const noexcept { return lasso.IsLassoing(); }

    // Not owned; adding one already present does nothing.
    void AddViewerListener(ViewerComponentListener* listener);
    void RemoveViewerListener(ViewerComponentListener* listener);
    void notifyViewerChanged(zsp::OscMessage const& message);
    void notifyViewerChanged(zsp::OscBundle const& bundle);
    void notifyMiscChanged(zsp::OscMessage const& message);
    void notifyMouseOrSelectionChanged(zsp::OscMessage const& message);

    // Runs an action reached from a mouse, wheel or key callback: a failure is posted on the
    // view's console, never thrown into JUCE's event dispatch.
    template <typename F>
    void RunGuarded(F&& action)
    {
        try
        {
            action();
        }
        catch (std::exception const& e)
        {
            SendError(zsp::String(e.what()));
        }
        catch (...)
        {
            SendError(zsp::String("unknown exception"));
        }
    }

private:

    Operating operating;
    MultiViewerComponent* multiViewer;
    Proportions proportions;
    Background background;
    BackgroundImage backgroundImage;
    Grid grid;
    Axis axis;
    Legend legend;
    Ruler ruler;
    ElementMouse elementMouse; // before the elements, which join it, and after them, which leave it
    Anchors anchors;
    viewer::Listener listenerElement;
    Sources sources;
    StereoPairs stereoPairs;
    Speakers speakers;
    Subwoofers subwoofers;
    HoaFields hoaFields;
    Smartphones smartphones;
    Eigenmikes eigenmikes;
    Microphones microphones;
    Multis multis;
    Areas areas;
    SpeakerHull speakerHull;
    Lasso lasso;
    Emphasis emphasis;
    PanelSettings panelSettings;
    widgets::GearWithWrenchButton settingsButton;
    zsp::Coordinates::Format coordinatesFormat = zsp::Coordinates::Format::Aed;
    std::vector<ViewerComponentListener*> viewerListeners; // not owned
};

} // namespace viewer
