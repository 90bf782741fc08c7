// Opening and closing file records, and the library's initialisation with its predefined types.
#include "sdif/libsdif/sdif.h"

#include "outsidefiles.h"

#include <sys/stat.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

// Opens and closes SDIF file records and sets up the library once with its predefined types.
// SdifFOpen builds a record with its tables and, apart from the predefined-types mode, a binary
// stream; SdifFOpenText adds a text stream to an existing record, and SdifFClose releases both
// with the tables. SdifGenInitCond leads one thread through SdifGenInit, which opens a record
// without a stream and has SdifFLoadPredefinedTypes fill it from a types file, or from the text at
// the end when no file is named or it cannot be opened.
std::atomic<int> gSdifInitialised{0};
// Null until SdifGenInit has run, and still null after it when the record could not be made.
sdif::SdifFileS* gSdifPredefinedTypes = nullptr;

namespace
{

// These streams belong to the process, so SdifFClose must leave them open for other users.
bool IsStandardStream(std::FILE* stream)
{
    return stream == stdin || stream == stdout || stream == stderr;
}

void KillMatrixTypeData(void* p)
{
    SdifKillMatrixType(static_cast<SdifMatrixTypeS*>(p));
}

void KillFrameTypeData(void* p)
{
    SdifKillFrameType(static_cast<SdifFrameTypeS*>(p));
}

#if !defined(SDIF_OLDER_BUILD)
bool FileExists(char const* path)
{
    struct stat status;
    return path != nullptr && path[0] != '\0' && stat(path, &status) == 0;
}
#endif

// A named file to read, through the outside-file gate: a fifo, a device or a folder is refused
// without being opened (a fifo's open would wait for a writer forever), and so is a file beyond
// the SDIF limit. The error hooks hear the library's own "file not found" report; the loaders of
// sets pass the file through the gate themselves first, and report its words.
std::FILE* openOutsideFile(char const* name)
{
    std::string refusal;
    outside::File opened = outside::Open(name, outside::formats::SdifFile, refusal);
    // ReleaseAsStream hands the stream over, so it outlives the local File and someone else has to
    // close it; SdifFClose does so for the records here.
    std::FILE* const stream = opened.IsOpen() ? opened.ReleaseAsStream(refusal) : nullptr;
    if (stream == nullptr)
        sdif::SdifDirectReport(sdif::eFileNotFound, name, SDIF_HERE("SdifFile"));
    return stream;
}

} // namespace

SDIF_EXTERN_C_BEGIN

