// Registration of the viewer classes: messages, attributes with their labels, bounds, defaults,
// enumerations, categories, descriptions and orders, and the documentation entries.
#include "VortaViewerObject.h"
#include "VortaViewerClassTable.h"

#include "MaxCommonSymbols.h"
#include "MaxMspExternalDocumentation.h"
#include "ZorvoMaxAtoms.h"
#include "ZorvoMaxClass.h"
#include "ZorvoMaxJbox.h"
#include "ZorvoMaxJuceRuntime.h"
#include "scene/VortaViewer.h"


#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace legacy {

// Null until the result of vorta_viewer_register_class is stored here. The tests rely on that null
// to decide whether to register.
t_class* vorta_viewer_class = nullptr;
// Set by the ext_main of the embedded external. Both classes come from the same registration
// function below, told apart by its embedded argument.
t_class* vorta_viewer_embedded_class = nullptr;

// Gives the byte offset of a record field as the long that the attribute calls take. An offset
// attribute is read and written as raw memory, so the field named in a row must have the type that
// the row's type text states.
#define VIEWER_OFFSET(field) static_cast<long>(calcoffset(vorta_viewer_t, field))

// Builds the default text of an array attribute, one copy per element with a space after each:
// element 0 with count 3 gives three zeros and a trailing space. A count of zero gives an empty
// text. The caller must keep the string for as long as a row points into it.
std::string vorta_attribute_repeated(const char* element, long count) {
    std::string text;
    for (long i = 0; i < count; ++i) (text += element) += ' ';
    return text;
}

// Carries a documentation text on the class in the form of an attribute. The text is stored as the
// attribute's label, not in the record: the offset only ties the attribute to a field, and nothing
// here writes that field. The opaque flags keep users from getting or setting it.
void vorta_class_documentation_attribute(t_class* c, const char* name, long offset, const char* label) {
    class_addattr(c, attr_offset_new(name, gensym("symbol"), ATTR_GET_OPAQUE_USER | ATTR_SET_OPAQUE_USER, nullptr,
                                     nullptr, offset));
    // The flag is given as text and parsed as a long. It keeps the attribute out of the inspector,
    // where it would show up among the real settings.
    class_attr_addattr_parse(c, name, "invisible", gensym("long"), 0, "1");
    MAXSDK_ATTR_SYMBOL_VALUE(c, name, "label", 0, label);
    CLASS_ATTR_CATEGORY(c, name, 0, "documentation");
}

// Turns one table row into a Max attribute. The attribute is added to the class first, because the
// later steps find it there by name. A null text means that its step is left out, so a row states
// only the properties it needs.
void vorta_class_declare_attribute(t_class* c, const VortaAttributeRow& a) {
    // Rows marked window are not deferred, so a new width is in the record as soon as it has been
    // set. Setting one of the others is put at the back of the main thread's queue, and the value
    // may reach the record only after the message has returned.
    const long flags = a.window ? 0 : ATTR_SET_DEFER_LOW;
    // A single value without a count field becomes a plain offset attribute; everything else is an
    // array. A count offset of 0 stands for no count field: listenerposition has three floats and
    // no count, while yaw names numsources, so only that many of its elements are in use.
    t_object* attr = a.size == 1 && a.countOffset == 0
                         ? attr_offset_new(a.name, gensym(a.type), flags, a.getter, a.setter, a.offset)
                         : attr_offset_array_new(a.name, gensym(a.type), a.size, flags, a.getter, a.setter,
                                                 a.countOffset, a.offset);
    class_addattr(c, attr);
    // A row can have limits at both ends, only at the low end, only at the high end, or none. zoom
    // takes the low form, with 0.1 as its smallest value and no largest one, which is why the 0 in
    // its high column means nothing.
    if (a.clip == kVortaClip) CLASS_ATTR_FILTER_CLIP(c, a.name, a.low, a.high);
    if (a.clip == kVortaClipLow) CLASS_ATTR_FILTER_MIN(c, a.name, a.low);
    if (a.clip == kVortaClipHigh) CLASS_ATTR_FILTER_MAX(c, a.name, a.high);
    // These texts are separate from the numeric limits above: zoom has a lower limit but no
    // minvalue. Where a row gives both, as with 0.001 in the proportions, number and text have to
    // be kept equal by hand.
    if (a.maxText != nullptr) class_attr_addattr_parse(c, a.name, "maxvalue", gensym(a.type), 0, a.maxText);
    if (a.minText != nullptr) class_attr_addattr_parse(c, a.name, "minvalue", gensym(a.type), 0, a.minText);
    // An array's default lists its elements in one text, separated by spaces, as in the position
    // of the listener.
    if (a.defaultText != nullptr) CLASS_ATTR_DEFAULT(c, a.name, 0, a.defaultText);
    // Set only for rows that ask for it: the two counts, the window's width, height and title, and
    // the sources' radius.
    if (a.dontReset) class_attr_addattr_parse(c, a.name, "dontreset", gensym("long"), 0, "1");
    if (a.label != nullptr) MAXSDK_ATTR_SYMBOL_VALUE(c, a.name, "label", 0, a.label);
    if (a.units != nullptr) MAXSDK_ATTR_SYMBOL_VALUE(c, a.name, "units", 0, a.units);
    if (a.style != nullptr) CLASS_ATTR_STYLE(c, a.name, 0, a.style);
    // Parsed as atoms, so the text is split at its spaces: "none circular square" gives three
    // choices.
    if (a.enumValues != nullptr) class_attr_addattr_parse(c, a.name, "enumvals", gensym("atom"), 0, a.enumValues);
    // showfps and useopengl give no category, so this step is skipped for them.
    if (a.category != nullptr) CLASS_ATTR_CATEGORY(c, a.name, 0, a.category);
}

