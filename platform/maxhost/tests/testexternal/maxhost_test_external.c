/* maxhost.test~: a small signal external written directly against the runtime, used by the
 * host's tests and benchmark. Not a product.
 *
 * Box: maxhost.test~ [channels] [@gain g] [@mode plain|loud] [@values v...] [@mc 0|1] [@announce 0|1]
 * Outlets, left to right: one signal outlet per channel (or one multichannel outlet with @mc 1),
 * a float outlet, the dump outlet. Perform writes input * gain. Channels: 1 to 8, or to 4096 on
 * the multichannel outlet. With @announce 1 the dump outlet says "created" as soon as it exists,
 * before the outlets to its left. */
#include "maxsdk.h"

#include <stdio.h>
#include <string.h>

/* Holds one object's state, shared by its message handlers, its constructor and the audio thread.
   The constructor fixes channels, mc and announce before it builds the outlets. mtest_dsp64 then
   reports the signal setup and hands mtest_perform64 to the chain. Only pulse and blocks cross
   between threads while audio runs, through atomic operations: a handler sets pulse, perform takes
   it and schedules clock and qelem, and their callbacks do the output and posting. */
typedef struct mtest {
  t_pxobject ob;
  double gain;
  t_symbol* mode;
  t_atom_long channels;
  t_atom_long mc;
  t_atom_long announce;
  /* The size here must match the limit of 4 given to the values attribute in ext_main, which fills
     this array and valuescount. */
  double values[4];
  long valuescount;
  void* dumpout;
  void* fout;
  void* clock;
  void* qelem;
  long pulse;      /* set by "pulse", consumed by perform */
  long blocks;     /* blocks performed */
} t_mtest;

static t_class* mtest_class;

/* Runs on the audio thread, so it only computes, counts and schedules; it neither posts nor sends
   to an outlet. */
static void mtest_perform64(t_object* self, t_object* dsp64, double** ins, long numins, double** outs,
                            long numouts, long frames, long flags, void* userparam) {
  t_mtest* x = (t_mtest*)self;
  (void)dsp64;
  (void)flags;
  (void)userparam;
  for (long k = 0; k < numouts; ++k) {
    /* Outputs beyond the inputs wrap around: with 2 inputs and 4 outputs, outputs 0 to 3 read
       inputs 0, 1, 0, 1. The test for zero inputs avoids a modulo by zero and gives silence
       instead. */
    const double* in = numins > 0 ? ins[k % numins] : NULL;
    for (long i = 0; i < frames; ++i) outs[k][i] = in ? in[i] * x->gain : 0.0;
  }
  __atomic_add_fetch(&x->blocks, 1, __ATOMIC_RELAXED);
  /* Reading and clearing in one step means a pulse stored meanwhile is kept for the next block.
     Several pulses before one block give a single report. */
  if (__atomic_exchange_n(&x->pulse, 0, __ATOMIC_ACQ_REL)) {
    /* Results leave the audio thread through a clock and a queue element. */
    clock_fdelay(x->clock, 0);
    qelem_set(x->qelem);
  }
}

/* Called when the signal chain is built. It sends what the host passed to the dump outlet before
   adding perform, so the setup can be read from the output. */
