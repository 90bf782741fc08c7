/* Host version, threads and locks. */
#ifndef MAXSDK_SYSTEM_H
#define MAXSDK_SYSTEM_H

#include "maxsdk/core.h"

MAXSDK_BEGIN_C

/* The host's version word, e.g. 0x812 for 8.1.2 (the host may set bit 0x4000 too). */
MAXSDK_API short maxversion(void);

MAXSDK_API long systhread_ismainthread(void);
MAXSDK_API long systhread_istimerthread(void);
MAXSDK_API long systhread_isaudiothread(void);
MAXSDK_API long isr(void); /* true on the audio thread */

MAXSDK_API long systhread_mutex_new(t_systhread_mutex* pmutex, long flags);
MAXSDK_API long systhread_mutex_free(t_systhread_mutex pmutex);
MAXSDK_API long systhread_mutex_lock(t_systhread_mutex pmutex);
MAXSDK_API long systhread_mutex_unlock(t_systhread_mutex pmutex);
MAXSDK_API long systhread_mutex_trylock(t_systhread_mutex pmutex);
#define SYSTHREAD_MUTEX_NORMAL 0
#define SYSTHREAD_MUTEX_RECURSIVE 2

/* Critical regions; a null region is the process-wide one. Recursive. */
MAXSDK_API void critical_new(t_critical* x);
MAXSDK_API void critical_enter(t_critical x);
MAXSDK_API void critical_exit(t_critical x);
MAXSDK_API void critical_free(t_critical x);
MAXSDK_API short critical_tryenter(t_critical x);

MAXSDK_END_C

#endif
