/* File search paths and file dialogs. Paths are POSIX; a path id names a folder. */
#ifndef MAXSDK_PATH_H
#define MAXSDK_PATH_H

#include "maxsdk/core.h"

MAXSDK_BEGIN_C

/* Looks name up: an absolute path as it is, else in every search folder and its subfolders.
 * On success writes the file's folder id and type and returns 0; name becomes the file name. */
MAXSDK_API short locatefile_extended(char* name, short* outvol, t_fourcc* outtype,
                                     const t_fourcc* filetypelist, short numtypes);
/* Writes folder + "/" + file (or the folder alone for an empty file) into name
 * (MAX_PATH_CHARS); returns 0 on success. */
MAXSDK_API short path_topathname(short path, const char* file, char* name);
/* The same, whether or not the file exists. */
MAXSDK_API short path_topotentialname(short path, const char* file, char* name, short check);
/* Splits a full path into a folder id and a file name; returns 0 on success. */
MAXSDK_API short path_frompathname(const char* name, short* path, char* filename);
MAXSDK_API short path_getdefault(void);
MAXSDK_API void path_setdefault(short path, short recursive);

/* File dialogs, answered by the host: return 0 with a chosen file, 1 when cancelled. */
MAXSDK_API short open_dialog(char* name, short* volptr, t_fourcc* typeptr, t_fourcc* types,
                             short ntypes);
MAXSDK_API short saveas_dialog(char* filename, short* path, short* binptr);
MAXSDK_API short saveasdialog_extended(char* name, short* vol, t_fourcc* type, t_fourcc* typelist,
                                       short numtypes);

MAXSDK_END_C

#endif
