/*
 * Provides the viewer's text buttons: a toggle, a push button, a radio group built from toggles,
 * and presets on top of them. Each button owns a look-and-feel object that holds its font and body
 * colours and paints its background, while text colours are set on the button itself. The radio
 * group leaves exclusive selection to JUCE's radio group id and passes each button that turns on
 * to its own listeners. Its layout marks touching edges as connected, and the painting code reads
 * these marks to leave the joined corners square.
 */
#include "widgets/ZguiWidgetsButtons.h"

#include "common/ZguiCommon.h"

#include <cstdlib>

namespace widgets
{

namespace
{

// Rounded body outline; a corner is rounded only where neither adjoining edge is connected.
juce::Path ButtonOutline(juce::Button const& button, float w, float h)
{
    // Example: the top button of a vertical group is connected at the bottom, so both its lower
    // corners are square and its upper ones round.
    bool const left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    bool const top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();
    juce::Path outline;
    // The half-pixel offset centres a one-pixel stroke on the pixels. Callers pass the size less
    // 1: a button 100 wide gives an outline from 0.5 to 99.5.
    outline.addRoundedRectangle(0.5f, 0.5f, w, h, 4.0f, 4.0f, !(left || top), !(right || top), !(left || bottom),
                                !(right || bottom));
    return outline;
}

} // namespace

// ---- toggle button ----

ToggleTextButton::LookAndFeel::LookAndFeel() : font(zgui::GetFont(zsp::String("Arial"), zsp::String("bold"), 12.0f))
{
}

// Paints in three layers: the gradient body, a light inner line, then the dark outline, which must
// come last to cover the edge. The height must be above 0 because it is a divisor below; the
// callers return early otherwise.
void ToggleTextButton::LookAndFeel::drawButtonShape(juce::Graphics& g, juce::Path const& outline,
                                                    juce::Colour baseColour, float height)
{
    float const brightness = baseColour.getBrightness();
    float const alpha = baseColour.getFloatAlpha();
    g.setGradientFill(juce::ColourGradient(baseColour.brighter(0.2f), 0.0f, 0.0f, baseColour.darker(0.25f), 0.0f,
                                           height, false));
    g.fillPath(outline);
    // Squaring the brightness makes the light line fade quickly on dark buttons: at brightness 0.5
    // and full alpha it has an alpha of 0.1.
    g.setColour(juce::Colours::white.withAlpha(0.4f * alpha * brightness * brightness));
    // Shifted down by one pixel and then squeezed, so that the light line stays inside the dark
    // one at the bottom. For a height of 20 the factor is 0.92, which puts its lower edge at about
    // 19.8 instead of 20.5.
    g.strokePath(outline, juce::PathStrokeType(1.0f),
                 juce::AffineTransform::translation(0.0f, 1.0f).scaled(1.0f, (height - 1.6f) / height));
    g.setColour(juce::Colours::black.withAlpha(0.8f * alpha));
    g.strokePath(outline, juce::PathStrokeType(1.0f));
}

void ToggleTextButton::LookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                         juce::Colour const& backgroundColour, bool isMouseOverButton,
                                                         bool isButtonDown)
{
    // Disabled buttons are shown by transparency alone. The steps below add up, so a pressed
    // button is brightened first and then shifted in contrast.
    juce::Colour c = backgroundColour.withMultipliedAlpha(button.isEnabled() ? 0.9f : 0.5f);
    if (isMouseOverButton || isButtonDown)
        c = c.brighter(0.3f);
    if (isButtonDown)
        c = c.contrasting(0.2f);
    float const w = static_cast<float>(button.getWidth()) - 1.0f;
    float const h = static_cast<float>(button.getHeight()) - 1.0f;
    // A button one pixel wide or high, or smaller, has no body to draw.
    if (w <= 0.0f || h <= 0.0f)
        return;
    drawButtonShape(g, ButtonOutline(button, w, h), c, h);
}

