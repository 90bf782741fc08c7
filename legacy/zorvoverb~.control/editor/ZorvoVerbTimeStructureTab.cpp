/*
 * Builds the time-structure tab, where sliders edit a set of parameters that limit one another,
 * with a text beside each slider and a sketch of the result. Both a call to a setter and a drag by
 * the user end in setParameter, which bounds the value, moves the slider, writes the text and
 * passes the value to the sketch. The sliders and toggles themselves hold the parameter values, so
 * the getters read them back from there. The room size stands apart: it has no parameter number,
 * and a change to it recomputes eight parameters and reports those instead. Raw pointers in slots
 * indexed by parameter number refer to widgets owned by one child list, and all the widgets must
 * exist before the first layout or the first setter.
 */
#include "ZorvoVerbTimeStructureTab.h"

#include "model/ZorvoVerbTimeStructure.h"

#include <algorithm>
#include <cmath>

namespace legacy {
namespace zorvogui {

namespace {

using P = ZorvoVerbReverbParameters;

// One slider: range, grid, skew mid-point (0: linear), double-click value, value text.
struct TimeTabSliderRow {
    double low, high, interval, skewMidPoint, doubleClick;
    // Affects the text only, not the slider's step: fl moves in steps of 1 Hz but reads "250.0
    // Hz".
    int decimals;  // 0: the integer part
    // Appended directly to the number, so a unit carries its own leading space.
    const char* unit;
};

// By parameter number; the two switches have no slider; the last row is the room size.
const TimeTabSliderRow kTimeTabSliders[ZorvoVerbTimeStructureTabComponent::kRoomSize + 1] = {
    {-30, 30, 0.01, 0, 0, 2, " dB"},          // gain
    {0.1, 30, 0.01, 5, 1.995, 2, " s"},       // tr0
    {0.1, 10, 0.01, 2, 1, 2, ""},             // trl
    {0.1, 10, 0.01, 2, 1, 2, ""},             // trm
    {0.1, 1, 0.01, 0, 0.5, 2, ""},            // trh
    {20, 20000, 1, 4000, 250, 1, " Hz"},      // fl
    {20, 20000, 1, 4000, 8000, 1, " Hz"},     // fh
    {1, 120, 0.01, 0, 22.22, 2, " ms"},       // earlyMin
    {1, 120, 0.01, 0, 39.71, 2, " ms"},       // earlyMax
    {0.1, 0.9, 0.01, 0, 0.5, 2, ""},          // earlyDistr
    {0, 1, 0.01, 0, 0.5, 2, ""},              // earlyShape
    {10, 180, 0.1, 0, 30, 2, " deg"},         // earlyWidth
    {1, 300, 0.01, 0, 42.47, 2, " ms"},       // clusterMin
    {1, 300, 0.01, 0, 105.64, 2, " ms"},      // clusterMax
    {0.1, 0.9, 0.01, 0, 0.5, 2, ""},          // clusterDistr
    {1, 500, 0.01, 0, 95.37, 2, " ms"},       // reverbStart
    {0.2, 4, 0.01, 0, 0.86, 2, ""},           // modalDensity
    {0, 0, 0, 0, 0, 0, ""},                   // air absorption (toggle)
    {0, 0, 0, 0, 0, 0, ""},                   // infinite (toggle)
    {20, 20000, 1, 10000, 10000, 1, " Hz"},   // airFrequency
    {10, 15000, 10, 0, 2000, 0, " m^3"},      // room size
};

// Shared by paint and the gain slider, so that the bar has the same ground as the tab around it.
const juce::Colour kTimeTabBackground(0xffdbdbdb);
const juce::Colour kTimeTabThumb(0xff545454);

// Bounds that also turn a value that is not a number into the lower bound.
float timeTabAtLeast(float v, float low) { return v >= low ? v : low; }
// Here a value that is not a number would give the upper bound. The callers therefore apply
// timeTabAtLeast innermost, which has replaced such a value before it gets here.
float timeTabAtMost(float v, float high) { return v <= high ? v : high; }

// The derived parameters a room-size change reports, in order.
const int kTimeTabRoomSizeReports[8] = {P::kEarlyMin, P::kEarlyMax, P::kEarlyDistr, P::kClusterMin,
                                        P::kClusterMax, P::kClusterDistr, P::kReverbStart, P::kModalDensity};

}  // namespace

// The count is held at 1 or more because it is later cast to unsigned, where a negative number
// would turn into a huge one. The body runs in a fixed order: create every widget, then setSize,
// whose resized call dereferences them all, and last ResetToDefaults, whose setters need the
// sliders, value labels, toggles and sketch.
ZorvoVerbTimeStructureTabComponent::ZorvoVerbTimeStructureTabComponent(const juce::String& name, int numInternals_)
    : juce::Component(name), numInternals(std::max(numInternals_, 1)) {
    optionsGroup = &makeGroup("options", true);
    frequenciesGroup = &makeGroup("frequencies", true);
    decayGroup = &makeGroup("Decay Times", true);
    auto view = std::make_unique<ImpulseResponseComponent>(static_cast<unsigned>(numInternals));
    impulseResponse = view.get();
    addAndMakeVisible(*view);
    // The list owns the widget while the member keeps a plain pointer. Growth of the vector moves
    // only the unique_ptrs, not the components, so these pointers stay valid.
    children.push_back(std::move(view));

    const int decayRows[6] = {P::kTr0, P::kTrl, P::kTrm, P::kTrh, P::kFl, P::kFh};
    const char* const decayNames[6] = {"Global", "Low", "Med", "High", "Low", "High"};
    for (int i = 0; i < 6; ++i) makeLabel(nameLabels[static_cast<size_t>(decayRows[i])], decayNames[i], 11.0f, true);
    for (const int index : decayRows) makeSlider(index);

    auto reset = std::make_unique<juce::TextButton>("Reset");
    reset->setButtonText("Reset");
    reset->addListener(this);
    resetButton = reset.get();
    addAndMakeVisible(*reset);
    children.push_back(std::move(reset));
    for (juce::ToggleButton** toggle : {&airToggle, &infiniteToggle}) {
        // The loop runs over the addresses of the two members, so comparing addresses tells which
        // toggle is being made. The toggles have no text of their own; separate labels name them.
        const bool air = toggle == &airToggle;
        auto button = std::make_unique<juce::ToggleButton>(juce::String());
        button->setTooltip(air ? "air" : "infinite");
        button->addListener(this);
        *toggle = button.get();
        addAndMakeVisible(*button);
        children.push_back(std::move(button));
    }
    makeLabel(nameLabels[P::kAirFrequency], "Air frequency", 11.0f, false);
    for (const int index : {P::kTr0, P::kTrl, P::kTrm, P::kTrh})
        makeLabel(valueLabels[static_cast<size_t>(index)], "", 12.0f, false);

    timeStructureGroup = &makeGroup("Time Structure", false);
    const int structureRows[10] = {P::kEarlyMin,   P::kEarlyMax,   P::kEarlyDistr,   P::kEarlyShape,  P::kEarlyWidth,
                                   P::kClusterMin, P::kClusterMax, P::kClusterDistr, P::kReverbStart, P::kModalDensity};
    const char* const structureNames[10] = {"Early min",   "Early max",     "Early distr",  "Early shape",
                                            "Early width", "Cluster min",   "Cluster max",  "Cluster distr",
                                            "Reverb start", "Modal density"};
    for (const int index : structureRows) makeSlider(index);
    for (int i = 0; i < 10; ++i)
        makeLabel(nameLabels[static_cast<size_t>(structureRows[i])], structureNames[i], 12.0f, true);
    for (const int index : structureRows) makeLabel(valueLabels[static_cast<size_t>(index)], "", 12.0f, false);
    // The value labels for fl and fh are made here, well after their sliders. Every slider needs
    // its value label before the first setter call, since setParameter writes to it without a null
    // check.
    makeLabel(valueLabels[P::kFl], "", 12.0f, false);
    makeLabel(valueLabels[P::kFh], "", 12.0f, false);
    makeLabel(nameLabels[P::kAirAbsorption], "Air Absorption", 12.0f, false);
    makeLabel(nameLabels[P::kInfinite], "Infinite", 12.0f, false);
    makeSlider(P::kAirFrequency);
    makeLabel(valueLabels[P::kAirFrequency], "", 12.0f, false);
    juce::Slider& gain = makeSlider(P::kGain);
    gain.setSliderStyle(juce::Slider::LinearBar);
    gain.setColour(juce::Slider::backgroundColourId, kTimeTabBackground);
    // The alpha byte is 0, so the filled part of the bar is transparent and only the background
    // colour shows.
    gain.setColour(juce::Slider::trackColourId, juce::Colour(0x00dbdbdb));
    makeLabel(nameLabels[P::kGain], "Reverb Gain", 11.0f, true);
    makeLabel(valueLabels[P::kGain], "", 12.0f, false);
    makeSlider(kRoomSize);
    makeLabel(valueLabels[kRoomSize], "", 12.0f, false);
    makeLabel(nameLabels[kRoomSize], "Room size", 12.0f, true);

    // The slots of the two toggles hold no slider, hence the null checks here and in the skew loop
    // below.
    for (size_t i = 0; i < kSlots; ++i)
        if (sliders[i] != nullptr) sliders[i]->setDoubleClickReturnValue(true, kTimeTabSliders[i].doubleClick);
    setSize(920, 400);
    // The skew puts the given value at the middle of the slider's travel. For tr0, with a range of
    // 0.1 to 30, half way is 5 s instead of 15.05 s, which leaves more room for short times.
    for (size_t i = 0; i < kSlots; ++i)
        if (sliders[i] != nullptr && kTimeTabSliders[i].skewMidPoint > 0.0)
            sliders[i]->setSkewFactorFromMidPoint(kTimeTabSliders[i].skewMidPoint);
    // No listener can be registered yet, so the toggles' immediate reports reach nobody. Slider
    // reports are only queued here, so a listener added before the message loop runs can still
    // receive them.
    ResetToDefaults();
}

// The loop fixes the order of deletion, which the vector's own destructor would not promise. Each
// child detaches itself from this still living parent as it goes. The widget pointers dangle from
// here on, and the listeners are not owned, so only the list of them is emptied.
ZorvoVerbTimeStructureTabComponent::~ZorvoVerbTimeStructureTabComponent() {
    for (std::unique_ptr<juce::Component>& child : children) child.reset();
    listeners.clear();
}

juce::GroupComponent& ZorvoVerbTimeStructureTabComponent::makeGroup(const char* text, bool blackText) {
    auto group = std::make_unique<juce::GroupComponent>("new group", text);
    if (blackText) group->setColour(juce::GroupComponent::textColourId, juce::Colour(0xff000000));
    juce::GroupComponent& made = *group;
    addAndMakeVisible(made);
    children.push_back(std::move(group));
    return made;
}

// The slot is a reference to the member pointer, so the label becomes reachable by parameter
// number while the child list owns it.
juce::Label& ZorvoVerbTimeStructureTabComponent::makeLabel(juce::Label*& slot, const char* text, float fontHeight,
                                                         bool right) {
    auto label = std::make_unique<juce::Label>("new label", text);
    label->setFont(juce::Font(fontHeight, juce::Font::plain));
    label->setJustificationType(right ? juce::Justification::centredRight : juce::Justification::centredLeft);
    label->setEditable(false, false, false);
    slot = label.get();
    addAndMakeVisible(*label);
    children.push_back(std::move(label));
    return *slot;
}

// The index must be one with a real row in kTimeTabSliders; the two toggle rows are only
// placeholders with an empty range.
juce::Slider& ZorvoVerbTimeStructureTabComponent::makeSlider(int index) {
    const TimeTabSliderRow& row = kTimeTabSliders[index];
    auto slider = std::make_unique<juce::Slider>("new slider");
    // The range has to come before the value, because setValue limits its argument to the current
    // range. With JUCE's initial 0 to 10, a start of 250 Hz would end up at 10.
    slider->setRange(row.low, row.high, row.interval);
    // The rows whose bounds read a neighbour need a consistent start: each slider begins at its
    // default rather than at its range's minimum.
    slider->setValue(row.doubleClick, juce::dontSendNotification);
    slider->setSliderStyle(juce::Slider::LinearHorizontal);
    slider->setTextBoxStyle(juce::Slider::NoTextBox, false, 80, 20);
    slider->setColour(juce::Slider::thumbColourId, kTimeTabThumb);
    slider->addListener(this);
    // This slot is what ties the widget to its number: sliderValueChanged later finds the
    // parameter by comparing pointers against it.
    sliders[static_cast<size_t>(index)] = slider.get();
    addAndMakeVisible(*slider);
    children.push_back(std::move(slider));
    return *sliders[static_cast<size_t>(index)];
}

float ZorvoVerbTimeStructureTabComponent::sliderValue(int index) const {
    return static_cast<float>(sliders[static_cast<size_t>(index)]->getValue());
}

// Works on a whole number of the smallest shown unit, so that rounding happens once and carries
// into the integer part. With 2 decimals, 22.22 becomes 2222 units and then "22" and "22", while
// 1.999 becomes 200 units and gives "2.00".
juce::String ZorvoVerbTimeStructureTabComponent::FormatValue(float value, int decimals) {
    // Infinities and values that are not numbers leave here, since llround has no defined result
    // for them.
    if (!std::isfinite(value)) return "0";
    if (decimals <= 0) return juce::String(static_cast<long long>(std::trunc(static_cast<double>(value))));
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // A float times a small power of ten is exact in double, so this rounds the float's own value.
    const long long units = std::llround(static_cast<double>(value) * static_cast<double>(scale));
    // The sign is taken off first and written separately, because an integer part of 0 could not
    // carry it: -0.5 gives -50 units, magnitude 50, and so "-0.50".
    const long long magnitude = units < 0 ? -units : units;
    // The remainder loses its leading zeros and has to be padded: 1.05 gives 105 units, a
    // remainder of 5 and, after padding, "05".
    juce::String fraction(magnitude % scale);
    while (fraction.length() < decimals) fraction = "0" + fraction;
    return juce::String(units < 0 ? "-" : "") + juce::String(magnitude / scale) + "." + fraction;
}

// The common path of all parameter setters. The index must belong to a slider: for a toggle's
// number the slot is null and would be dereferenced. Bounds come from the sliders' present values,
// and only the requested parameter gives way; its neighbours are not moved. With early max at
// 39.71, a request for early min 50 ends at 39.71.
void ZorvoVerbTimeStructureTabComponent::setParameter(int index, float v, bool notify) {
    switch (index) {
    case P::kEarlyMin: v = timeTabAtMost(timeTabAtLeast(v, 1.0f), sliderValue(P::kEarlyMax)); break;
    case P::kEarlyMax:
        // The upper limits are applied last and so win over the lower one. With cluster max at
        // 105.64, a request for 130 is first cut to 120 and then to 105.64.
        v = timeTabAtMost(timeTabAtMost(timeTabAtLeast(v, sliderValue(P::kEarlyMin)), 120.0f), sliderValue(P::kClusterMax));
        break;
    case P::kClusterMin: v = timeTabAtMost(timeTabAtLeast(v, sliderValue(P::kEarlyMin)), sliderValue(P::kClusterMax)); break;
    case P::kClusterMax:
        // Cluster max must lie above both early max and cluster min. With these at 39.71 and
        // 42.47, a request for 30 is raised to 39.71 and then to 42.47.
        v = timeTabAtLeast(timeTabAtMost(timeTabAtLeast(v, sliderValue(P::kEarlyMax)), 300.0f), sliderValue(P::kClusterMin));
        break;
    case P::kReverbStart: v = timeTabAtMost(timeTabAtLeast(v, sliderValue(P::kClusterMin)), 500.0f); break;
    default: {
        const TimeTabSliderRow& row = kTimeTabSliders[index];
        v = timeTabAtMost(timeTabAtLeast(v, static_cast<float>(row.low)), static_cast<float>(row.high));
        break;
    }
    }
    // Queued reports of one slider merge: several changes before the message loop runs give a
    // single callback, which reads the last value. The slider also snaps to its interval, whereas
    // the text and the sketch below receive v as bounded.
    sliders[static_cast<size_t>(index)]->setValue(v, notify ? juce::sendNotificationAsync : juce::dontSendNotification);
    valueLabels[static_cast<size_t>(index)]->setText(
        FormatValue(v, kTimeTabSliders[index].decimals) + kTimeTabSliders[index].unit, juce::dontSendNotification);
    ImpulseResponseComponent& view = *impulseResponse;
    // Gain, crossover frequencies, early width, modal density and air frequency have no
    // counterpart in the sketch and end in the default case.
    switch (index) {
    case P::kTr0: view.SetDecayTime(v); break;
    case P::kTrl: view.SetRelativeDecayLow(v); break;
    case P::kTrm: view.SetRelativeDecayMedium(v); break;
    case P::kTrh: view.SetRelativeDecayHigh(v); break;
    case P::kEarlyMin: view.SetEarlyStart(v); break;
    case P::kEarlyMax: view.SetEarlyEnd(v); break;
    case P::kEarlyDistr: view.SetEarlyDistribution(v); break;
    case P::kEarlyShape: view.SetEarlyShape(v); break;
    case P::kClusterMin: view.SetClusterStart(v); break;
    case P::kClusterMax: view.SetClusterEnd(v); break;
    case P::kClusterDistr: view.SetClusterDistribution(v); break;
    case P::kReverbStart: view.SetReverbStart(v); break;
    default: break;
    }
}

// The named setters only supply the parameter's number; bounds and side effects are all in
// setParameter.
void ZorvoVerbTimeStructureTabComponent::SetGain(float v, bool notify) { setParameter(P::kGain, v, notify); }
void ZorvoVerbTimeStructureTabComponent::SetTr0(float v, bool notify) { setParameter(P::kTr0, v, notify); }
void ZorvoVerbTimeStructureTabComponent::SetTrl(float v, bool notify) { setParameter(P::kTrl, v, notify); }
void ZorvoVerbTimeStructureTabComponent::SetTrm(float v, bool notify) { setParameter(P::kTrm, v, notify); }
void ZorvoVerbTimeStructureTabComponent::SetTrh(float v, bool notify) { setParameter(P::kTrh, v, notify); }
void ZorvoVerbTimeStructureTabComponent::SetFl(float v, bool notify) { setParameter(P::kFl, v, notify); }
void ZorvoVerbTimeStructureTabComponent::SetFh(float v, bool notify) { setParameter(P::kFh, v, notify); }
void ZorvoVerbTimeStructureTabComponent::SetEarlyMin(float v, bool notify) { setParameter(P::kEarlyMin, v, notify); }
void ZorvoVerbTimeStructureTabComponent::SetEarlyMax(float v, bool notify) { setParameter(P::kEarlyMax, v, notify); }
void ZorvoVerbTimeStructureTabComponent::SetEarlyDistr(float v, bool notify) {
    setParameter(P::kEarlyDistr, v, notify);
}
void ZorvoVerbTimeStructureTabComponent::SetEarlyShape(float v, bool notify) {
    setParameter(P::kEarlyShape, v, notify);
}
void ZorvoVerbTimeStructureTabComponent::SetEarlyWidth(float v, bool notify) {
    setParameter(P::kEarlyWidth, v, notify);
}
void ZorvoVerbTimeStructureTabComponent::SetClusterMin(float v, bool notify) {
    setParameter(P::kClusterMin, v, notify);
}
void ZorvoVerbTimeStructureTabComponent::SetClusterMax(float v, bool notify) {
    setParameter(P::kClusterMax, v, notify);
}
void ZorvoVerbTimeStructureTabComponent::SetClusterDistr(float v, bool notify) {
    setParameter(P::kClusterDistr, v, notify);
}
void ZorvoVerbTimeStructureTabComponent::SetReverbStart(float v, bool notify) {
    setParameter(P::kReverbStart, v, notify);
}
void ZorvoVerbTimeStructureTabComponent::SetModalDensity(float v, bool notify) {
    setParameter(P::kModalDensity, v, notify);
}
void ZorvoVerbTimeStructureTabComponent::SetAirFrequency(float v, bool notify) {
    setParameter(P::kAirFrequency, v, notify);
}

// Does not pass through setParameter, because the room size has no parameter number and no place
// in the sketch. Early shape and early width are left as they are.
void ZorvoVerbTimeStructureTabComponent::SetRoomSize(float value, bool notify) {
    value = timeTabAtMost(timeTabAtLeast(value, 10.0f), 15000.0f);
    // Handed to the computation with the slider's present value, unlike the other results, which
    // start at 0. Whatever the call leaves in it is written back below.
    float modalDensity = sliderValue(P::kModalDensity);
    float earlyMin = 0.0f, earlyMax = 0.0f, earlyDistr = 0.0f, clusterMin = 0.0f, clusterMax = 0.0f;
    float clusterDistr = 0.0f, reverbStart = 0.0f;
    zorvodsp::ComputeTimeStructureFromRoomSize(static_cast<unsigned>(numInternals), value, modalDensity, earlyMin,
                                               earlyMax, earlyDistr, clusterMin, clusterMax, clusterDistr,
                                               reverbStart);
    // These run silently even when notify is set. Listeners learn of the derived values through
    // the room-size slider's own queued callback, which sliderValueChanged turns into eight
    // reports; if the room size did not change, there is no callback and so no report.
    SetEarlyMin(earlyMin, false);
    SetEarlyMax(earlyMax, false);
    SetClusterMin(clusterMin, false);
    SetClusterMax(clusterMax, false);
    SetReverbStart(reverbStart, false);
    SetEarlyDistr(earlyDistr, false);
    SetClusterDistr(clusterDistr, false);
    SetModalDensity(modalDensity, false);
    valueLabels[kRoomSize]->setText(FormatValue(value, 0) + kTimeTabSliders[kRoomSize].unit, juce::dontSendNotification);
    sliders[kRoomSize]->setValue(value, notify ? juce::sendNotificationAsync : juce::dontSendNotification);
}

// The order of the structure setters matters, because each bound reads what is in the sliders at
// that moment: early min is limited by the early max that the room-size step left, while early max
// already sees the new early min. The room-size slider stays at 2000 afterwards, whatever
// structure the record holds.
void ZorvoVerbTimeStructureTabComponent::SetAllParameters(const ZorvoVerbReverbParameters& p, bool notify) {
    SetRoomSize(2000.0f, false);
    SetGain(p.gain, notify);
    SetTr0(p.tr0, notify);
    SetTrl(p.trl, notify);
    SetTrm(p.trm, notify);
    SetTrh(p.trh, notify);
    SetFl(p.fl, notify);
    SetFh(p.fh, notify);
    SetEarlyMin(p.earlyMin, notify);
    SetEarlyMax(p.earlyMax, notify);
    SetClusterMin(p.clusterMin, notify);
    SetClusterMax(p.clusterMax, notify);
    SetReverbStart(p.reverbStart, notify);
    SetEarlyDistr(p.earlyDistr, notify);
    SetEarlyShape(p.earlyShape, notify);
    SetEarlyWidth(p.earlyWidth, notify);
    SetClusterDistr(p.clusterDistr, notify);
    SetModalDensity(p.modalDensity, notify);
    SetAirFrequency(p.airFrequency, notify);
    // The toggles come last because their reports run inside this call. A listener that then reads
    // all the sliders finds the new values, although the sliders' own reports are still queued. A
    // toggle whose state does not change reports nothing.
    const juce::NotificationType toggles = notify ? juce::sendNotificationSync : juce::dontSendNotification;
    airToggle->setToggleState(p.airAbsorption, toggles);
    infiniteToggle->setToggleState(p.infinite, toggles);
}

// The defaults are the member initialisers of the record. The double-click values in
// kTimeTabSliders repeat them, so a changed default has to be changed in both places.
void ZorvoVerbTimeStructureTabComponent::ResetToDefaults() { SetAllParameters(ZorvoVerbReverbParameters(), true); }

// The toggles are handled first, because Value returns nullptr for them just as it does for an
// unknown index, and that result is skipped.
void ZorvoVerbTimeStructureTabComponent::GetParameter(ZorvoVerbReverbParameters& record, int index) const {
    if (index == P::kAirAbsorption)
        record.airAbsorption = airToggle->getToggleState();
    else if (index == P::kInfinite)
        record.infinite = infiniteToggle->getToggleState();
    else if (float* field = record.Value(index))
        *field = sliderValue(index);
}

// Stops before kRoomSize, so the room size is not part of the record and cannot be restored from
// it.
void ZorvoVerbTimeStructureTabComponent::GetAllParameters(ZorvoVerbReverbParameters& record) const {
    for (int i = 0; i < P::kCount; ++i) GetParameter(record, i);
}

// Null and repeated registrations are ignored, so a listener gets one call per report. The pointer
// is only borrowed: a listener has to remove itself before it is destroyed.
void ZorvoVerbTimeStructureTabComponent::addListener(ZorvoVerbTimeStructureListener* listener) {
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void ZorvoVerbTimeStructureTabComponent::removeListener(ZorvoVerbTimeStructureListener* listener) {
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void ZorvoVerbTimeStructureTabComponent::NotifyTimeStructureChanged(int index) {
    for (int i = static_cast<int>(listeners.size()) - 1; i >= 0;) {
        listeners[static_cast<size_t>(i)]->ZorvoVerbTimeStructureChanged(this, index);
        // The index is cut to the list's present size before stepping down. If the last of three
        // listeners removes itself, i goes from 2 to min(2, 2) - 1 = 1; if the call empties the
        // list, i becomes -1 and the loop ends. A listener added during a call is appended and not
        // reached in this round.
        i = std::min(i, static_cast<int>(listeners.size())) - 1;
    }
}

void ZorvoVerbTimeStructureTabComponent::sliderValueChanged(juce::Slider* slider) {
    // Without this check a null pointer would match the empty slot of a toggle in the search
    // below, and setParameter would then dereference it.
    if (slider == nullptr) return;
    if (slider == sliders[kRoomSize]) {
        // The derived values must be in their sliders before the reports go out, since a listener
        // receives only a number and reads the value back from the tab.
        SetRoomSize(static_cast<float>(slider->getValue()), false);
        for (const int index : kTimeTabRoomSizeReports) NotifyTimeStructureChanged(index);
        return;
    }
    for (int index = 0; index < P::kCount; ++index) {
        if (slider != sliders[static_cast<size_t>(index)]) continue;
        // Writes the bounded value back, so a slider dragged past its neighbour returns to the
        // limit before listeners read it. Passing false keeps this write from causing another
        // callback.
        setParameter(index, static_cast<float>(slider->getValue()), false);
        NotifyTimeStructureChanged(index);
        return;
    }
}

// A toggle has already changed its state when this runs, so listeners can read the new one at
// once. Reset reports nothing itself; the setters it calls do.
void ZorvoVerbTimeStructureTabComponent::buttonClicked(juce::Button* button) {
    if (button == resetButton)
        ResetToDefaults();
    else if (button == airToggle)
        NotifyTimeStructureChanged(P::kAirAbsorption);
    else if (button == infiniteToggle)
        NotifyTimeStructureChanged(P::kInfinite);
}

void ZorvoVerbTimeStructureTabComponent::paint(juce::Graphics& g) { g.fillAll(kTimeTabBackground); }

// Ends wheel events here; JUCE's default would pass them on to the parent component.
void ZorvoVerbTimeStructureTabComponent::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

// Mixes fixed pixels with fractions of the size, and the two line up only at 920 x 400. The gain
// slider, for example, starts at 0.7565 * 920 = 696 and is 120 wide, so it ends at 816, where its
// fixed value label begins.
void ZorvoVerbTimeStructureTabComponent::resized() {
    const auto w = [this](double f) { return proportionOfWidth(static_cast<float>(f)); };
    const auto h = [this](double f) { return proportionOfHeight(static_cast<float>(f)); };
    impulseResponse->setBounds(8, 8, 904, 144);
    decayGroup->setBounds(16, 168, 264, 128);
    frequenciesGroup->setBounds(16, 302, 264, 88);
    timeStructureGroup->setBounds(304, 168, 296, 224);
    optionsGroup->setBounds(616, 168, 272, 224);

    struct DecayRow {
        int index;
        double y;
        int valueY;
    };
    const DecayRow decayRows[6] = {{P::kTr0, 0.5, 200},  {P::kTrl, 0.56, 224},  {P::kTrm, 0.62, 248},
                                   {P::kTrh, 0.68, 272}, {P::kFl, 0.825, 330}, {P::kFh, 0.885, 354}};
    // At height 400 the fraction y gives the same pixel row as valueY, such as 0.56 * 400 = 224.
    // The negative x puts the name label at -16, so its right-aligned text ends at 66, just before
    // the slider at 72.
    for (const DecayRow& row : decayRows) {
        const size_t i = static_cast<size_t>(row.index);
        nameLabels[i]->setBounds(w(-0.0174), h(row.y), 82, 10);
        sliders[i]->setBounds(w(0.0783), h(row.y), 120, 10);
        valueLabels[i]->setBounds(200, row.valueY, 60, 10);
    }
    const int structureRows[11] = {kRoomSize,     P::kEarlyMin,   P::kEarlyMax,     P::kEarlyDistr,
                                   P::kEarlyShape, P::kEarlyWidth, P::kClusterMin,  P::kClusterMax,
                                   P::kClusterDistr, P::kReverbStart, P::kModalDensity};
    for (int r = 0; r < 11; ++r) {
        const size_t i = static_cast<size_t>(structureRows[r]);
        // Rows are 16 pixels apart, from the room size at 192 to the modal density at 352, which
        // stays inside the group's bottom edge at 392.
        const int y = 192 + 16 * r;
        nameLabels[i]->setBounds(315, y, 82, 10);
        sliders[i]->setBounds(403, y, 120, 10);
        valueLabels[i]->setBounds(523, y, 56, 10);
    }
    nameLabels[P::kGain]->setBounds(w(0.6609), h(0.5), 82, 10);
    sliders[P::kGain]->setBounds(w(0.7565), h(0.5), 120, 10);
    valueLabels[P::kGain]->setBounds(816, 200, 56, 10);
    airToggle->setBounds(w(0.687), h(0.5575), 20, 20);
    nameLabels[P::kAirAbsorption]->setBounds(656, 223, 82, 20);
    nameLabels[P::kAirFrequency]->setBounds(w(0.6783), h(0.64), 80, 10);
    sliders[P::kAirFrequency]->setBounds(w(0.7565), h(0.64), 120, 10);
    valueLabels[P::kAirFrequency]->setBounds(816, 256, 60, 10);
    infiniteToggle->setBounds(w(0.687), h(0.7125), 20, 20);
    nameLabels[P::kInfinite]->setBounds(656, 285, 82, 20);
    resetButton->setBounds(w(0.687), h(0.8), 91, 20);
}

}  // namespace zorvogui
}  // namespace legacy
