// zorvoverb~.control: the reverberation editor of zorvoverb~ (parameters, filters and scene),
// whose every change leaves its left outlet as a message for zorvoverb~.
#include "ZorvoVerbControl.h"

extern "C" MAXSDK_EXPORT void ext_main(void*) { legacy::zorvoverb_control_register_class(); }