namespace {

// Pairs an attribute name with its help text. The name is the only link to the attribute and must
// match it exactly; a text whose name is not found in the class is passed over.
struct ViewerDescription {
    const char* name;
    const char* text;
};

// Applied near the end of vorta_viewer_register_class. The embedded class has no width, height or
// windowtitle, so those three entries have no effect there.
const ViewerDescription kViewerWindowDescriptions[] = {
    {"numsources", "The <m> numsources </m> attributes represents the number of sources that are displayed in the user interface."},
    {"numspeakers", "The <m> numspeakers </m> attributes represents the number of speakers that are displayed in the user interface."},
    {"width", "The <m> width </m> attributes represents the width of the window in pixels."},
    {"height", "The <m> height </m> attributes represents the height of the window in pixels."},
    {"windowtitle", "The <m> windowtitle </m> attribute allows to set the title of the floating window for the user interface."},
};

// Applied at the end of vorta_viewer_register_scene_attributes, once that function's tables have
// been declared. The tags inside the texts are markup for the help display and belong to the text.
const ViewerDescription kViewerSceneDescriptions[] = {
    {"format", "The <m> format </m> attribute represents the type of coordinate format used for output messages. <br/>Examples : <br/> <m> xyz </m>   :   x,y,z 3D Cartesian coordinates  <br/><m> xy </m>    :   x,y 2D Cartesian coordinates  <br/><m> aed </m>   :   azimuth, elevation, distance  <br/><m> ade </m>   :   azimuth, distance, elevation   <br/><m> ad </m>    :   azimuth, distance   <br/><m> ae </m>    :   azimuth, elevation   <br/><m> az </m>    :   azimuth   <br/><m> vorta3 </m> :   azimuth, distance and elevation with Vorta v3.x orientation   <br/>"},
    {"speakerspositions", "The <m> speakerspositions </m> attribute represents the position of the speakers, stored as a list of 3D cartesian coordinates. <br/>Syntax : speakerspositions [list] <br/>Where [list] is a list of (3 x N)  floats N being the number of speakers. The (3 x N) floats are expected as Cartesian coordinates."},
    {"zoom", "sets viewer zoom factor"},
    {"sourceproportion", "sets viewer source proportion factor"},
    {"speakersproportion", "sets viewer speakers proportion factor"},
    {"listenerproportion", "sets viewer listener proportion factor"},
    {"globalproportion", "sets viewer global proportion factor"},
    {"viewpoint", "sets viewpoint to display"},
    {"backgroundimage", "sets background image filename (supported formats are png and jpg)"},
    {"backgroundimagexoffset", "sets background image horizontal offset"},
    {"backgroundimageyoffset", "sets background image vertical offset"},
    {"backgroundimageangle", "sets background image angle"},
    {"backgroundimageopacity", "sets background image opacity"},
    {"backgroundimagequality", "sets background image resampling quality"},
    {"autozoom", "adjust the zoom automatically"},
    {"showsources", "enables/disables sources display"},
    {"showlistener", "enables/disables listener display"},
    {"showsourceslabel", "enables/disables sources label display"},
    {"showradius", "enables/disables sources radius display (only the radius of the selected source is displayed)"},
    {"showspeakers", "enables/disables speakers display"},
    {"showspeakerslabel", "enables/disables speakers label display"},
    {"showspeakersradius", "enables/disables speakers radius display"},
    {"showspeakersprojection", "display speakers projection on the sphere"},
    {"showareas", "display areas"},
    {"showanchors", "display anchors"},
    {"showanchorslabel", "display anchors label"},
    {"areasmonitoring", "monitor areas"},
    {"showheadphones", "display headphones"},
    {"showspeakerstriangulation", "display speakers triangulation"},
    {"showaperture", "enables/disables sources aperture display"},
    {"showbackgroundimage", "enables/disables background image display"},
    {"showspeakershull", "enables/disables speakers convex hull display (may be CPU intensive)"},
    {"circularconstraint", "constraints sources/speakers movements to rotation"},
    {"radiusconstraint", "constraints sources movements to radius"},
    {"sourceseditable", "enables/disables sources selection"},
    {"speakerseditable", "enables/disables speakers selection"},
    {"listenereditable", "enables/disables listener selection"},
    {"showangulardivisions", "enables/disables angular divisions display"},
    {"gridmode", "sets type of grid to display in viewer"},
    {"numangulardivisions", "sets the number of angular divisions to display"},
    {"numareas", "sets the number of areas to display"},
    {"numanchors", "sets the number of anchors to display"},
    {"gridlines", "sets the number of grid lines"},
    {"listeneryaw", "sets listener yaw angle"},
    {"listenerpitch", "sets listener pitch angle"},
    {"listenerroll", "sets listener roll angle"},
    {"name", "sets a source alias (for display only)"},
    {"sourcecolor", "sets source color"},
    {"yaw", "sets source yaw angle"},
    {"showviewer", "enables/disables viewer display (could be CPU intensive)"},
    {"showlegend", "enables/disables viewer legend"},
    {"showspeakerslevels", "enables/disables speakers vu-meters"},
    {"showsourceslevels", "enables/disables sources vu-meters"},
    {"zoomlock", "enables/disables zoom"},
    {"rightclicklock", "enables/disables right click"},
    {"display", "enables/disables display"},
    {"defer", "defer or queue messages"},
    {"xoffset", "sets horizontal offset"},
    {"yoffset", "sets vertical offset"},
    {"zoffset", "sets z offset"},
};

// The parts in which one on/off attribute differs from another. The loops over these tables fill
// in the rest of a full VortaAttributeRow.
struct ViewerOnOff {
    const char* name;
    long offset;
    const char* defaultText;
    const char* label;
};

}  // namespace

