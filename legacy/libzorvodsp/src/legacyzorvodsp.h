#pragma once
// The older library's shared pieces (namespace legacy::zorvodsp, and legacy::Vorta for layouts and
// keyword names).
#include "colours/ZorvoDspColorRGB.h"
#include "colours/ZorvoDspColors.h"
#include "files/ZorvoDspFile.h"
#include "files/ZorvoDspFileWriter.h"
#include "files/ZorvoDspXml.h"
#include "filters/ZorvoDspEqualizer.h"
#include "geometry/ZorvoDspCoordinatesSnapshot.h"
#include "geometry/ZorvoDspGeometry.h"
#include "geometry/ZorvoDspPoint3.h"
#include "geometry/ZorvoDspTriangulation.h"
#include "math/ZorvoDspExceptions.h"
#include "math/ZorvoDspRandom.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "text/ZorvoDspCharacters.h"
#include "text/ZorvoDspKeywords.h"
#include "text/ZorvoDspString.h"
