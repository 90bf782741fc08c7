// Reading a snapshot file of 40 snapshots of 250 sources with the older XML reader and, as the
// anchor, with expat in the same run (each reads every index and coordinate); and files of many
// snapshots or many sources, whose time per element shows how the reader's work grows.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "geometry/ZorvoDspCoordinatesSnapshot.h"

namespace {

using namespace legacy::zorvodsp;

// The text is built once, on the first call, and shared by both readers, so they parse identical
// bytes: 40 * 250 = 10000 source elements.
const std::string& snapshotFile() {
    static const std::string text = [] {
        std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n\r\n<vorta.viewer version=\"4.7.6\">\r\n";
        for (int s = 0; s < 40; ++s) {
            t += "  <snapshot name=\"snapshot " + std::to_string(s) + "\">\r\n";
            for (int i = 1; i <= 250; ++i) {
                // Coordinates vary with the source, and x with the snapshot too: s = 2 and i = 3
                // give 23, 3 and about 1.53.
                const Point3 p(static_cast<float>(i * 7 + s), static_cast<float>(i % 30), 1.5f + 0.01f * static_cast<float>(i));
                t += "    <source index=\"" + std::to_string(i) + "\" x=\"" + String(static_cast<double>(p.x)).ToStdString() +
                     "\" y=\"" + String(static_cast<double>(p.y)).ToStdString() + "\" z=\"" +
                     String(static_cast<double>(p.z)).ToStdString() + "\"/>\r\n";
            }
            t += "  </snapshot>\r\n";
        }
        return t + "</vorta.viewer>\r\n";
    }();
    return text;
}

// Reads the file into a snapshot list once per iteration.
void readSnapshots(benchmark::State& state, const std::string& file) {
    // Converted before the loop, so copying the text into a String is not timed.
    const String text(file);
    for (auto _ : state) {
        XmlDocument document(text);
        std::unique_ptr<XmlElement> root(document.getDocumentElement());
        // A fresh list per iteration makes Store append as it would for a first load; a reused one
        // would find the names and only replace points. Freeing the list, the tree and the
        // document falls inside the timed part.
        CoordinatesSnapshotList list;
        for (const XmlElement* c = root->getFirstChildElement(); c != nullptr; c = c->getNextElement()) {
            const CoordinatesSnapshot s = CoordinatesSnapshot::FromXml(*c);
            list.Store(s.GetName(), s.GetPoints());
        }
        benchmark::DoNotOptimize(list.GetNumberOfSnapshots());
    }
}

void BM_LegacyReaderSnapshotFile(benchmark::State& state) {
    readSnapshots(state, snapshotFile());
    // Bytes are counted the same way as in the expat run, which makes the two throughput figures
    // directly comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(snapshotFile().size()));
}
BENCHMARK(BM_LegacyReaderSnapshotFile)->Unit(benchmark::kMillisecond);

// Files far beyond real ones, to show how the reader's work grows: N snapshots of one source,
// and one snapshot of N sources (as many elements under one parent).
std::string manyElementsFile(long snapshots, long sources) {
    std::string t = "<vorta.viewer>\n";
    for (long s = 0; s < snapshots; ++s) {
        // The number in the name keeps the snapshots distinct; equal names would replace one
        // another and the list would not grow.
        t += "<snapshot name=\"s" + std::to_string(s) + "\">";
        for (long i = 1; i <= sources; ++i)
            t += "<source index=\"" + std::to_string(i) + "\" x=\"1\" y=\"2\" z=\"3\"/>";
        t += "</snapshot>\n";
    }
    return t + "</vorta.viewer>\n";
}

// Items are snapshots here. If the work is linear, items per second stay roughly level from 1000
// to 64000; quadratic work would cut them about eightfold at each step. The text is generated
// before the timed loop starts.
void BM_LegacyReaderManySnapshots(benchmark::State& state) {
    readSnapshots(state, manyElementsFile(state.range(0), 1));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LegacyReaderManySnapshots)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);

// The same total of sources as above, but under one snapshot, so it stresses the index sorting and
// the two passes of FromXml instead of the name lookup.
void BM_LegacyReaderManySources(benchmark::State& state) {
    readSnapshots(state, manyElementsFile(1, state.range(0)));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LegacyReaderManySources)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond);

// Holds what the expat run extracts: one point list per snapshot in file order, without the names.
struct ExpatSnapshots {
    std::vector<std::vector<Point3>> snapshots;
};

// Called by expat at each opening tag, with the ExpatSnapshots registered as user data. A snapshot
// tag opens a new list, and source tags then fill the latest one.
void expatStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* out = static_cast<ExpatSnapshots*>(data);
    if (std::strcmp(name, "snapshot") == 0) {
        out->snapshots.emplace_back();
        return;
    }
    // A source ahead of any snapshot is dropped, since back() needs a non-empty vector.
    if (std::strcmp(name, "source") != 0 || out->snapshots.empty()) return;
    int index = 0;
    float x = 0, y = 0, z = 0;
    // Expat passes names and values alternately and ends the array with a null pointer, hence the
    // step of two.
    for (int i = 0; attributes[i] != nullptr; i += 2) {
        const char* key = attributes[i];
        const char* value = attributes[i + 1];
        if (std::strcmp(key, "index") == 0) index = std::atoi(value);
        else if (std::strcmp(key, "x") == 0) x = std::strtof(value, nullptr);
        else if (std::strcmp(key, "y") == 0) y = std::strtof(value, nullptr);
        else if (std::strcmp(key, "z") == 0) z = std::strtof(value, nullptr);
    }
    auto& points = out->snapshots.back();
    // Grows to the highest index met so far: if index 3 comes first, three slots appear and 1 and
    // 2 are filled later. A missing index stays 0 and stores nothing.
    if (index > static_cast<int>(points.size())) points.resize(static_cast<std::size_t>(index));
    if (index >= 1) points[static_cast<std::size_t>(index - 1)] = Point3::Cartesian(x, y, z);
}

void expatEnd(void*, const XML_Char*) {}

void BM_ExpatSnapshotFile(benchmark::State& state) {
    const std::string& text = snapshotFile();
    for (auto _ : state) {
        ExpatSnapshots out;
        // A parser is made anew for each iteration because it has finished once its document ends,
        // so creating and freeing it is part of the measured time.
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &out);
        XML_SetElementHandler(parser, expatStart, expatEnd);
        // The final 1 tells expat that this is the last piece, so the whole text is parsed in one
        // call while out is still alive.
        XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1);
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(out.snapshots.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ExpatSnapshotFile)->Unit(benchmark::kMillisecond);

}  // namespace
