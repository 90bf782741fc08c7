// Umbrella header of the Max host wrapper.
#pragma once

#include "MaxWrapperConsole.h"
