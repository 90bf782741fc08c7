// Matrix types: records, columns, and the "1MTD" declaration.
#include "sdif/libsdif/sdif.h"

#include <cstdlib>
#include <cstring>

namespace
{

// Adapts SdifKillColumnDef to the void* killer that SdifCreateList takes, so a matrix type's
// column list can own its column records.
void KillColumnDefData(void* p)
{
    SdifKillColumnDef(static_cast<SdifColumnDefS*>(p));
}

} // namespace

SDIF_EXTERN_C_BEGIN

SdifColumnDefS* SdifCreateColumnDef(char const* name, std::uint32_t num)
{
    auto* const column = static_cast<SdifColumnDefS*>(std::malloc(sizeof(SdifColumnDefS)));
    // The length counts the terminating NUL. If the record itself could not be allocated, the copy
    // is skipped and stays null, so one test covers both failures and free gets either the record
    // or a harmless null.
    char* const copy = column != nullptr ? SdifCreateStrNCpy(name, std::strlen(name) + 1) : nullptr;
    if (copy == nullptr)
    {
        std::free(column);
        sdif::SdifDirectReport(sdif::eAllocFail, "ColumnDef allocation", SDIF_HERE("SdifMatrixType"));
        return nullptr;
    }
    *column = SdifColumnDefS{copy, num};
    return column;
}

void SdifKillColumnDef(SdifColumnDefS* column)
{
    if (column == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFreeNull, "ColumnDef free", SDIF_HERE("SdifMatrixType"));
        return;
    }
    // The name is the column's own copy, made by SdifCreateColumnDef, and has to go while the
    // record holding its pointer can still be read.
    std::free(column->Name);
    std::free(column);
}

// Searches the predefined type first, recursively, then the type's own list; null means that
// neither has the name. The match is exact and case-sensitive. The walk passes no separate cursor,
// so do not start it inside another loop over the same list.
SdifColumnDefS* SdifMatrixTypeGetColumnDef(SdifMatrixTypeS* matrixType, char const* name)
{
    if (matrixType->Pre != nullptr)
        if (SdifColumnDefS* const predefined = SdifMatrixTypeGetColumnDef(matrixType->Pre, name))
            return predefined;
    sdif::SdifListS* const list = matrixType->ColumnUserList;
    sdif::SdifListInitLoop(list);
    while (sdif::SdifListIsNext(list))
    {
        auto* const column = static_cast<SdifColumnDefS*>(SdifListGetNext(list));
        if (column != nullptr && std::strcmp(column->Name, name) == 0)
            return column;
    }
    return nullptr;
}

// Builds an open type (ModifMode 1) with an empty column list. The predefined type is only
// borrowed through Pre and has to outlive the new one, because lookups go through it.
SdifMatrixTypeS* SdifCreateMatrixType(SdifSignature signature, SdifMatrixTypeS* predefined)
{
    auto* const type = static_cast<SdifMatrixTypeS*>(std::malloc(sizeof(SdifMatrixTypeS)));
    sdif::SdifListS* const columns = type != nullptr ? SdifCreateList(KillColumnDefData) : nullptr;
    if (columns == nullptr)
    {
        std::free(type);
        sdif::SdifDirectReport(sdif::eAllocFail, "MatrixType allocation", SDIF_HERE("SdifMatrixType"));
        return nullptr;
    }
    *type = SdifMatrixTypeS{signature, nullptr, columns, 0, 1};
    if (predefined != nullptr)
    {
        if (predefined->Signature == signature)
        {
            type->Pre = predefined;
            // Numbering continues after the predefined columns: if the predefined type has 2, the
            // first column added here becomes number 3.
            type->NbColumnDef = predefined->NbColumnDef;
        }
        else
        {
            char text[64];
            std::snprintf(text, sizeof text, "'%s'(Pre) != '%s'", SdifSignatureToString(predefined->Signature),
                          SdifSignatureToString(signature));
            // A signature mismatch is reported but not fatal: the type is still returned, with no
            // Pre and a column count of 0.
            sdif::SdifDirectReport(sdif::eInvalidPreType, text, SDIF_HERE("SdifMatrixType"));
        }
    }
    return type;
}

void SdifKillMatrixType(SdifMatrixTypeS* matrixType)
{
    if (matrixType == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFreeNull, "MatrixType free", SDIF_HERE("SdifMatrixType"));
        return;
    }
    // Frees the type's own columns only; Pre stays untouched because it belongs to whoever created
    // it.
    SdifKillList(matrixType->ColumnUserList);
    std::free(matrixType);
}

