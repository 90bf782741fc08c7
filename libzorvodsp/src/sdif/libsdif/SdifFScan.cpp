// Reading a text-format SDIF file (the predefined types file) chunk by chunk.
#include "sdif/libsdif/sdif.h"

namespace sdif
{

// Reads a text-format SDIF source: one signature after another is taken from TextInput and decides
// which parser consumes the chunk that follows. Name-value chunks get a new table first, since the
// scanner here fills the current one, and it insists on an opening brace before it reads pairs up
// to the closing one. Counts of signatures and chunk bodies are kept apart and added on return.
std::size_t SdifFScanNameValueLCurrNVT(SdifFileS* file)
{
    std::size_t counter = 0;
    SdifSource source{file->TextInput, nullptr, &counter};
    SdifSourceReadSpace(source);
    char word[1024];
    int const c = SdifSourceGetWordUntil(source, word, sizeof word, ",;{}:", false);
    if (!(word[0] == '\0' && c == '{'))
    {
        SdifExpectationWarning(file, "Begin of NameValue Table declarations", '{', word, c);
        return counter;
    }
    while (SdifFGetOneNameValue(file, 't', &counter) != '}')
    {
    }
    return counter;
}

std::size_t SdifFScanAllASCIIChunks(SdifFileS* file)
{
    std::size_t total = 0;
    std::size_t counter = 0;
    SdifSource source{file->TextInput, nullptr, &counter};
    if (SdifSourceGetSignature(source, &file->LastSignature) == eEof)
        return counter;
    for (;;)
    {
        switch (file->LastSignature)
        {
        case e1IDS:
            total += SdifFGetAllStreamID(file, 't');
            break;
        case e1NVT:
            SdifFAddNewNameValueTable(file);
            total += SdifFScanNameValueLCurrNVT(file);
            break;
        case e1TYP:
            total += SdifFGetAllType(file, 't');
            break;
        case eENDC:
            SdifFError(file, eSyntax, "Attempt to read 'SDFC' failed", SDIF_HERE("SdifFScan"));
            return total + counter;
        // Either name ends the scan without an error, as does the end of the input.
        case eENDF:
        case eSDFC:
            return total + counter;
        // An unknown name is recorded and scanning goes on with the next signature, so one bad
        // word does not end the load.
        default: {
            char text[128];
            std::snprintf(text, sizeof text, "It is not a chunk name : '%s'", SdifSignatureToString(file->LastSignature));
            SdifFError(file, eSyntax, text, SDIF_HERE("SdifFScan"));
            break;
        }
        }
        if (SdifSourceGetSignature(source, &file->LastSignature) == eEof)
            return total + counter;
    }
}

} // namespace sdif
