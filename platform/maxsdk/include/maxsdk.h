/* Umbrella header of the Max runtime stand-in that externals are written against. */
#ifndef MAXSDK_H
#define MAXSDK_H

#include "maxsdk/types.h"
#include "maxsdk/core.h"
#include "maxsdk/attr.h"
#include "maxsdk/dict.h"
#include "maxsdk/sched.h"
#include "maxsdk/msp.h"
#include "maxsdk/path.h"
#include "maxsdk/system.h"
#include "maxsdk/commonsyms.h"
#include "maxsdk/atomarray.h"
#include "maxsdk/binbuf.h"
#include "maxsdk/jbox.h"
#include "maxsdk/buffer.h"

#endif
