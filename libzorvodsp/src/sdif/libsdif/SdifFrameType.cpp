// Frame types: records, components, the "1FTD" declaration and type blocks.
#include "sdif/libsdif/sdif.h"

#include <cstdlib>
#include <cstring>

namespace
{

// Builds frame types from text declarations and stores them in the file's FrameTypesTable. Each
// type owns a hash table of components keyed by matrix signature, and may point through Pre to a
// predefined type whose components count as its own. The parsers read through an SdifSource, so
// one body serves both streams and strings, and the public functions only wrap it. A type accepts
// components while ModifMode is not 0; the parser sets it to 0 at the end of the declaration,
// after which the type is fixed.
void KillComponentData(void* p)
{
    SdifKillComponent(static_cast<SdifComponentS*>(p));
}

} // namespace

SDIF_EXTERN_C_BEGIN

SdifComponentS* SdifCreateComponent(SdifSignature matrixSignature, char const* name, std::uint32_t num)
{
    auto* const component = static_cast<SdifComponentS*>(std::malloc(sizeof(SdifComponentS)));
    // The name is copied because callers may pass a short-lived buffer, as the parser below does.
    // A null copy covers both failed allocations, and freeing a null component does nothing.
    char* const copy = component != nullptr ? SdifCreateStrNCpy(name, std::strlen(name) + 1) : nullptr;
    if (copy == nullptr)
    {
        std::free(component);
        sdif::SdifDirectReport(sdif::eAllocFail, "Component allocation", SDIF_HERE("SdifFrameType"));
        return nullptr;
    }
    *component = SdifComponentS{matrixSignature, copy, num};
    return component;
}

// Frees the copied name along with the record. The component table of a frame type calls this
// through KillComponentData, so a component stored there must not be killed separately.
void SdifKillComponent(SdifComponentS* component)
{
    if (component == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFreeNull, "Component free", SDIF_HERE("SdifFrameType"));
        return;
    }
    std::free(component->Name);
    std::free(component);
}

// Searches the predefined type first, so its component wins over one of the type's own with the
// same signature.
SdifComponentS* SdifFrameTypeGetComponent_MtrxS(SdifFrameTypeS* frameType, SdifSignature matrixSignature)
{
    if (frameType == nullptr)
        return nullptr;
    if (frameType->Pre != nullptr)
        if (SdifComponentS* const predefined = SdifFrameTypeGetComponent_MtrxS(frameType->Pre, matrixSignature))
            return predefined;
    return static_cast<SdifComponentS*>(sdif::SdifHashTableSearch(frameType->ComponentUseHT, &matrixSignature, 4));
}

// The table is keyed by signature, so a search by name has to walk each bucket and its chain. The
// predefined type again comes first.
SdifComponentS* SdifFrameTypeGetComponent(SdifFrameTypeS* frameType, char const* name)
{
    if (frameType == nullptr)
        return nullptr;
    if (frameType->Pre != nullptr)
        if (SdifComponentS* const predefined = SdifFrameTypeGetComponent(frameType->Pre, name))
            return predefined;
    SdifHashTableS const* const table = frameType->ComponentUseHT;
    for (std::uint32_t b = 0; b < table->HashSize; ++b)
        for (SdifHashNodeS const* n = table->Table[b]; n != nullptr; n = n->Next)
        {
            auto* const component = static_cast<SdifComponentS*>(n->Data);
            if (component != nullptr && std::strcmp(component->Name, name) == 0)
                return component;
        }
    return nullptr;
}

