/*
 * Builds a filter panel around a response view that holds the parameters, and keeps six sliders
 * and their labels in step with it. A slider move goes to the view through one of its setters; the
 * view announces the change to its listeners, this panel among them, and the panel writes the
 * values back silently, which ends the loop. Outside listeners are registered on the view itself,
 * so they hear slider moves, drags and resets alike. One index order, four gains and then two
 * frequencies, is shared by the slider table, the value helpers and the setter switch.
 */
#include "ZorvoGuiHLShelfComponent.h"

#include <algorithm>

namespace legacy {
namespace zorvodsp {

// Only the number of decimals is chosen here; the sign and the unit come from FormatNumber.
String FormatGain(float value, bool withUnit) { return FormatNumber(value, IsInteger(value) ? 0 : 1, withUnit); }

}  // namespace zorvodsp

namespace zorvogui {

namespace {

// The range, step and double-click value of a slider, with its left edge in the panel. The
// vertical position and the size are common to all and set in resized.
struct ShelfSliderRow {
    const char* name;
    const char* label;
    double low, high, step, reset;
    int x;
};

// Gains are in dB and frequencies in Hz. The reset values equal the filter's defaults (0 dB, 250
// Hz, 4000 Hz), so a double click on a slider gives the same value as the reset button; the two
// should change together.
const ShelfSliderRow kShelfSliders[6] = {
    {"G0", "global", -60, 10, 0.05, 0, 15},  {"Gl", "low", -30, 30, 0.05, 0, 44},
    {"Gm", "med", -30, 30, 0.05, 0, 76},     {"Gh", "high", -30, 30, 0.05, 0, 108},
    {"fl", "low", 20, 20000, 1, 250, 148},   {"fh", "high", 20, 20000, 1, 4000, 180},
};

void shelfLabelStyle(juce::Label& label) {
    label.setFont(juce::Font(11.0f, juce::Font::plain));
    label.setJustificationType(juce::Justification::centred);
    label.setEditable(false, false, false);
    label.setColour(juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
}

// The array fixes the index order, and i must lie in 0 to 5.
float shelfValue(const zorvodsp::HLShelfParameters& p, int i) {
    const float v[6] = {p.gain, p.lowGain, p.midGain, p.highGain, p.lowFrequency, p.highFrequency};
    return v[i];
}

juce::String shelfText(int i, float v) {
    const zorvodsp::String text = i < 4 ? zorvodsp::FormatGain(v, true) : zorvodsp::FormatFrequency(v);
    return juce::String(text.c_str());
}

}  // namespace

HLShelfComponent::HLShelfComponent(const juce::String& name) : Component(name) {
    titleGroup = std::make_unique<juce::GroupComponent>("new group", "direct");
    titleGroup->setColour(juce::GroupComponent::textColourId, juce::Colour(0xff000000));
    addAndMakeVisible(*titleGroup);
    freqsGroup = std::make_unique<juce::GroupComponent>("new group", "freqs");
    freqsGroup->setTextLabelPosition(juce::Justification::centred);
    freqsGroup->setColour(juce::GroupComponent::outlineColourId, juce::Colour(0x30000000));
    freqsGroup->setColour(juce::GroupComponent::textColourId, juce::Colour(0xff545454));
    addAndMakeVisible(*freqsGroup);
    gainsGroup = std::make_unique<juce::GroupComponent>("new group", "gains");
    gainsGroup->setTextLabelPosition(juce::Justification::centred);
    gainsGroup->setColour(juce::GroupComponent::outlineColourId, juce::Colour(0x2a000000));
    gainsGroup->setColour(juce::GroupComponent::textColourId, juce::Colour(0xff545454));
    addAndMakeVisible(*gainsGroup);
    response = std::make_unique<HLShelfFrequencyResponseComponent>(name);
    addAndMakeVisible(*response);
    // Shown only until the reset at the end of the constructor, which replaces these texts with
    // those of the default parameters.
    const char* const firstValues[6] = {"-30 dB", "0 dB", "0 dB", "14.2 dB", "20 Hz", "16500 Hz"};
    for (int i = 0; i < 6; ++i) {
        const ShelfSliderRow& row = kShelfSliders[i];
        auto slider = std::make_unique<juce::Slider>(row.name);
        slider->setRange(row.low, row.high, row.step);
        slider->setSliderStyle(juce::Slider::LinearVertical);
        slider->setTextBoxStyle(juce::Slider::NoTextBox, false, 100, 20);
        slider->setColour(juce::Slider::thumbColourId, juce::Colour(0xff545454));
        slider->setColour(juce::Slider::trackColourId, juce::Colour(0x7fffffff));
        slider->setColour(juce::Slider::textBoxBackgroundColourId, juce::Colour(0xffdbdbdb));
        slider->setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0xffdbdbdb));
        if (i == 0) slider->setColour(juce::Slider::backgroundColourId, juce::Colour(0x00db0000));
        slider->addListener(this);
        // addAndMakeVisible takes no ownership; the member arrays keep the sliders and labels
        // alive.
        addAndMakeVisible(*slider);
        sliders[static_cast<size_t>(i)] = std::move(slider);
        names[static_cast<size_t>(i)] = std::make_unique<juce::Label>("new label", row.label);
        values[static_cast<size_t>(i)] = std::make_unique<juce::Label>("new label", firstValues[i]);
        for (juce::Label* label : {names[static_cast<size_t>(i)].get(), values[static_cast<size_t>(i)].get()}) {
            shelfLabelStyle(*label);
            addAndMakeVisible(*label);
        }
    }
    resetButton = std::make_unique<juce::TextButton>("ResetButton");
    resetButton->setButtonText("reset");
    resetButton->addListener(this);
    addAndMakeVisible(*resetButton);

