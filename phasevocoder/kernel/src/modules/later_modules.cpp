// Stand-ins for the factories and values of modules that later parts of the kernel define; their
// definitions replace these (weak) ones when linked. Every such module is now built, so none is
// left here.

#include "modules/later_modules.h"