SdifFrameTypeS* SdifCreateFrameType(SdifSignature signature, SdifFrameTypeS* predefined)
{
    auto* const type = static_cast<SdifFrameTypeS*>(std::malloc(sizeof(SdifFrameTypeS)));
    SdifHashTableS* const components =
        type != nullptr ? SdifCreateHashTable(13, sdif::eHashInt4, KillComponentData) : nullptr;
    // Covers both failures: without the record no table is tried, and without the table the record
    // is released here.
    if (components == nullptr)
    {
        std::free(type);
        sdif::SdifDirectReport(sdif::eAllocFail, "FrameType allocation", SDIF_HERE("SdifFrameType"));
        return nullptr;
    }
    *type = SdifFrameTypeS{signature, nullptr, components, 0, 0, 1};
    // A predefined type is linked only if its signature is the same. Otherwise the mismatch is
    // reported and the new type is still returned, without a link.
    if (predefined != nullptr)
    {
        if (predefined->Signature == signature)
        {
            type->Pre = predefined;
            // Numbering goes on after the predefined components: with 3 of them, the first one
            // added here gets number 4, while NbComponentUse counts it as 1.
            type->NbComponent = predefined->NbComponent;
        }
        else
        {
            char text[64];
            std::snprintf(text, sizeof text, "'%s'(Pre) != '%s'", SdifSignatureToString(predefined->Signature),
                          SdifSignatureToString(signature));
            sdif::SdifDirectReport(sdif::eInvalidPreType, text, SDIF_HERE("SdifFrameType"));
        }
    }
    return type;
}

// Pre is left alone, since the predefined type is only borrowed. It must outlive the types that
// point to it.
void SdifKillFrameType(SdifFrameTypeS* frameType)
{
    if (frameType == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFreeNull, "FrameType free", SDIF_HERE("SdifFrameType"));
        return;
    }
    SdifKillHashTable(frameType->ComponentUseHT);
    std::free(frameType);
}

// Returns the type on success and null when the component is refused. Both the signature and the
// name must be new, in this type and in its predefined one, as either can be used to look a
// component up.
SdifFrameTypeS* SdifFrameTypePutComponent(SdifFrameTypeS* frameType, SdifSignature matrixSignature, char const* name)
{
    if (SdifFrameTypeGetComponent_MtrxS(frameType, matrixSignature) != nullptr)
    {
        sdif::SdifDirectReport(sdif::eExistYet, SdifSignatureToString(matrixSignature), SDIF_HERE("SdifFrameType"));
        return nullptr;
    }
    if (SdifFrameTypeGetComponent(frameType, name) != nullptr)
    {
        sdif::SdifDirectReport(sdif::eExistYet, name, SDIF_HERE("SdifFrameType"));
        return nullptr;
    }
    if (frameType->ModifMode == 0)
    {
        sdif::SdifDirectReport(sdif::eNoModifErr, SdifSignatureToString(frameType->Signature), SDIF_HERE("SdifFrameType"));
        return nullptr;
    }
    SdifComponentS* const component = SdifCreateComponent(matrixSignature, name, frameType->NbComponent + 1);
    if (component == nullptr)
        return nullptr;
    SdifHashTablePut(frameType->ComponentUseHT, &matrixSignature, 1, component);
    // The put gives no result that is checked here, so a search shows whether the table took the
    // component. If it did not, the component still belongs to this function and is freed.
    if (sdif::SdifHashTableSearch(frameType->ComponentUseHT, &matrixSignature, 4) != component)
    {
        SdifKillComponent(component);
        return nullptr;
    }
    // The counters rise only after the component is stored, so a failed attempt leaves no gap in
    // the numbers.
    ++frameType->NbComponentUse;
    ++frameType->NbComponent;
    return frameType;
}

SDIF_EXTERN_C_END

