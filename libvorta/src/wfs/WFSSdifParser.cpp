/*
 * Loads sets of per-loudspeaker delays and gains, or of FIR filters, for a number of source points
 * from SDIF files. Counts and the data type come from a name-value table in the file's ASCII
 * chunks; they size the storage, and the frame loop then fills it, one XWFS frame per point for
 * delays and gains, one per point and speaker for filters. The stream ID picks the point. Both
 * loaders run in the same order: check the header, allocate, read frames, compare the frame count,
 * validate the values. Any failure leaves as an exception that names the quoted path.
 */
#include "wfs/WFSSdifParser.h"

#include "common/ZspExceptions.h"
#include "containers/ZspStringMap.h"
#include "dsp/ZspFilterSetLimits.h"
#include "sdif/ZspSdifUtils.h"
#include "sdif/libsdif/sdif.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

namespace wfs
{

namespace
{

using zsp::Exception;
using zsp::SdifUtils;
using zsp::SourceLineInfo;
using zsp::String;

char const* const kTableName = "WfsInfos";
char const* const kSourceName = "WFSSdifParser";

// Built on first use and shared afterwards, so the reference stays usable for the rest of the
// program. The same keywords serve the lookup in both GetDataType functions; a new data type needs
// an entry here before its files are recognised.
zsp::StringMap<DataType> const& dataTypes()
{
    static zsp::StringMap<DataType> const map = [] {
        zsp::StringMap<DataType> m;
        m.Add(DataType::WfsFilters, {"WfsFilters"});
        m.Add(DataType::WfsDirectivityFilters, {"WfsDirectivityFilters"});
        m.Add(DataType::PostFilters, {"PostFilters"});
        return m;
    }();
    return map;
}

// The path is appended directly to the text, so callers end the text with a space. The number
// passed as location is a fixed value that identifies the failing check in the exception; it does
// not follow the position of the call in the source.
[[noreturn]] void fail(String const& text, String const& path, unsigned long line)
{
    throw Exception(text + path, SourceLineInfo(kSourceName, line), true, false);
}

// Closes the SDIF file however the loader leaves.
struct SdifCloser
{
    // Owned from construction on. Keep one closer per handle, since a copy of this struct would
    // close the same file a second time.
    sdif::SdifFileS* file;
    ~SdifCloser()
    {
        if (file != nullptr)
            SdifFClose(file);
    }
};

// Opens for reading and reads the general header and the ASCII chunks; null when it cannot open.
sdif::SdifFileS* openAtFirstFrame(zsp::File const& file)
{
    // The library has to be initialised before its first open; the conditional form makes repeated
    // calls from each open harmless.
    SdifGenInitCond("");
    sdif::SdifFileS* const sdifFile = SdifFOpen(file.GetFullPathName().c_str(), sdif::eReadFile);
    if (sdifFile == nullptr)
        return nullptr;
    // The order follows the file layout: general header, then ASCII chunks, which include the
    // name-value tables that the getters search. Reading stops with the first frame's signature
    // already consumed, which is the state SdifFReadFrameHeader expects. The caller owns the
    // returned handle and must close it.
    SdifFReadGeneralHeader(sdifFile);
    SdifFReadAllASCIIChunks(sdifFile);
    return sdifFile;
}

// Leaves the output untouched when the entry is missing or negative. Zero is accepted. Because the
// number passes through an int, a count never exceeds the largest int, and the loaders' check for
// stream ID 0 relies on that.
bool getCount(sdif::SdifFileS* file, char const* key, unsigned int& value)
{
    String text;
    if (!SdifUtils::GetValueFromNVT(text, file, kTableName, key))
        return false;
    int const number = text.GetIntValue();
    if (number < 0)
        return false;
    value = static_cast<unsigned int>(number);
    return true;
}

// Whether the file can hold `values` numbers of at least 4 bytes each: the point storage is
// sized from the header before any frame is read, so a hostile header must not size it.
bool fileCanHold(sdif::SdifFileS* file, double values)
{
    return file->SizeAtOpen < 0 || values * 4.0 <= static_cast<double>(file->SizeAtOpen);
}

// After a matrix: the padding of the bytes it took.
void readPadding(sdif::SdifFileS* file, std::uint64_t bytes)
{
    // SDIF aligns matrix data to 8 bytes, so the count must cover the whole matrix. For example,
    // 60 bytes of data are followed by 4 bytes of padding; with a wrong count the next header
    // would be read from the wrong place.
    SdifFReadPadding(file, SdifFPaddingCalculate(file->BinaryStream, static_cast<std::size_t>(bytes)));
}

// The single grid position of an "XCAR" matrix.
zsp::Point2 readPosition(sdif::SdifFileS* file, String const& path, unsigned long line, std::uint64_t& bytes)
{
    zsp::Vector<zsp::Point2> positions;
    // The byte count goes back to the caller, who needs it to read the padding after this matrix.
    bytes = SdifUtils::ReadXCARMatrix(file, positions);
    if (positions.Size() != 1)
        fail("exception reading XCAR matrix ", path, line);
    return positions[0];
}

String wfsValueText(double value) { return String(value, String("%g")); }

bool isFinitePosition(zsp::Point2 const& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y); }

// A rate outside the limits describes no set; the header reader takes any number >= 0.
void checkSampleRate(double sampleRate, char const* text, String const& path, unsigned long line)
{
    if (!zsp::FilterSetLimits::IsSampleRateWithinLimits(sampleRate))
        fail(String(text) + wfsValueText(sampleRate) + " Hz (" + zsp::FilterSetLimits::SampleRateLimits() + ") ", path,
             line);
}

// Point and speaker numbers counted from 0 (the stream ID minus 1, the speaker's channel).
String pointAndSpeaker(unsigned long p, unsigned long s)
{
    return "point " + String(p) + ", speaker " + String(s);
}

// Runs a frame loop, passing its failures on with the loader's own location.
template <typename Loop>
void passOn(Loop&& loop, String const& path, unsigned long libraryLine, unsigned long standardLine,
            unsigned long otherLine)
{
    // A failure raised by fail() inside the loop arrives in the first handler and is wrapped
    // again, so the exception that leaves carries the loader's location as well as the original
    // cause. The last handler has no exception object to wrap and therefore reports the path
    // instead.
    try
    {
        loop();
    }
    catch (Exception const& e)
    {
        throw Exception(e, SourceLineInfo(kSourceName, libraryLine), true, false);
    }
    catch (std::exception const& e)
    {
        throw Exception(e, SourceLineInfo(kSourceName, standardLine), true, false);
    }
    catch (...)
    {
        fail("unknown exception while loading file ", path, otherLine);
    }
}

// Moves to the next frame: true at the end of the file; a read error throws.
bool nextFrame(sdif::SdifFileS* file, String const& path, unsigned long line)
{
    std::size_t counter = 0;
    int const result = SdifFGetSignature(file, &counter);
    // The error is tested before the result, so that a failed read is reported and not taken for a
    // regular end of file.
    if (SdifFLastError(file) != nullptr)
        fail("Error reading file ", path, line);
    return result == sdif::eEof;
}

} // namespace

