// The engine's own addresses, looked up once in the process-wide address map (its entries live
// as long as the process), so that testing a message against them hashes no text: the audio
// thread runs these tests for every queued message.
#pragma once

#include "osc/ZspOscAddress.h"

namespace Vorta
{

struct ZorvoVerbAddresses
{
    zsp::OscAddress const& aperture;
    zsp::OscAddress const& cluster;
    zsp::OscAddress const& clusterDelays;
    zsp::OscAddress const& clusterDistr;
    zsp::OscAddress const& clusterFilterBypass;
    zsp::OscAddress const& clusterFilterMute;
    zsp::OscAddress const& clusterFilterParams;
    zsp::OscAddress const& clusterMax;
    zsp::OscAddress const& clusterMin;
    zsp::OscAddress const& direct;
    zsp::OscAddress const& directFilterBypass;
    zsp::OscAddress const& directFilterMute;
    zsp::OscAddress const& directFilterParams;
    zsp::OscAddress const& early;
    zsp::OscAddress const& earlyDelays;
    zsp::OscAddress const& earlyDistr;
    zsp::OscAddress const& earlyFilterBypass;
    zsp::OscAddress const& earlyFilterMute;
    zsp::OscAddress const& earlyFilterParams;
    zsp::OscAddress const& earlyMax;
    zsp::OscAddress const& earlyMin;
    zsp::OscAddress const& earlyShape;
    zsp::OscAddress const& earlyWidth;
    zsp::OscAddress const& hrtf;
    zsp::OscAddress const& internals;
    zsp::OscAddress const& listener;
    zsp::OscAddress const& listenerHead;
    zsp::OscAddress const& listenerNeck;
    zsp::OscAddress const& listenerTorso;
    zsp::OscAddress const& load;
    zsp::OscAddress const& nearfieldFile;
    zsp::OscAddress const& numinternals;
    zsp::OscAddress const& orientation;
    zsp::OscAddress const& panningType;
    zsp::OscAddress const& radius;
    zsp::OscAddress const& reverb;
    zsp::OscAddress const& reverbAir;
    zsp::OscAddress const& reverbAirCutoff;
    zsp::OscAddress const& reverbAirEnable;
    zsp::OscAddress const& reverbAirFreq;
    zsp::OscAddress const& reverbDelays;
    zsp::OscAddress const& reverbDensity;
    zsp::OscAddress const& reverbFh;
    zsp::OscAddress const& reverbFl;
    zsp::OscAddress const& reverbGain;
    zsp::OscAddress const& reverbInfinite;
    zsp::OscAddress const& reverbMin;
    zsp::OscAddress const& reverbRoomSize;
    zsp::OscAddress const& reverbRoomoffset;
    zsp::OscAddress const& reverbRoomsize;
    zsp::OscAddress const& reverbTr0;
    zsp::OscAddress const& reverbTrh;
    zsp::OscAddress const& reverbTrl;
    zsp::OscAddress const& reverbTrm;
    zsp::OscAddress const& room;
    zsp::OscAddress const& roomFilterBypass;
    zsp::OscAddress const& roomFilterMute;
    zsp::OscAddress const& roomFilterParams;
    zsp::OscAddress const& source;
    zsp::OscAddress const& sourceNumber;
    zsp::OscAddress const& sources;
    zsp::OscAddress const& speaker;
    zsp::OscAddress const& speakerNumber;
    zsp::OscAddress const& speakers;
};

// Built on first use; the engine's constructor makes that use, off the audio thread.
ZorvoVerbAddresses const& ZorvoVerbAddress();

} // namespace Vorta