// The height offered by JUCE is ignored; the font set by SetFont is used at each paint.
juce::Font ToggleTextButton::LookAndFeel::getTextButtonFont(juce::TextButton&, int) { return font; }

ToggleTextButton::ToggleTextButton(zsp::String const& text) : juce::TextButton("new toggle button")
{
    setButtonText(juce::String());
    setClickingTogglesState(true);
    // JUCE does not take ownership of this object; it is a member and has to be detached again in
    // the destructor.
    setLookAndFeel(&lookAndFeel);
    SetTextOnColor(juce::Colours::black);
    SetTextOffColor(juce::Colours::black);
    SetOnColor(juce::Colour(0xff2265f7));
    SetOffColor(juce::Colour(0xff545454).withAlpha(0.9f).brighter(0.5f));
    setButtonText(zgui::ToJuce(text));
}

// The look-and-feel member is destroyed before the JUCE base class, which must not be left
// pointing to it.
ToggleTextButton::~ToggleTextButton() { setLookAndFeel(nullptr); }

void ToggleTextButton::SetTextOnColor(juce::Colour const& colour) { setColour(textColourOnId, colour); }
void ToggleTextButton::SetTextOffColor(juce::Colour const& colour) { setColour(textColourOffId, colour); }

void ToggleTextButton::SetOnColor(juce::Colour const& colour)
{
    // The colour goes to the look-and-feel, which does not notify the button, hence the explicit
    // repaint. JUCE consults it only while the button has no colour of its own under the same id.
    lookAndFeel.setColour(buttonOnColourId, colour);
    repaint();
}

void ToggleTextButton::SetOffColor(juce::Colour const& colour)
{
    lookAndFeel.setColour(buttonColourId, colour);
    repaint();
}

void ToggleTextButton::SetFont(juce::Font const& font) { lookAndFeel.font = font; }
void ToggleTextButton::SetTooltip(zsp::String const& text) { setTooltip(zgui::ToJuce(text)); }

void ToggleTextButton::SetToggleState(bool state, bool notify)
{
    // With notify, the listeners run before this call returns. Setting the state the button
    // already has triggers nothing.
    setToggleState(state, notify ? juce::sendNotificationSync : juce::dontSendNotification);
}

void ToggleTextButton::AddListener(juce::Button::Listener* listener) { addListener(listener); }

// ---- push button ----

PushButton::LookAndFeel::LookAndFeel() : font(zgui::GetFont(zsp::String("Arial"), zsp::String("bold"), 12.0f)) {}

// Unlike in the toggle button, pressing replaces the colour instead of modifying it, so the alpha
// computed first applies to the other states alone.
void PushButton::LookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                   juce::Colour const& backgroundColour, bool isMouseOverButton,
                                                   bool isButtonDown)
{
    juce::Colour c = backgroundColour.withMultipliedAlpha(button.isEnabled() ? 0.9f : 0.5f);
    if (isButtonDown)
        c = button.findColour(juce::TextButton::buttonOnColourId).brighter(0.3f); // pressed shows the on colour
    else if (isMouseOverButton)
        c = c.brighter(0.3f);
    float const w = static_cast<float>(button.getWidth()) - 1.0f;
    float const h = static_cast<float>(button.getHeight()) - 1.0f;
    if (w <= 0.0f || h <= 0.0f)
        return;
    drawButtonShape(g, ButtonOutline(button, w, h), c, h);
}

juce::Font PushButton::LookAndFeel::getTextButtonFont(juce::TextButton&, int) { return font; }