static void mtest_dsp64(t_mtest* x, t_object* dsp64, short* count, double samplerate, long maxvectorsize,
                        long flags) {
  (void)flags;
  long nin = x->mc ? 1 : (long)x->channels;
  long nout = x->mc ? 1 : (long)x->channels;
  t_atom atoms[2 + 64];
  long n = 0;
  atom_setfloat(atoms + n++, samplerate);
  atom_setlong(atoms + n++, maxvectorsize);
  /* The counts list the inlets first, then the signal outlets. With 2 channels that is 4 counts
     after the rate and vector size, so n ends at 6; the bound of 66 is the size of atoms. */
  for (long i = 0; i < nin + nout && n < 66; ++i) atom_setlong(atoms + n++, count[i]);
  outlet_anything(x->dumpout, gensym("dsp64"), (short)n, atoms);
  n = 0;
  for (long i = 0; i < nin && n < 64; ++i) {
    /* Asks the dsp64 object how many channels arrive at each inlet. The answer travels back as a
       pointer-sized value, hence the casts. */
    long c = (long)(intptr_t)object_method(dsp64, gensym("getnuminputchannels"), x, (void*)(intptr_t)i);
    atom_setlong(atoms + n++, c);
  }
  outlet_anything(x->dumpout, gensym("inputchannels"), (short)n, atoms);
  /* The mode does not alter the sound: loud adds the same perform routine by sending dsp_add64 as
     a message, plain by calling the function. */
  if (x->mode == gensym("loud")) {
    object_method(dsp64, gensym("dsp_add64"), x, (method)mtest_perform64, (void*)0, (void*)0);
  } else {
    dsp_add64(dsp64, (t_object*)x, mtest_perform64, 0, NULL);
  }
}

/* Only outlet 0 can be multichannel, so any other index gets 0. */
static long mtest_multichanneloutputs(t_mtest* x, long index) {
  return index == 0 ? (long)x->channels : 0;
}

static void mtest_assist(t_mtest* x, void* b, long io, long index, char* s) {
  (void)b;
  /* Outlet numbers run from the left: with 2 channels, 0 and 1 are signals, 2 is the float outlet
     and 3 the dump outlet. */
  long signals = x->mc ? 1 : (long)x->channels;
  if (io == ASSIST_INLET) {
    snprintf(s, ASSIST_STRING_MAXSIZE, "(signal) input %ld", index + 1);
  } else if (index < signals) {
    snprintf(s, ASSIST_STRING_MAXSIZE, "(signal) output %ld", index + 1);
  } else {
    snprintf(s, ASSIST_STRING_MAXSIZE, index == signals ? "(float) values" : "dumpout");
  }
}

/* Clock callback, reached from a pulse with no delay or from mtest_later after ms milliseconds. It
   reports whether it runs on the main thread and how many blocks were performed so far. */
static void mtest_tock(t_mtest* x) {
  t_atom a[2];
  atom_setlong(a, systhread_ismainthread());
  atom_setlong(a + 1, __atomic_load_n(&x->blocks, __ATOMIC_RELAXED));
  outlet_anything(x->dumpout, gensym("tock"), 2, a);
}

static void mtest_qfn(t_mtest* x) { object_post(x, "queue element on the main thread: %ld", systhread_ismainthread()); }

/* Called through defer_low, which passes argc as a short, unlike the long of the A_GIMME handlers. */
static void mtest_deferred(t_mtest* x, t_symbol* s, short argc, t_atom* argv) {
  outlet_anything(x->dumpout, s, argc, argv);
}

static void mtest_anything(t_mtest* x, t_symbol* s, long argc, t_atom* argv) {
  outlet_anything(x->dumpout, s, (short)argc, argv);
}

static void mtest_int(t_mtest* x, t_atom_long n) { outlet_int(x->dumpout, n); }
static void mtest_float(t_mtest* x, double f) { outlet_float(x->fout, f); }
static void mtest_bang(t_mtest* x) { outlet_bang(x->dumpout); }

static void mtest_typed(t_mtest* x, t_atom_long a, double b, t_symbol* c, t_atom_long d) {
  t_atom atoms[4];
  atom_setlong(atoms, a);
  atom_setfloat(atoms + 1, b);
  atom_setsym(atoms + 2, c);
  atom_setlong(atoms + 3, d);
  outlet_anything(x->dumpout, gensym("typed"), 4, atoms);
}

static void mtest_order(t_mtest* x) {
  /* From right to left, as Max objects send. */
  outlet_anything(x->dumpout, gensym("right"), 0, NULL);
  outlet_float(x->fout, 0.5);
}

