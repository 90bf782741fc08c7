/*
 * Keeps a list of owned snapshots of an interface's state; access by index goes through one
 * checked lookup, which throws for a bad index before anything is changed.
 */
#include "osc/ZspOscSnapshotManager.h"

#include "common/ZspExceptions.h"
#include "osc/ZspOscInterface.h"

#include <memory>

namespace zsp
{

OscSnapshotManager::OneSnapshot& OscSnapshotManager::snapshot(unsigned long index) const
{
    if (index >= m_snapshots.Size() || m_snapshots[index] == nullptr)
        throw Exception("invalid snapshot index \"" + String(index) + "\" ?", ZSP_HERE);
    return *m_snapshots[index];
}

void OscSnapshotManager::AddNewSnapshot()
{
    auto added = std::make_unique<OneSnapshot>();
    // The pointer is released only once the list has taken it, so a throwing PushBack does not
    // leak the snapshot.
    m_snapshots.PushBack(added.get());
    added.release();
}

void OscSnapshotManager::StoreSnaphot(unsigned long index)
{
    OneSnapshot& stored = snapshot(index);
    stored.content = m_interface.GetCurrentStateAsOscBundle();
}

void OscSnapshotManager::RecallSnaphot(unsigned long index)
{
    OscBundle const copy(snapshot(index).content); // a handler may store or remove snapshots
    m_interface.ApplyBundle(copy, MessageFlag::kNotify);
}

bool OscSnapshotManager::RemoveSnapshot(unsigned long index)
{
    // Called only for its throw on a bad index.
    snapshot(index);
    m_snapshots.DeleteAndRemove(index);
    return true;
}

OscSnapshotManager::OneSnapshot const& OscSnapshotManager::GetSnapshot(unsigned long index) const
{
    return snapshot(index);
}

void OscSnapshotManager::SetSnapshotTitle(unsigned long index, String const& title) { snapshot(index).title = title; }

} // namespace zsp