sdif::SdifFileS* SdifFOpen(char const* name, int mode)
{
    // Zeroed memory matters: until a member is created it is null, and SdifFClose tells by that
    // what there is to release.
    auto* const file = static_cast<sdif::SdifFileS*>(std::calloc(1, sizeof(sdif::SdifFileS)));
    if (file == nullptr)
    {
        sdif::SdifDirectReport(sdif::eAllocFail, "SdifFile", SDIF_HERE("SdifFile"));
        return nullptr;
    }
    file->Selection = static_cast<sdif::SdifSelectionT*>(std::calloc(1, sizeof(sdif::SdifSelectionT)));
    char const* selectionText = nullptr;
    if (file->Selection != nullptr)
    {
        std::size_t length = name != nullptr ? std::strlen(name) : 0;
        if (name != nullptr)
        {
            // The last "::" splits the name, so a::b::c opens a::b with selection c. Without one
            // the full length stands and no selection is parsed.
            for (char const* p = std::strstr(name, "::"); p != nullptr; p = std::strstr(p + 1, "::"))
            {
                length = std::size_t(p - name);
                selectionText = p + 2;
            }
        }
        SdifInitSelection(file->Selection, name, length);
        if (selectionText != nullptr)
            sdif::SdifParseSelection(file->Selection, selectionText);
    }
    static char emptyName[1] = "";
    // The name is borrowed from the selection, which owns it; SdifFClose therefore does not free
    // FileName itself.
    file->FileName = file->Selection != nullptr && file->Selection->filename != nullptr ? file->Selection->filename
                                                                                         : emptyName;
    file->OpenMode = mode;
    file->SizeAtOpen = -1;
    file->CurrMatrixFits = 1;
    file->FileFormatVersion = 3;
    file->FileTypesVersion = 1;
    file->NameValues = SdifCreateNameValuesL(31);
    file->MatrixTypesTable = SdifCreateHashTable(127, sdif::eHashInt4, KillMatrixTypeData);
    file->FrameTypesTable = SdifCreateHashTable(127, sdif::eHashInt4, KillFrameTypeData);
    file->StreamIDsTable = SdifCreateStreamIDTable(1);
    file->TimePositions = SdifCreateTimePositionL();
    // No finite time is lower, so a first frame can have any time stamp, negative ones included.
    file->LastTime = -DBL_MAX;
    file->UsedMatrices = SdifCreateSignatureTab(16);
    file->CurrOneRow = SdifCreateOneRow(sdif::eFloat4, 1);
    file->CurrMtrxData = static_cast<sdif::SdifMatrixDataS*>(std::calloc(1, sizeof(sdif::SdifMatrixDataS)));
    file->Errors = sdif::SdifCreateErrorL(file);
    // Creation is checked once for the whole group, and SdifFClose copes with the members that are
    // null.
    if (file->NameValues == nullptr || file->MatrixTypesTable == nullptr || file->FrameTypesTable == nullptr ||
        file->StreamIDsTable == nullptr || file->TimePositions == nullptr || file->UsedMatrices == nullptr ||
        file->CurrOneRow == nullptr || file->CurrMtrxData == nullptr || file->Errors == nullptr ||
        file->Selection == nullptr)
    {
        SdifFClose(file);
        return nullptr;
    }

    std::string_view const fileName = file->FileName;
    std::FILE* standard = nullptr;
    // An empty name or "-" means the standard stream for the direction: stdin for reading, stdout
    // for any other mode.
    if (fileName.empty() || fileName == "-")
        standard = mode == sdif::eReadFile ? stdin : stdout;
    else if (fileName == "stdin")
        standard = stdin;
    else if (fileName == "stdout")
        standard = stdout;
    else if (fileName == "stderr")
        standard = stderr;

    switch (mode)
    {
    // Writing accepts stdout alone among the standard streams. For the others an error is
    // recorded, BinaryStream stays null and the common check after the switch closes the record.
    case sdif::eWriteFile:
        if (standard == nullptr)
            file->BinaryStream = std::fopen(file->FileName, "wb");
        else if (standard == stdout)
            file->BinaryStream = stdout;
        else
            sdif::SdifFError(file, sdif::eBadStdFile, file->FileName, SDIF_HERE("SdifFile"));
        break;
    case sdif::eReadFile:
        if (standard == nullptr)
        {
            file->BinaryStream = openOutsideFile(file->FileName);
            // openOutsideFile has already reported the failure, so this returns here rather than
            // reach the second report below.
            if (file->BinaryStream == nullptr)
            {
                SdifFClose(file);
                return nullptr;
            }
        }
        else if (standard == stdin)
            file->BinaryStream = stdin;
        else
            sdif::SdifFError(file, sdif::eBadStdFile, file->FileName, SDIF_HERE("SdifFile"));
        break;
    case sdif::eReadWriteFile:
        if (standard == nullptr)
            file->BinaryStream = std::fopen(file->FileName, "rb+");
        else
            sdif::SdifFError(file, sdif::eBadStdFile, file->FileName, SDIF_HERE("SdifFile"));
        break;
    // This mode has no binary stream, so it must return before the null check;
    // SdifFLoadPredefinedTypes attaches the text input later.
    case sdif::ePredefinedTypes:
        return file;
    default:
        sdif::SdifFError(file, sdif::eBadMode, "this mode doesn't exist", SDIF_HERE("SdifFile"));
        break;
    }
    if (file->BinaryStream == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFileNotFound, name != nullptr ? name : "", SDIF_HERE("SdifFile"));
        SdifFClose(file);
        return nullptr;
    }
    struct stat status;
    bool const known = fstat(fileno(file->BinaryStream), &status) == 0;
