// libFuzzer target of the older library's XML reader: any bytes parse or fail, never crash.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/ZorvoDspXml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace legacy::zorvodsp;
    const String text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    for (bool outerOnly : {false, true}) {
        XmlDocument document(text);
        std::unique_ptr<XmlElement> root(document.getDocumentElement(outerOnly));
        if (root) {
            for (XmlElement* child = root->getFirstChildElement(); child != nullptr; child = child->getNextElement())
                (void)child->getText();
        }
    }
    return 0;
}
