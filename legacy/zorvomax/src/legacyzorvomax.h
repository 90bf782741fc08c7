#pragma once
// The older Max support layer shared by the older externals (namespace legacy).
#include "MaxCommonSymbols.h"
#include "ZorvoMaxAtoms.h"
#include "ZorvoMaxAttributes.h"
#include "ZorvoMaxClass.h"
#include "ZorvoMaxReferencePages.h"
#include "ZorvoMaxFiles.h"
