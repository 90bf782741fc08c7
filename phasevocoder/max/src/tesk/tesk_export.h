// Plain (C-linkage, default-visibility) functions of the phase-vocoder Max layer: an external that
// links the layer exports them, so that other externals can call them by name.
#pragma once

#define PVMAX_EXPORT __attribute__((visibility("default")))