    // Setting the size calls resized, which reaches through the pointers of all the children, so
    // they must exist by now.
    setSize(230, 386);
    titleGroup->setText(name);
    for (int i = 0; i < 6; ++i) {
        sliders[static_cast<size_t>(i)]->setDoubleClickReturnValue(true, kShelfSliders[i].reset);
        // Puts 4000 Hz at half the slider's travel; a linear scale would leave the range below it
        // only about a fifth.
        if (i >= 4) sliders[static_cast<size_t>(i)]->setSkewFactorFromMidPoint(4000.0);
    }
    // Registered before the reset, so that the view's announcement comes back to this panel and
    // fills the sliders and labels.
    response->addListener(this);
    response->ResetParameters();
    setBroughtToFrontOnMouseClick(true);
    // Raises the view above the title group, whose bounds enclose it, and asks for the keyboard
    // focus.
    response->toFront(true);
}

HLShelfComponent::~HLShelfComponent() {
    response->removeListener(this);
    for (auto& slider : sliders) slider->removeListener(this);
    resetButton->removeListener(this);
}

void HLShelfComponent::addListener(HLShelfFrequencyResponseComponentListener* listener) {
    if (listener != nullptr) response->addListener(listener);
}

void HLShelfComponent::removeListener(HLShelfFrequencyResponseComponentListener* listener) {
    response->removeListener(listener);
}

// Each label is written from the slider's value after limiting, not from the parameter: a high
// gain of 40 shows as 30 on the slider and "+30 dB" in the label. Notification is off because the
// slider's callback would otherwise write the limited value back into the view.
void HLShelfComponent::showValues(const zorvodsp::HLShelfParameters& p) {
    for (int i = 0; i < 6; ++i) {
        juce::Slider& slider = *sliders[static_cast<size_t>(i)];
        slider.setValue(shelfValue(p, i), juce::dontSendNotification);
        values[static_cast<size_t>(i)]->setText(shelfText(i, static_cast<float>(slider.getValue())),
                                                juce::dontSendNotification);
    }
}

void HLShelfComponent::SetParameters(const zorvodsp::HLShelfParameters& parameters, bool notify, bool force) {
    // Without notification the view does not call back, so the panel must refresh itself here.
    // With it, the refresh arrives through HLShelfParametersChanged.
    if (!notify) showValues(parameters);  // the sliders limit each value to their ranges
    response->SetParameters(parameters, notify, force);
}

void HLShelfComponent::Reset() { response->ResetParameters(); }

void HLShelfComponent::HLShelfParametersChanged(HLShelfFrequencyResponseComponent* view) {
    showValues(view->GetParameters());
}

// The view's setter announces the change before it returns, so showValues has already run again
// when the loop goes on. That pass is silent and does not lead back here.
void HLShelfComponent::sliderValueChanged(juce::Slider* slider) {
    for (int i = 0; i < 6; ++i) {
        if (slider != sliders[static_cast<size_t>(i)].get()) continue;
        const float v = static_cast<float>(slider->getValue());
        values[static_cast<size_t>(i)]->setText(shelfText(i, v), juce::dontSendNotification);
        switch (i) {
        case 0: response->SetGain(v); break;
        case 1: response->SetLowGain(v); break;
        case 2: response->SetMidGain(v); break;
        case 3: response->SetHighGain(v); break;
        case 4: response->SetLowFrequency(v); break;
        default: response->SetHighFrequency(v); break;
        }
    }
}

// The view announces a reset even when the values are already the defaults.
void HLShelfComponent::buttonClicked(juce::Button* button) {
    if (button == resetButton.get()) response->ResetParameters();
}

// Returns false even for the close shortcut, so JUCE goes on offering the key to the parent
// components. Closing is only requested from the view's listeners.
bool HLShelfComponent::keyPressed(const juce::KeyPress& key) {
    if (IsShortcutKey(key, 0)) response->NotifyCloseRequested();
    return false;
}

void HLShelfComponent::paint(juce::Graphics& g) {
    if (isVisible()) g.fillAll(juce::Colour(0xffdbdbdb));
}

// The layout is fixed and ignores the current size. The gain sliders span 15 to 138 inside their
// frame of 8 to 144, the frequency sliders 148 to 210 inside 144 to 216. The labels of the first
// column start at 12, a little left of their slider.
void HLShelfComponent::resized() {
    titleGroup->setBounds(0, 0, 224, 384);
    freqsGroup->setBounds(144, 168, 72, 176);
    gainsGroup->setBounds(8, 168, 136, 176);
    response->setBounds(16, 16, 192, 150);
    for (int i = 0; i < 6; ++i) {
        const int x = kShelfSliders[i].x;
        sliders[static_cast<size_t>(i)]->setBounds(x, 204, 30, 110);
        names[static_cast<size_t>(i)]->setBounds(i == 0 ? 12 : x, 180, 30, 24);
        values[static_cast<size_t>(i)]->setBounds(i == 0 ? 12 : x, 316, 32, 24);
    }
    resetButton->setBounds(8, 352, 56, 16);
}

}  // namespace zorvogui
}  // namespace legacy
