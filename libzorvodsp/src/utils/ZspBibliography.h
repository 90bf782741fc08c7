// The fixed table of literature that processors quote in their reference documentation
// (MaxMspDocumentation::references): one line per work, with its title, venue, pages where
// known, place and date.
#pragma once

#include "common/ZspString.h"

#include <vector>

namespace zsp
{

// Gathers stateless lookups from a kind of work to its citation text. A caller names a work by its
// enumerator and gets one line back, or passes several and gets them joined in the order given,
// repeats included. A bad kind is not an error in either form: alone it yields an empty string,
// and within a list it yields nothing but keeps its separator.
class Bibliography
{
public:
    // The fixed underlying type int makes a cast from any int well defined, so -1 or 55 can be
    // passed as a Type and reach the empty result.
    enum Type : int
    {
        // Only this value is written out; each later one is its predecessor plus one, which puts
        // kVectorBaseAmplitudePanning at 13 and kPeriphony at 17. Inserting or moving an entry
        // renumbers all that follow, so the citation texts must be kept in the same order.
        kNaturalSoundingArtificialReverberation = 0,
        kAboutThisReverberationBusiness,
        kDigitalDelayNetworksForReverberators,
        kEfficientModelsForReverberationAndDistance,
        kRealTimeSpatialProcessingOfSounds,
        kStatisticalTimeFrequencyReverberationModel,
        kReverberationAlgorithms,
        kImageMethodForSmallRooms,
        kRoomAcoustics,
        kFiftyYearsOfArtificialReverberation,
        kLosslessFeedbackDelayNetworks,
        kAtmosphericAbsorptionOfSound,
        kNewMethodOfMeasuringReverberationTime,
        kVectorBaseAmplitudePanning,
        kUniformSpreadingOfAmplitudePannedSources,
        kDistanceBasedAmplitudePanning,
        kEvaluationOfDistanceBasedAmplitudePanning,
        kPeriphony,
        kAmbisonicsInMultichannelBroadcasting,
        kSoundFieldRepresentationThesis,
        kDistanceCodingFilters,
        kHighOrderAmbisonicsAndWaveFieldSynthesis,
        kAllRoundAmbisonicPanningAndDecoding,
        kAmbisonicSignalSetInterchange,
        kHigherOrderAmbisonicSystems,
        kIsMyDecoderAmbisonic,
        kEnergyPreservingAmbisonicDecoding,
        kSurroundSystemsBasedOnSphericalHarmonics,
        kAcousticControlByWaveFieldSynthesis,
        kTheoryOfWaveFieldSynthesisRevisited,
        kEqualizationByMultichannelInversion,
        kDirectSoundEnhancementByWaveFieldSynthesis,
        kAnalyticMethodsOfSoundFieldSynthesis,
        kSpatialHearing,
        kFundamentalsOfBinauralTechnology,
        kLocalizationWithNonindividualizedHrtfs,
        kHrtfMeasurementsOfKemar,
        kRangeDependenceOfASphericalHeadModel,
        kSimpleGeometricModelsOfHeadAndTorso,
        kStructuralModelForBinauralSynthesis,
        kSensitivityToHrtfPhaseSpectra,
        kBinauralAndTransauralSignalProcessing,
        kGeneralizedTransauralStereo,
        kProspectsForTransauralRecording,
        kSphericalHarmonicRepresentationOfHrtfs,
        kSpatialAcousticDataFileFormatStandard,
        kSpatiallyOrientedFormatForAcoustics,
        kSoundDescriptionInterchangeFormat,
        kScalableSphericalMicrophoneArray,
        kSphericalMicrophoneArrays,
        kHigherOrderAmbisonicsSphericalMicrophone,
        kSplittingTheUnitDelay,
        kMaximallyFlatGroupDelayFilters,
        kSweptSineMeasurement,
        kTransferFunctionMeasurementWithSweeps,
        // A count, not a work: 55, because the last real kind is 54. It must stay last and take no
        // explicit value, since loops over the kinds run from 0 up to it.
        kNumTypes
    };

    // The citation of one kind; empty outside 0 to 54.
    static String Get(Type const& type);
    // The citations in order, " <br/><br/> " between two of them; empty for no kind.
    static String Get(std::vector<Type> const& types);
};

} // namespace zsp
