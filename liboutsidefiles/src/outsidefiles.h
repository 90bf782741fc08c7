// Opening files that come from outside the process, for reading.
#pragma once

#include "OutsideFile.h"
#include "OutsideFileFormats.h"