namespace sdif
{

namespace
{

// Reads one "signature name;" entry and returns the character that ended it: ';' for a complete
// entry, '}' for the end of the list, anything else for a problem or the end of input. The name
// buffer must hold 1024 bytes.
int GetOneComponent(SdifFileS* file, SdifSource& source, SdifSignature* matrixSignature, char* name)
{
    *matrixSignature = 0;
    // Both outputs are cleared first, so the early returns leave a zero signature and an empty
    // name.
    name[0] = '\0';
    SdifSignature signature = 0;
    int c = SdifSourceGetSignature(source, &signature);
    if (c == '}')
    {
        // Characters read before the brace mean that a component was begun and not finished. The
        // error is reported, and the list still ends here.
        if (signature != 0)
        {
            char text[64];
            std::snprintf(text, sizeof text, "Incomplete Component : '%s%c'", SdifSignatureToString(signature), '}');
            SdifFError(file, eSyntax, text, SDIF_HERE("SdifFrameType"));
        }
        return '}';
    }
    if (SdifTestSignature(file, c, signature, "matrix signature of Component") == 0)
        return c;
    *matrixSignature = signature;
    SdifSourceReadSpace(source);
    c = SdifSourceGetWordUntil(source, name, 1024, ",;{}:", false);
    if (c == ';')
        return ';';
    // A name without its ';' only draws a warning, and the ending character goes back to the
    // caller. If that is '}', the caller's loop stops before adding the component, so the last
    // entry needs its ';' as well.
    SdifExpectationWarning(file, "Component must be finished by ';'", ';', name, c);
    return c;
}

// Returns 0 on every path; the stream wrapper gets its byte count through the counter in the
// source instead.
std::size_t GetOneFrameType(SdifFileS* file, SdifSource& source)
{
    SdifSignature signature = 0;
    int c = SdifSourceGetSignature(source, &signature);
    if (SdifTestSignature(file, c, signature, "Frame") == 0)
        return 0;
    auto* type = static_cast<SdifFrameTypeS*>(SdifHashTableSearch(file->FrameTypesTable, &signature, 4));
    // A type already closed in this file is not changed. Its new declaration is reported and
    // skipped up to '}', so that reading can go on with what follows.
    if (type != nullptr && type->ModifMode == 0)
    {
        char text[64];
        std::snprintf(text, sizeof text, "Frame Type '%s' ", SdifSignatureToString(signature));
        SdifFError(file, eUserdefInFileYet, text, SDIF_HERE("SdifFrameType"));
        int const found = SdifSourceSkipUntil(source, "}:[]");
        if (found != '}')
            SdifExpectationWarning(file, "end of frame type skiped missing", '}', "", found);
        return 0;
    }
    if (type == nullptr)
    {
        SdifFrameTypeS* predefined = nullptr;
        // If this file is itself the predefined record, its table has just been searched above, so
        // a second search is left out.
        if (gSdifPredefinedTypes != nullptr && gSdifPredefinedTypes != file)
            predefined = static_cast<SdifFrameTypeS*>(
                SdifHashTableSearch(gSdifPredefinedTypes->FrameTypesTable, &signature, 4));
        type = SdifCreateFrameType(signature, predefined);
        if (type == nullptr)
            return 0;
        // The type is registered before its body is read. If the '{' is missing, it stays in the
        // table still open, and a later declaration can fill it.
        SdifHashTablePut(file->FrameTypesTable, &signature, 1, type);
    }
    char word[1024];
    SdifSourceReadSpace(source);
    c = SdifSourceGetWordUntil(source, word, sizeof word, ",;{}:", false);
    // Nothing but space may stand between the signature and '{', so the word read must be empty.
    if (!(word[0] == '\0' && c == '{'))
    {
        SdifExpectationWarning(file, "Frame", '{', word, c);
        return 0;
    }
    for (;;)
    {
        SdifSignature matrixSignature = 0;
        char name[1024];
        int const r = GetOneComponent(file, source, &matrixSignature, name);
        // Only the closing brace or the end of input ends the list; after other problems the loop
        // tries the next entry.
        if (r == '}' || r == eEof)
            break;
        // A component is added only if its matrix type is known to the file, so matrix types must
        // be declared before the frame types that use them.
        if (SdifTestMatrixType(file, matrixSignature) != nullptr)
            SdifFrameTypePutComponent(type, matrixSignature, name);
    }
    // Closes the type, also when the input ended early. From here on, another declaration or
    // SdifFrameTypePutComponent is refused.
    type->ModifMode = 0;
    return 0;
}

} // namespace

int SdifFGetOneComponent(SdifFileS* file, int verbose, SdifSignature* matrixSignature, char* name, std::size_t* counter)
{
    SdifSource source{SdifFGetStreamOf(file, verbose), nullptr, counter};
    return GetOneComponent(file, source, matrixSignature, name);
}

// Works on a string and passes no counter, unlike the stream form above.
int SdifFGetOneComponentfromSdifString(SdifFileS* file, SdifStringS* string, SdifSignature* matrixSignature, char* name)
{
    SdifSource source{nullptr, string, nullptr};
    return GetOneComponent(file, source, matrixSignature, name);
}

std::size_t SdifFGetOneFrameType(SdifFileS* file, int verbose)
{
    std::size_t counter = 0;
    SdifSource source{SdifFGetStreamOf(file, verbose), nullptr, &counter};
    GetOneFrameType(file, source);
    return counter;
}

std::size_t SdifFGetOneFrameTypefromSdifString(SdifFileS* file, SdifStringS* string)
{
    SdifSource source{nullptr, string, nullptr};
    return GetOneFrameType(file, source);
}

std::size_t SdifFGetAllType(SdifFileS* file, int verbose)
{
    std::size_t counter = 0;
    std::FILE* const stream = SdifFGetStreamOf(file, verbose);
    SdifSource source{stream, nullptr, &counter};
    if (verbose == 's')
        SdifPrintStdErr("Warning, this file uses an intermediate format for the user defined types.  Portablity with "
                        "programs not using the ZORVO SDIF library is not guaranteed.");
    // A second type block is reported but still read, which also moves the position past it.
    if (file->TypesRead == 1)
        SdifFError(file, eOnlyOneChunkOf, "1TYP", SDIF_HERE("SdifFrameType"));
    SdifSourceReadSpace(source);
    char word[1024];
    int c = SdifSourceGetWordUntil(source, word, sizeof word, ",;{}:", false);
    if (!(word[0] == '\0' && c == '{'))
    {
        SdifExpectationWarning(file, "Begin of Types declarations", '{', word, c);
        return counter;
    }
    SdifSignature signature = 0;
    c = SdifSourceGetSignature(source, &signature);
    while (c != '}' && c != eEof)
    {
        if (signature == e1FTD)
            GetOneFrameType(file, source);
        else if (signature == e1MTD)
            SdifSourceGetOneMatrixType(file, source);
        else
        {
            char text[128];
            std::snprintf(text, sizeof text, "Wait '%s' or '%s' : '%s'", "1MTD", "1FTD", SdifSignatureToString(signature));
            SdifFError(file, eSyntax, text, SDIF_HERE("SdifFrameType"));
            // The body of an unknown declaration is skipped to its '}', since that brace would
            // otherwise be taken for the end of the whole block.
            int const found = SdifSourceSkipUntil(source, "}:[]");
            if (found != '}')
                SdifExpectationWarning(file, "end of unknown type def skiped missing", '}', "", found);
        }
        c = SdifSourceGetSignature(source, &signature);
    }
    // At the closing brace the signature should be 0. In a block ending with "1F}", the stray
    // letters are reported and TypesRead is not set.
    if (signature != 0)
        SdifFError(file, eSyntax, SdifSignatureToString(signature), SDIF_HERE("SdifFrameType"));
    else
        file->TypesRead = 1;
    return counter;
}

} // namespace sdif