static void mtest_posts(t_mtest* x) {
  object_post(x, "a post %d", 1);
  object_warn(x, "a warning");
  object_error(x, "an error: %s", "details");
  object_bug(x, "a bug");
  post("no object %.2f", 0.25);
}

static void mtest_defer(t_mtest* x, t_symbol* s, long argc, t_atom* argv) {
  (void)s;
  defer_low(x, (method)mtest_deferred, gensym("deferred"), (short)argc, argv);
}

static void mtest_later(t_mtest* x, double ms) { clock_fdelay(x->clock, ms); }
/* The release store pairs with the exchange in perform, which picks the request up at the next
   block; with no DSP running it stays pending. */
static void mtest_pulse(t_mtest* x) { __atomic_store_n(&x->pulse, 1, __ATOMIC_RELEASE); }

static void mtest_version(t_mtest* x) { object_post(x, "maxversion %x", (unsigned)maxversion()); }

static void mtest_packet(t_mtest* x) {
  /* #bundle, time tag 1, then /a ,ifs 1 2.5 "hi" and /b with no arguments. */
  static const unsigned char bytes[] = {
      '#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1,
      0, 0, 0, 24, '/', 'a', 0, 0, ',', 'i', 'f', 's', 0, 0, 0, 0, 0, 0, 0, 1, 0x40, 0x20, 0, 0,
      'h', 'i', 0, 0,
      0, 0, 0, 8, '/', 'b', 0, 0, ',', 0, 0, 0};
  /* The packet is 56 bytes: a 16-byte header, a size field and 24 bytes for /a, a size field and 8
     bytes for /b. Its address is sent as an integer atom, and the static array keeps that address
     valid after the call. */
  t_atom a[2];
  atom_setlong(a, (t_atom_long)sizeof bytes);
  atom_setlong(a + 1, (t_atom_long)(intptr_t)bytes);
  outlet_anything(x->dumpout, gensym("FullPacket"), 2, a);
}

static void mtest_fullpacket(t_mtest* x, t_symbol* s, long argc, t_atom* argv) {
  /* Echo the packet: the bytes stay valid during this call. */
  outlet_anything(x->dumpout, s, (short)argc, argv);
}

static void mtest_open(t_mtest* x) {
  char name[MAX_FILENAME_CHARS] = "";
  char path[MAX_PATH_CHARS];
  short vol = 0;
  t_fourcc type = 0;
  t_fourcc text = MAXSDK_FOURCC('T', 'E', 'X', 'T');
  if (open_dialog(name, &vol, &type, &text, 1) != 0) {
    object_post(x, "open: cancelled");
  } else if (path_topathname(vol, name, path) == 0) {
    object_post(x, "open: %s", path);
  }
}

static void mtest_locate(t_mtest* x, t_symbol* s) {
  char name[MAX_PATH_CHARS];
  char path[MAX_PATH_CHARS];
  short vol = 0;
  t_fourcc type = 0;
  /* Works on a copy because the search may rewrite the name, and a symbol's text is shared by all
     its users. strncpy leaves no terminator when the text fills the buffer, so the next line sets
     one. */
  strncpy(name, s->s_name, sizeof name - 1);
  name[sizeof name - 1] = 0;
  if (locatefile_extended(name, &vol, &type, NULL, 0) == 0 && path_topathname(vol, name, path) == 0) {
    object_post(x, "found: %s", path);
  } else {
    object_post(x, "not found: %s", s->s_name);
  }
}

/* Each call passes something invalid on purpose: null handles, an unknown attribute, or the
   address of a field inside the object in place of an object. */
static void mtest_badcalls(t_mtest* x) {
  outlet_int(NULL, 1);
  object_attr_setlong(x, gensym("nosuchattr"), 1);
  object_post((t_object*)&x->gain, "posted with a pointer that is no object");
  clock_fdelay(NULL, 1);
  qelem_set(NULL);
  class_addmethod(NULL, (method)mtest_bang, "bang", A_NOTHING, 0);
}

