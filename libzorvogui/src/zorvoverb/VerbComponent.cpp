#include "zorvoverb/VerbComponent.h"

namespace verb
{

VerbComponent::VerbComponent() = default;
VerbComponent::~VerbComponent() = default;

void VerbComponent::AddListener(Listener* listener)
{
    if (listener == nullptr)
        return;
    for (Listener* l : listeners)
        if (l == listener)
            return;
    listeners.PushBack(listener);
}

void VerbComponent::RemoveListener(Listener* listener)
{
    for (unsigned long i = 0; i < listeners.Size(); ++i)
        if (listeners[i] == listener)
        {
            listeners.Remove(i);
            return;
        }
}

void VerbComponent::NotifyVerbChanged(zsp::OscMessage const& message)
{
    // A copy: a listener may unregister itself while it is called.
    zsp::Vector<Listener*> const current = listeners;
    for (Listener* l : current)
        l->VerbChanged(*this, message);
}

void VerbComponent::NotifyVerbChanged(zsp::OscBundle const& bundle)
{
    zsp::Vector<Listener*> const current = listeners;
    for (Listener* l : current)
        l->VerbChanged(*this, bundle);
}

} // namespace verb