// Reads declarations from a string with no enclosing braces, so the loop ends at a stray '}' or
// once the whole string has been consumed.
SDIF_EXTERN_C std::size_t SdifFGetAllTypefromSdifString(sdif::SdifFileS* file, sdif::SdifStringS* string)
{
    std::size_t total = 0;
    for (;;)
    {
        SdifSignature signature = 0;
        int const c = SdiffGetSignaturefromSdifString(string, &signature);
        if (c == '}' || string->NbCharRead >= string->SizeW)
            break;
        if (signature == sdif::e1FTD)
            total += sdif::SdifFGetOneFrameTypefromSdifString(file, string);
        else if (signature == sdif::e1MTD)
            total += sdif::SdifFGetOneMatrixTypefromSdifString(file, string);
        else
        {
            char text[2048];
            // The rest of the input is cut to 1000 characters so that the message fits its buffer.
            // Nothing is skipped after this error: the next round reads a signature from where
            // this one stopped.
            std::snprintf(text, sizeof text,
                          "Waiting for signature '%s' or '%s', read '%s' (end char %c=%d) at position %d, \nremaining "
                          "input '%.1000s'",
                          "1MTD", "1FTD", SdifSignatureToString(signature), c, c, int(string->NbCharRead),
                          string->str + string->NbCharRead);
            sdif::SdifFError(file, sdif::eSyntax, text, SDIF_HERE("SdifFrameType"));
        }
    }
    return total;
}
