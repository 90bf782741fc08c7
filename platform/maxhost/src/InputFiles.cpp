/*
 * Opens input files through the outside-file gate, and reads them whole on request, turning each
 * refusal into one line that begins with what was to be read.
 */
#include "InputFiles.h"

namespace maxhost {

bool openInputFile(const std::string& path, const outside::Format& format, const std::string& what,
                   outside::File& file, std::string& error) {
  std::string refusal;
  file = outside::Open(path, format, refusal);
  if (!file.IsOpen()) {
    error = "cannot read " + what + ": " + refusal;
    return false;
  }
  if (file.Size() == 0) {
    error = "cannot read " + what + ": \"" + path + "\" is empty";
    // Drops the file just opened, so that a caller who gets false is not left holding it.
    file = outside::File();
    return false;
  }
  return true;
}

bool readWholeFile(const std::string& path, const outside::Format& format, const std::string& what,
                   std::string& bytes, std::string& error) {
  outside::File file;
  if (!openInputFile(path, format, what, file, error)) return false;
  std::string refusal;
  if (!file.ReadAll(bytes, refusal)) {
    error = "cannot read " + what + ": " + refusal;
    return false;
  }
  return true;
}

} // namespace maxhost
