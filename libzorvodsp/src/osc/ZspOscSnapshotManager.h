// Numbered, titled in-memory copies of an OSC interface's state that can be recalled later
// (the snapshot panel of the GUI drives it). Indices are positions counted from 0; removing a
// snapshot shifts the later ones down.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspOwnedVector.h"
#include "osc/ZspOscBundle.h"

namespace zsp
{

class OscInterface;

class OscSnapshotManager
{
public:
    struct OneSnapshot
    {
        String title = "untitled";
        OscBundle content;
    };

    explicit OscSnapshotManager(OscInterface& oscInterface) noexcept : m_interface(oscInterface) {}
    OscSnapshotManager(OscSnapshotManager const&) = delete;
    OscSnapshotManager& operator=(OscSnapshotManager const&) = delete;

    // A snapshot titled "untitled" with no content, at the end.
    void AddNewSnapshot();
    // The interface's current state becomes the snapshot's content.
    void StoreSnaphot(unsigned long index);
    // Runs a copy of the content with kNotify through the interface (OscInterface::ApplyBundle:
    // queued for the audio thread while the interface's messages must be queued).
    void RecallSnaphot(unsigned long index);
    bool RemoveSnapshot(unsigned long index);

    OneSnapshot const& GetSnapshot(unsigned long index) const;
    OscBundle const& GetSnapshotContent(unsigned long index) const { return GetSnapshot(index).content; }
    void SetSnapshotTitle(unsigned long index, String const& title);
    unsigned long GetNumSnapshots() const noexcept { return m_snapshots.Size(); }

    // Every index must be below GetNumSnapshots(); others throw "invalid snapshot index "<i>" ?".

private:
    OneSnapshot& snapshot(unsigned long index) const;

    OscInterface& m_interface;
    OwnedVector<OneSnapshot> m_snapshots;
};

} // namespace zsp
