// Umbrella header of the headless GUI stand-in.
#pragma once

#include "common/ZguiDocumentWindow.h"
#include "common/ZguiGuiRuntime.h"
#include "common/ZguiMaxMspOscHelpAndStatus.h"