// Throws on an unknown keyword, unlike the WfsSdifParser member of the same name, which returns
// false.
DataType GetDataType(String const& keyword)
{
    if (!dataTypes().ContainsKey(keyword))
        throw Exception(String("unknown wfs data type : ") + keyword, SourceLineInfo(kSourceName, 50), true, false);
    return dataTypes().GetValueOrThrow(keyword, "", SourceLineInfo(kSourceName, 50));
}

// Opens and closes a handle of its own, so a caller that goes on to read the file has to open it
// again. A file that cannot be opened counts as one without the header.
bool WfsSdifParser::ContainsWfsInfosHeader(zsp::File const& file)
{
    sdif::SdifFileS* const sdifFile = openAtFirstFrame(file);
    if (sdifFile == nullptr)
        return false;
    SdifCloser const closer{sdifFile};
    String value;
    return SdifUtils::GetValueFromNVT(value, sdifFile, kTableName, "TableName");
}

// A query that never throws: an unreadable file, a missing table, an unknown keyword or any
// exception on the way all give false.
bool WfsSdifParser::ContainsThisTypeOfData(zsp::File const& file, DataType type)
{
    try
    {
        if (!SdifUtils::IsValidSdifFile(file) || !ContainsWfsInfosHeader(file))
            return false;
        sdif::SdifFileS* const sdifFile = openAtFirstFrame(file);
        if (sdifFile == nullptr)
            return false;
        SdifCloser const closer{sdifFile};
        // The initial value is a placeholder; it is compared only after GetDataType has succeeded
        // and overwritten it.
        DataType found = DataType::PostFilters;
        return GetDataType(sdifFile, found) && found == type;
    }
    catch (...)
    {
        return false;
    }
}

