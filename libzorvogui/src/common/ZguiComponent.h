// Base of every component the GUI toolkit layer, the scene viewer and the editors draw: a JUCE
// component with its own look-and-feel, a run-time choice of rendering engine (the peer's
// engines plus an OpenGL renderer attached on demand), a performance overlay, a file search
// through the OSC nodes of its parent chain and the key-mapping switch of its window.
// Everything runs on the JUCE message thread (Max's main thread).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include "containers/ZspStringArray.h"
#include "files/ZspFile.h"
#include "memory/ZspScopedPointer.h"
#include "osc/ZspOscInterface.h"

namespace zgui
{

// A window that can switch its keyboard commands off ("/keymapping/active"); the components it
// holds ask it through Component::IsApplicationCommandManagerActive.
class KeyMappingsSwitch
{
public:
    virtual ~KeyMappingsSwitch() = default;
    virtual bool AreKeyMappingsActive() const = 0;
};

class Component : public juce::Component
{
public:
    Component();
    ~Component() override;

    // The OpenGL context attaches to the top-level component; switching it off only detaches it.
    void SetUsingOpenGLRenderer(bool useOpenGL);
    // The peer's engines then "OpenGL Renderer"; empty without a peer.
    zsp::StringArray GetAvailableRenderingEngines() const;
    void SetCurrentRenderingEngine(unsigned int index);
    // Case ignored; throws "invalid rendering engine : " and the quoted name for an unknown name.
    // Without a peer (a window never shown, or closed) the name is kept and taken when a peer
    // comes (a name the peer does not know is then left aside).
    void SetCurrentRenderingEngine(zsp::String const& name);
    // The peer's engine; without a peer, the one kept for it (the last one set or in use), so
    // that a closed window's state names the engine it renders with.
    zsp::String GetCurrentRenderingEngine() const;
    // A peer came: it takes the engine kept for it.
    void parentHierarchyChanged() override;

    void paintDefaultBackground(juce::Graphics& g);
    void paintOverChildren(juce::Graphics& g) override;

    // Frame timing for the overlay, in milliseconds; no-ops while the overlay is off.
    void startFPSEstimation();
    void endFPSEstimation(juce::Graphics& g);

    void SetFpsVisible(bool visible);
    bool IsFpsVisible() const noexcept { return fpsVisible; }
    double GetRenderTime() const noexcept { return renderTime; }
    double GetFramesPerSecond() const noexcept { return framesPerSecond; }

    // The first existing file that an OSC node of the chain (itself, then its parents) finds.
    zsp::File SearchInPathInAllComponentHierarchy(zsp::String const& name) const;
    bool IsApplicationCommandManagerActive() const;

    // 0: the platform's peer; 1: the Max-hosted peer.
    void SetPeerType(int type) noexcept { peerType = type; }
    juce::ComponentPeer* createNewPeer(int styleFlags, void* nativeWindowToAttachTo) override;

    // Hosts may switch off a tooltip window the component owns; nothing in the base.
    virtual void disableTooltipWindow() {}

    // The overlay's box and text, for a component of the given size (kept with the drawing).
    static juce::Rectangle<int> GetOverlayBox(int width, int height);
    zsp::String GetOverlayText() const;

protected:
    zsp::ScopedPointer<juce::OpenGLContext> openGLContext;
    int peerType = 0;
    juce::LookAndFeel_V3 lookAndFeel;
    bool fpsVisible = false;
    // The engine a peer renders with, kept while there is none (empty: the peer's first).
    mutable zsp::String renderingEngine;
    double frameStartTime = 0.0;
    double renderTime = 0.0;
    double framesPerSecond = 0.0;
    double lastFrameEndTime = 0.0;
};

class ComponentWithOscInterface : public Component, public zsp::OscInterface
{
public:
    ComponentWithOscInterface() = default;
    ~ComponentWithOscInterface() override = default;
    virtual zsp::OscBundle Bang() const { return GetCurrentStateAsOscBundle(); }
};

} // namespace zgui