#if defined(SDIF_OLDER_BUILD)
    // The older build seeks exactly on named files, without asking the file system.
    file->CanSeek = standard == nullptr;
#else
    // SdifFSkip goes by this flag: pipes and sockets have no position to move, so there the bytes
    // are read and dropped. A failed fstat counts as unable to seek.
    file->CanSeek = known && !S_ISFIFO(status.st_mode) && !S_ISSOCK(status.st_mode);
#endif
    file->SizeAtOpen = known && S_ISREG(status.st_mode) ? std::int64_t(status.st_size) : -1;
    return file;
}

sdif::SdifFileS* SdifFOpenText(sdif::SdifFileS* file, char const* name, int mode)
{
    // An earlier text name is replaced at once, even when opening then fails. name must not be
    // null, as its length is taken without a check.
    std::free(file->TextFileName);
    file->TextFileName = SdifCreateStrNCpy(name, std::strlen(name) + 1);
    std::string_view const n = name;
    if (mode == sdif::eReadFile || mode == sdif::ePredefinedTypes)
    {
        if (n == "stdin")
            file->TextInput = stdin;
        else if (n == "stdout" || n == "stderr")
        {
            sdif::SdifFError(file, sdif::eBadStdFile, name, SDIF_HERE("SdifFile"));
            return nullptr;
        }
        else
            file->TextInput = openOutsideFile(name);
        // No report is added for a null stream, since openOutsideFile made one; the record stays
        // open and remains the caller's to close.
        return file->TextInput != nullptr ? file : nullptr;
    }
    if (mode == sdif::eWriteFile)
    {
        if (n == "stdout")
            file->TextInput = stdout;
        else if (n == "stderr")
            file->TextInput = stderr;
        else if (n == "stdin")
        {
            sdif::SdifFError(file, sdif::eBadStdFile, name, SDIF_HERE("SdifFile"));
            return nullptr;
        }
        else
            file->TextInput = std::fopen(name, "wb");
        if (file->TextInput == nullptr)
        {
            sdif::SdifDirectReport(sdif::eAllocFail, name, SDIF_HERE("SdifFile"));
            return nullptr;
        }
        return file;
    }
    sdif::SdifFError(file, sdif::eBadMode, "this mode doesn't exist or isn't appropriated", SDIF_HERE("SdifFile"));
    return nullptr;
}