bool WfsSdifParser::GetSampleRate(sdif::SdifFileS* file, double& sampleRate)
{
    String text;
    if (!SdifUtils::GetValueFromNVT(text, file, kTableName, "SamplingRate"))
        return false;
    float const value = text.GetFloatValue();
    // Written as a negated comparison so that NaN is refused together with negative numbers. Zero
    // passes here; the loaders apply the actual limits afterwards through checkSampleRate.
    if (!(value >= 0.0f))
        return false;
    sampleRate = value;
    return true;
}

bool WfsSdifParser::GetDataType(sdif::SdifFileS* file, DataType& type)
{
    String text;
    if (!SdifUtils::GetValueFromNVT(text, file, kTableName, "DataType"))
        return false;
    // An unknown keyword is a missing type: the loaders report it, nothing is thrown.
    if (!dataTypes().ContainsKey(text))
        return false;
    // The namespace qualifier is required: inside the class the plain name finds the member
    // functions and hides the free function.
    type = wfs::GetDataType(text);
    return true;
}

// The loaders use this count as their number of points.
bool WfsSdifParser::GetNumSources(sdif::SdifFileS* file, unsigned int& value)
{
    return getCount(file, "NumSources", value);
}

bool WfsSdifParser::GetNumSpeakers(sdif::SdifFileS* file, unsigned int& value)
{
    return getCount(file, "NumSpeakers", value);
}

bool WfsSdifParser::GetNumHarmonics(sdif::SdifFileS* file, unsigned int& value)
{
    return getCount(file, "NumHarmonics", value);
}

bool WfsSdifParser::GetFiltersLength(sdif::SdifFileS* file, unsigned int& value)
{
    return getCount(file, "FiltersLength", value);
}

// ---- filter sets ----

WfsFilterSet::WfsFilterSet(zsp::File const& file)
{
    loadFromFile(file);
}

// Returns a copy in point order: index i belongs to stream ID i + 1.
zsp::Point2Array WfsFilterSet::GetPositions() const
{
    zsp::Point2Array positions(points.size());
    for (unsigned long i = 0; i < points.size(); ++i)
        positions[i] = points[i].position;
    return positions;
}

