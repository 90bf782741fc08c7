#pragma once
// The older library's shared pieces (namespace legacy::zorvodsp).
#include "geometry/ZorvoDspPoint3.h"
#include "math/ZorvoDspExceptions.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "text/ZorvoDspString.h"
#include "text/ZorvoDspCharacters.h"
