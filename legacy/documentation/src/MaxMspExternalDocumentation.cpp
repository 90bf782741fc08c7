/*
 * Serves documentation texts for four externals, looked up by Max class name, and for messages,
 * looked up by message name. An external's name goes through externalNames() to an id, the id
 * through a switch to a newly allocated record, and the text getters copy one string out of that
 * record before it is destroyed. Message texts come straight from a second map. The const char*
 * getters pass the finished string through keep(), which holds a copy for them. The maps take no
 * lock, so calls must stay on one thread.
 */
#include "MaxMspExternalDocumentation.h"

#include <deque>
#include <iostream>
#include <map>
#include <memory>

#include "math/ZorvoDspExceptions.h"

namespace legacy {
namespace Vorta {

namespace External {

using zorvodsp::String;

// The catalogue's records of the four delivered externals.
class ZorvoverbTilda : public MaxMspExternalDocumentation {
public:
    // The id ties three places together: this return value, the entry in externalNames() and the
    // case in CreateExternalDocumentationById(). All three must carry the same number, and a new
    // external needs all of them.
    int GetId() const override { return 66; }
    String GetDescription() const override {
        return "zorvoverb is a room reverberator with a 'low level' control interface.";
    }
    String GetDigest() const override { return "Room reverberator."; }
    String GetSeeAlso() const override {
        return "zorvoverb~.control, vorta.vorta~, vorta.oper, vorta.reverb~, vorta.early~, vorta.cluster~, "
               "vorta.hlshelf~, vorta.hlshelf~.control";
    }
};

class ZorvoverbTildaControl : public MaxMspExternalDocumentation {
public:
    int GetId() const override { return 67; }
    String GetDescription() const override { return "Control interface for zorvoverb~."; }
    String GetDigest() const override { return "Control interface for zorvoverb~."; }
    String GetSeeAlso() const override {
        return "zorvoverb~, vorta.vorta~, vorta.oper, vorta.reverb~, vorta.early~, vorta.cluster~, "
               "vorta.hlshelf~, vorta.hlshelf~.control";
    }
};

// Shared by Viewer and ViewerEmbedded, so an edit here changes both descriptions; the tests expect
// the two to be equal. The line-break tag is part of the text and reaches the caller unchanged.
const char* const kViewerDescription =
    "vorta.viewer is a 2D graphical representation of the spatial sound scene.<br/>vorta.viewer allows you to "
    "manipulate the sound sources or the speakers positions.";

class Viewer : public MaxMspExternalDocumentation {
public:
    int GetId() const override { return 140; }
    String GetDescription() const override { return kViewerDescription; }
    String GetDigest() const override { return "Sources and speakers visualization and manipulation."; }
    String GetSeeAlso() const override {
        return "vorta.viewer.embedded, vorta.converter, vorta.rel2abs, vorta.distance, vorta.abs2rel, vorta.oper, "
               "vorta.transform";
    }
};

class ViewerEmbedded : public MaxMspExternalDocumentation {
public:
    int GetId() const override { return 141; }
    String GetDescription() const override { return kViewerDescription; }
    String GetDigest() const override { return "Sources and speakers visualization and manipulation."; }
    String GetSeeAlso() const override {
        return "vorta.viewer, vorta.converter, vorta.rel2abs, vorta.distance, vorta.abs2rel, vorta.oper, "
               "vorta.transform";
    }
};

}  // namespace External

namespace {

using zorvodsp::String;

std::map<String, int>& externalNames() {
    static std::map<String, int> table;
    // Empty means the first call, since nothing removes entries afterwards. A name entered here
    // without a case in the switch would still give an id from GetExternalId(), but
    // CreateExternalDocumentation() would return null for it.
    if (table.empty()) {
        table[String("zorvoverb~")] = 66;
        table[String("zorvoverb~.control")] = 67;
        table[String("vorta.viewer")] = 140;
        table[String("vorta.viewer.embedded")] = 141;
    }
    return table;
}

std::map<String, String>& methodTexts() {
    static std::map<String, String> table;
    if (table.empty()) {
        // An alias has its own short entry. The lookup does not follow it, so asking for
        // loudspeakers gives this sentence and not the speakers text.
        table[String("loudspeakers")] =
            "the <m> loudspkeakers </m> message is an alias to the <m> speakers </m> message.";
        table[String("loudspeaker")] = "the <m> loudspkeaker </m> message is an alias to the <m> speaker </m> message.";
        table[String("speakers")] =
            "the <m> speakers </m> message is used to set the coordinates of all the speakers at once. <br/>syntax : "
            "speakers [property] [value] <br/>";
        table[String("speaker")] =
            "the <m> speaker </m> message sets one speaker property. <br/>syntax : speaker [index] [property] [value] "
            "<br/>Examples : <br/>"
            "<m> speaker 2 xyz 0. 1. 0. </m>     :   sets x,y,z (Cartesian) position. <br/>"
            "<m> speaker 2 xy -1. 1. </m>        :   sets the x,y coordinates and use default z (z=0). <br/>"
            "<m> speaker 2 aed -45 0 0.5 </m>    :   sets azimuth, elevation and distance. <br/>"
            "<m> speaker 2 ade -45 0.5 0 </m>    :   sets azimuth, distance and elevation. <br/>"
            "<m> speaker 2 ad 45 1    </m>       :   sets azimuth, distance and use default elevation (0). <br/>"
            "<m> speaker 2 ae 45 0 </m>          :   sets azimuth, elevation and use default distance (1m). <br/>"
            "<m> speaker 2 az 45  </m>           :   sets azimuth and use default distance (1m) and elevation (0). "
            "<br/>"
            "<m> speaker 2 azim 30  </m>         :   sets azimuth and keep current elevation and distance unchanged. "
            "<br/>"
            "<m> speaker 2 dist 2  </m>          :   sets  distance and keep current elevation and azimuth "
            "unchanged. <br/>"
            "<m> speaker 2 elev 10 </m>          :   sets  elevation and keep current distance and azimuth "
            "unchanged. <br/>"
            "<m> speaker 2 30 1 0   </m>         :   use default coordinate system (azimuth, distance, elevation). "
            "<br/>"
            "<m> speaker 2 vorta3 -45 1 0 </m>    :   sets azimuth, distance and elevation with Vorta v3.x "
            "orientation. <br/>";
        // In the rpy example the values are roll 30, pitch 25, yaw 40, which is a different
        // orientation from the three single examples before it (yaw 30, pitch 25, roll 40).
        table[String("listener")] =
            "sets listener property : <m> listener [property] [value] </m> <br/>Examples : <br/>"
            "<m> listener xyz 0. 1. 0. </m>     :   sets listener position using 3D cartesian coordinates <br/>"
            "<m> listener yaw 30. </m>          :   sets listener yaw angle <br/>"
            "<m> listener pitch 25. </m>        :   sets listener pitch angle <br/>"
            "<m> listener roll 40. </m>         :   sets listener roll angle <br/>"
            "<m> listener rpy 30. 25. 40. </m>  :   sets listener roll, pitch and yaw angles <br/>";
        table[String("open")] =
            "opens the Graphical User Interface window. (or brings the window to front if it was already opened)";
        table[String("wclose")] = "closes the Graphical User Interface window.";
        table[String("info")] = "posts information about the current state of the object in the Max window.";
        table[String("clear")] =
            "clears the internal state of the object (memories of the filters and/or delay lines, internal buffers, "
            "etc.)";
    }
    return table;
}

// Texts handed out as zero-terminated strings stay valid until the process ends; each distinct
// text is kept once.
const char* keep(const String& text) {
    static std::map<String, std::unique_ptr<String>> kept;
    // For a new text operator[] inserts an empty pointer, which the next line takes as the sign to
    // make the copy; for a known text it finds the existing one. Viewer and ViewerEmbedded share a
    // description, so both names yield the same pointer.
    auto& slot = kept[text];
    // The copy lives on the heap under its own owner and is not changed or erased later, which is
    // what keeps the returned pointer usable. The map stays small because its inputs are the fixed
    // texts above and the empty string.
    if (!slot) slot = std::make_unique<String>(text);
    return slot->c_str();
}

}  // namespace

// Id 0, the result of GetExternalId() for an unknown name, has no case and so ends in null like
// other unlisted ids.
MaxMspExternalDocumentation* CreateExternalDocumentationById(int id) {
    switch (id) {
        case 66: return new External::ZorvoverbTilda;
        case 67: return new External::ZorvoverbTildaControl;
        case 140: return new External::Viewer;
        case 141: return new External::ViewerEmbedded;
        default: return nullptr;
    }
}

int GetExternalId(const String& name) {
    const auto& table = externalNames();
    const auto found = table.find(name);
    if (found == table.end()) {
        zorvodsp::WriteToStandardError(String("unknwon external : ") + name);
        return 0;
    }
    return found->second;
}

// Searches the table itself instead of calling GetExternalId(), which would write a message for an
// unknown name.
MaxMspExternalDocumentation* CreateExternalDocumentation(const String& name) {
    const auto& table = externalNames();
    const auto found = table.find(name);
    return found == table.end() ? nullptr : CreateExternalDocumentationById(found->second);
}

namespace {
// Runs getter on a temporary record. The result is returned by value because the record is deleted
// on return, also when getter throws; an unknown name gives an empty string without calling
// getter.
template <typename Getter>
String readRecord(const String& name, Getter getter) {
    std::unique_ptr<MaxMspExternalDocumentation> record(CreateExternalDocumentation(name));
    return record ? getter(*record) : String();
}
}  // namespace

String GetExternalDescriptionString(const String& name) {
    return readRecord(name, [](const MaxMspExternalDocumentation& r) { return r.GetDescription(); });
}
String GetExternalDigestString(const String& name) {
    return readRecord(name, [](const MaxMspExternalDocumentation& r) { return r.GetDigest(); });
}
String GetExternalSeeAlsoString(const String& name) {
    return readRecord(name, [](const MaxMspExternalDocumentation& r) { return r.GetSeeAlso(); });
}
// For an unknown name the empty string goes through keep() as well, so the result is a pointer to
// an empty text and not null.
const char* GetExternalDescription(const String& name) { return keep(GetExternalDescriptionString(name)); }
const char* GetExternalDigest(const String& name) { return keep(GetExternalDigestString(name)); }
const char* GetExternalSeeAlso(const String& name) { return keep(GetExternalSeeAlsoString(name)); }

String GetMethodDocumentationString(const String& name) {
    const auto& table = methodTexts();
    const auto found = table.find(name);
    if (found == table.end()) {
        // Unlike the external text getters, a failed message lookup is reported, with one line end
        // from std::endl.
        std::cerr << "unknwon method : " << name << std::endl;
        return String();
    }
    return found->second;
}

const char* GetMethodDocumentation(const String& name) { return keep(GetMethodDocumentationString(name)); }

}  // namespace Vorta
}  // namespace legacy
