// The "SimpleFreeFieldHRIR" convention: head-related impulse responses ("Data.IR", data type
// "FIR") measured in a free field with one emitter and a listener with up and view vectors.
#pragma once

#include "SOFAFile.h"

#include <cstddef>
#include <memory>
#include <string>

namespace sofa
{

class SimpleFreeFieldHRIR : public File
{
public:
    SimpleFreeFieldHRIR(std::string const& path, netCDF::NcFile::FileMode mode = netCDF::NcFile::read);
    ~SimpleFreeFieldHRIR() override;

    // The general validation, then the convention's rules; false only for a null netCDF file,
    // otherwise true or a throw with the message of the first rule that fails.
    bool IsValid() const override;

    // "Data.IR" of shape (dim1, dim2, dim3), callers pass (M, R, N): value (m·R + r)·N + n.
    bool GetDataIR(double* values, std::size_t dim1, std::size_t dim2, std::size_t dim3) const;
    // "Data.Delay" of shape (dim1, dim2): (1, R) or (M, R).
    bool GetDataDelay(double* values, std::size_t dim1, std::size_t dim2) const;

private:
    bool checkGlobalAttributes() const;
    bool checkListenerVariables() const;
};

// Opens and validates the file as SimpleFreeFieldHRIR; never throws, writes no report.
bool IsValidSimpleFreeFieldHRIRFile(std::string const& path);
// The same test, the file kept open when it passes (null otherwise): a reader that goes on to
// read it opens and validates it once.
std::unique_ptr<SimpleFreeFieldHRIR> OpenValidSimpleFreeFieldHRIRFile(std::string const& path);

} // namespace sofa
