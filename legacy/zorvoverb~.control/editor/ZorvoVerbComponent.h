#pragma once
// The reverb control's editor (930 x 440): three tabs, "Time Structure", "filters" and "Vorta",
// and the one object the Max side talks to. It sets values through its setters, reads them back
// through its getters, and hears every change (made by the user or by a setter) through
// ZorvoVerbComponentListener: a listener gets the kind of change and reads the new state back.
// Sliders of the time-structure tab report asynchronously, so those changes reach the listeners
// from JUCE's message loop after the setter returned. Message (Max main) thread only.

#include "ZorvoVerbFiltersTab.h"
#include "ZorvoVerbReverbParameters.h"
#include "ZorvoVerbTimeStructureTab.h"
#include "ZorvoVerbVortaTab.h"

#include "component/ZorvoGuiComponent.h"
#include "plane/ZorvoGuiPlaneListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace legacy {
namespace zorvogui {

class ZorvoVerbComponentListener {
public:
    virtual ~ZorvoVerbComponentListener() = default;
    virtual void ZorvoVerbSourcePositionChanged(int source) = 0;  // from 0
    virtual void ZorvoVerbSpeakersPositionsChanged() = 0;
    virtual void ZorvoVerbReverbChanged(int index) = 0;  // ZorvoVerbReverbParameters::Index
    virtual void ZorvoVerbFilterChanged(int filter) = 0;  // 0 direct, 1 room, 2 early, 3 cluster
    virtual void ZorvoVerbDisplayChanged() = 0;
    virtual void ZorvoVerbCloseRequested() = 0;
};

class ZorvoVerbComponent : public Component,
                           public ZorvoVerbTimeStructureListener,
                           public PlaneListener,
                           public HLShelfFrequencyResponseComponentListener {
public:
    ZorvoVerbComponent(int numSources, int numSpeakers, int numInternals);
    ~ZorvoVerbComponent() override;

    // A set without duplicates, walked from the last listener to the first; not owned.
    void addListener(ZorvoVerbComponentListener* listener);
    void removeListener(ZorvoVerbComponentListener* listener);

    PlaneComponent* GetPlane() const { return plane; }

    // Time structure: clamped by the tab; the listeners hear the change after the call returned
    // (slider reports), and only when the slider moved.
    void SetGain(float value);
    void SetTr0(float value);
    void SetTrl(float value);
    void SetTrm(float value);
    void SetTrh(float value);
    void SetFl(float value);
    void SetFh(float value);
    void SetEarlyMin(float value);
    void SetEarlyMax(float value);
    void SetEarlyDistr(float value);
    void SetEarlyShape(float value);
    void SetEarlyWidth(float value);
    void SetClusterMin(float value);
    void SetClusterMax(float value);
    void SetClusterDistr(float value);
    void SetReverbStart(float value);
    void SetModalDensity(float value);
    void SetAirFrequency(float value);
    void SetRoomSize(float value);
    // The toggles report at once when their state changes.
    void SetAirAbsorption(bool on);
    void SetInfinite(bool on);
    void SetReverbParameters(const ZorvoVerbReverbParameters& values, bool notify);

    // The last value each parameter reported.
    const ZorvoVerbReverbParameters& GetReverbParameters() const { return reverb; }
    float GetGain() const { return reverb.gain; }
    float GetTr0() const { return reverb.tr0; }
    float GetTrl() const { return reverb.trl; }
    float GetTrm() const { return reverb.trm; }
    float GetTrh() const { return reverb.trh; }
    float GetFl() const { return reverb.fl; }
    float GetFh() const { return reverb.fh; }
    float GetEarlyMin() const { return reverb.earlyMin; }
    float GetEarlyMax() const { return reverb.earlyMax; }
    float GetEarlyDistr() const { return reverb.earlyDistr; }
    float GetEarlyShape() const { return reverb.earlyShape; }
    float GetEarlyWidth() const { return reverb.earlyWidth; }
    float GetClusterMin() const { return reverb.clusterMin; }
    float GetClusterMax() const { return reverb.clusterMax; }
    float GetClusterDistr() const { return reverb.clusterDistr; }
    float GetReverbStart() const { return reverb.reverbStart; }
    float GetModalDensity() const { return reverb.modalDensity; }
    float GetAirFrequency() const { return reverb.airFrequency; }
    bool GetAirAbsorption() const { return reverb.airAbsorption; }
    bool GetInfinite() const { return reverb.infinite; }

    // Shelving filters of the four stages (force false: equal values change nothing).
    void SetDirectFilter(const zorvodsp::HLShelfParameters& p, bool notify);
    void SetRoomFilter(const zorvodsp::HLShelfParameters& p, bool notify);
    void SetEarlyFilter(const zorvodsp::HLShelfParameters& p, bool notify);
    void SetClusterFilter(const zorvodsp::HLShelfParameters& p, bool notify);
    void SetFilters(const zorvodsp::HLShelfParameters& direct, const zorvodsp::HLShelfParameters& room,
                    const zorvodsp::HLShelfParameters& early, const zorvodsp::HLShelfParameters& cluster, bool notify);
    void GetDirectFilter(zorvodsp::HLShelfParameters& p) const;
    void GetRoomFilter(zorvodsp::HLShelfParameters& p) const;
    void GetEarlyFilter(zorvodsp::HLShelfParameters& p) const;
    void GetClusterFilter(zorvodsp::HLShelfParameters& p) const;

    // Scene as the plane holds it. An index outside the sources leaves the point unchanged.
    void GetSourcePosition(int source, zorvodsp::Point3& position) const;
    // Resized to the number of loudspeakers (zorvodsp::Exception when that fails).
    void GetSpeakerPositions(std::vector<zorvodsp::Point3>& positions) const;

    // Filters back to their defaults (each reports), then the time structure.
    void Reset();
    // Announces everything: sources, filters 0..3, parameters 0..19, loudspeakers, display.
    void NotifyAll();

    // The tabs, for snapshots and tests.
    juce::TabbedComponent& GetTabs() const { return *tabs; }
    ZorvoVerbTimeStructureTabComponent& GetTimeStructureTab() const { return *timeStructureTab; }
    ZorvoVerbFiltersTabComponent& GetFiltersTab() const { return *filtersTab; }
    ZorvoVerbVortaTabComponent& GetVortaTab() const { return *vortaTab; }

    // Relays.
    void ZorvoVerbTimeStructureChanged(ZorvoVerbTimeStructureTabComponent* tab, const int& index) override;
    void sourcePositionChanged(int source, const zorvodsp::Point3& position, PlaneBase* plane) override;
    void speakersPositionsChanged(const std::vector<zorvodsp::Point3>& positions, PlaneBase* plane) override;
    void zoomChanged(PlaneBase* plane) override;
    void HLShelfParametersChanged(HLShelfFrequencyResponseComponent* view) override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Never consumes the key, so the window still sees it.
    bool keyPressed(const juce::KeyPress& key) override;

private:
    template <typename Call>
    void notifyListeners(Call call);

    // The look-and-feel (the older V2) is the base component's, installed on this component so
    // that every child draws with it.
    juce::TooltipWindow tooltipWindow{nullptr, 700};
    int numSources;
    int numSpeakers;
    int numInternals;
    ZorvoVerbTimeStructureTabComponent* timeStructureTab = nullptr;
    ZorvoVerbVortaTabComponent* vortaTab = nullptr;
    ZorvoVerbFiltersTabComponent* filtersTab = nullptr;
    PlaneComponent* plane = nullptr;
    std::array<HLShelfComponent*, 4> filterEditors{};
    std::array<HLShelfFrequencyResponseComponent*, 4> responseViews{};
    ZorvoVerbReverbParameters reverb;
    std::vector<ZorvoVerbComponentListener*> listeners;
    std::unique_ptr<juce::TabbedComponent> tabs;
};

}  // namespace zorvogui
}  // namespace legacy