/* Symbols are unique per name, so comparing pointers is enough. A refused value returns before the
   assignment and leaves the former mode in place. */
static t_max_err mtest_mode_set(t_mtest* x, void* attr, long argc, t_atom* argv) {
  (void)attr;
  t_symbol* s = argc > 0 ? atom_getsym(argv) : gensym("");
  if (s != gensym("plain") && s != gensym("loud")) {
    object_error(x, "mode must be plain or loud");
    return MAX_ERR_GENERIC;
  }
  x->mode = s;
  return MAX_ERR_NONE;
}

static void* mtest_new(t_symbol* s, long argc, t_atom* argv) {
  (void)s;
  t_mtest* x = (t_mtest*)object_alloc(mtest_class);
  if (x == NULL) return NULL;
  /* Gives a way to test failed creation: a box whose first argument is the word fail frees the
     object and returns null. */
  if (argc > 0 && atom_gettype(argv) == A_SYM && atom_getsym(argv) == gensym("fail")) {
    object_error(x, "refusing to be created");
    object_free(x);
    return NULL;
  }
  /* Defaults come before the box arguments and attributes are read, so those can replace them. */
  x->gain = 1.0;
  x->mode = gensym("plain");
  x->channels = 1;
  if (argc > 0 && (atom_gettype(argv) == A_LONG || atom_gettype(argv) == A_FLOAT)) x->channels = atom_getlong(argv);
  /* The class is registered with CLASS_FLAG_NEWDICTIONARY, so the arguments may carry a
     dictionary; otherwise the attributes are taken from the plain argument list. */
  t_dictionary* d = object_dictionaryarg(argc, argv);
  if (d != NULL) {
    long n = 0;
    t_symbol** keys = NULL;
    dictionary_getkeys(d, &n, &keys);
    for (long i = 0; i < n; ++i) {
      long ac = 0;
      t_atom* av = NULL;
      char* text = NULL;
      long size = 0;
      dictionary_getatoms(d, keys[i], &ac, &av);
      /* With text null and size 0, atom_gettext allocates the string, which must be freed on each
         pass of the loop. */
      atom_gettext(ac, av, &size, &text, 0);
      object_post(x, "dictionary %s: %s", keys[i]->s_name, text);
      sysmem_freeptr(text);
    }
    dictionary_freekeys(d, n, keys);
    attr_dictionary_check(x, d);
    attr_dictionary_process(x, d);
  } else {
    attr_args_process(x, (short)argc, argv);
  }
  /* Limits are applied after the attributes, since the upper one depends on mc: 100 becomes 8
     without it and stays 100 with it, while 0 becomes 1. */
  if (x->channels < 1) x->channels = 1;
  if (x->channels > (x->mc ? 4096 : 8)) x->channels = x->mc ? 4096 : 8;
  /* Max adds each new outlet to the left of the earlier ones, so creation runs from the dump
     outlet to the signals. Changing this order renumbers the outlets. */
  x->dumpout = outlet_new(x, NULL);
  object_obex_store(x, gensym("dumpout"), (t_object*)x->dumpout);
  if (x->announce) outlet_anything(x->dumpout, gensym("created"), 0, NULL);
  x->fout = floatout(x);
  if (x->mc) {
    z_dsp_setup(&x->ob, 1);
    x->ob.z_misc |= Z_NO_INPLACE | Z_MC_INLETS;
    outlet_new(x, "multichannelsignal");
  } else {
    z_dsp_setup(&x->ob, (long)x->channels);
    /* Keeps input and output buffers apart. Perform finishes one output before reading the input
       for the next, so a shared buffer could be overwritten before it is read. */
    x->ob.z_misc |= Z_NO_INPLACE;
    for (long i = 0; i < x->channels; ++i) outlet_new(x, "signal");
  }
  x->clock = clock_new(x, (method)mtest_tock);
  x->qelem = qelem_new(x, (method)mtest_qfn);
  return x;
}

