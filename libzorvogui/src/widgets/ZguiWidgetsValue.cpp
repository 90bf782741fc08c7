/*
 * Implements the value and text controls on top of their JUCE counterparts, converting between zsp
 * and JUCE strings at the border. Slider turns a value into text by its unit suffix, and the
 * sliders derived from it inherit that. Numbox and TextEditor own the look-and-feel they install,
 * so both detach it in their destructors. The value label is built by one shared function from the
 * slider's colours. SearchField combines an editor and an icon and leaves text, listeners and font
 * to the editor.
 */
#include "widgets/ZguiWidgetsValue.h"

#include "common/ZguiCommon.h"
#include "common/ZspStringFormatting.h"

#include <cmath>

namespace widgets
{

// ---- slider ----

Slider::Slider() { setPopupMenuEnabled(true); }

void Slider::SetValue(double value, bool notify)
{
    // A synchronous notification means listeners have run by the time this returns.
    setValue(value, notify ? juce::sendNotificationSync : juce::dontSendNotification);
}

void Slider::SetTextValueSuffix(zsp::String const& suffix) { setTextValueSuffix(zgui::ToJuce(suffix)); }
void Slider::SetTooltip(zsp::String const& text) { setTooltip(zgui::ToJuce(text)); }

// Suffixes are compared whole, leading space included. One that matches no branch falls through to
// JUCE's own formatting.
juce::String Slider::getTextFromValue(double value)
{
    juce::String const suffix = getTextValueSuffix();
    if (suffix == " dB")
    {
        // Both conditions count: with a range starting at -70 the value -70 reads "-Inf", while
        // -50 at the bottom of a range starting at -50 still reads as a number.
        if (value <= -60.0 && value == getMinimum())
            return "-Inf";
        return zgui::ToJuce(zsp::StringFormatting::dBToString(value, getNumDecimalPlacesToDisplay(), true));
    }
    // The formatter chooses the unit itself, so 44100 becomes "44.1 kHz" and no suffix is appended
    // here. Durations below work the same way: 2500 ms becomes "2.50 sec".
    if (suffix == " Hz")
        return zgui::ToJuce(zsp::StringFormatting::FrequencyToString(value, true));
    if (suffix == " ms" || suffix == " msec")
        return zgui::ToJuce(zsp::StringFormatting::MakeHumanReadableDuration(value));
    // The sign is taken from the value before rounding, so 0.4 gives "+0". Going through an
    // integer drops a negative zero, so -0.4 gives "0".
    if (suffix == juce::String::fromUTF8(" \xc2\xb0"))
        return (value > 0.0 ? "+" : "") + juce::String(static_cast<long long>(std::lrint(value))) + suffix;
    if (suffix == " m")
        return juce::String(std::round(100.0 * value) / 100.0) + suffix;
    return juce::Slider::getTextFromValue(value);
}

// ---- value label shared by the number box and the knob ----

juce::Label* CreateSliderValueLabel(juce::Slider& slider, juce::Font const& font, char const* componentName)
{
    // The caller owns the label; when JUCE asks for it through a look-and-feel, the slider takes
    // it over.
    auto* label = new juce::Label(componentName, juce::String());
    label->setFont(font);
    label->setJustificationType(juce::Justification::centred);
    // On a linear bar the label lies over the bar, so its background is left clear and the
    // editor's is made partly transparent to let the bar show through.
    bool const bar = slider.getSliderStyle() == juce::Slider::LinearBar;
    juce::Colour const text = slider.findColour(juce::Slider::textBoxTextColourId);
    juce::Colour const background = slider.findColour(juce::Slider::textBoxBackgroundColourId);
    juce::Colour const outline = slider.findColour(juce::Slider::textBoxOutlineColourId);
    label->setColour(juce::Label::textColourId, text);
    label->setColour(juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack : background);
    label->setColour(juce::Label::outlineColourId, outline);
    label->setColour(juce::TextEditor::textColourId, text);
    // withAlpha replaces the alpha, so outside a bar the editor is opaque even if the slider's
    // background colour is invisible. A Numbox relies on this: clear at rest, solid while typing.
    label->setColour(juce::TextEditor::backgroundColourId, background.withAlpha(bar ? 0.7f : 1.0f));
    label->setColour(juce::TextEditor::outlineColourId, outline);
    return label;
}

// ---- number box ----

Numbox::LookAndFeel::LookAndFeel() : font(zgui::GetFont(zsp::String("Arial"), zsp::String("plain"), 11.0f))
{
    setColour(juce::TooltipWindow::backgroundColourId, juce::Colour(0xffbdbdbd));
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0xff545454));
}