// Also used by SdifFOpen to undo a half-built record, so members are tested before release. A
// missing table or structure is reported, UsedMatrices excepted, while the rest are still freed. A
// null file is ignored.
void SdifFClose(sdif::SdifFileS* file)
{
    if (file == nullptr)
        return;
    auto missing = [](char const* what) { sdif::SdifDirectReport(sdif::eFreeNull, what, SDIF_HERE("SdifFile")); };
    if (file->NameValues != nullptr)
        SdifKillNameValuesL(file->NameValues);
    else
        missing("SdifFile->NameValues");
    if (file->MatrixTypesTable != nullptr)
        SdifKillHashTable(file->MatrixTypesTable);
    else
        missing("SdifFile->MatrixTypesTable");
    if (file->FrameTypesTable != nullptr)
        SdifKillHashTable(file->FrameTypesTable);
    else
        missing("SdifFile->FrameTypesTable");
    if (file->StreamIDsTable != nullptr)
        SdifKillStreamIDTable(file->StreamIDsTable);
    else
        missing("SdifFile->StreamIDsTable");
    if (file->TimePositions != nullptr)
        SdifKillTimePositionL(file->TimePositions);
    else
        missing("SdifFile->TimePositions");
    if (file->Selection != nullptr)
    {
        // The structure itself was allocated by SdifFOpen apart from its contents, hence two
        // calls. FileName pointed into it and must not be used from here on.
        SdifFreeSelection(file->Selection);
        std::free(file->Selection);
    }
    else
        missing("SdifFile->Selection");
    if (file->CurrOneRow != nullptr)
        SdifKillOneRow(file->CurrOneRow);
    else
        missing("SdifFile->CurrOneRow");
    if (file->CurrMtrxData != nullptr)
    {
        std::free(file->CurrMtrxData->Data);
        // With a nonzero ForeignHeader the header belongs to someone else and must not be freed
        // here.
        if (file->CurrMtrxData->ForeignHeader == 0)
            std::free(file->CurrMtrxData->Header);
        std::free(file->CurrMtrxData);
    }
    else
        missing("SdifFile->CurrMtrxData");
    if (file->Errors != nullptr)
        sdif::SdifKillErrorL(file->Errors);
    else
        missing("SdifFile->Errors");
    std::free(file->CurrFrameHeader);
    std::free(file->CurrMatrixHeader);
    if (file->UsedMatrices != nullptr)
        SdifKillSignatureTab(file->UsedMatrices);
    std::free(file->TextFileName);
    if (file->BinaryStream != nullptr && !IsStandardStream(file->BinaryStream))
        std::fclose(file->BinaryStream);
    if (file->TextInput != nullptr && !IsStandardStream(file->TextInput))
        std::fclose(file->TextInput);
    std::free(file);
}

// ---- initialisation ----

void SdifGenInit(char const* typesFileName)
{
    // Set at the start, so a value of 1 means initialisation has begun, not that the types are
    // loaded. Waiting for the end is the work of the once flag in SdifGenInitCond.
    gSdifInitialised.store(1);
    sdif::SdifGetGlobals(); // creates the thread key and this thread's globals
    if (SdifStdErr == nullptr)
        SdifStdErr = stderr;
    // With this value SdifFGetSignature swaps the bytes of the signatures it reads, so it has to
    // be set before any binary file is read.
    sdif::gSdifMachineType = 2;
    sdif::gSdifSignatureVersionMask = 0xFFFFFF00u;
    SdifInitSelect();
    gSdifPredefinedTypes = SdifFOpen("Predefined", sdif::ePredefinedTypes);
    if (gSdifPredefinedTypes == nullptr)
        return;
    if (typesFileName != nullptr && typesFileName[0] != '\0')
    {
        SdifFLoadPredefinedTypes(gSdifPredefinedTypes, typesFileName);
        return;
    }
    // May be empty, which SdifFLoadPredefinedTypes takes as the request for the built-in text.
    std::string const choice = sdif::SdifChooseTypesFile();
    SdifFLoadPredefinedTypes(gSdifPredefinedTypes, choice.c_str());
}

// Once per process, whichever thread comes first; every other caller waits until it is done, so
// no thread proceeds without the predefined types.
void SdifGenInitCond(char const* typesFileName)
{
    static std::once_flag once;
    std::call_once(once, [typesFileName] {
        // Skipped when SdifGenInit was already called directly. Just the first caller's
        // typesFileName counts; later names are ignored.
        if (gSdifInitialised.load() == 0)
            SdifGenInit(typesFileName);
    });
}

void SdifFLoadPredefinedTypes(sdif::SdifFileS* file, char const* path)
{
    if (path == nullptr || path[0] == '\0')
    {
        sdif::SdifTakeCodedPredefinedTypesfromString(file);
        return;
    }
    // A types file that cannot be opened is not fatal: a warning is printed and the built-in types
    // are used, so the record still gets its definitions.
    if (SdifFOpenText(file, path, sdif::ePredefinedTypes) == nullptr)
    {
        sdif::SdifPrintStdErr("Load Coded Predefinied Types, it can be incomplete (file not found)\n");
        sdif::SdifTakeCodedPredefinedTypesfromString(file);
        return;
    }
    std::size_t counter = 0;
    SdiffGetSignature(file->TextInput, &file->LastSignature, &counter);
    // A wrong signature is recorded but does not stop the load; scanning goes on with what follows
    // it.
    if (file->LastSignature != sdif::eSDIF)
    {
        char text[128];
        std::snprintf(text, sizeof text, "'%s' not correctly read\t: '%s'.", SdifSignatureToString(sdif::eSDIF),
                      SdifSignatureToString(file->LastSignature));
        sdif::SdifFError(file, sdif::eBadHeader, text, SDIF_HERE("SdifFile"));
    }
    sdif::SdifFScanAllASCIIChunks(file);
}