static void mtest_free(t_mtest* x) {
  /* Must come first: it takes the object out of the signal chain, so perform can no longer use the
     clock and queue element freed below or change the count posted last. */
  z_dsp_free(&x->ob);
  /* The null checks cover an object refused in mtest_new before these members were created. */
  if (x->clock) object_free(x->clock);
  if (x->qelem) qelem_free(x->qelem);
  if (x->dumpout) object_post(x, "freed after %ld blocks", x->blocks);
}

MAXSDK_EXPORT void ext_main(void* r) {
  (void)r;
  common_symbols_init();
  t_class* c = class_new("maxhost.test~", (method)mtest_new, (method)mtest_free, sizeof(t_mtest), NULL,
                         A_GIMME, 0);
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  class_addmethod(c, (method)mtest_dsp64, "dsp64", A_CANT, 0);
  class_addmethod(c, (method)mtest_assist, "assist", A_CANT, 0);
  class_addmethod(c, (method)mtest_multichanneloutputs, "multichanneloutputs", A_CANT, 0);
  class_addmethod(c, (method)mtest_anything, "anything", A_GIMME, 0);
  class_addmethod(c, (method)mtest_fullpacket, "FullPacket", A_GIMME, 0);
  class_addmethod(c, (method)mtest_int, "int", A_LONG, 0);
  class_addmethod(c, (method)mtest_float, "float", A_FLOAT, 0);
  class_addmethod(c, (method)mtest_bang, "bang", 0);
  /* The first three arguments are required; the fourth is optional and arrives as 0 when left out. */
  class_addmethod(c, (method)mtest_typed, "typed", A_LONG, A_FLOAT, A_SYM, A_DEFLONG, 0);
  class_addmethod(c, (method)mtest_order, "order", 0);
  class_addmethod(c, (method)mtest_posts, "posts", 0);
  class_addmethod(c, (method)mtest_defer, "defer", A_GIMME, 0);
  class_addmethod(c, (method)mtest_later, "later", A_FLOAT, 0);
  class_addmethod(c, (method)mtest_pulse, "pulse", 0);
  class_addmethod(c, (method)mtest_version, "version", 0);
  class_addmethod(c, (method)mtest_packet, "packet", 0);
  class_addmethod(c, (method)mtest_open, "open", 0);
  class_addmethod(c, (method)mtest_locate, "locate", A_SYM, 0);
  class_addmethod(c, (method)mtest_badcalls, "badcalls", 0);

  CLASS_ATTR_DOUBLE(c, "gain", 0, t_mtest, gain);
  CLASS_ATTR_FILTER_CLIP(c, "gain", 0, 10);
  CLASS_ATTR_LABEL(c, "gain", 0, "Output Gain");
  CLASS_ATTR_DEFAULT(c, "gain", 0, "1");
  CLASS_ATTR_SYM(c, "mode", 0, t_mtest, mode);
  CLASS_ATTR_ACCESSORS(c, "mode", NULL, mtest_mode_set);
  CLASS_ATTR_DEFAULT(c, "mode", 0, "plain");
  /* Opaque to the user, as are mc and announce: mtest_new reads them once to build the outlets,
     and a later change would not match what exists. */
  CLASS_ATTR_LONG(c, "channels", ATTR_SET_OPAQUE_USER, t_mtest, channels);
  CLASS_ATTR_DOUBLE_VARSIZE(c, "values", 0, t_mtest, values, valuescount, 4);
  CLASS_ATTR_LONG(c, "mc", ATTR_SET_OPAQUE_USER | ATTR_SET_DEFER_LOW, t_mtest, mc);
  CLASS_ATTR_STYLE(c, "mc", 0, "onoff");
  CLASS_ATTR_LONG(c, "announce", ATTR_SET_OPAQUE_USER, t_mtest, announce);

  /* Adds the standard signal methods, so it has to precede registration. */
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  mtest_class = c;
}