juce::Label* Numbox::LookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    // Reads the member font at the time the label is made, which is why SetFont has to trigger a
    // new label.
    return CreateSliderValueLabel(slider, font, "");
}

juce::Font Numbox::LookAndFeel::getSliderPopupFont(juce::Slider&)
{
    return zgui::GetFont(zsp::String("Arial"), zsp::String("plain"), 13.0f);
}

juce::Slider::SliderLayout Numbox::LookAndFeel::getSliderLayout(juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // An empty knob area and a text box over the full bounds leave the number as the whole
    // control.
    layout.sliderBounds = {};
    layout.textBoxBounds = slider.getLocalBounds();
    return layout;
}

Numbox::Numbox()
{
    setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    // The 50 by 14 given here does not fix the size on screen, because getSliderLayout hands the
    // text box all of the local bounds.
    setTextBoxStyle(juce::Slider::TextBoxBelow, false, 50, 14);
    setColour(juce::Slider::textBoxBackgroundColourId, juce::Colour(0xffdbdbdb).withAlpha(0.0f));
    setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0xffdbdbdb));
    setPopupMenuEnabled(true);
    setLookAndFeel(&lookAndFeel);
}

// The look-and-feel member dies before the juce::Slider base, so the base must let go of it first.
Numbox::~Numbox() { setLookAndFeel(nullptr); }

void Numbox::SetFont(juce::Font const& font)
{
    lookAndFeel.font = font;
    // Makes the JUCE slider build its text box again through createSliderTextBox; the existing
    // label would otherwise keep the old font.
    sendLookAndFeelChange();
}

// ---- label ----

Label::Label(zsp::String const& text) : juce::Label(juce::String(), juce::String())
{
    setColour(juce::Label::textColourId, juce::Colours::black);
    setFont(juce::Font(zgui::ToJuce(zgui::GetInstalledTypefaceName(zsp::String("Arial"))), "plain", 10.0f));
    // Empty text equals what the base already holds, so SetText returns early in that case.
    SetText(text, false);
}

void Label::SetText(zsp::String const& text, bool notify)
{
    juce::String const wanted = zgui::ToJuce(text);
    // The comparison is made on the converted JUCE string, the form the label stores.
    if (wanted == getText())
        return;
    setText(wanted, notify ? juce::sendNotification : juce::dontSendNotification);
}

zsp::String Label::GetText() const { return zgui::FromJuce(getText()); }

// ---- text editor ----

TextEditor::LookAndFeel::LookAndFeel()
{
    setColour(juce::TextEditor::backgroundColourId, juce::Colours::white.withAlpha(0.0f));
    setColour(juce::TextEditor::outlineColourId, juce::Colours::black);
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::grey);
    setColour(juce::TextEditor::highlightColourId, juce::Colours::blue.withAlpha(0.25f));
    setColour(juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    setColour(juce::TextEditor::shadowColourId, juce::Colours::white.withAlpha(0.0f));
}