SDIF_EXTERN_C_END

namespace sdif
{

#if defined(SDIF_OLDER_BUILD)

std::string SdifChooseTypesFile()
{
    std::string const name = "SdifTypes.STYP";
    std::size_t const slash = name.rfind('/');
    for (std::string const& candidate : {slash == std::string::npos ? name : name.substr(slash + 1), name})
    {
        std::string refusal;
        if (outside::Check(candidate, outside::formats::SdifFile, refusal))
            return candidate;
    }
    return std::string();
}

#else

std::string SdifChooseTypesFile()
{
    char const* const environment = std::getenv("SDIFTYPES");
    std::string const p = environment != nullptr ? environment : "SdifTypes.STYP";
    std::size_t const colon = p.rfind(':');
    // What follows the last colon is tried first: from /a:/b/T.STYP that is /b/T.STYP.
    std::string const b = colon == std::string::npos ? p : p.substr(colon + 1);
    if (FileExists(b.c_str()))
        return b;
    // A value set in the environment is returned whole even if the file was not found. If opening
    // it then fails, that is reported and the built-in types load, instead of the default file
    // being picked unnoticed.
    if (environment != nullptr)
        return p;
    if (FileExists("SdifTypes.STYP"))
        return "SdifTypes.STYP";
    return std::string();
}

#endif

// The whole text goes into one string and is parsed from there, with no SDIF signature before it,
// unlike a types file. If the append fails, parsing still runs on whatever the string holds.
void SdifTakeCodedPredefinedTypesfromString(SdifFileS* file)
{
    SdifStringS* const text = SdifStringNew();
    if (text == nullptr)
        return;
    if (SdifStringAppend(text, SdifPredefinedTypesText()) == 0)
    {
        std::fprintf(stderr, "No more memory available!!!\n");
        std::fprintf(stderr, "CANNOT APPEND THE TYPE DEFINITION STRING !!!! \n");
    }
    SdifFGetAllTypefromSdifString(file, text);
    SdifStringFree(text);
}

} // namespace sdif

// The predefined types, declared in the type declaration language and parsed at initialisation.

