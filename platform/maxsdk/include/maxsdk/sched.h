/* The main-thread queue (defer, defer_low, queue elements) and clocks.
 * The host runs both on its main thread between audio blocks; clocks follow the audio time. */
#ifndef MAXSDK_SCHED_H
#define MAXSDK_SCHED_H

#include "maxsdk/core.h"

MAXSDK_BEGIN_C

/* fn(ob, sym, argc, argv). defer runs at once on the main thread, else queues a copy of the
 * atoms; defer_low always queues. */
typedef void (*t_deferfn)(void* ob, t_symbol* s, short argc, t_atom* argv);
MAXSDK_API void* defer(void* ob, method fn, t_symbol* sym, short argc, t_atom* argv);
MAXSDK_API void* defer_low(void* ob, method fn, t_symbol* sym, short argc, t_atom* argv);
/* defer_medium always queues, in order with defer_low: a caller on the main thread also sees
 * its work run only when the queue is serviced. */
MAXSDK_API void* defer_medium(void* ob, method fn, t_symbol* sym, short argc, t_atom* argv);
MAXSDK_API void* defer_front(void* ob, method fn, t_symbol* sym, short argc, t_atom* argv);

/* fn(obj). Setting an element that is already pending does nothing. Safe on the audio thread. */
MAXSDK_API void* qelem_new(void* obj, method fn);
MAXSDK_API void qelem_set(void* q);
MAXSDK_API void qelem_unset(void* q);
MAXSDK_API void qelem_front(void* q);
MAXSDK_API void qelem_free(void* q);

/* fn(obj) on the main thread once the audio time reaches the due time. clock_delay and
 * clock_fdelay are safe on the audio thread (no lock, no allocation). Free with object_free. */
MAXSDK_API void* clock_new(void* obj, method fn);
MAXSDK_API void clock_delay(void* c, long ms);
MAXSDK_API void clock_fdelay(void* c, double ms);
MAXSDK_API void clock_set(void* c, long when);
MAXSDK_API void clock_fset(void* c, double when);
MAXSDK_API void clock_unset(void* c);
MAXSDK_API void clock_free(void* c);
MAXSDK_API long gettime(void);
MAXSDK_API void clock_getftime(double* time);
MAXSDK_API double gettime_forobject(void* x);

/* m(a) on the main thread when the host quits (maxhost: a signal that ends the run; its deferred
 * work then stops between two calls), before its objects are freed: each installed task runs
 * once. quittask_remove forgets a task not yet run. */
MAXSDK_API void quittask_install(method m, void* a);
MAXSDK_API void quittask_remove(method m, void* a);

MAXSDK_END_C

#endif
