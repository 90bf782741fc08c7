// Umbrella header of the Max host wrapper.
#pragma once

#include "MaxReferencePages.h"
#include "MaxWrapperBaseClass.h"
#include "MaxWrapperClass.h"
#include "MaxWrapperClassMsp.h"
#include "MaxWrapperCommonSymbols.h"
#include "MaxWrapperConsole.h"
#include "MaxWrapperDict.h"
#include "MaxWrapperExceptions.h"
#include "MaxWrapperFiles.h"
#include "MaxWrapperGenericMethods.h"
#include "MaxWrapperListeners.h"
#include "MaxWrapperOsc.h"
#include "MaxWrapperQueueing.h"
#include "MaxWrapperReferencePages.h"
#include "MaxWrapperStartup.h"
#include "MaxWrapperTypes.h"