// Declares the attributes of the scene in table order, handing each row to declare instead of
// adding it here. The row goes by reference, so the owner can put in another setter before the row
// is added. declare has to add its rows to the same class c, because the loop over the
// descriptions at the end looks the names up there.
void vorta_viewer_register_scene_attributes(t_class* c, const std::function<void(VortaAttributeRow&)>& declare) {
    // Getter for yaw, aperture, radius, the two level arrays and sourcecolor. The other rows pass
    // nullptr in that column and are read straight from their offset.
    const method buffered = reinterpret_cast<method>(&vorta_viewer_get_buffered_attribute);
    // Finds a setter by attribute name. In the tables the name is typed twice, once for the row
    // and once here, and the two have to agree, or an attribute ends up with the setter of
    // another.
    auto common = [](const char* name) { return reinterpret_cast<method>(vorta_viewer_common_setter(name)); };
    // Rows hold bare pointers into these strings, so they are named locals that last until the
    // function ends; a temporary would be gone before its row is read. Each text covers the
    // maximum number of elements, because defaults are fixed when the class is registered, before
    // an object has a count.
    const std::string zeros = vorta_attribute_repeated("0", kVortaViewerMaxSources);
    const std::string eighties = vorta_attribute_repeated("80", kVortaViewerMaxSources);
    const std::string ones = vorta_attribute_repeated("1", kVortaViewerMaxSources);
    // Levels start at -60 dB, the bottom of their range of -60 to 6.
    const std::string sourceLevels = vorta_attribute_repeated("-60", kVortaViewerMaxSources);
    const std::string speakerLevels = vorta_attribute_repeated("-60", kVortaViewerMaxSpeakers);
    const std::string modes = vorta_attribute_repeated("yawconstraint", kVortaViewerMaxSources);
    char apertureColour[64];  // the built-in aperture colour: white, alpha 0x9e of 0xff
    // 0x9e is 158, and 158 / 255 is about 0.6196, so the text becomes 1.000 1.000 1.000 0.620 with
    // a trailing space. That is 24 characters, well within the buffer.
    std::snprintf(apertureColour, sizeof apertureColour, "%.3f %.3f %.3f %.3f ", 1.0, 1.0, 1.0, 0x9e / 255.0);

    // The columns are name, type, size, offset, count offset, clip kind, low, high, low text, high
    // text, default, dontreset, label, units, style, enumeration, category, setter, getter and
    // window. They are filled by position, so leaving one out shifts all that follow it. Position
    // arrays have room for three floats for each of the maximum number of points, with a count
    // field for the part in use.
    VortaAttributeRow attributes[] = {
        {"format", "symbol", 1, VIEWER_OFFSET(format), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "aed", false, "output coordinate format", nullptr, "enum", "aed xyz xy ae ade az ad vorta3 wfs", "viewer", common("format"), nullptr, false},
        {"sourcespositions", "float32", 3 * kVortaViewerMaxSources, VIEWER_OFFSET(sourcespositions), VIEWER_OFFSET(sourcespositionscount), kVortaNoClip, 0, 0, nullptr, nullptr, nullptr, false, "sources positions", "xyz", nullptr, nullptr, "viewer", common("sourcespositions"), nullptr, false},
        {"speakerspositions", "float32", 3 * kVortaViewerMaxSpeakers, VIEWER_OFFSET(speakerspositions), VIEWER_OFFSET(speakerspositionscount), kVortaNoClip, 0, 0, nullptr, nullptr, nullptr, false, "speakers positions", "xyz", nullptr, nullptr, "viewer", common("speakerspositions"), nullptr, false},
        {"listenerposition", "float32", 3, VIEWER_OFFSET(listenerposition), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "0. 0. 0.", false, "listener position", "xyz", nullptr, nullptr, "viewer", common("listenerposition"), nullptr, false},
        {"zoom", "float32", 1, VIEWER_OFFSET(zoom), 0, kVortaClipLow, 0.1, 0, nullptr, nullptr, "1", false, "zoom", nullptr, nullptr, nullptr, "viewer", common("zoom"), nullptr, false},
        {"sourceproportion", "float32", 1, VIEWER_OFFSET(sourceproportion), 0, kVortaClip, 0.001, 1, "0.001", "1", "0.07", false, "source proportion", nullptr, nullptr, nullptr, "viewer", common("sourceproportion"), nullptr, false},
        {"speakersproportion", "float32", 1, VIEWER_OFFSET(speakersproportion), 0, kVortaClip, 0.001, 1, "0.001", "1", "0.1", false, "speakers proportion", nullptr, nullptr, nullptr, "viewer", common("speakersproportion"), nullptr, false},
        {"listenerproportion", "float32", 1, VIEWER_OFFSET(listenerproportion), 0, kVortaClip, 0.001, 1, "0.001", "1", "0.15", false, "listener proportion", nullptr, nullptr, nullptr, "viewer", common("listenerproportion"), nullptr, false},
        {"globalproportion", "float32", 1, VIEWER_OFFSET(globalproportion), 0, kVortaClip, 0.1, 0.2, "0.1", "0.2", "0.1", false, "global proportion", nullptr, nullptr, nullptr, "viewer", common("globalproportion"), nullptr, false},
        {"viewpoint", "symbol", 1, VIEWER_OFFSET(viewpoint), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "top", false, "view", nullptr, "enum", "top front", "viewer", common("viewpoint"), nullptr, false},
        {"backgroundimage", "symbol", 1, VIEWER_OFFSET(backgroundimage), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "none", false, "background image", nullptr, "file", nullptr, "viewer", common("backgroundimage"), nullptr, false},
        {"backgroundimagescale", "float32", 1, VIEWER_OFFSET(backgroundimagescale), 0, kVortaClip, 0.1, 50, "0.1", "50", "1", false, "background image scale", nullptr, nullptr, nullptr, "viewer", common("backgroundimagescale"), nullptr, false},
        {"backgroundimagexoffset", "float32", 1, VIEWER_OFFSET(backgroundimagexoffset), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "0", false, "background x offset", "px", nullptr, nullptr, "viewer", common("backgroundimagexoffset"), nullptr, false},
        {"backgroundimageyoffset", "float32", 1, VIEWER_OFFSET(backgroundimageyoffset), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "0", false, "background y offset", "px", nullptr, nullptr, "viewer", common("backgroundimageyoffset"), nullptr, false},
        {"backgroundimageangle", "float32", 1, VIEWER_OFFSET(backgroundimageangle), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "0", false, "background angle", "deg", nullptr, nullptr, "viewer", common("backgroundimageangle"), nullptr, false},
        {"backgroundimageopacity", "float32", 1, VIEWER_OFFSET(backgroundimageopacity), 0, kVortaClip, 0, 1, "0", "1", "1", false, "background opacity", nullptr, nullptr, nullptr, "viewer", common("backgroundimageopacity"), nullptr, false},
        {"backgroundimagequality", "symbol", 1, VIEWER_OFFSET(backgroundimagequality), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "medium", false, "background resampling quality", nullptr, "enum", "low medium high", "viewer", common("backgroundimagequality"), nullptr, false},
        {"autozoom", "long", 1, VIEWER_OFFSET(autozoom), 0, kVortaClip, 0, 1, "0", "1", "0", false, "adjust zoom automatically", nullptr, "onoff", nullptr, "viewer", common("autozoom"), nullptr, false},
    };
    // The loop variable is a non-const reference because declare may change the row's setter.
    for (VortaAttributeRow& a : attributes) declare(a);

    // The third column is the state of a new object. Only the sources start out editable;
    // speakerseditable and listenereditable begin at 0, which is why the test that drags a
    // loudspeaker turns the first of them on.
    const ViewerOnOff switches[] = {
        {"showsources", VIEWER_OFFSET(showsources), "1", "display all sources"},
        {"showlistener", VIEWER_OFFSET(showlistener), "1", "display listener"},
        {"showsourceslabel", VIEWER_OFFSET(showsourceslabel), "1", "display sources name"},
        {"showradius", VIEWER_OFFSET(showradius), "0", "display sources radius"},
        {"showspeakers", VIEWER_OFFSET(showspeakers), "1", "display all speakers"},
        {"showspeakerslabel", VIEWER_OFFSET(showspeakerslabel), "1", "display speakers name"},
        {"showspeakersradius", VIEWER_OFFSET(showspeakersradius), "0", "display speakers radius"},
        {"showspeakersprojection", VIEWER_OFFSET(showspeakersprojection), "0", "display speakers projection on the sphere"},
        {"showareas", VIEWER_OFFSET(showareas), "0", "display areas"},
        {"showanchors", VIEWER_OFFSET(showanchors), "0", "display anchors"},
        {"showanchorslabel", VIEWER_OFFSET(showanchorslabel), "0", "display anchors label"},
        {"areasmonitoring", VIEWER_OFFSET(areasmonitoring), "0", "monitor areas"},
        {"showheadphones", VIEWER_OFFSET(showheadphones), "0", "display headphones"},
        {"showspeakerstriangulation", VIEWER_OFFSET(showspeakerstriangulation), "0", "display speakers triangulation"},
        {"showaperture", VIEWER_OFFSET(showaperture), "1", "display sources aperture"},
        {"showbackgroundimage", VIEWER_OFFSET(showbackgroundimage), "1", "display background image"},
        {"showshoebox", VIEWER_OFFSET(showshoebox), "0", "display shoebox"},
        {"showspeakershull", VIEWER_OFFSET(showspeakershull), "0", "display speakers convex hull"},
        {"circularconstraint", VIEWER_OFFSET(circularconstraint), "0", "circular constraint"},
        {"radiusconstraint", VIEWER_OFFSET(radiusconstraint), "0", "radius constraint"},
        {"sourceseditable", VIEWER_OFFSET(sourceseditable), "1", "sources editable"},
        {"speakerseditable", VIEWER_OFFSET(speakerseditable), "0", "speakers editable"},
        {"listenereditable", VIEWER_OFFSET(listenereditable), "0", "listener editable"},
        {"showangulardivisions", VIEWER_OFFSET(showangulardivisions), "1", "display angular divisions"},
    };
    for (const ViewerOnOff& s : switches) {
        // Grows an entry into a full row with what the switches share: a long limited to 0 and 1,
        // the onoff style, the viewer category and a setter found by name. A new switch therefore
        // needs a table line, a field in the record and a name that vorta_viewer_common_setter
        // knows.
        VortaAttributeRow row{s.name, "long", 1, s.offset, 0, kVortaClip, 0, 1, "0", "1", s.defaultText, false, s.label,
                              nullptr, "onoff", nullptr, "viewer", common(s.name), nullptr, false};
        declare(row);
    }

    // The per-source rows here, apart from sourcecolor, use numsources as their count field, and
    // speakerslevels uses numspeakers. Changing a count thus changes the length of these
    // attributes without touching their storage, which stays at the maximum size. sourcecolor has
    // a count of its own and room for four floats per source.
    VortaAttributeRow more[] = {
        {"gridmode", "symbol", 1, VIEWER_OFFSET(gridmode), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "circular", false, "grid", nullptr, "enum", "none circular square", "viewer", common("gridmode"), nullptr, false},
        {"numangulardivisions", "long", 1, VIEWER_OFFSET(numangulardivisions), 0, kVortaClip, 1, 360, "1", "360", "8", false, "number of angular divisions", nullptr, nullptr, nullptr, "viewer", common("numangulardivisions"), nullptr, false},
        {"numareas", "long", 1, VIEWER_OFFSET(numareas), 0, kVortaClip, 0, 50, "0", "50", "0", false, "number of areas", nullptr, nullptr, nullptr, "viewer", common("numareas"), nullptr, false},
        {"numanchors", "long", 1, VIEWER_OFFSET(numanchors), 0, kVortaClip, 0, 8192, "0", "8192", "0", false, "number of anchors", nullptr, nullptr, nullptr, "viewer", common("numanchors"), nullptr, false},
        {"gridlines", "long", 1, VIEWER_OFFSET(gridlines), 0, kVortaClip, 0, 100, "0", "100", "3", false, "number of grid lines", nullptr, nullptr, nullptr, "viewer", common("gridlines"), nullptr, false},
        {"gridspacing", "float32", 1, VIEWER_OFFSET(gridspacing), 0, kVortaClip, 0.1, 20, "0.1", "20", "1", false, "grid spacing", nullptr, nullptr, nullptr, "viewer", common("gridspacing"), nullptr, false},
        {"listeneryaw", "float32", 1, VIEWER_OFFSET(listeneryaw), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "0", false, "listener yaw", "deg", nullptr, nullptr, "viewer", common("listeneryaw"), nullptr, false},
        {"listenerpitch", "float32", 1, VIEWER_OFFSET(listenerpitch), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "0", false, "listener pitch", "deg", nullptr, nullptr, "viewer", common("listenerpitch"), nullptr, false},
        {"listenerroll", "float32", 1, VIEWER_OFFSET(listenerroll), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "0", false, "listener roll", "deg", nullptr, nullptr, "viewer", common("listenerroll"), nullptr, false},
        {"name", "symbol", kVortaViewerMaxSources, VIEWER_OFFSET(name), VIEWER_OFFSET(numsources), kVortaNoClip, 0, 0, nullptr, nullptr, nullptr, false, "source name", nullptr, nullptr, nullptr, "viewer", common("name"), nullptr, false},
        {"sourcecolor", "float32", 4 * kVortaViewerMaxSources, VIEWER_OFFSET(sourcecolor), VIEWER_OFFSET(sourcecolorcount), kVortaNoClip, 0, 0, nullptr, nullptr, nullptr, false, "source color", nullptr, nullptr, nullptr, "viewer", common("sourcecolor"), buffered, false},
        {"yaw", "float32", kVortaViewerMaxSources, VIEWER_OFFSET(yaw), VIEWER_OFFSET(numsources), kVortaClip, -180, 180, "-180", "180", zeros.c_str(), false, "source yaw", "deg", nullptr, nullptr, "viewer", common("yaw"), buffered, false},
        {"aperture", "float32", kVortaViewerMaxSources, VIEWER_OFFSET(aperture), VIEWER_OFFSET(numsources), kVortaClip, 10, 180, "10", "180", eighties.c_str(), false, "sources aperture", "deg", nullptr, nullptr, "viewer", common("aperture"), buffered, false},
        {"radius", "float32", kVortaViewerMaxSources, VIEWER_OFFSET(radius), VIEWER_OFFSET(numsources), kVortaClip, 0.2, 30, "0.2", "30", ones.c_str(), true, "sources radius", "m", nullptr, nullptr, "viewer", common("radius"), buffered, false},
        {"speakerslevels", "float32", kVortaViewerMaxSpeakers, VIEWER_OFFSET(speakerslevels), VIEWER_OFFSET(numspeakers), kVortaClip, -60, 6, "-60", "6", speakerLevels.c_str(), false, "speakers level", "dB", nullptr, nullptr, "viewer", common("speakerslevels"), buffered, false},
        {"sourceslevels", "float32", kVortaViewerMaxSources, VIEWER_OFFSET(sourceslevels), VIEWER_OFFSET(numsources), kVortaClip, -60, 6, "-60", "6", sourceLevels.c_str(), false, "sources level", "dB", nullptr, nullptr, "viewer", common("sourceslevels"), buffered, false},
        {"backgroundcolor", "float32", 4, VIEWER_OFFSET(backgroundcolor), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "0.7 0.7 0.7 1.0", false, "color of backgroundcolor", nullptr, "rgba", nullptr, "viewer", common("backgroundcolor"), nullptr, false},
        {"orientationmode", "symbol", kVortaViewerMaxSources, VIEWER_OFFSET(orientationmode), VIEWER_OFFSET(numsources), kVortaNoClip, 0, 0, nullptr, nullptr, modes.c_str(), false, "orientation mode", nullptr, nullptr, nullptr, "viewer", common("orientationmode"), nullptr, false},
        {"shoeboxcorners", "float32", 6, VIEWER_OFFSET(shoeboxcorners), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "0. 0. 0. 1. -1. 0.", false, "shoebox top left and bottom right corners", nullptr, nullptr, nullptr, "viewer", common("shoeboxcorners"), nullptr, false},
        {"aperturecolor", "float32", 4, VIEWER_OFFSET(aperturecolor), 0, kVortaNoClip, 0, 0, nullptr, nullptr, apertureColour, false, "aperture color", nullptr, "rgba", nullptr, "viewer", common("aperturecolor"), nullptr, false},
    };
    // Rows are declared in table order, one block after the other, so moving a block or a row
    // changes the order in which the class gets its attributes.
    for (VortaAttributeRow& a : more) declare(a);

    // Kept apart from the first switch table so that these come after the grid, listener and
    // per-source attributes in the order of declaration.
    const ViewerOnOff lastSwitches[] = {
        {"showviewer", VIEWER_OFFSET(showviewer), "1", "show viewer"},
        {"showlegend", VIEWER_OFFSET(showlegend), "1", "show legend"},
        {"showspeakerslevels", VIEWER_OFFSET(showspeakerslevels), "0", "show speakers vu-meters"},
        {"showsourceslevels", VIEWER_OFFSET(showsourceslevels), "0", "show sources vu-meters"},
        {"zoomlock", VIEWER_OFFSET(zoomlock), "0", "lock zoom"},
        {"rightclicklock", VIEWER_OFFSET(rightclicklock), "0", "lock right click"},
        {"display", VIEWER_OFFSET(display), "1", "display"},
        {"defer", VIEWER_OFFSET(defer), "0", "defer"},
    };
    // "display" and "defer" get the owner's setters in its declare.
    for (const ViewerOnOff& s : lastSwitches) {
        // The same expansion as for the first switch table. common is asked for display and defer
        // too, and its answer is replaced afterwards in the owner's callback.
        VortaAttributeRow row{s.name, "long", 1, s.offset, 0, kVortaClip, 0, 1, "0", "1", s.defaultText, false, s.label,
                              nullptr, "onoff", nullptr, "viewer", common(s.name), nullptr, false};
        declare(row);
    }
    // These rows have no limits, so negative offsets are accepted as they are.
    VortaAttributeRow offsets[] = {
        {"xoffset", "float32", 1, VIEWER_OFFSET(xoffset), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "0", false, "x offset", "px", nullptr, nullptr, "viewer", common("xoffset"), nullptr, false},
        {"yoffset", "float32", 1, VIEWER_OFFSET(yoffset), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "0", false, "y offset", "px", nullptr, nullptr, "viewer", common("yoffset"), nullptr, false},
        {"zoffset", "float32", 1, VIEWER_OFFSET(zoffset), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "0", false, "z offset", "px", nullptr, nullptr, "viewer", common("zoffset"), nullptr, false},
    };
    for (VortaAttributeRow& a : offsets) declare(a);

    // A description can only be attached to an attribute that exists, so this runs after the last
    // table. The null test passes over a name that the owner's declare chose not to add.
    for (const ViewerDescription& d : kViewerSceneDescriptions)
        if (class_attr_get(c, gensym(d.name)) != nullptr) MAXSDK_ATTR_SYMBOL_VALUE(c, d.name, "description", 0, d.text);
}