// Returns the type on success and null for a known name, a closed type or a failed allocation. The
// name is tested first, so repeating a column on a closed type is reported as eExistYet, not
// eNoModifErr.
SdifMatrixTypeS* SdifMatrixTypeInsertTailColumnDef(SdifMatrixTypeS* matrixType, char const* name)
{
    if (SdifMatrixTypeGetColumnDef(matrixType, name) != nullptr)
    {
        sdif::SdifDirectReport(sdif::eExistYet, name, SDIF_HERE("SdifMatrixType"));
        return nullptr;
    }
    if (matrixType->ModifMode == 0)
    {
        sdif::SdifDirectReport(sdif::eNoModifErr, SdifSignatureToString(matrixType->Signature),
                               SDIF_HERE("SdifMatrixType"));
        return nullptr;
    }
    SdifColumnDefS* const column = SdifCreateColumnDef(name, matrixType->NbColumnDef + 1);
    if (column == nullptr)
        return nullptr;
    if (sdif::SdifListPutTail(matrixType->ColumnUserList, column) == nullptr)
    {
        // The list did not take the column, so it is still owned here.
        SdifKillColumnDef(column);
        return nullptr;
    }
    // Counted only once the column is in the list, so a failed insert leaves no gap in the
    // numbers.
    ++matrixType->NbColumnDef;
    return matrixType;
}

SDIF_EXTERN_C_END

namespace sdif
{

// Parses one declaration such as "1FQ0 {Frequency, Confidence}" into the file's type table. Every
// path returns 0; success shows only in the table and in the reported messages.
std::size_t SdifSourceGetOneMatrixType(SdifFileS* file, SdifSource& source)
{
    SdifSignature signature = 0;
    int c = SdifSourceGetSignature(source, &signature);
    if (SdifTestSignature(file, c, signature, "Matrix") == 0)
        return 0;
    auto* type = static_cast<SdifMatrixTypeS*>(SdifHashTableSearch(file->MatrixTypesTable, &signature, 4));
    // A closed type keeps its first declaration; the new text is skipped up to its '}'. A type
    // that is present but still open goes on below and gains further columns.
    if (type != nullptr && type->ModifMode == 0)
    {
        char text[64];
        std::snprintf(text, sizeof text, "Matrix Type '%s' ", SdifSignatureToString(signature));
        SdifFError(file, eUserdefInFileYet, text, SDIF_HERE("SdifMatrixType"));
        int const found = SdifSourceSkipUntil(source, "}:[];");
        if (found != '}')
            SdifExpectationWarning(file, "end of matrix type skiped missing", '}', "", found);
        return 0;
    }
    if (type == nullptr)
    {
        SdifMatrixTypeS* predefined = nullptr;
        // When the file is itself the predefined one, this search would only repeat the one that
        // has just failed.
        if (gSdifPredefinedTypes != nullptr && gSdifPredefinedTypes != file)
            predefined = static_cast<SdifMatrixTypeS*>(
                SdifHashTableSearch(gSdifPredefinedTypes->MatrixTypesTable, &signature, 4));
        type = SdifCreateMatrixType(signature, predefined);
        if (type == nullptr)
            return 0;
        // Entered before the column list is read, so a declaration that breaks off later still
        // leaves its type in the table, open.
        SdifHashTablePut(file->MatrixTypesTable, &signature, 1, type);
    }
    char word[1024];
    SdifSourceReadSpace(source);
    c = SdifSourceGetWordUntil(source, word, sizeof word, ",;{}:", false);
    // The word before '{' must be empty: the signature has already been read, so any other text
    // here is an error.
    if (!(word[0] == '\0' && c == '{'))
    {
        SdifExpectationWarning(file, "Matrix Type", '{', word, c);
        return 0;
    }
    for (;;)
    {
        SdifSourceReadSpace(source);
        c = SdifSourceGetWordUntil(source, word, sizeof word, ",;{}:", false);
        // In "{Frequency, Confidence}" the first word ends at ',' and is added here; the second
        // ends at '}' and is added after the loop.
        if (c != ',')
            break;
        SdifMatrixTypeInsertTailColumnDef(type, word);
    }
    if (c == '}')
    {
        if (word[0] != '\0')
            SdifMatrixTypeInsertTailColumnDef(type, word);
        // Only a proper '}' closes the type. From then on SdifMatrixTypeInsertTailColumnDef
        // refuses new columns.
        type->ModifMode = 0;
    }
    else
        SdifExpectationWarning(file, "end of matrix type missing", '}', word, c);
    return 0;
}

std::size_t SdifFGetOneMatrixType(SdifFileS* file, int verbose)
{
    std::size_t counter = 0;
    SdifSource source{SdifFGetStreamOf(file, verbose), nullptr, &counter};
    SdifSourceGetOneMatrixType(file, source);
    // The count comes from the counter handed to the source, as the parser's own return value is
    // 0.
    return counter;
}

std::size_t SdifFGetOneMatrixTypefromSdifString(SdifFileS* file, SdifStringS* string)
{
    SdifSource source{nullptr, string, nullptr};
    return SdifSourceGetOneMatrixType(file, source);
}

} // namespace sdif
