// Umbrella header of the SOFA (AES69) reader.
#pragma once

#include "SOFAAPI.h"
#include "SOFAAttributes.h"
#include "SOFACoordinates.h"
#include "SOFAExceptions.h"
#include "SOFAFile.h"
#include "SOFAFileSignature.h"
#include "SOFANcFile.h"
#include "SOFANcUtils.h"
#include "SOFAObjectGroups.h"
#include "SOFAPosition.h"
#include "SOFASimpleFreeFieldHRIR.h"
#include "SOFASimpleFreeFieldSOS.h"
#include "SOFAString.h"
#include "SOFAUnits.h"
