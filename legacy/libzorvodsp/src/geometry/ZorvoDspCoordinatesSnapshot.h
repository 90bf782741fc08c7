#pragma once
// Named sets of source positions of the older viewers, and their XML snapshot files.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/ZorvoDspFile.h"
#include "files/ZorvoDspXml.h"
#include "geometry/ZorvoDspPoint3.h"
#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvodsp {

class CoordinatesSnapshot {
public:
    CoordinatesSnapshot() = default;
    CoordinatesSnapshot(const String& name, const std::vector<Point3>& points) : name_(name), points_(points) {}

    const String& GetName() const { return name_; }
    const std::vector<Point3>& GetPoints() const { return points_; }
    void SetPoints(const std::vector<Point3>& points) { points_ = points; }
    Point3 GetPoint(int position) const { return points_.at(static_cast<std::size_t>(position)); }
    // A new "snapshot" element, or null for a snapshot without points.
    XmlElement* ToXml() const;
    // Throws a library exception naming what is wrong ("invalid index range in snapshot " ...).
    static CoordinatesSnapshot FromXml(const XmlElement& element);

private:
    String name_;
    std::vector<Point3> points_;
};

class CoordinatesSnapshotList {
public:
    void Store(const String& name, const std::vector<Point3>& points);
    void Recall(std::vector<Point3>& points, const String& name) const;
    void Interpolate(std::vector<Point3>& points, const String& first, const String& second, float factor) const;
    void Remove(const String& name);
    void Clear() {
        snapshots_.clear();
        positions_.clear();
    }
    void GetNames(std::vector<String>& names) const;
    int IndexOf(const String& name) const;
    String GetName(int position) const { return snapshots_.at(static_cast<std::size_t>(position))->GetName(); }
    int GetNumberOfSnapshots() const { return static_cast<int>(snapshots_.size()); }

    bool WriteFile(const File& file, const String& version, bool overwrite) const;
    // Adds or replaces every snapshot of the file. Throws "cannot find file <path>" when nothing
    // is there, the outside-file gate's reason for a file it refuses ("\"PATH\" is a named pipe
    // (fifo), not a file", "... is too large for a snapshot file: ..."), "error parsing file
    // <path>" for one that does not parse, and the snapshot's own messages.
    bool ReadFile(const File& file);

private:
    const CoordinatesSnapshot* find(const String& name) const;
    static std::string key(const String& name) {
        return std::string(name.c_str(), static_cast<std::size_t>(name.GetLength()));
    }
    std::vector<std::unique_ptr<CoordinatesSnapshot>> snapshots_;
    // Each name's position in snapshots_: a file of many snapshots is stored in time linear in
    // its length, not in the square of their number.
    std::unordered_map<std::string, std::size_t> positions_;
};

}  // namespace zorvodsp
}  // namespace legacy