// Builds the floating viewer class or, with embedded true, the one drawn in a patcher box. The
// class is created, given its messages and documentation, then its attributes, then descriptions
// and display order, and is registered last. recordSize must belong to a record laid out as
// vorta_viewer_t, because the attribute offsets are taken from that type. The caller keeps the
// returned pointer.
t_class* vorta_viewer_register_class(const char* className, bool embedded, method newMethod, method freeMethod,
                                     long recordSize) {
    // The shared symbols and the JUCE runtime are set up before the class exists, so no object can
    // be created without them.
    zorvomax_common_symbols_init();
    zorvomax_start_juce_runtime();
    // A_GIMME hands the constructor whatever is typed in the box as one list of atoms, attribute
    // words such as @numsources 4 included.
    t_class* c = class_new(className, newMethod, freeMethod, recordSize, nullptr, A_GIMME, 0);
    zorvomax_class_add_flag_newdictionary(c);
    if (embedded) {
        // Makes the class a user interface box. This has to happen before class_register, and only
        // for the embedded viewer; the floating one stays an ordinary object with a window.
        jbox_initclass(c, 0x80000);
        // Max calls jsave when the patcher is saved. A_CANT keeps it from being sent as a message
        // from a patch.
        class_addmethod(c, reinterpret_cast<method>(&vorta_viewer_embedded_jsave), "jsave", A_CANT, 0);
        zorvomax_jbox_addmethods(c);
    }
    // The embedded viewer's setters: its own for the counts and the layout, and a box redraw after
    // the setters whose change shows.
    auto declare = [c, embedded](VortaAttributeRow a) {
        // The embedded viewer has no window of its own, so the rows marked window, from width to
        // windowtitle, are not declared for it. Later lookups by name therefore have to expect
        // null.
        if (embedded && a.window) return;
        // The row is a copy, so changing its setter leaves the table as it was. The owner's
        // callback has already put in the setters for display and defer by now, so the choice made
        // here has the last word.
        if (embedded) {
            // These three are tested first and get the embedded setter even if the redraw test
            // would accept their names as well. Names that neither test picks keep the setter of
            // their row.
            if (std::strcmp(a.name, "numsources") == 0 || std::strcmp(a.name, "numspeakers") == 0 ||
                std::strcmp(a.name, "layout") == 0)
                a.setter = reinterpret_cast<method>(&vorta_viewer_embedded_attr_set);
            else if (vorta_viewer_embedded_redraws_after(a.name))
                a.setter = reinterpret_cast<method>(&vorta_viewer_embedded_redraw_set);
        }
        vorta_class_declare_attribute(c, a);
    };

    // Static, so the text is still there after the function has returned. Registering the other
    // class in the same process writes the same text again.
    static char version[128];
    // A float of 4 bytes gives 32 in the last place. snprintf cuts a longer text at 127 characters
    // instead of running past the buffer.
    std::snprintf(version, sizeof version, "%d.%d.%d (Build %s) (%d bits float)", 4, 7, 6, __DATE__,
                  static_cast<int>(8 * sizeof(float)));
    // The texts are looked up by class name, so the two viewers can be documented differently. The
    // four documentation attributes do not go through declare and exist in both classes.
    vorta_class_documentation_attribute(c, "classdigest", VIEWER_OFFSET(classdigest), Vorta::GetExternalDigest(className));
    vorta_class_documentation_attribute(c, "classdescription", VIEWER_OFFSET(classdescription),
                                 Vorta::GetExternalDescription(className));
    vorta_class_documentation_attribute(c, "classseealso", VIEWER_OFFSET(classseealso), Vorta::GetExternalSeeAlso(className));
    vorta_class_documentation_attribute(c, "externalversion", VIEWER_OFFSET(externalversion), version);

    zorvomax_addmethods_common(c);
    // Declared A_CANT as well: it can be called by name from code but not by a message in a patch.
    class_addmethod(c, reinterpret_cast<method>(&vorta_viewer_read_in_order), "readinorder", A_CANT, 0);
    zorvomax_addmethod_dump(c);
    zorvomax_addmethod_reset(c);
    // The assist method supplies the text shown when the mouse rests on an inlet or outlet.
    zorvomax_addmethod_assist(c, reinterpret_cast<method>(&vorta_viewer_assist));
    // One handler serves these six words and also areas, area and anchor further down. It receives
    // the word as its selector argument and can tell the messages apart by it.
    for (const char* selector : {"writesnapshot", "readsnapshot", "clearsnapshot", "store", "recall", "xsnapshot"})
        zorvomax_addmethod_gimme(c, reinterpret_cast<method>(&vorta_viewer_defer_message), selector);
    // Gimme methods get their arguments as an unparsed list, so checking their number and types is
    // left to the handler.
    zorvomax_addmethod_gimme(c, reinterpret_cast<method>(&vorta_viewer_listener), "listener");
    zorvomax_addmethod_gimme(c, reinterpret_cast<method>(&vorta_viewer_rotate), "rotate");
    zorvomax_addmethod_gimme(c, reinterpret_cast<method>(&vorta_viewer_defer_message), "areas");
    zorvomax_addmethod_gimme(c, reinterpret_cast<method>(&vorta_viewer_defer_message), "area");
    zorvomax_addmethod_gimme(c, reinterpret_cast<method>(&vorta_viewer_defer_message), "anchor");
    // Registered without argument types: the message is a single word, and the closing 0 ends the
    // empty type list.
    class_addmethod(c, reinterpret_cast<method>(&vorta_viewer_adjustzoom), "adjustzoom", 0);
    zorvomax_addmethod_gimme(c, reinterpret_cast<method>(&vorta_viewer_source_message), "source");
    zorvomax_addmethod_gimme(c, reinterpret_cast<method>(&vorta_viewer_sources), "sources");
    zorvomax_addmethod_gimme(c, reinterpret_cast<method>(&vorta_viewer_set), "set");
    zorvomax_addmethod_bang(c, reinterpret_cast<method>(&vorta_viewer_bang));
    // Both spellings reach the same handler, and each gets its own help entry, looked up by the
    // word itself.
    for (const char* selector : {"loudspeakers", "speakers"}) {
        zorvomax_addmethod_gimme(c, reinterpret_cast<method>(&vorta_viewer_speakers_forward), selector);
        zorvomax::class_doc_method(c, selector, Vorta::GetMethodDocumentation(selector));
    }
    // As with the plural words, the two spellings share a handler and are documented separately.
    for (const char* selector : {"loudspeaker", "speaker"}) {
        zorvomax_addmethod_gimme(c, reinterpret_cast<method>(&vorta_viewer_speaker_forward), selector);
        zorvomax::class_doc_method(c, selector, Vorta::GetMethodDocumentation(selector));
    }
    // The arguments are listed in the order in which they are typed: index, property, value. They
    // belong to the speaker entry made in the loop above, so they have to follow it.
    zorvomax::class_doc_method_arg(c, "speaker", "speaker index", "int");
    zorvomax::class_doc_method_arg(c, "speaker", "name of the property", "symbol");
    zorvomax::class_doc_method_arg(c, "speaker", "value", "list of int or float or symbol");
    // Only the floating viewer gets open and wclose. The plane listener's close command sends
    // wclose to the object and so arrives at the handler given here.
    if (!embedded)
        zorvomax_addmethods_window(c, reinterpret_cast<method>(&vorta_viewer_open),
                                   reinterpret_cast<method>(&vorta_viewer_wclose));
    class_addmethod(c, reinterpret_cast<method>(&vorta_viewer_snapshot), "snapshot", A_CANT, 0);

    // The viewer has a single inlet, number 0, which takes the messages for sources, loudspeakers
    // and the listener alike.
    zorvomax::class_doc_inlets(c, 0, "source or speaker or listener");
    const char* const outletTexts[] = {"source", "speaker", "aperture", "yaw", "radius", "listener", "image sources",
                                       "dumpout"};
    for (long i = 0; i < 8; ++i) zorvomax::class_doc_outlets(c, i, outletTexts[i]);
    zorvomax::class_doc_arg(c, "None", "", "");

    // Setter for the two counts, the layout and the window rows. In the embedded class declare
    // replaces it for the counts and the layout and drops the window rows, so it is not used
    // there.
    const method own = reinterpret_cast<method>(&vorta_viewer_window_attr_set);
    // Setter for the two drawing options, showfps and useopengl, which are not window rows and so
    // exist in both classes.
    const method render = reinterpret_cast<method>(&vorta_viewer_render_attr_set);
    // The counts and the layout have false in the last column and are thus part of the embedded
    // viewer too. The limits of 100 and 1600 on width and height are the same as in the plane
    // listener's layoutChanged, so a change to one of them needs the same change in the other.
    const VortaAttributeRow attributes[] = {
        {"numsources", "long", 1, VIEWER_OFFSET(numsources), 0, kVortaClip, 0, 250, "0", "250", "0", true, "number of sources", nullptr, nullptr, nullptr, "viewer", own, nullptr, false},
        {"numspeakers", "long", 1, VIEWER_OFFSET(numspeakers), 0, kVortaClip, 0, 128, "0", "128", "0", true, "number of speakers", nullptr, nullptr, nullptr, "viewer", own, nullptr, false},
        {"layout", "symbol", 1, VIEWER_OFFSET(layout), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "single", false, "window layout", nullptr, "enum", "leftright topbottom single", "viewer", own, nullptr, false},
        {"width", "long", 1, VIEWER_OFFSET(width), 0, kVortaClip, 100, 1600, "100", "1600", "400", true, "window width", "px", nullptr, nullptr, "window options", own, nullptr, true},
        {"height", "long", 1, VIEWER_OFFSET(height), 0, kVortaClip, 100, 1600, "100", "1600", "400", true, "window height", "px", nullptr, nullptr, "window options", own, nullptr, true},
        {"windowresizeable", "long", 1, VIEWER_OFFSET(windowresizeable), 0, kVortaClip, 0, 1, "0", "1", "1", false, "window resizeable", nullptr, "onoff", nullptr, "window options", own, nullptr, true},
        {"windowmoveable", "long", 1, VIEWER_OFFSET(windowmoveable), 0, kVortaClip, 0, 1, "0", "1", "1", false, "window moveable", nullptr, "onoff", nullptr, "window options", own, nullptr, true},
        {"windowtopleft", "float32", 2, VIEWER_OFFSET(windowtopleft), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "50 800", false, "window top left corner", "px", nullptr, nullptr, "window options", own, nullptr, true},
        {"windowtitle", "symbol", 1, VIEWER_OFFSET(windowtitle), 0, kVortaNoClip, 0, 0, nullptr, nullptr, "Viewer", true, "window title", nullptr, nullptr, nullptr, "window options", own, nullptr, true},
        {"showfps", "long", 1, VIEWER_OFFSET(showfps), 0, kVortaClip, 0, 1, "0", "1", "0", false, "show fps (for debug)", nullptr, "onoff", nullptr, nullptr, render, nullptr, false},
        {"useopengl", "long", 1, VIEWER_OFFSET(useopengl), 0, kVortaClip, 0, 1, "0", "1", "0", false, "use openGL rendering", nullptr, "onoff", nullptr, nullptr, render, nullptr, false},
    };
    // This table goes first, so numsources and numspeakers are declared ahead of the arrays that
    // use them as count fields.
    for (const VortaAttributeRow& a : attributes) declare(a);
    // The callback changes the row it is given, then passes it to declare, which works on a copy.
    // It holds declare by reference, which is sound because the callback is only used during this
    // call.
    vorta_viewer_register_scene_attributes(c, [&declare](VortaAttributeRow& a) {
        if (std::strcmp(a.name, "display") == 0) a.setter = reinterpret_cast<method>(&vorta_viewer_display_set);
        if (std::strcmp(a.name, "defer") == 0) a.setter = reinterpret_cast<method>(&vorta_viewer_defer_set);
        declare(a);
    });
    // Has to come after the loop over the window table, which declares the five names looked up
    // here.
    for (const ViewerDescription& d : kViewerWindowDescriptions)
        if (class_attr_get(c, gensym(d.name)) != nullptr) MAXSDK_ATTR_SYMBOL_VALUE(c, d.name, "description", 0, d.text);

    // The place in this list decides where the inspector shows an attribute. Attributes that are
    // not listed get no order number from this loop.
    const char* const ordered[] = {"numsources", "numspeakers", "format", "width", "height", "windowtitle",
                                   "sourcespositions", "speakerspositions", "zoom", "backgroundimage",
                                   "backgroundimagescale", "backgroundimagexoffset", "backgroundimageyoffset",
                                   "backgroundimageangle", "backgroundimageopacity", "backgroundimagequality",
                                   "showsources", "showspeakers", "showsourceslabel", "showspeakerslabel",
                                   "showaperture", "showbackgroundimage", "circularconstraint", "sourceseditable",
                                   "speakerseditable", "gridmode", "gridlines", "gridspacing", "viewpoint", "name",
                                   "sourcecolor", "yaw", "aperture", "orientationmode"};
    // Starts at 1 and moves on only for names the class has. In the floating viewer
    // sourcespositions gets 7; in the embedded one width, height and windowtitle are skipped, so
    // it gets 4.
    int order = 1;
    for (const char* name : ordered) {
        if (class_attr_get(c, gensym(name)) == nullptr) continue;  // the embedded viewer's orders close up
        // The order is passed as text, and the local string keeps its characters alive for the
        // call below.
        const std::string text = std::to_string(order++);
        CLASS_ATTR_ORDER(c, name, 0, text.c_str());
    }
    // Comes last, when messages and attributes are complete, since Max can create objects of the
    // class from here on. CLASS_BOX is the name space of objects that can be typed into a patcher.
    class_register(CLASS_BOX, c);
    return c;
}

}  // namespace legacy
