// libFuzzer target of the snapshot-file reader: any bytes give snapshots or a library exception.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>

#include "geometry/ZorvoDspCoordinatesSnapshot.h"
#include "math/ZorvoDspExceptions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every refused snapshot writes its report to std::cerr: the stream, set bad, drops them (its
    // buffer stays the one std::cerr flushes at exit). The fuzzer's own reports go to the C
    // standard error stream, which stays open.
    std::cerr.setstate(std::ios_base::badbit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace legacy::zorvodsp;
    XmlDocument document(String(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    std::unique_ptr<XmlElement> root(document.getDocumentElement());
    if (!root) return 0;
    CoordinatesSnapshotList list;
    try {
        for (const XmlElement* c = root->getFirstChildElement(); c != nullptr; c = c->getNextElement()) {
            const CoordinatesSnapshot s = CoordinatesSnapshot::FromXml(*c);
            list.Store(s.GetName(), s.GetPoints());
        }
    } catch (const Exception&) {
    }
    return 0;
}
