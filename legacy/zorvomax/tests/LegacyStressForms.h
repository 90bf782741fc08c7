// Stress forms of what the older externals share (maxhosttest::StressForms): the common methods
// of their Max layer, the loudspeaker messages, and the attributes of the scene (one value per
// source or loudspeaker, or several numbers, where the page's table shows only the first).
#pragma once

#include "StressScript.h"

#include <string>

namespace legacystress {

// A position "aed" and its three coordinates alone.
inline const std::string kPlace = " {-180..180} {-30..60} {0.5..5.}";
inline const std::string kAed = " aed" + kPlace;

inline std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// The layer's common methods and the loudspeaker messages, for a box of `speakers` loudspeakers;
// `attributes` names some of the object's attributes ("{tr0|direct}"), `folder` takes the files
// written.
inline maxhosttest::StressForms commonForms(const std::string& folder, int speakers, const std::string& attributes) {
    const std::string layout = " aed" + repeated(kPlace, speakers);
    const std::string xyz = " xyz" + repeated(" {-3..3.} {-3..3.} {-1..1.}", speakers);
    const std::string index = " {1.." + std::to_string(speakers) + "}";
    return {
        {"generatexml", {"generatexml"}},
        {"version", {"version"}},
        {"postattributes", {"postattributes " + attributes, "postattributes"}},
        {"recallpreset", {"recallpreset"}},
        {"exportdict", {"exportdict " + folder + "/state.json"}},
        {"dumpdict", {"dumpdict"}},
        {"dump", {"dump " + attributes, "dump"}},
        {"reset", {"reset " + attributes, "reset"}},
        {"loudspeakers", {"loudspeakers" + layout}},
        {"speakers", {"speakers" + layout, "speakers" + xyz}},
        {"loudspeaker", {"loudspeaker" + index + kAed}},
        {"speaker", {"speaker" + index + kAed, "speaker" + index + " {azim|elev|dist} {0.5..90.}",
                     "speaker" + index + " xy {-2..2.} {-2..2.}", "speaker" + index + " vorta3 {-90..90} 1. 0."}},
    };
}

// The scene attributes of the viewers and the control for a box of 3 sources and 4 loudspeakers
// (added to `forms`). "useopengl" needs OpenGL: not sent.
inline void addSceneForms(maxhosttest::StressForms& forms) {
    const std::string unit = " {0..1.}";
    const std::string color = repeated(unit, 3) + " {0.2..1.}";
    forms["aperture"] = {"aperture" + repeated(" {10..180.}", 3)};
    forms["aperturecolor"] = {"aperturecolor" + color};
    forms["backgroundcolor"] = {"backgroundcolor" + color};
    forms["sourcecolor"] = {"sourcecolor" + repeated(color, 3)};
    forms["listenerposition"] = {"listenerposition {-2..2.} {-2..2.} {-1..1.}"};
    forms["name"] = {"name {a|b|c} {d|e} f"};
    forms["orientationmode"] = {"orientationmode" + repeated(" {yawconstraint|free|listener}", 3)};
    forms["radius"] = {"radius" + repeated(" {0.2..30.}", 3)};
    forms["shoeboxcorners"] = {"shoeboxcorners {-5..0.} {0..5.} 0. {0..5.} {-5..0.} 0."};
    forms["sourceslevels"] = {"sourceslevels" + repeated(" {-60..0.}", 3)};
    forms["speakerslevels"] = {"speakerslevels" + repeated(" {-60..0.}", 4)};
    forms["sourcespositions"] = {"sourcespositions" + repeated(" {-3..3.} {-3..3.} 0.", 3)};
    forms["speakerspositions"] = {"speakerspositions" + repeated(" {-3..3.} {-3..3.} 0.", 4)};
    forms["windowtopleft"] = {"windowtopleft {0..400} {0..400}"};
    forms["yaw"] = {"yaw" + repeated(" {-180..180.}", 3)};
    forms["backgroundimage"] = {"backgroundimage {none|nosuchpicture.png}"};
    forms["windowtitle"] = {"windowtitle {Viewer|scene}"};
    forms["useopengl"] = {};
    // Thousands of anchors or areas paint for seconds under the sanitizer: a few of each.
    forms["numanchors"] = {"numanchors {0..16}"};
    forms["numareas"] = {"numareas {0..6}"};
}

}  // namespace legacystress
