// Opening files that come from outside the process for reading, and replacing a user's file by a
// complete new one.
#pragma once

#include "OutsideFile.h"
#include "OutsideFileFormats.h"
#include "OutsideFileReplacement.h"
