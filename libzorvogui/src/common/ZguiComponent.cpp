/*
 * Keeps a component's rendering engine, frame timing and overlay in step with the peer it
 * currently has. The engine's name is held in renderingEngine, which outlives a peer, and
 * parentHierarchyChanged applies it when a new one appears. OpenGL is listed after the peer's own
 * engines, so the last index attaches the context and the others detach it. startFPSEstimation and
 * endFPSEstimation bracket the timed work, and paintOverChildren shows their smoothed results.
 */
#include "common/ZguiComponent.h"

#include "common/ZguiCommon.h"
#include "common/ZguiMaxPeer.h"
#include "common/ZspExceptions.h"

#include <algorithm>

namespace zgui
{

namespace
{
char const* const openGLRendererName = "OpenGL Renderer";
}

Component::Component() { setLookAndFeel(&lookAndFeel); }

Component::~Component()
{
    // The context has to let go of the component tree before the context itself is destroyed with
    // the members.
    if (openGLContext && openGLContext->isAttached())
        openGLContext->detach();
    // lookAndFeel is a member and dies before the JUCE base class does, so the base must stop
    // pointing at it first.
    setLookAndFeel(nullptr);
}

void Component::SetUsingOpenGLRenderer(bool useOpenGL)
{
    if (useOpenGL)
    {
        if (!openGLContext)
            openGLContext = new juce::OpenGLContext();
        // Detaching first lets a repeated call follow the component to a new top-level component.
        // JUCE also requires component painting to be set while the context is detached.
        if (openGLContext->isAttached())
            openGLContext->detach();
        openGLContext->setComponentPaintingEnabled(true);
        openGLContext->attachTo(*getTopLevelComponent());
    }
    else if (openGLContext)
    {
        // The context object is kept, so switching OpenGL on again reuses it.
        openGLContext->detach();
    }
}

zsp::StringArray Component::GetAvailableRenderingEngines() const
{
    zsp::StringArray engines;
    juce::ComponentPeer* const peer = getPeer();
    if (peer == nullptr)
        return engines;
    engines = JuceStringArray2ZorvoStringArray(peer->getAvailableRenderingEngines());
    // Must stay last: SetCurrentRenderingEngine takes index n - 1 for OpenGL. With one peer
    // engine, 0 is that engine and 1 is OpenGL.
    engines.PushBack(zsp::String(openGLRendererName));
    return engines;
}

void Component::SetCurrentRenderingEngine(unsigned int index)
{
    unsigned long const n = GetAvailableRenderingEngines().Size();
    // No peer, so the index means nothing. Without this return, n - 1 would wrap around.
    if (n == 0)
        return;
    if (index == n - 1)
    {
        SetUsingOpenGLRenderer(true);
        return;
    }
    if (juce::ComponentPeer* const peer = getPeer())
    {
        // While the context stays attached, GetCurrentRenderingEngine would go on answering
        // OpenGL.
        if (openGLContext)
            openGLContext->detach();
        peer->setCurrentRenderingEngine(static_cast<int>(index));
    }
}

void Component::SetCurrentRenderingEngine(zsp::String const& name)
{
    zsp::StringArray const engines = GetAvailableRenderingEngines();
    if (engines.Size() == 0)
    {
        renderingEngine = name; // taken when a peer comes
        return;
    }
    long const index = engines.IndexOf(name, zsp::Case::Insensitive);
    // Thrown before anything is changed, so the engine in use and the kept name stay as they were.
    if (index < 0)
        throw zsp::Exception(zsp::String("invalid rendering engine : ") + name.Quoted('"'), ZSP_HERE);
    SetCurrentRenderingEngine(static_cast<unsigned int>(index));
    // Keeps the listed spelling, so "software renderer" is stored as "Software Renderer".
    renderingEngine = engines[static_cast<unsigned long>(index)];
}

// Although const, a successful read also updates renderingEngine, so the name is still there once
// the peer has gone.
zsp::String Component::GetCurrentRenderingEngine() const
{
    // Asked before the peer, because the peer's index covers only its own engines and not the
    // attached context.
    if (openGLContext && openGLContext->isAttached())
        return renderingEngine = zsp::String(openGLRendererName);
    if (juce::ComponentPeer* const peer = getPeer())
    {
        zsp::StringArray const engines = GetAvailableRenderingEngines();
        int const index = peer->getCurrentRenderingEngine();
        if (index >= 0 && static_cast<unsigned long>(index) < engines.Size())
            return renderingEngine = engines[static_cast<unsigned long>(index)];
        // The peer reported an index outside the list: the answer is empty and the kept name is
        // untouched.
        return zsp::String();
    }
    return renderingEngine;
}

void Component::parentHierarchyChanged()
{
    juce::Component::parentHierarchyChanged();
    // The hierarchy can change without a peer being there; the kept name must then wait.
    if (getPeer() == nullptr)
        return;
    if (renderingEngine.IsEmpty())
    {
        (void)GetCurrentRenderingEngine(); // kept for when the peer goes
        return;
    }
    zsp::StringArray const engines = GetAvailableRenderingEngines();
    // The index is found before GetCurrentRenderingEngine runs below, since that call overwrites
    // renderingEngine with the engine in use.
    long const index = engines.IndexOf(renderingEngine, zsp::Case::Insensitive);
    if (index >= 0 && !(GetCurrentRenderingEngine() == engines[static_cast<unsigned long>(index)]))
        SetCurrentRenderingEngine(static_cast<unsigned int>(index));
    else if (index < 0)
        (void)GetCurrentRenderingEngine(); // a name this peer does not know: its own engine kept
}

void Component::paintDefaultBackground(juce::Graphics& g)
{
    g.setColour(juce::Colours::lightgrey);
    g.fillRect(getLocalBounds());
}

juce::Rectangle<int> Component::GetOverlayBox(int width, int height)
{
    // A quarter of each side, capped: 640 x 300 gives a box of 160 x 75 at x = 480.
    int const bw = std::min(width / 4, 200);
    int const bh = std::min(height / 4, 100);
    return {width - bw, 0, bw, bh};
}

zsp::String Component::GetOverlayText() const
{
    zsp::String const& nl = zsp::String::NewLine();
    zsp::String text = zsp::String(getWidth()) + zsp::String(" x ") + zsp::String(getHeight());
    text.Append(nl + zsp::String("render time : ") + zsp::String(renderTime, 2u) + zsp::String(" ms"));
    text.Append(nl + zsp::String(framesPerSecond, 1u) + zsp::String(" fps"));
    text.Append(nl + zsp::String("renderer : ") + GetCurrentRenderingEngine());
    return text;
}

void Component::paintOverChildren(juce::Graphics& g)
{
    if (!fpsVisible)
        return;
    juce::Component* const parent = getParentComponent();
    // Nested components skip the overlay; it is drawn by a component without a parent or directly
    // inside a top-level window.
    if (parent != nullptr && dynamic_cast<juce::TopLevelWindow*>(parent) == nullptr)
        return;
    juce::Rectangle<int> const box = GetOverlayBox(getWidth(), getHeight());
    g.setColour(juce::Colours::white.withAlpha(0.5f));
    g.fillRect(box);
    g.setColour(juce::Colours::black);
    g.setFont(GetFont(zsp::String("Arial"), zsp::String("plain"), 11.f));
    // Four lines are allowed because GetOverlayText writes four. The limits at 0 keep the text
    // area from going negative in a tiny component.
    g.drawFittedText(ToJuce(GetOverlayText()), box.getX() + 3, 3, std::max(box.getWidth() - 6, 0),
                     std::max(box.getHeight() - 6, 0), juce::Justification::centred, 4, 0.f);
}

void Component::startFPSEstimation()
{
    if (fpsVisible)
        frameStartTime = juce::Time::getMillisecondCounterHiRes();
}

void Component::endFPSEstimation(juce::Graphics&)
{
    if (!fpsVisible)
        return;
    double const t = juce::Time::getMillisecondCounterHiRes();
    // Moves a tenth of the way to the new value: an average of 10 ms and a frame of 20 ms give 11
    // ms. The rate below is smoothed alike: 40 fps and a 20 ms gap (50 fps) give 41.
    renderTime += 0.1 * ((t - frameStartTime) - renderTime);
    double const frameGap = t - lastFrameEndTime;
    if (frameGap > 0.0) // two frames ending on the same counter value leave the rate as it was
        framesPerSecond += 0.1 * (1000.0 / frameGap - framesPerSecond);
    lastFrameEndTime = t;
}

void Component::SetFpsVisible(bool visible)
{
    if (visible == fpsVisible)
        return;
    // The timing values are not reset, so the overlay resumes from its earlier averages.
    fpsVisible = visible;
    repaint();
}

zsp::File Component::SearchInPathInAllComponentHierarchy(zsp::String const& name) const
{
    zsp::File result;
    for (juce::Component const* c = this; c != nullptr; c = c->getParentComponent())
    {
        // Parents that are not OSC nodes are passed over.
        if (auto const* node = dynamic_cast<zsp::OscInterface const*>(c))
        {
            result = node->SearchInPath(name);
            if (result.ExistsAsFile())
                return result;
        }
    }
    // No node found an existing file: this is the last node's answer, or a default File without
    // nodes, so callers must check that it exists.
    return result;
}

bool Component::IsApplicationCommandManagerActive() const
{
    juce::Component const* const top = getTopLevelComponent();
    if (top == nullptr)
        return true;
    // A cross-cast, since KeyMappingsSwitch is not a juce::Component. A top component without the
    // switch leaves the commands on.
    if (auto const* owner = dynamic_cast<KeyMappingsSwitch const*>(top))
        return owner->AreKeyMappingsActive();
    return true;
}

juce::ComponentPeer* Component::createNewPeer(int styleFlags, void* nativeWindowToAttachTo)
{
    // Read when JUCE creates a peer, so SetPeerType affects the next addToDesktop and not a peer
    // already there. JUCE owns the returned peer.
    if (peerType == 1)
        return new MaxPeer(*this);
    return juce::Component::createNewPeer(styleFlags, nativeWindowToAttachTo);
}

} // namespace zgui
