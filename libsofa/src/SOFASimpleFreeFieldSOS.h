// The "SimpleFreeFieldSOS" convention: the measurements of SimpleFreeFieldHRIR as cascades of
// second-order sections ("Data.SOS", data type "SOS", six coefficients per section).
#pragma once

#include "SOFAFile.h"

#include <cstddef>
#include <memory>
#include <string>

namespace sofa
{

class SimpleFreeFieldSOS : public File
{
public:
    SimpleFreeFieldSOS(std::string const& path, netCDF::NcFile::FileMode mode = netCDF::NcFile::read);
    ~SimpleFreeFieldSOS() override;

    // The general validation, then the convention's rules; false only for a null netCDF file,
    // otherwise true or a throw with the message of the first rule that fails.
    bool IsValid() const override;

    // "Data.SOS" of shape (dim1, dim2, dim3): callers pass (M, R, N).
    bool GetDataSOS(double* values, std::size_t dim1, std::size_t dim2, std::size_t dim3) const;
    // "Data.Delay" of shape (dim1, dim2): (1, R) or (M, R).
    bool GetDataDelay(double* values, std::size_t dim1, std::size_t dim2) const;

private:
    bool checkGlobalAttributes() const;
    bool checkListenerVariables() const;
};

// Opens and validates the file as SimpleFreeFieldSOS; never throws, writes no report.
bool IsValidSimpleFreeFieldSOSFile(std::string const& path);
// The same test, the file kept open when it passes (null otherwise): a reader that goes on to
// read it opens and validates it once.
std::unique_ptr<SimpleFreeFieldSOS> OpenValidSimpleFreeFieldSOSFile(std::string const& path);

} // namespace sofa