// Throws on the first problem found; the closer then releases the file on the way out. Called from
// the constructor, so a file that fails to load yields no object.
void WfsFilterSet::loadFromFile(zsp::File const& file)
{
    String const quoted = file.GetFullPathName().Quoted('"');
    if (!SdifUtils::IsValidSdifFile(file))
        fail("Invalid file ", quoted, 134);
    if (!WfsSdifParser::ContainsWfsInfosHeader(file))
        fail("Invalid header ", quoted, 139);
    sdif::SdifFileS* const sdifFile = openAtFirstFrame(file);
    if (sdifFile == nullptr)
        fail("Couldn't open file ", quoted, 150);
    SdifCloser const closer{sdifFile};

    if (!WfsSdifParser::GetSampleRate(sdifFile, sampleRate))
        fail("Error reading samplingRate ", quoted, 163);
    checkSampleRate(sampleRate, "Invalid samplingRate ", quoted, 164);
    DataType type = DataType::PostFilters;
    if (!WfsSdifParser::GetDataType(sdifFile, type))
        fail("Error reading dataType ", quoted, 170);
    if (type != DataType::WfsFilters)
        fail("Invalid dataType ", quoted, 175);
    if (!WfsSdifParser::GetNumSources(sdifFile, numPoints))
        fail("Error reading numSources ", quoted, 181);
    if (!WfsSdifParser::GetNumSpeakers(sdifFile, numSpeakers))
        fail("Error reading numSpeakers ", quoted, 187);
    // Computed in double because the product of two 32-bit counts can overflow: 100000 points by
    // 100000 speakers would wrap. With 100 points and 64 speakers, 6400 values are counted and the
    // file must have at least 25600 bytes.
    if (!fileCanHold(sdifFile, static_cast<double>(numPoints) * numSpeakers))
        fail("Error reading file ", quoted, 285);

    // Every point holds one delay and one gain per loudspeaker from the start, so that a point
    // no frame fills is silent rather than short.
    points.resize(numPoints);
    for (unsigned int p = 0; p < numPoints; ++p)
    {
        points[p].delays.Resize(numSpeakers);
        points[p].gains.Resize(numSpeakers);
        points[p].numSpeakers = numSpeakers;
        points[p].pointNumber = p;
    }

    passOn(
        [&] {
            unsigned long frames = 0;
            // Each pass starts with a frame signature already read, by openAtFirstFrame for the
            // first frame and by nextFrame for the following ones. Frames of other types are
            // skipped and not counted.
            while (SdifFLastError(sdifFile) == nullptr)
            {
                SdifFReadFrameHeader(sdifFile);
                if (SdifUtils::CheckFrameSignature(sdifFile, "XWFS"))
                {
                    // Stream IDs count from 1. ID 0 wraps to the largest unsigned value, which is
                    // above any count getCount can return, so the single comparison below refuses
                    // it too.
                    unsigned int const p = SdifFCurrID(sdifFile) - 1u;
                    if (p >= numPoints)
                        fail("too many frames ? ", quoted, 218);
                    WfsFilterPoint& point = points[p];
                    point.pointNumber = p;
                    point.numSpeakers = numSpeakers;
                    ++frames;
                    std::uint32_t const matrices = SdifFCurrNbMatrix(sdifFile);
                    // A matrix header takes 16 bytes: a count the file cannot hold is a broken
                    // file, not billions of reads past its end.
                    if (!fileCanHold(sdifFile, static_cast<double>(matrices) * 4.0))
                        fail("Error reading file ", quoted, 285);
                    // Matrices may come in any order within the frame, as each is recognised by
                    // its signature. Unknown ones are skipped, but their bytes still count for the
                    // padding.
                    for (std::uint32_t m = 0; m < matrices && SdifFLastError(sdifFile) == nullptr; ++m)
                    {
                        SdifFReadMatrixHeader(sdifFile);
                        std::uint64_t bytes = 0;
                        if (SdifUtils::CheckMatrixSignature(sdifFile, "XCAR"))
                            point.position = readPosition(sdifFile, quoted, 242, bytes);
                        else if (SdifUtils::CheckMatrixSignature(sdifFile, "XDEL"))
                            bytes = SdifUtils::ReadRowVectorCoefficients(sdifFile, point.delays);
                        else if (SdifUtils::CheckMatrixSignature(sdifFile, "XGAI"))
                            bytes = SdifUtils::ReadRowVectorCoefficients(sdifFile, point.gains);
                        else
                            bytes = SdifFSkipMatrixData(sdifFile);
                        readPadding(sdifFile, bytes);
                    }
                }
                else
                    SdifFSkipFrameData(sdifFile);
                if (nextFrame(sdifFile, quoted, 279))
                    break;
            }
            if (SdifFLastError(sdifFile) != nullptr)
                fail("Error reading file ", quoted, 285);
            // One XWFS frame is expected per point, so a file that ends early is refused even when
            // it ends cleanly between two frames.
            if (frames != numPoints)
                fail("invalid number of XWFS frames ? ", quoted, 290);
        },
        quoted, 296, 300, 304);
    // Runs outside passOn, so its failures keep their own location and are not wrapped.
    validate(quoted);

    // Set last, once the whole file has been read and validated. This is the plain path; the
    // quoted form serves messages.
    path = file.GetFullPathName();
}

// Checks the values after loading, and the first one outside the limits ends the load with a
// message naming its point and speaker, both counted from 0.
void WfsFilterSet::validate(String const& quoted) const
{
    namespace limits = zsp::FilterSetLimits;
    for (unsigned long p = 0; p < points.size(); ++p)
    {
        WfsFilterPoint const& point = points[p];
        if (!isFinitePosition(point.position))
            fail("Invalid position (point " + String(p) + ") ", quoted, 306);
        // Delays are stored in milliseconds while the limit check works in seconds: a stored 250
        // is tested as 0.25. The message shows the stored value with limits in milliseconds.
        for (unsigned long s = 0; s < point.delays.Size(); ++s)
            if (!limits::IsDelayWithinLimits(point.delays[s] / 1000.0))
                fail("Invalid delay " + wfsValueText(point.delays[s]) + " ms (" + pointAndSpeaker(p, s) + "; " +
                         limits::DelayLimitsInMilliseconds("delays") + ") ",
                     quoted, 308);
        for (unsigned long s = 0; s < point.gains.Size(); ++s)
            if (!limits::IsLevelWithinLimits(point.gains[s]))
                fail("Invalid gain " + wfsValueText(point.gains[s]) + " (" + pointAndSpeaker(p, s) + "; " +
                         limits::LevelLimits("gains") + ") ",
                     quoted, 310);
    }
}

