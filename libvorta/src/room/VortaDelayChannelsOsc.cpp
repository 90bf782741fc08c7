/*
 * Builds the table of seven OSC messages that Cluster returns as its documentation. It only
 * describes them; Cluster::ProcessMessage does the matching, so an address changed in one place
 * has to be changed in the other.
 */
#include "room/VortaDelayChannelsOsc.h"

#include "delays/ZspDelayLine.h"

namespace Vorta
{

zsp::OscDocumentation DelayChannelsOscDocumentation()
{
    zsp::String const list("[number][number][number]...");
    zsp::OscDocumentation doc;
    // The order matters: the cluster's documentation test compares these entries by position.
    doc.Add(zsp::OscAddressPattern("/channel/number"), 'u', "set the number of channels", "number of channels");
    doc.Add(zsp::OscAddressPattern("/delays"), list, "set the list of delays (in msec)", "set delays");
    doc.Add(zsp::OscAddressPattern("/delays/samples"), list, "set the list of delays (in samples)", "set delays");
    // The mode names are asked from the delay class, so this text follows the modes it lists.
    doc.Add(zsp::OscAddressPattern("/interpolation/mode"), 's', "set the interpolation mode", "set interpolation mode",
            zsp::Delay::GetListOfInterpolationMode(zsp::String(", ")));
    doc.Add(zsp::OscAddressPattern("/interpolation/time"), 'n', "set the interpolation time (in msec)",
            zsp::String());
    doc.Add(zsp::OscAddressPattern("/channel/[index]/delay"), 'n', "set the delay (in msec) for the i-th channel",
            "set delay");
    doc.Add(zsp::OscAddressPattern("/channel/[index]/delay/samples"), 'n',
            "set the delay (in samples) for the i-th channel", "set delay");
    return doc;
}

} // namespace Vorta