PushButton::PushButton(zsp::String const& text) : juce::TextButton("new toggle button")
{
    setButtonText(juce::String());
    // A click leaves the toggle state alone, so the on colour shows just while the button is held
    // down.
    setClickingTogglesState(false);
    setLookAndFeel(&lookAndFeel);
    setColour(textColourOnId, juce::Colours::black);
    setColour(textColourOffId, juce::Colours::black);
    lookAndFeel.setColour(buttonOnColourId, juce::Colour(0xff2265f7));
    repaint();
    lookAndFeel.setColour(buttonColourId, juce::Colour(0xff545454).withAlpha(0.7f));
    repaint();
    setButtonText(zgui::ToJuce(text));
}

// Detached for the same reason as in the toggle button: the member goes before the base class.
PushButton::~PushButton() { setLookAndFeel(nullptr); }

void PushButton::SetFont(juce::Font const& font) { lookAndFeel.font = font; }
void PushButton::SetTooltip(zsp::String const& text) { setTooltip(zgui::ToJuce(text)); }

// ---- radio group ----

RadioButton::RadioButton(unsigned int numButtons, bool vertical) : vertical(vertical)
{
    // One identifier for the group; only siblings must differ, and the members are our children.
    int const groupId = static_cast<int>(drand48() * 999999.0 + 1.0);
    buttons.Reserve(numButtons);
    for (unsigned int i = 0; i < numButtons; ++i)
    {
        auto* button = new ToggleTextButton(zsp::String());
        // JUCE treats id 0 as no group. The number drawn above lies between 1 and 999999, so
        // grouping is always in force.
        button->setRadioGroupId(groupId);
        button->addListener(this);
        addAndMakeVisible(button);
        buttons.PushBack(button);
    }
    // The group starts with its first button on, so a non-empty group has a selection from the
    // beginning.
    if (numButtons > 0)
        buttons[0]->setToggleState(true, juce::dontSendNotification);
}

RadioButton::~RadioButton()
{
    // The group owns its buttons through raw pointers. Each one leaves its parent as it is
    // deleted, so this has to happen while the group still exists.
    for (unsigned long i = 0; i < buttons.Size(); ++i)
        delete buttons[i];
}

// Null and repeated listeners are ignored, so each one is called once per change. The group keeps
// the pointer but does not delete it.
void RadioButton::addListener(Listener* listener)
{
    if (listener == nullptr)
        return;
    for (unsigned long i = 0; i < listeners.Size(); ++i)
        if (listeners[i] == listener)
            return;
    listeners.PushBack(listener);
}

// Compares the whole text, case included. With equal texts the first button wins; -1 means no
// match.
int RadioButton::GetButtonIndex(zsp::String const& text) const
{
    juce::String const wanted = zgui::ToJuce(text);
    for (unsigned long i = 0; i < buttons.Size(); ++i)
        if (buttons[i]->getButtonText() == wanted)
            return static_cast<int>(i);
    return -1;
}

void RadioButton::SetSelectedButton(zsp::String const& text, bool notify)
{
    // An unknown text leaves the selection as it is. Otherwise JUCE turns off the other buttons of
    // the group, and with notify the change arrives in buttonClicked.
    int const index = GetButtonIndex(text);
    if (index < 0)
        return;
    buttons[static_cast<unsigned long>(index)]->setToggleState(
        true, notify ? juce::sendNotificationSync : juce::dontSendNotification);
}

// Falls back to the first button's text if none is on, and to an empty string if the group has no
// buttons.
zsp::String RadioButton::GetSelectedButtonText() const
{
    if (buttons.Size() == 0)
        return zsp::String();
    for (unsigned long i = 0; i < buttons.Size(); ++i)
        if (buttons[i]->getToggleState())
            return zgui::FromJuce(buttons[i]->getButtonText());
    return zgui::FromJuce(buttons[0]->getButtonText());
}

void RadioButton::SetTooltip(zsp::String const& text)
{
    for (unsigned long i = 0; i < buttons.Size(); ++i)
        buttons[i]->SetTooltip(text);
}

void RadioButton::SetFont(juce::Font const& font)
{
    for (unsigned long i = 0; i < buttons.Size(); ++i)
        buttons[i]->SetFont(font);
}

