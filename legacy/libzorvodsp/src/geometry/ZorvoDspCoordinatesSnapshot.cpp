/*
 * Converts named lists of source positions to and from XML, and keeps many of them in an ordered
 * list searchable by name. The list holds the snapshots in a vector and each name's place in a
 * map; Store and Remove must change both together, since lookups trust the map's position. Writing
 * builds a root element from the snapshots' own elements, and reading parses each child of the
 * root and stores it under its name. Problems with files or their content are raised as exceptions
 * through one helper.
 */
#include "geometry/ZorvoDspCoordinatesSnapshot.h"

#include <algorithm>
#include <cmath>

#include "math/ZorvoDspExceptions.h"
#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

namespace {
// Callers pass __LINE__ themselves so the exception records the place of the failed check rather
// than this line. Because it does not return, code after a failed check needs no else branch.
[[noreturn]] void fail(const String& message, int line) { throw Exception(message, __FILE__, line, true, false); }
}  // namespace

// The result comes from new and is handed over as a raw pointer; WriteFile passes it on to its
// root element.
XmlElement* CoordinatesSnapshot::ToXml() const {
    if (points_.empty()) return nullptr;
    auto* element = new XmlElement("snapshot");
    element->setAttribute("name", name_);
    for (std::size_t i = 0; i < points_.size(); ++i) {
        auto* source = new XmlElement("source");
        // Indices in the file count from 1, so points_[0] is written as index 1.
        source->setAttribute("index", static_cast<int>(i + 1));
        source->setAttribute("x", static_cast<double>(points_[i].x));
        source->setAttribute("y", static_cast<double>(points_[i].y));
        source->setAttribute("z", static_cast<double>(points_[i].z));
        element->addChildElement(source);
    }
    return element;
}

// Works in two passes: the first collects and checks the indices alone, the second reads
// coordinates into place. Sources may therefore stand in any order in the file. Children with
// other tags are skipped, and both passes must skip the same ones or the checks would not cover
// the writes.
CoordinatesSnapshot CoordinatesSnapshot::FromXml(const XmlElement& element) {
    if (element.getTagName() != "snapshot") fail("invalid snapshot", __LINE__);
    if (!element.hasAttribute("name")) fail("invalid name", __LINE__);
    const String name = element.getStringAttribute("name");
    std::vector<int> indices;
    for (const XmlElement* c = element.getFirstChildElement(); c != nullptr; c = c->getNextElement()) {
        if (c->getTagName() != "source") continue;
        if (!c->hasAttribute("index")) fail(String("invalid index in snapshot ") + name, __LINE__);
        PushBackOrThrow(indices, c->getIntAttribute("index", 0));
    }
    if (indices.empty()) fail(String("invalid index range in snapshot ") + name, __LINE__);
    std::vector<int> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    // Repetitions have to be ruled out before the range test, which relies on distinct values.
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        fail(String("index repetitions in snapshot ") + name, __LINE__);
    // Distinct integers no smaller than 1 and no larger than their count must be exactly 1 to n.
    // So 3, 1, 2 is accepted, while 1, 2, 4 is refused because 4 exceeds the count of 3.
    if (sorted.front() < 1 || sorted.back() > static_cast<int>(sorted.size()))
        fail(String("invalid index range in snapshot ") + name, __LINE__);
    std::vector<Point3> points;
    ResizeOrThrow(points, sorted.size());
    for (const XmlElement* c = element.getFirstChildElement(); c != nullptr; c = c->getNextElement()) {
        if (c->getTagName() != "source") continue;
        if (!c->hasAttribute("x") || !c->hasAttribute("y") || !c->hasAttribute("z"))
            fail(String("invalid x y or z in snapshot ") + name, __LINE__);
        const Point3 p = Point3::Cartesian(static_cast<float>(c->getDoubleAttribute("x", 0)),
                                           static_cast<float>(c->getDoubleAttribute("y", 0)),
                                           static_cast<float>(c->getDoubleAttribute("z", 0)));
        // A position that is no finite number is refused like a missing one.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            fail(String("invalid x y or z in snapshot ") + name, __LINE__);
        // The checks above keep this index within the vector and make sure each slot is filled
        // once.
        points[static_cast<std::size_t>(c->getIntAttribute("index", 0) - 1)] = p;
    }
    return CoordinatesSnapshot(name, points);
}

// The pointer refers to an object held by unique_ptr, so it stays valid when the vector grows, but
// not after that snapshot is removed.
const CoordinatesSnapshot* CoordinatesSnapshotList::find(const String& name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : snapshots_[static_cast<std::size_t>(i)].get();
}

// Gives the zero-based position, or -1 for an unknown name.
int CoordinatesSnapshotList::IndexOf(const String& name) const {
    const auto found = positions_.find(key(name));
    return found == positions_.end() ? -1 : static_cast<int>(found->second);
}

