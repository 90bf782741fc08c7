/*
 * Turns bibliography identifiers into citation text by using each identifier as an index into one
 * constant table. The single-type Get does the range check and the lookup; the vector overload
 * calls it for each element and joins the results. Position is the only link between an identifier
 * and its text, so the strings must follow the values of Type. Two compile-time checks guard the
 * number of entries, while their order is left to whoever edits the table.
 */
#include "utils/ZspBibliography.h"

namespace zsp
{

namespace
{

// Entry n belongs to the Type with value n, so a new citation goes at the position of its
// enumerator, and one inserted in the middle shifts all later ones. Entries begin with the title
// and end with the year. The array has no written size: the compiler counts the strings, which
// lets the assertion below notice a missing one. Keep the comma after each string, because
// adjacent literals are joined into one.
char const* const kCitations[] = {
    "Natural sounding artificial reverberation, Journal of the Audio Engineering Society, vol. 10, no. 3, pp. 219-223, New York, 1962",
    "About this reverberation business, Computer Music Journal, vol. 3, no. 2, pp. 13-28, Cambridge (MA), 1979",
    "Digital delay networks for designing artificial reverberators, 90th Convention of the Audio Engineering Society, Paris, 1991",
    "Efficient models for reverberation and distance rendering in computer music and virtual audio reality, International Computer Music Conference, Thessaloniki, 1997",
    "Real-time spatial processing of sounds for music, multimedia and interactive human-computer interfaces, Multimedia Systems, vol. 7, no. 1, pp. 55-69, 1999",
    "Analysis and synthesis of room reverberation based on a statistical time-frequency model, 103rd Convention of the Audio Engineering Society, New York, 1997",
    "Reverberation algorithms, in Applications of Digital Signal Processing to Audio and Acoustics, pp. 85-131, Kluwer, Boston, 1998",
    "Image method for efficiently simulating small-room acoustics, Journal of the Acoustical Society of America, vol. 65, no. 4, pp. 943-950, 1979",
    "Room Acoustics, 5th edition, Spon Press, London, 2009",
    "Fifty years of artificial reverberation, IEEE Transactions on Audio, Speech, and Language Processing, vol. 20, no. 5, pp. 1421-1448, 2012",
    "On lossless feedback delay networks, IEEE Transactions on Signal Processing, vol. 65, no. 6, pp. 1554-1564, 2017",
    "Acoustics - Attenuation of sound during propagation outdoors - Part 1: Calculation of the absorption of sound by the atmosphere, ISO 9613-1, Geneva, 1993",
    "New method of measuring reverberation time, Journal of the Acoustical Society of America, vol. 37, no. 3, pp. 409-412, 1965",
    "Virtual sound source positioning using vector base amplitude panning, Journal of the Audio Engineering Society, vol. 45, no. 6, pp. 456-466, New York, 1997",
    "Uniform spreading of amplitude panned virtual sources, IEEE Workshop on Applications of Signal Processing to Audio and Acoustics, New Paltz (NY), 1999",
    "Distance-based amplitude panning, International Computer Music Conference, Montreal, 2009",
    "Evaluation of distance based amplitude panning for spatial audio, IEEE International Conference on Acoustics, Speech and Signal Processing, Dallas, 2010",
    "Periphony: with-height sound reproduction, Journal of the Audio Engineering Society, vol. 21, no. 1, pp. 2-10, New York, 1973",
    "Ambisonics in multichannel broadcasting and video, Journal of the Audio Engineering Society, vol. 33, no. 11, pp. 859-871, New York, 1985",
    "Representation de champs acoustiques, application a la transmission et a la reproduction de scenes sonores complexes dans un contexte multimedia, PhD thesis, Universite Paris 6, Paris, 2001",
    "Spatial sound encoding including near field effect: introducing distance coding filters and a viable, new ambisonic format, 23rd International Conference of the Audio Engineering Society, Copenhagen, 2003",
    "Further investigations of high order ambisonics and wavefield synthesis for holophonic sound imaging, 114th Convention of the Audio Engineering Society, Amsterdam, 2003",
    "All-round ambisonic panning and decoding, Journal of the Audio Engineering Society, vol. 60, no. 10, pp. 807-820, New York, 2012",
    "A standard for interchange of ambisonic signal sets including a file standard with metadata, Ambisonics Symposium, Graz, 2009",
    "Higher order ambisonic systems for the spatialisation of sound, International Computer Music Conference, Beijing, 1999",
    "Is my decoder ambisonic?, 125th Convention of the Audio Engineering Society, San Francisco, 2008",
    "Energy-preserving ambisonic decoding, Acta Acustica united with Acustica, vol. 98, no. 1, pp. 37-47, 2012",
    "Three-dimensional surround sound systems based on spherical harmonics, Journal of the Audio Engineering Society, vol. 53, no. 11, pp. 1004-1025, New York, 2005",
    "Acoustic control by wave field synthesis, Journal of the Acoustical Society of America, vol. 93, no. 5, pp. 2764-2778, 1993",
    "The theory of wave field synthesis revisited, 124th Convention of the Audio Engineering Society, Amsterdam, 2008",
    "Equalization in an extended area using multichannel inversion and wave field synthesis, Journal of the Audio Engineering Society, vol. 54, no. 12, pp. 1140-1161, New York, 2006",
    "Direct sound enhancement by wave field synthesis, PhD thesis, Delft University of Technology, Delft, 1997",
    "Analytic Methods of Sound Field Synthesis, Springer, Berlin, 2012",
    "Spatial Hearing: The Psychophysics of Human Sound Localization, revised edition, MIT Press, Cambridge (MA), 1997",
    "Fundamentals of binaural technology, Applied Acoustics, vol. 36, pp. 171-218, 1992",
    "Localization using nonindividualized head-related transfer functions, Journal of the Acoustical Society of America, vol. 94, no. 1, pp. 111-123, 1993",
    "HRTF measurements of a KEMAR, Journal of the Acoustical Society of America, vol. 97, no. 6, pp. 3907-3908, 1995",
    "Range dependence of the response of a spherical head model, Journal of the Acoustical Society of America, vol. 104, no. 5, pp. 3048-3058, 1998",
    "Approximating the head-related transfer function using simple geometric models of the head and torso, Journal of the Acoustical Society of America, vol. 112, no. 5, pp. 2053-2064, 2002",
    "A structural model for binaural sound synthesis, IEEE Transactions on Speech and Audio Processing, vol. 6, no. 5, pp. 476-488, 1998",
    "Sensitivity of human subjects to head-related transfer-function phase spectra, Journal of the Acoustical Society of America, vol. 105, no. 5, pp. 2821-2840, 1999",
    "Digital signal processing issues in the context of binaural and transaural stereophony, 98th Convention of the Audio Engineering Society, Paris, 1995",
    "Generalized transaural stereo and applications, Journal of the Audio Engineering Society, vol. 44, no. 9, pp. 683-705, New York, 1996",
    "Prospects for transaural recording, Journal of the Audio Engineering Society, vol. 37, no. 1/2, pp. 3-19, New York, 1989",
    "Efficient real spherical harmonic representation of head-related transfer functions, IEEE Journal of Selected Topics in Signal Processing, vol. 9, no. 5, pp. 921-930, 2015",
    "AES standard for file exchange - Spatial acoustic data file format, AES69-2015, Audio Engineering Society, New York, 2015",
    "Spatially oriented format for acoustics: a data exchange format representing head-related transfer functions, 134th Convention of the Audio Engineering Society, Rome, 2013",
    "Audio applications of the sound description interchange format standard, 107th Convention of the Audio Engineering Society, New York, 1999",
    "A highly scalable spherical microphone array based on an orthonormal decomposition of the soundfield, IEEE International Conference on Acoustics, Speech and Signal Processing, Orlando, 2002",
    "Analysis and design of spherical microphone arrays, IEEE Transactions on Speech and Audio Processing, vol. 13, no. 1, pp. 135-143, 2005",
    "3D sound field recording with higher order ambisonics - objective measurements and validation of a 4th order spherical microphone, 120th Convention of the Audio Engineering Society, Paris, 2006",
    "Splitting the unit delay - tools for fractional delay filter design, IEEE Signal Processing Magazine, vol. 13, no. 1, pp. 30-60, 1996",
    "Recursive digital filters with maximally flat group delay, IEEE Transactions on Circuit Theory, vol. 18, no. 6, pp. 659-664, 1971",
    "Simultaneous measurement of impulse response and distortion with a swept-sine technique, 108th Convention of the Audio Engineering Society, Paris, 2000",
    "Transfer-function measurement with sweeps, Journal of the Audio Engineering Society, vol. 49, no. 6, pp. 443-471, New York, 2001",
};

// Keeps the table and the enumeration the same length. With one string too few, the last Type
// would pass the range check in Get and read past the array. A forgotten comma is caught as well,
// since two merged strings leave 54 entries against 55 types. Two swapped strings still compile,
// as only the count is compared.
static_assert(sizeof(kCitations) / sizeof(kCitations[0]) == Bibliography::kNumTypes);
// Pins the count itself, so adding an enumerator together with its string also stops the build
// until this number is raised; the check above would accept such a pair.
static_assert(Bibliography::kNumTypes == 55);

} // namespace

String Bibliography::Get(Type const& type)
{
    // Valid values run from 0 to 54; kNumTypes is the count and has no citation. A Type made by a
    // cast can hold another number, and testing both ends before the lookup turns that into an
    // empty string instead of a read outside the table.
    if (type < 0 || type >= kNumTypes)
        return String();
    // Type indexes the array directly, so it has to keep converting implicitly to an integer, here
    // and in the comparison with 0 above.
    return String(kCitations[type]);
}

// Joins the citations in the order of the vector, without sorting or removing duplicates: a type
// given twice is cited twice. An empty vector gives an empty text.
String Bibliography::Get(std::vector<Type> const& types)
{
    String text;
    for (std::size_t i = 0; i < types.size(); ++i)
    {
        // Written before each entry but the first, so three types give two separators and none at
        // the end. The separator is HTML markup, so whatever displays the text has to interpret it
        // for the citations to stand apart.
        if (i > 0)
            text << " <br/><br/> ";
        // Goes through the overload above and shares its range check. An invalid type adds no text
        // but still counts as an element: types 0, 55, 1 give the first citation, two separators
        // in a row, then the second.
        text << Get(types[i]);
    }
    return text;
}

} // namespace zsp