void RadioButton::SetOnColor(juce::Colour const& colour)
{
    for (unsigned long i = 0; i < buttons.Size(); ++i)
        buttons[i]->SetOnColor(colour);
}

void RadioButton::SetButtonsText(zsp::StringArray const& texts)
{
    // Stops at the shorter of the two lists: surplus texts are dropped and surplus buttons keep
    // their text.
    for (unsigned long i = 0; i < buttons.Size() && i < texts.Size(); ++i)
        buttons[i]->setButtonText(zgui::ToJuce(texts[i]));
}

void RadioButton::SetButtonText(unsigned int index, zsp::String const& text)
{
    // The index counts from 0; one beyond the last button is ignored.
    if (index < buttons.Size())
        buttons[index]->setButtonText(zgui::ToJuce(text));
}

void RadioButton::resized()
{
    unsigned long const n = buttons.Size();
    // Returning here also keeps the divisions below from dividing by zero.
    if (n == 0)
        return;
    int const count = static_cast<int>(n);
    for (int i = 0; i < count; ++i)
    {
        ToggleTextButton* const b = buttons[static_cast<unsigned long>(i)];
        int flags = 0;
        if (vertical)
        {
            // Integer division: a height of 100 for three buttons gives 33 each and leaves one
            // pixel free at the end.
            int const h = getHeight() / count;
            b->setBounds(0, i * h, getWidth(), h);
            // The first and last buttons keep their outer corners round and the ones between are
            // connected on both sides. A single button gets no flags and stays fully rounded.
            if (i > 0)
                flags |= juce::Button::ConnectedOnTop;
            if (i < count - 1)
                flags |= juce::Button::ConnectedOnBottom;
        }
        else
        {
            int const w = getWidth() / count;
            b->setBounds(i * w, 0, w, getHeight());
            if (i > 0)
                flags |= juce::Button::ConnectedOnLeft;
            if (i < count - 1)
                flags |= juce::Button::ConnectedOnRight;
        }
        b->setConnectedEdges(flags);
    }
}

void RadioButton::buttonClicked(juce::Button* button)
{
    // A change of selection can also notify for the button being turned off. Letting through just
    // the one that is on gives the listeners a single call per change.
    if (button == nullptr || !button->getToggleState())
        return;
    for (unsigned long i = 0; i < listeners.Size(); ++i)
        listeners[i]->RadioButtonChanged(*this);
}

// ---- presets ----

namespace
{
// Runs in the constructors of the presets, after the base class has set its defaults, and so
// replaces the colours, font and tooltip. As a template it accepts any button class that has these
// setters.
template <typename B>
void ApplySwitchPreset(B& button, char const* tooltip)
{
    juce::Colour const orange = juce::Colour::fromFloatRGBA(1.0f, 0.5f, 0.0f, 1.0f);
    button.SetOnColor(orange);
    button.SetOffColor(juce::Colour(0xff545454).withAlpha(0.7f));
    button.SetTextOnColor(juce::Colours::black);
    button.SetTextOffColor(juce::Colours::black);
    button.SetFont(zgui::GetFont(zsp::String("Arial"), zsp::String("plain"), 11.0f));
    button.SetTooltip(zsp::String(tooltip));
}
} // namespace

MuteButton::MuteButton(zsp::String const& text) : ToggleTextButton(text) { ApplySwitchPreset(*this, "mute"); }
BypassButton::BypassButton(zsp::String const& text) : ToggleTextButton(text) { ApplySwitchPreset(*this, "bypass"); }

// Keeps the push button's colours and replaces just the font and the tooltip.
ResetButton::ResetButton(zsp::String const& text) : PushButton(text)
{
    SetFont(zgui::GetFont(zsp::String("Arial"), zsp::String("plain"), 11.0f));
    SetTooltip(zsp::String("reset"));
}

} // namespace widgets
