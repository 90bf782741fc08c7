/*
 * Builds the tabbed reverb editor and relays between its widgets and the registered listeners.
 * Values set from outside are passed down to the time-structure tab or a filter editor; the
 * widgets report back through the callbacks near the end, which notifyListeners hands on as an
 * index or a plain event. Only the time-structure values are cached here, in reverb, which the
 * constructor fills and ZorvoVerbTimeStructureChanged updates; filters and positions are read from
 * the widgets on demand. The raw widget pointers are set once in the constructor and are usable
 * only as long as tabs exists.
 */
#include "ZorvoVerbComponent.h"

#include "math/ZorvoDspVectorImplementation.h"

#include <algorithm>

namespace legacy {
namespace zorvogui {

namespace {
const juce::Colour kEditorTabColour(0xffd3d3d3);
const juce::Colour kEditorMargin(0xffa4a4a4);
}  // namespace

// Pointers to the editors and the plane are collected and subscribed to while the unique_ptrs
// still hold the tabs. After that each tab is released into the tabbed component, and the raw
// pointers remain for access only.
ZorvoVerbComponent::ZorvoVerbComponent(int numSources_, int numSpeakers_, int numInternals_)
    : numSources(numSources_), numSpeakers(numSpeakers_), numInternals(numInternals_) {
    tabs = std::make_unique<juce::TabbedComponent>(juce::TabbedButtonBar::TabsAtTop);
    addAndMakeVisible(*tabs);
    tabs->setTabBarDepth(30);
    // Calls resized(), which places the tabbed component, so tabs is created first.
    setSize(930, 440);

    auto timeTab = std::make_unique<ZorvoVerbTimeStructureTabComponent>("ZorvoVerbTimeStructure", numInternals);
    timeTab->addListener(this);
    auto filters = std::make_unique<ZorvoVerbFiltersTabComponent>("ZorvoVerbFilters");
    // The loop index becomes the filter number used everywhere else: in filterEditors,
    // responseViews and ZorvoVerbFilterChanged. Both arrays have four entries, so kStageCount must
    // not exceed 4.
    for (int i = 0; i < ZorvoVerbFiltersTabComponent::kStageCount; ++i) {
        HLShelfComponent* editor = filters->GetEditor(i);
        filterEditors[static_cast<size_t>(i)] = editor;
        editor->addListener(this);
        // Kept both for reading the parameters and as an identity: HLShelfParametersChanged finds
        // the filter number by comparing this pointer.
        responseViews[static_cast<size_t>(i)] = &editor->GetResponseView();
    }
    auto vorta = std::make_unique<ZorvoVerbVortaTabComponent>(numSources, numSpeakers);
    plane = vorta->GetPlane();
    plane->addListener(this);

    // The tabbed component owns the three tabs from here on.
    timeStructureTab = timeTab.release();
    // The last argument tells JUCE to delete the tab together with the tabbed component, which is
    // why release() gives up ownership just before.
    tabs->addTab("Time Structure", kEditorTabColour, timeStructureTab, true);
    filtersTab = filters.release();
    tabs->addTab("filters", kEditorTabColour, filtersTab, true);
    vortaTab = vorta.release();
    tabs->addTab("Vorta", kEditorTabColour, vortaTab, true);
    tabs->setCurrentTabIndex(0);

    // Fills the cache directly, because slider reports arrive later from the message loop and the
    // getters would otherwise have nothing from the tab until then.
    timeStructureTab->GetAllParameters(reverb);
    plane->SetShowAperture(false);
    // Reports caused by these resets reach this object but go no further, as no listener can be
    // registered yet.
    for (HLShelfComponent* editor : filterEditors) editor->Reset();
    timeStructureTab->ResetToDefaults();
    setBroughtToFrontOnMouseClick(true);
}

// The subscriptions are removed first because tabs.reset() destroys the tabs, after which the raw
// pointers dangle.
ZorvoVerbComponent::~ZorvoVerbComponent() {
    timeStructureTab->removeListener(this);
    plane->removeListener(this);
    for (HLShelfComponent* editor : filterEditors)
        if (editor != nullptr) editor->removeListener(this);
    tabs.reset();
    listeners.clear();
}

void ZorvoVerbComponent::addListener(ZorvoVerbComponentListener* listener) {
    // Null and already registered listeners are ignored, so notifyListeners can dereference each
    // entry and calls nobody twice for one registration.
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void ZorvoVerbComponent::removeListener(ZorvoVerbComponentListener* listener) {
    // A listener that is not in the list is simply not found, and nothing changes.
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

template <typename Call>
void ZorvoVerbComponent::notifyListeners(Call call) {
    // A listener may remove itself (or another one) during its call.
    for (int i = static_cast<int>(listeners.size()) - 1; i >= 0;) {
        call(*listeners[static_cast<size_t>(i)]);
        // Clamps the index to the possibly shorter list before stepping down. With three
        // listeners, i = 2 calls the last one; if it removes itself the size is 2, min(2, 2) - 1 =
        // 1, and the next call goes to the middle one. Without the clamp, several removals could
        // leave i past the end. An empty list starts at -1 and skips the loop.
        i = std::min(i, static_cast<int>(listeners.size())) - 1;
    }
}

// These setters do not write reverb. It changes when the tab reports through
// ZorvoVerbTimeStructureChanged, so a getter called right after a setter can still return the
// previous value.
void ZorvoVerbComponent::SetGain(float v) { timeStructureTab->SetGain(v, true); }
void ZorvoVerbComponent::SetTr0(float v) { timeStructureTab->SetTr0(v, true); }
void ZorvoVerbComponent::SetTrl(float v) { timeStructureTab->SetTrl(v, true); }
void ZorvoVerbComponent::SetTrm(float v) { timeStructureTab->SetTrm(v, true); }
void ZorvoVerbComponent::SetTrh(float v) { timeStructureTab->SetTrh(v, true); }
void ZorvoVerbComponent::SetFl(float v) { timeStructureTab->SetFl(v, true); }
void ZorvoVerbComponent::SetFh(float v) { timeStructureTab->SetFh(v, true); }
void ZorvoVerbComponent::SetEarlyMin(float v) { timeStructureTab->SetEarlyMin(v, true); }
void ZorvoVerbComponent::SetEarlyMax(float v) { timeStructureTab->SetEarlyMax(v, true); }
void ZorvoVerbComponent::SetEarlyDistr(float v) { timeStructureTab->SetEarlyDistr(v, true); }
void ZorvoVerbComponent::SetEarlyShape(float v) { timeStructureTab->SetEarlyShape(v, true); }
void ZorvoVerbComponent::SetEarlyWidth(float v) { timeStructureTab->SetEarlyWidth(v, true); }
void ZorvoVerbComponent::SetClusterMin(float v) { timeStructureTab->SetClusterMin(v, true); }
void ZorvoVerbComponent::SetClusterMax(float v) { timeStructureTab->SetClusterMax(v, true); }
void ZorvoVerbComponent::SetClusterDistr(float v) { timeStructureTab->SetClusterDistr(v, true); }
void ZorvoVerbComponent::SetReverbStart(float v) { timeStructureTab->SetReverbStart(v, true); }
void ZorvoVerbComponent::SetModalDensity(float v) { timeStructureTab->SetModalDensity(v, true); }
void ZorvoVerbComponent::SetAirFrequency(float v) { timeStructureTab->SetAirFrequency(v, true); }
void ZorvoVerbComponent::SetRoomSize(float v) { timeStructureTab->SetRoomSize(v, true); }

void ZorvoVerbComponent::SetAirAbsorption(bool on) {
    // The synchronous notification runs the button's listeners before this call returns, and
    // setting the state it already has sends nothing.
    timeStructureTab->GetAirToggle().setToggleState(on, juce::sendNotificationSync);
}

void ZorvoVerbComponent::SetInfinite(bool on) {
    timeStructureTab->GetInfiniteToggle().setToggleState(on, juce::sendNotificationSync);
}

void ZorvoVerbComponent::SetReverbParameters(const ZorvoVerbReverbParameters& values, bool notify) {
    timeStructureTab->SetAllParameters(values, notify);
}

// The fixed indices 0 to 3 in these four setters must match the stage order of the filters tab.
// The final false is the force flag.
void ZorvoVerbComponent::SetDirectFilter(const zorvodsp::HLShelfParameters& p, bool notify) {
    filterEditors[0]->SetParameters(p, notify, false);
}
void ZorvoVerbComponent::SetRoomFilter(const zorvodsp::HLShelfParameters& p, bool notify) {
    filterEditors[1]->SetParameters(p, notify, false);
}
void ZorvoVerbComponent::SetEarlyFilter(const zorvodsp::HLShelfParameters& p, bool notify) {
    filterEditors[2]->SetParameters(p, notify, false);
}
void ZorvoVerbComponent::SetClusterFilter(const zorvodsp::HLShelfParameters& p, bool notify) {
    filterEditors[3]->SetParameters(p, notify, false);
}

void ZorvoVerbComponent::SetFilters(const zorvodsp::HLShelfParameters& direct, const zorvodsp::HLShelfParameters& room,
                                    const zorvodsp::HLShelfParameters& early,
                                    const zorvodsp::HLShelfParameters& cluster, bool notify) {
    // The filters are set one after another, so a listener that hears about filter 0 may still
    // read the old values of filters 1 to 3.
    SetDirectFilter(direct, notify);
    SetRoomFilter(room, notify);
    SetEarlyFilter(early, notify);
    SetClusterFilter(cluster, notify);
}

// Reads the response view with the same index as the setter's editor; this class holds no filter
// copy that would need updating.
void ZorvoVerbComponent::GetDirectFilter(zorvodsp::HLShelfParameters& p) const { p = responseViews[0]->GetParameters(); }
void ZorvoVerbComponent::GetRoomFilter(zorvodsp::HLShelfParameters& p) const { p = responseViews[1]->GetParameters(); }
void ZorvoVerbComponent::GetEarlyFilter(zorvodsp::HLShelfParameters& p) const { p = responseViews[2]->GetParameters(); }
void ZorvoVerbComponent::GetClusterFilter(zorvodsp::HLShelfParameters& p) const {
    p = responseViews[3]->GetParameters();
}

void ZorvoVerbComponent::GetSourcePosition(int source, zorvodsp::Point3& position) const {
    // Checked against the plane's own source count rather than numSources, since it is the plane
    // that gets indexed.
    if (source >= 0 && source < plane->GetNumSources()) position = plane->GetSource(source).Position();
}

void ZorvoVerbComponent::GetSpeakerPositions(std::vector<zorvodsp::Point3>& positions) const {
    // A negative count is raised to 0 before the cast; -1 as size_t would ask for an enormous
    // vector.
    zorvodsp::ResizeOrThrow(positions, static_cast<size_t>(std::max(numSpeakers, 0)));
    for (size_t i = 0; i < positions.size(); ++i) plane->GetItemPosition(static_cast<int>(i), positions[i]);
}

void ZorvoVerbComponent::Reset() {
    for (HLShelfComponent* editor : filterEditors) editor->Reset();
    timeStructureTab->ResetToDefaults();
}

// Sends every event without checking for changes. With 2 sources each listener gets 2 + 4 + 20 + 1
// + 1 = 28 calls. The parameter events refer to the cached values, so a slider move not yet
// reported is not included.
void ZorvoVerbComponent::NotifyAll() {
    for (int s = 0; s < numSources; ++s) notifyListeners([s](ZorvoVerbComponentListener& l) { l.ZorvoVerbSourcePositionChanged(s); });
    for (int f = 0; f < 4; ++f) notifyListeners([f](ZorvoVerbComponentListener& l) { l.ZorvoVerbFilterChanged(f); });
    for (int p = 0; p < ZorvoVerbReverbParameters::kCount; ++p)
        notifyListeners([p](ZorvoVerbComponentListener& l) { l.ZorvoVerbReverbChanged(p); });
    notifyListeners([](ZorvoVerbComponentListener& l) { l.ZorvoVerbSpeakersPositionsChanged(); });
    notifyListeners([](ZorvoVerbComponentListener& l) { l.ZorvoVerbDisplayChanged(); });
}

void ZorvoVerbComponent::ZorvoVerbTimeStructureChanged(ZorvoVerbTimeStructureTabComponent* tab, const int& index) {
    if (tab != timeStructureTab) return;
    // The cache is updated before the listeners run, because they get only the index and read the
    // value back through the getters.
    timeStructureTab->GetParameter(reverb, index);
    // index is a reference to the caller's integer; the copy gives all listeners the same number
    // whatever happens to the original during the calls.
    const int changed = index;
    notifyListeners([changed](ZorvoVerbComponentListener& l) { l.ZorvoVerbReverbChanged(changed); });
}

// The new position is not forwarded; a listener fetches it with GetSourcePosition.
void ZorvoVerbComponent::sourcePositionChanged(int source, const zorvodsp::Point3&, PlaneBase*) {
    notifyListeners([source](ZorvoVerbComponentListener& l) { l.ZorvoVerbSourcePositionChanged(source); });
}

void ZorvoVerbComponent::speakersPositionsChanged(const std::vector<zorvodsp::Point3>&, PlaneBase*) {
    notifyListeners([](ZorvoVerbComponentListener& l) { l.ZorvoVerbSpeakersPositionsChanged(); });
}

void ZorvoVerbComponent::zoomChanged(PlaneBase*) {
    notifyListeners([](ZorvoVerbComponentListener& l) { l.ZorvoVerbDisplayChanged(); });
}

// Turns the reporting view into its filter number, for example responseViews[2] into 2, the early
// filter. A view that is not among the four is ignored.
void ZorvoVerbComponent::HLShelfParametersChanged(HLShelfFrequencyResponseComponent* view) {
    for (int f = 0; f < 4; ++f)
        if (view == responseViews[static_cast<size_t>(f)]) {
            notifyListeners([f](ZorvoVerbComponentListener& l) { l.ZorvoVerbFilterChanged(f); });
            return;
        }
}

void ZorvoVerbComponent::paint(juce::Graphics& g) {
    if (isVisible()) g.fillAll(kEditorMargin);  // only the margin around the tabs shows
}

void ZorvoVerbComponent::resized() {
    // The bounds are fixed and do not follow the component's size: in 930 by 440 they leave 5
    // pixels left and right, 6 above and 4 below. The check covers a resize while there is no
    // tabbed component.
    if (tabs != nullptr) tabs->setBounds(5, 6, 920, 430);
}

bool ZorvoVerbComponent::keyPressed(const juce::KeyPress& key) {
    // Closing is only announced; the component neither hides nor deletes itself, so acting on it
    // is up to the listeners.
    if (IsShortcutKey(key, 0)) notifyListeners([](ZorvoVerbComponentListener& l) { l.ZorvoVerbCloseRequested(); });
    return false;
}

}  // namespace zorvogui
}  // namespace legacy