void TextEditor::LookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled editor gets no outline at all.
    if (!editor.isEnabled())
        return;
    // A rounded outline moves inwards so that the 2-pixel focused stroke, centred on its path,
    // stays inside the bounds. A square one runs along the edge itself.
    float const inset = cornerSize > 0.0f ? 2.0f : 0.0f;
    // The lower limit of 0 covers tiny editors: a width of 3 less 4 would be negative.
    juce::Rectangle<float> const area(inset, inset, std::max(static_cast<float>(width) - 2.0f * inset, 0.0f),
                                      std::max(static_cast<float>(height) - 2.0f * inset, 0.0f));
    // true also counts focus held by a child component. A read-only editor keeps the normal
    // outline even when focused.
    bool const focused = editor.hasKeyboardFocus(true) && !editor.isReadOnly();
    g.setColour(editor.findColour(focused ? juce::TextEditor::focusedOutlineColourId
                                          : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle(area, cornerSize, focused ? 2.0f : 1.0f);
}

TextEditor::TextEditor(zsp::String const& emptyText) : juce::TextEditor(juce::String(), 0)
{
    setText(juce::String(), false);
    setFont(zgui::GetFont(zsp::String("Arial"), zsp::String("plain"), 12.0f));
    setTextToShowWhenEmpty(zgui::ToJuce(emptyText), juce::Colours::black);
    // Several lines are allowed but long ones are not wrapped. With the next setting the return
    // key inserts no line break and is reported to the listeners instead.
    setMultiLine(true, false);
    setReturnKeyStartsNewLine(false);
    setScrollbarsShown(false);
    setPopupMenuEnabled(false);
    setLookAndFeel(&lookAndFeel);
}

TextEditor::~TextEditor() { setLookAndFeel(nullptr); }

void TextEditor::SetText(zsp::String const& text, bool notify) { setText(zgui::ToJuce(text), notify); }
zsp::String TextEditor::GetText() const { return zgui::FromJuce(getText()); }

// ---- search field ----

MagnifyingGlass::MagnifyingGlass() : icon(zgui::CreateDrawableFromSVG(zsp::SvgResources::MagnifyingGlass)) {}

MagnifyingGlass::~MagnifyingGlass() = default;

void MagnifyingGlass::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
    // Without a drawable only the background is painted.
    if (icon != nullptr)
        icon->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

SearchField::SearchField() : editor(zsp::String())
{
    // Replaces the empty placeholder passed to the editor's constructor.
    editor.setTextToShowWhenEmpty("search", juce::Colours::black.withAlpha(0.5f));
    editor.GetLookAndFeel().cornerSize = 8.0f;
    editor.setFont(zgui::GetFont(zsp::String("Arial"), zsp::String("plain"), 13.0f));
    addAndMakeVisible(glass);
    addAndMakeVisible(editor);
}

SearchField::~SearchField() = default;

bool SearchField::IsEmpty() const { return editor.isEmpty(); }
void SearchField::Reset(bool notify) { editor.setText(juce::String(), notify); }

zsp::StringArray SearchField::GetAllText(zsp::String const& separator) const
{
    zsp::String const text = editor.GetText();
    // Returning early guarantees zero pieces for an empty field, independent of how the splitter
    // treats empty text.
    if (text.Length() == 0)
        return zsp::StringArray();
    // Empty pieces are kept, so two separators in a row yield one: "gain  dsp" split at a space
    // gives "gain", "" and "dsp".
    return zsp::StringArray::SplitString(text, separator, true);
}

void SearchField::AddListener(juce::TextEditor::Listener* listener) { editor.addListener(listener); }
// JUCE uses the new font for text added from now on; text already in the editor keeps its own.
void SearchField::SetFont(juce::Font const& font) { editor.setFont(font); }

void SearchField::resized()
{
    int const w = getWidth(), h = getHeight();
    // The shorter side sets the icon size. At 200 by 24, m is 24: the editor is 181 wide and the
    // icon sits at x = 181 with 16 by 16 pixels, leaving 3 pixels free on the right.
    int const m = std::min(w, h);
    editor.setBounds(0, 0, w - m + 5, h);
    glass.setBounds(editor.getRight(), 4, m - 8, m - 8);
}

} // namespace widgets
