/*
 * Defines the callback interface through which a plane reports to whoever registers with it. Three
 * operations are pure virtual, for source positions, speaker positions and zoom, so a receiver
 * must answer these; the rest have empty bodies and can be overridden where needed. The casts to
 * void in those bodies keep unused parameters from raising warnings. An object that listens to two
 * planes tells them apart by the plane argument.
 */
#pragma once
// What a plane tells its owners: edits made with the mouse, wheel, keys or menu, and setters
// called with notify true. Operations ending with a plane argument receive the sender. All
// calls arrive on the message thread, synchronously from the change that caused them.

#include <cstdint>
#include <vector>

#include "geometry/ZorvoDspPoint3.h"
#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvogui {

// A forward declaration is enough, since the sender is passed as a pointer and not used here; a
// receiver that calls into it needs the full definition.
class PlaneBase;

class PlaneListener {
public:
    virtual ~PlaneListener() = default;

    virtual void sourcePositionChanged(int source, const zorvodsp::Point3& position, PlaneBase* plane) = 0;
    virtual void speakersPositionsChanged(const std::vector<zorvodsp::Point3>& positions, PlaneBase* plane) = 0;
    virtual void speakersDelaysChanged(const std::vector<float>& delaysMs) { (void)delaysMs; }
    virtual void sourceApertureChanged(int source, float apertureDegrees, PlaneBase* plane) {
        (void)source, (void)apertureDegrees, (void)plane;
    }
    virtual void sourceYawChanged(int source, float yawDegrees, PlaneBase* plane) {
        (void)source, (void)yawDegrees, (void)plane;
    }
    virtual void sourceNameChanged(int source, const zorvodsp::String& name) { (void)source, (void)name; }
    virtual void sourceRadiusChanged(int source, float radius, PlaneBase* plane) {
        (void)source, (void)radius, (void)plane;
    }
    virtual void listenerPositionChanged(const zorvodsp::Point3& position, PlaneBase* plane) {
        (void)position, (void)plane;
    }
    virtual void listenerYawChanged(float yawDegrees, PlaneBase* plane) { (void)yawDegrees, (void)plane; }
    virtual void listenerPitchChanged(float pitchDegrees) { (void)pitchDegrees; }
    virtual void listenerRollChanged(float rollDegrees) { (void)rollDegrees; }
    virtual void listenerOrientationChanged(float roll, float pitch, float yaw) { (void)roll, (void)pitch, (void)yaw; }
    // The vector holds a flag for each source by index, not a list of indices: with two sources,
    // both selected, it is {1, 1}.
    virtual void sourcesSelectionChanged(const std::vector<int16_t>& selected, PlaneBase* plane) {
        (void)selected, (void)plane;
    }
    virtual void speakerSelectionChanged(int speaker, bool selected, PlaneBase* plane) {
        (void)speaker, (void)selected, (void)plane;
    }
    virtual void mousePositionChanged(const zorvodsp::Point3& position) { (void)position; }
    virtual void mouseDownChanged(bool down) { (void)down; }
    virtual void layoutChanged(int& command, PlaneBase* plane) { (void)command, (void)plane; }
    // No zoom value is passed; a receiver that needs it reads it from the plane.
    virtual void zoomChanged(PlaneBase* plane) = 0;
    virtual void sourceAreasChanged(int source, const std::vector<int16_t>& areas, PlaneBase* plane) {
        (void)source, (void)areas, (void)plane;
    }
    virtual void speakerAreasChanged(int speaker, const std::vector<int16_t>& areas, PlaneBase* plane) {
        (void)speaker, (void)areas, (void)plane;
    }
    virtual void listenerAreasChanged(const std::vector<int16_t>& areas, PlaneBase* plane) {
        (void)areas, (void)plane;
    }
};

}  // namespace zorvogui
}  // namespace legacy
