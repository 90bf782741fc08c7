// Type lookups done for every frame and matrix, and the validity test of signature words.
#include "sdif/libsdif/sdif.h"

#include <cctype>
#include <cstring>

namespace
{

// Resolves a signature to a matrix or frame type, first in the file's own table and then in the
// shared predefined record. A predefined hit creates a type for the file on top of the predefined
// one and stores it in the file's table. If neither place knows the signature, an undefined error
// is raised on the file and null is returned. Signature words read from text are judged
// separately, by their value and by the character that ended them.
SdifMatrixTypeS* LookUpMatrixType(sdif::SdifFileS* file, SdifSignature signature)
{
    if (file == nullptr || file->MatrixTypesTable == nullptr)
        return nullptr;
    return static_cast<SdifMatrixTypeS*>(sdif::SdifHashTableSearch(file->MatrixTypesTable, &signature, 4));
}

// A null file or table counts as a miss, so the predefined record may be absent. The 4 is the key
// size in bytes.
SdifFrameTypeS* LookUpFrameType(sdif::SdifFileS* file, SdifSignature signature)
{
    if (file == nullptr || file->FrameTypesTable == nullptr)
        return nullptr;
    return static_cast<SdifFrameTypeS*>(sdif::SdifHashTableSearch(file->FrameTypesTable, &signature, 4));
}

bool IsReserved(int c)
{
    return c == ',' || c == ';' || c == '{' || c == '}' || c == ':';
}

} // namespace

SDIF_EXTERN_C_BEGIN

SdifFrameTypeS* SdifTestFrameType(sdif::SdifFileS* file, SdifSignature signature)
{
    if (SdifFrameTypeS* const own = LookUpFrameType(file, signature))
        return own;
    // For the predefined record itself a second look-up would only repeat the miss, so it goes
    // straight to the error.
    if (gSdifPredefinedTypes != file)
    {
        if (SdifFrameTypeS* const predefined = LookUpFrameType(gSdifPredefinedTypes, signature))
        {
            // The file gets its own type, so later declarations can add to it without changing the
            // record shared by all files.
            SdifFrameTypeS* const type = SdifCreateFrameType(signature, predefined);
            if (type != nullptr)
                SdifHashTablePut(file->FrameTypesTable, &signature, 1, type);
            // If creation failed this is null, and no undefined error is raised, since the
            // signature is known.
            return type;
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "Frame Type '%s' (0x%08x)", SdifSignatureToString(signature), signature);
    sdif::SdifFError(file, sdif::eUnDefined, text, SDIF_HERE("SdifTest"));
    return nullptr;
}

SdifMatrixTypeS* SdifTestMatrixType(sdif::SdifFileS* file, SdifSignature signature)
{
    // Zero is refused before any look-up and gets its own message, as it has no printable name.
    if (signature == 0)
    {
        sdif::SdifFError(file, sdif::eUnDefined, "Empty Signature for Matrix Type", SDIF_HERE("SdifTest"));
        return nullptr;
    }
    if (SdifMatrixTypeS* const own = LookUpMatrixType(file, signature))
        return own;
    if (gSdifPredefinedTypes != file)
    {
        if (SdifMatrixTypeS* const predefined = LookUpMatrixType(gSdifPredefinedTypes, signature))
        {
            SdifMatrixTypeS* const type = SdifCreateMatrixType(signature, predefined);
            if (type != nullptr)
                SdifHashTablePut(file->MatrixTypesTable, &signature, 1, type);
            return type;
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "Matrix Type : '%s' (0x%08x)", SdifSignatureToString(signature), signature);
    sdif::SdifFError(file, sdif::eUnDefined, text, SDIF_HERE("SdifTest"));
    return nullptr;
}

// Returns 1 for a usable word and 0 after an error on the file. lastCharacter is the one that
// ended the word: 'ab' ended by '}' is refused.
int SdifTestSignature(sdif::SdifFileS* file, int lastCharacter, SdifSignature signature, char const* kind)
{
    if (signature == 0)
    {
        sdif::SdifFError(file, sdif::eNameLength,
                         "Empty Signature (probably there are two consecutive reserved characters ,;{}: )",
                         SDIF_HERE("SdifTest"));
        return 0;
    }
    // The range test must come before isspace, which is undefined for most values outside unsigned
    // char. A negative end-of-file value matches neither test and is accepted.
    if (IsReserved(lastCharacter) || (lastCharacter >= 0 && lastCharacter < 256 && std::isspace(lastCharacter)))
    {
        char text[256];
        std::snprintf(text, sizeof text, "%s Invalid character in signature : '%s'. Last char read : '%c' (hex: %x)",
                      kind, SdifSignatureToString(signature), lastCharacter, unsigned(lastCharacter));
        sdif::SdifFError(file, sdif::eNameLength, text, SDIF_HERE("SdifTest"));
        return 0;
    }
    return 1;
}

SDIF_EXTERN_C_END
