// The Viewer page: two views of one scene shown alone, side by side or one above the other.
// Messages reach the first view and, when it took them, are replayed on the second with flag 1;
// a change made in either view is replayed on the other (flag 1, so it is not reported again)
// and passed on to the page's listeners. JUCE message thread only.
#pragma once

#include "newviewer/ViewerComponent.h"

namespace viewer
{

class Layout : public zsp::OscInterface
{
public:
    enum Type : int
    {
        single = 0,
        leftright = 1,
        topbottom = 2,
        automatic = 3,
    };
    static zsp::StringMap<Type> const& GetLayoutMap();
    // Throws "invalid layout : " and the quoted keyword.
    static Type GetType(zsp::String const& keyword);
    static zsp::String GetName(Type type);

    // "/layout" with one string.
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;

    Type type = single;
    Type automaticType = single; // 0 or 1, chosen from the loudspeakers
};

class MultiViewerComponent : public zgui::ComponentWithOscInterface,
                             private ViewerComponentListener,
                             public juce::ApplicationCommandTarget
{
public:
    explicit MultiViewerComponent(ViewerComponent::Operating const& operating = ViewerComponent::operating2);
    ~MultiViewerComponent() override;

    enum CommandIDs : int
    {
        changeLayout = 8193,
    };

    // Stores the layout, lays the views out and reports "/layout" with its name to the listeners.
    void SetLayout(Layout::Type type);
    // Null and repeated listeners are ignored; not owned.
    void AddListener(ViewerComponentListener* listener);
    // While the layout is automatic: single when no loudspeaker of the first view is above
    // z = 0.0001, left-right otherwise.
    void AdjustLayoutForSpeakers();

    ViewerComponent& GetFirstView() noexcept { return firstView; }
    ViewerComponent& GetSecondView() noexcept { return secondView; }
    Layout const& GetLayout() const noexcept { return layout; }

    void mouseEnter(juce::MouseEvent const& e) override;
    void resized() override;
    zsp::OscBundle Bang() const override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;
    zsp::MaxMspDocumentation GetMaxMspDocumentation() const override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(juce::ApplicationCommandTarget::InvocationInfo const& info) override;

private:
    void ViewerChanged(ViewerComponent& view, zsp::OscMessage const& message) override;
    void ViewerChanged(ViewerComponent& view, zsp::OscBundle const& bundle) override;
    void MouseOrSelectionChanged(ViewerComponent& view, zsp::OscMessage const& message) override;
    void MiscChanged(ViewerComponent& view, zsp::OscMessage const& message) override;
    // A report of the first view made while it takes a message given to the page.
    bool replayedAnyway(ViewerComponent const& view) const noexcept;
    ViewerComponent& other(ViewerComponent& view) noexcept { return &view == &firstView ? secondView : firstView; }

    Layout layout;
    ViewerComponent firstView;
    ViewerComponent secondView;
    std::vector<ViewerComponentListener*> listeners; // not owned
    // While a message handed to the page runs in the first view: the message itself is then
    // replayed on the second view, so the first view's reports of it are not (a relative change
    // such as a multi-point element's yaw would otherwise be applied twice).
    bool firstViewTakingMessage = false;
};

} // namespace viewer
