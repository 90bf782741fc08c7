/*
 * Turns a name from a message, or a choice in a host dialog, into a full path. The work has two
 * chained steps: a search or dialog fills in a file name and a folder id, then a path call joins
 * the two into text. A non-zero result from either step ends in the empty string, so callers have
 * one outcome to test for.
 */
#include "ZorvoMaxFiles.h"

#include <maxsdk.h>

#include <cstdio>
#include <sys/stat.h>

namespace legacy {

namespace {

// Anything at the name, even a link that leads nowhere: the reader's own gate says what it is.
bool isSomethingAt(const char* path) {
    struct stat info;
    return ::lstat(path, &info) == 0;
}

zorvodsp::String saveAsDialog(const char* defaultName, t_fourcc type) {
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", defaultName);
    short folder = 0;
    t_fourcc chosenType = 0;
    t_fourcc types[1] = {type};
    if (saveasdialog_extended(name, &folder, &chosenType, types, 1) != 0) return zorvodsp::String();
    char full[MAX_PATH_CHARS];
    // The chosen file need not exist yet, so the path is built with path_topotentialname, not with
    // path_topathname as for files that were found or opened.
    if (path_topotentialname(folder, name, full, 0) != 0) return zorvodsp::String();
    return zorvodsp::String(full);
}

}  // namespace

zorvodsp::String zorvomax_locate_file(const char* name) {
    if (name == nullptr || *name == '\0') return zorvodsp::String();
    if (name[0] == '/') return isSomethingAt(name) ? zorvodsp::String(name) : zorvodsp::String();
    char buffer[MAX_FILENAME_CHARS + 1];
    // The search may rewrite the name in place, so it works on a local copy, and that copy is what
    // gets joined with the folder below.
    std::snprintf(buffer, sizeof buffer, "%.512s", name);
    short folder = 0;
    t_fourcc type = 0;
    if (locatefile_extended(buffer, &folder, &type, nullptr, 0) != 0) return zorvodsp::String();
    char full[MAX_PATH_CHARS];
    if (path_topathname(folder, buffer, full) != 0) return zorvodsp::String();
    return zorvodsp::String(full);
}

zorvodsp::String zorvomax_saveas_dialog_json() {
    return saveAsDialog("file.json", MAXSDK_FOURCC('J', 'S', 'O', 'N'));
}

zorvodsp::String zorvomax_saveas_dialog_xml() {
    return saveAsDialog("file.xml", MAXSDK_FOURCC('T', 'E', 'X', 'T'));
}

zorvodsp::String zorvomax_open_dialog() {
    char name[MAX_PATH_CHARS] = "";
    short folder = 0;
    t_fourcc type = 0;
    if (open_dialog(name, &folder, &type, nullptr, 0) != 0) return zorvodsp::String();
    char full[MAX_PATH_CHARS];
    if (path_topathname(folder, name, full) != 0) return zorvodsp::String();
    return zorvodsp::String(full);
}

}  // namespace legacy