// A known name keeps its position and only has its points replaced; a new one goes to the end.
void CoordinatesSnapshotList::Store(const String& name, const std::vector<Point3>& points) {
    const int i = IndexOf(name);
    if (i >= 0) {
        snapshots_[static_cast<std::size_t>(i)]->SetPoints(points);
        return;
    }
    snapshots_.push_back(std::make_unique<CoordinatesSnapshot>(name, points));
    try {
        positions_.emplace(key(name), snapshots_.size() - 1);
    } catch (...) {
        // If the map cannot take the name, the snapshot just appended is taken back, so the vector
        // holds no entry that lookups cannot reach.
        snapshots_.pop_back();
        throw;
    }
}

// An unknown name empties the caller's points, unlike Interpolate, which leaves them untouched. An
// empty result can also come from a snapshot stored without points.
void CoordinatesSnapshotList::Recall(std::vector<Point3>& points, const String& name) const {
    const CoordinatesSnapshot* s = find(name);
    if (s == nullptr) points.clear();
    else points = s->GetPoints();
}

void CoordinatesSnapshotList::Interpolate(std::vector<Point3>& points, const String& first, const String& second,
                                          float factor) const {
    // Clamping prevents extrapolation: below 0 gives the first snapshot, above 1 the second.
    factor = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
    const CoordinatesSnapshot* a = find(first);
    const CoordinatesSnapshot* b = find(second);
    if (a == nullptr || b == nullptr) return;
    // Only positions present in both are blended, so 250 and 100 points give 100.
    const std::size_t n = std::min(a->GetPoints().size(), b->GetPoints().size());
    ResizeOrThrow(points, n);
    for (std::size_t i = 0; i < n; ++i) {
        const Point3& p = a->GetPoints()[i];
        const Point3& q = b->GetPoints()[i];
        // Each coordinate is a weighted mean: x of 2 and 6 at factor 0.25 gives 0.75 * 2 + 0.25 *
        // 6 = 3.
        points[i] = Point3::Cartesian((1.0f - factor) * p.x + factor * q.x, (1.0f - factor) * p.y + factor * q.y,
                                      (1.0f - factor) * p.z + factor * q.z);
    }
}

void CoordinatesSnapshotList::Remove(const String& name) {
    const int i = IndexOf(name);
    if (i < 0) return;
    snapshots_.erase(snapshots_.begin() + i);
    positions_.erase(key(name));
    // Erasing from the vector shifts later snapshots down by one, and the map must follow.
    // Removing position 1 of four turns positions 2 and 3 into 1 and 2 and leaves 0 alone.
    for (auto& [other, position] : positions_)
        if (position > static_cast<std::size_t>(i)) --position;
}

void CoordinatesSnapshotList::GetNames(std::vector<String>& names) const {
    ResizeOrThrow(names, snapshots_.size());
    for (std::size_t i = 0; i < snapshots_.size(); ++i) names[i] = snapshots_[i]->GetName();
}

// Returns true or throws; there is no false result. An empty list is refused before the file is
// looked at, and an existing file is kept unless overwrite is set.
bool CoordinatesSnapshotList::WriteFile(const File& file, const String& version, bool overwrite) const {
    if (snapshots_.empty()) fail("no snapshot", __LINE__);
    if (file.Exists() && !overwrite)
        fail(String("file ") + file.GetFullPathName() + " already exists", __LINE__);
    XmlElement root("vorta.viewer");
    if (version.IsNotEmpty()) root.setAttribute("version", version);
    for (const auto& s : snapshots_) root.addChildElement(s->ToXml());
    String error;
    if (!root.writeToFile(file, String(), String("UTF-8"), 60, error)) fail(error, __LINE__);
    return true;
}

bool CoordinatesSnapshotList::ReadFile(const File& file) {
    if (file.IsAbsent()) fail(String("cannot find file ") + file.GetFullPathName(), __LINE__);
    // Read whole through the outside-file gate before anything is parsed: a fifo, a device, a
    // folder or a file beyond the snapshot limit is refused with the gate's reason.
    String text, refusal;
    if (!LoadFileAsString(file, outside::formats::ViewerSnapshot, text, refusal)) fail(refusal, __LINE__);
    XmlDocument document(text);
    std::unique_ptr<XmlElement> root(document.getDocumentElement());
    if (!root) fail(String("error parsing file ") + file.GetFullPathName(), __LINE__);
    // The root's own tag is not checked, but each child must be a valid snapshot or FromXml
    // throws. Snapshots are stored as they are read, so those before a failing one remain in the
    // list, and a name repeated in the file keeps its last points.
    for (const XmlElement* c = root->getFirstChildElement(); c != nullptr; c = c->getNextElement()) {
        const CoordinatesSnapshot s = CoordinatesSnapshot::FromXml(*c);
        Store(s.GetName(), s.GetPoints());
    }
    return true;
}

}  // namespace zorvodsp
}  // namespace legacy