namespace sdif
{

// 1MTD lines name the columns of a matrix type in order, so 1TRC has Index as the first of four
// columns. 1FTD lines list the matrices of a frame type, each as a signature and a role name.
// Every matrix type here stands before the frame types that use it; keep that order when adding
// one. The literal is parsed as data, so notes cannot go inside it.
char const* SdifPredefinedTypesText()
{
    return R"SDIFTYPES(1MTD 1NVT {NVTText}
1MTD 1TYP {TYPText}
1MTD 1IDS {IDSText}
1FTD 1NVT {1NVT NameValueTable;}
1FTD 1TYP {1TYP TypeDefinitions;}
1FTD 1IDS {1IDS StreamInfo;}

1MTD 1GAI {Gain}
1FTD 1GAI {1GAI Gain;}
1MTD IWIN {WindowIdentifier, WindowSize}
1MTD 1WIN {Samples}
1FTD 1WIN {IWIN WindowInfo; 1WIN Window;}
1MTD 1CHA {Channel1, Channel2}

1MTD 1FQ0 {Frequency, Confidence, Score, RealAmplitude}
1FTD 1FQ0 {1FQ0 FundamentalFrequencyEstimate;}

1MTD 1PIC {Frequency, Amplitude, Phase, Confidence}
1MTD 1TRC {Index, Frequency, Amplitude, Phase}
1MTD 1HRM {Index, Frequency, Amplitude, Phase}
1FTD 1PIC {1PIC PickedPeaks;}
1FTD 1TRC {1TRC SinusoidalTracks;}
1FTD 1HRM {1HRM HarmonicPartials;}
1MTD 1HRE {MeanDeltaFrequency, Harmonicity, WeightedHarmonicity}
1FTD 1HRE {1HRE HarmonicityEstimate;}

1MTD IENV {HighestBinFrequency, ScaleType, BreakFrequency}
1MTD 1ENV {Env}
1FTD 1ENV {IENV SpectralEnvelopeInfo; 1ENV SpectralEnvelope; 1GAI Gain;}
1MTD ITFC {SamplingRate, Order}
1MTD 1CEC {CepstralCoefficients}
1FTD 1CEC {1CEC CepstralCoefs;}
1MTD 1ARA {AutoRegressiveCoefficients}
1MTD 1ARK {ReflectionCoefficients}
1MTD 1ARR {AutoCorrelationCoefficients}
1FTD 1ARA {1GAI Gain; 1ARA ARACoefs;}
1FTD 1ARK {1GAI Gain; 1ARK ARKCoefs;}
1FTD 1ARR {1ARR ARRCoefs;}

1MTD 1FOF {Frequency, Amplitude, BandWidth, Tex, DebAtt, Atten, Phase}
1MTD 2RES {Frequency, Amplitude, DecayRate, Phase}
1MTD 1RES {Frequency, Amplitude, BandWidth, Saliance, Correction}
1MTD 1DIS {Distribution, Amplitude}
1FTD 1NOI {1DIS NoiseDistribution;}
1FTD 1FOB {1FQ0 FundamentalFrequencyEstimate; 1FOF Formants; 1CHA Channels;}
1FTD 1REB {1RES Filters; 1CHA Channels;}

1MTD ISTF {DFTPeriod, WindowDuration, FFTSize}
1MTD 1STF {Real, Imaginary}
1FTD ISTF {ISTF FourierTransformInfo;}
1FTD 1STF {ISTF FourierTransformInfo; 1STF FourierTransform; 1WIN Window;}

1MTD INRG {Scale, NormalisationFactor}
1MTD 1NRG {Energy}
1FTD 1NRG {INRG ScaleAndFactor; 1NRG Energy; IWIN WindowInfo; 1WIN Window;}
1MTD 1BND {LowerFrequencyLimit, UpperFrequencyLimit}
1FTD 1BND {1BND Bands;}

1MTD ITDS {SamplingRate}
1MTD 1TDS {Sample}

1MTD 1PEM {Identifier, Parameter1, Parameter2, Parameter3}
1MTD ITMR {Index, Frequency, Amplitude, Phase}
1MTD ITMI {Index}
1MTD 1BEG {Id}
1MTD 1END {Id}
1MTD 1SEG {Confidence}
1FTD 1SEG {1SEG Segmentation;}
1MTD 1LAB {Chars}
1FTD 1MRK {1BEG SegmentStart; 1END SegmentEnd; 1SEG Segmentation; 1LAB Label; 1PEM PeriodMarker; ITMR TransientMarkerRepresentation; ITMI TransientMarkerIdentifier;}

1MTD 1VUN {VoicingCoefficient}
1MTD 1VUF {CuttingFrequency}
1FTD 1VUV {1VUN VoicedUnvoicedNorm; 1VUF VoicedUnvoicedFreq;}

1MTD 1MID {Status, Data1, Data2}
1MTD 1SYX {Data}
1FTD 1MID {1MID MIDIEvent; 1SYX MIDISystemExclusive;}

1MTD EMPM {Value, Index}
1MTD EMJR {Record}
1FTD EFPM {EMPM Tableau; EMJR EndRecording;}
)SDIFTYPES";
}

} // namespace sdif
