// The document window of the GUI layer, under the name its users include (see
// ZguiDocumentWindowBase.h for the window, its commands and the shortcut table).
#pragma once

#include "common/ZguiDocumentWindowBase.h"
