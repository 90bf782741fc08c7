// The reverberation editor: the single OSC endpoint of the editor external, whose pages report
// every edit to the editor's listeners as OSC for the reverberation external. Main thread only.
#pragma once

#include "common/ZguiComponent.h"
#include "containers/ZspVector.h"

namespace verb
{

class VerbComponent : public zgui::ComponentWithOscInterface
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // One edit as one message, or as several.
        virtual void VerbChanged(VerbComponent& editor, zsp::OscMessage const& message) = 0;
        virtual void VerbChanged(VerbComponent& editor, zsp::OscBundle const& bundle) = 0;
    };

    VerbComponent();
    ~VerbComponent() override;

    // Null and repeated listeners are ignored; listeners are not owned.
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);
    // Every listener, in registration order (the pages report their edits through these).
    void NotifyVerbChanged(zsp::OscMessage const& message);
    void NotifyVerbChanged(zsp::OscBundle const& bundle);

private:
    zsp::Vector<Listener*> listeners;
};

} // namespace verb
