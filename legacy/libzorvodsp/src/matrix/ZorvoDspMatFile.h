#pragma once
// MATLAB level-5 MAT-files (uncompressed): one double matrix, real or complex, per call, either
// into a new file or appended to an existing one. The header names the writer, the platform
// "Windows" (kept for the files' sake) and the local date and time.

#include <cstdint>

#include "files/ZorvoDspFileWriter.h"
#include "matrix/ZorvoDspMatrix.h"

namespace legacy {
namespace zorvodsp {

// The 128-byte header at position 0; returns the bytes written.
uint32_t WriteMatFileHeader(FileWriter& writer);
// The array-name sub-element (tag, characters, spaces up to a multiple of 8); returns the bytes
// written.
uint32_t WriteMatArrayName(FileWriter& writer, const String& name);
// One complete data element at the writer's position; false on a short write.
bool WriteMatMatrix(FileWriter& writer, const Matrix<double>& m, const String& name);
bool WriteMatComplexMatrix(FileWriter& writer, const MatrixComplex<double>& m, const String& name);

}  // namespace zorvodsp
}  // namespace legacy