// ---- directivity sets ----

WfsDirectivitySet::WfsDirectivitySet(zsp::File const& file)
{
    loadFromFile(file);
}

zsp::Point2Array WfsDirectivitySet::GetPositions() const
{
    zsp::Point2Array positions(points.size());
    for (unsigned long i = 0; i < points.size(); ++i)
        positions[i] = points[i].position;
    return positions;
}

// Follows the same steps as the filter set loader, with two more counts from the header. Here a
// frame holds the filters of one point for one speaker: the stream ID gives the point and the
// frame time gives the speaker.
void WfsDirectivitySet::loadFromFile(zsp::File const& file)
{
    String const quoted = file.GetFullPathName().Quoted('"');
    if (!SdifUtils::IsValidSdifFile(file))
        fail("invalid file ", quoted, 674);
    if (!WfsSdifParser::ContainsWfsInfosHeader(file))
        fail("invalid header ", quoted, 679);
    sdif::SdifFileS* const sdifFile = openAtFirstFrame(file);
    if (sdifFile == nullptr)
        fail("couldn't open file ", quoted, 691);
    SdifCloser const closer{sdifFile};

    if (!WfsSdifParser::GetSampleRate(sdifFile, sampleRate))
        fail("error reading samplingRate ", quoted, 704);
    checkSampleRate(sampleRate, "invalid samplingRate ", quoted, 705);
    DataType type = DataType::PostFilters;
    if (!WfsSdifParser::GetDataType(sdifFile, type))
        fail("error reading dataType ", quoted, 711);
    if (type != DataType::WfsDirectivityFilters)
        fail("Invalid dataType ", quoted, 716);
    if (!WfsSdifParser::GetNumSources(sdifFile, numPoints))
        fail("error reading numSources ", quoted, 722);
    if (!WfsSdifParser::GetNumSpeakers(sdifFile, numSpeakers))
        fail("error reading numSpeakers ", quoted, 728);
    if (!WfsSdifParser::GetNumHarmonics(sdifFile, numHarmonics))
        fail("error reading numHarmonics ", quoted, 734);
    if (!WfsSdifParser::GetFiltersLength(sdifFile, filtersLength))
        fail("error reading filtersLength ", quoted, 740);
    // The second test matters when the harmonic count or filter length is 0: the first product is
    // then 0 and passes whatever the other counts are, while one vector per point and speaker
    // would still be allocated.
    if (!fileCanHold(sdifFile, static_cast<double>(numPoints) * numSpeakers * numHarmonics * filtersLength) ||
        !fileCanHold(sdifFile, static_cast<double>(numPoints) * numSpeakers))
        fail("Error reading file ", quoted, 880);

    points.resize(numPoints);
    // Indexed as filters[speaker][harmonic][tap]. The frame loop writes into these rows by index,
    // so they must exist before it starts.
    for (unsigned int p = 0; p < numPoints; ++p)
        points[p].filters.assign(numSpeakers, std::vector<zsp::Vector<double>>(numHarmonics,
                                                                               zsp::Vector<double>(filtersLength)));

    passOn(
        [&] {
            unsigned long frames = 0;
            while (SdifFLastError(sdifFile) == nullptr)
            {
                SdifFReadFrameHeader(sdifFile);
                if (SdifUtils::CheckFrameSignature(sdifFile, "XWFS"))
                {
                    double const time = SdifFCurrTime(sdifFile);
                    // The time is a speaker number, so it must be whole: 2.5 is refused. The
                    // negated comparison catches NaN, and infinity needs its own test because it
                    // equals its own floor.
                    if (!(time >= 0.0) || !std::isfinite(time) || std::floor(time) != time)
                        fail("invalid time ", quoted, 782);
                    unsigned int const p = SdifFCurrID(sdifFile) - 1u;
                    if (p >= numPoints)
                        fail("too many frames ? ", quoted, 795);
                    // Speaker numbers count from 1. With 8 speakers, times 1 to 8 give indices 0
                    // to 7; time 0 fails the first test and time 9 the second. Testing before the
                    // cast keeps the conversion to unsigned within range.
                    if (time < 1.0 || time - 1.0 >= numSpeakers)
                        fail("too many speakers ? ", quoted, 800);
                    auto const s = static_cast<unsigned int>(time - 1.0);
                    ++frames;
                    // Several frames share this point, one per speaker. A position matrix in a
                    // later frame replaces the one read before.
                    WfsDirectivityPoint& point = points[p];
                    point.pointNumber = p;
                    point.numSpeakers = numSpeakers;
                    point.numHarmonics = numHarmonics;
                    point.filtersLength = filtersLength;
                    std::uint32_t const matrices = SdifFCurrNbMatrix(sdifFile);
                    // A matrix header takes 16 bytes: a count the file cannot hold is a broken
                    // file, not billions of reads past its end.
                    if (!fileCanHold(sdifFile, static_cast<double>(matrices) * 4.0))
                        fail("Error reading file ", quoted, 880);
                    for (std::uint32_t m = 0; m < matrices && SdifFLastError(sdifFile) == nullptr; ++m)
                    {
                        SdifFReadMatrixHeader(sdifFile);
                        std::uint64_t bytes = 0;
                        if (SdifUtils::CheckMatrixSignature(sdifFile, "XCAR"))
                            point.position = readPosition(sdifFile, quoted, 827, bytes);
                        else if (SdifUtils::CheckMatrixSignature(sdifFile, "XFIR"))
                        {
                            // Must match the header exactly, since the rows were allocated from
                            // those counts: one matrix row per harmonic, one column per tap.
                            if (SdifFCurrNbRow(sdifFile) != numHarmonics ||
                                SdifFCurrNbCol(sdifFile) != filtersLength)
                                fail("exception reading XFIR matrix ", quoted, 839);
                            // The bytes of all rows are summed because padding follows the matrix
                            // as a whole, not each row.
                            for (unsigned int k = 0; k < numHarmonics; ++k)
                                bytes += SdifUtils::ReadOneRow(sdifFile, point.filters[s][k]);
                        }
                        else
                            bytes = SdifFSkipMatrixData(sdifFile);
                        readPadding(sdifFile, bytes);
                    }
                }
                else
                    SdifFSkipFrameData(sdifFile);
                if (nextFrame(sdifFile, quoted, 874))
                    break;
            }
            if (SdifFLastError(sdifFile) != nullptr)
                fail("Error reading file ", quoted, 880);
            // One frame per point and speaker: 10 points with 16 speakers need 160 frames. One
            // operand is converted first so that the multiplication is done in unsigned long.
            if (frames != static_cast<unsigned long>(numSpeakers) * numPoints)
                fail("invalid number of XWFS frames ? ", quoted, 885);
        },
        quoted, 891, 895, 899);
    validate(quoted);

    path = file.GetFullPathName();
}

// Expects the loaded storage and throws at the first bad value, so a set that passes has finite
// positions and every tap within the level limits.
void WfsDirectivitySet::validate(String const& quoted) const
{
    namespace limits = zsp::FilterSetLimits;
    for (unsigned long p = 0; p < points.size(); ++p)
    {
        WfsDirectivityPoint const& point = points[p];
        if (!isFinitePosition(point.position))
            fail("invalid position (point " + String(p) + ") ", quoted, 901);
        // The limit applies to each tap on its own, not to the sum or the response of a filter.
        // The indices in the message count from 0, so speaker 2 is the one stored with frame time
        // 3.
        for (unsigned long s = 0; s < point.filters.size(); ++s)
            for (unsigned long k = 0; k < point.filters[s].size(); ++k)
                for (double const value : point.filters[s][k])
                    if (!limits::IsLevelWithinLimits(value))
                        fail("invalid FIR coefficient " + wfsValueText(value) + " (" + pointAndSpeaker(p, s) +
                                 ", harmonic " + String(k) + "; " + limits::LevelLimits("taps") + ") ",
                             quoted, 903);
    }
}

} // namespace wfs
