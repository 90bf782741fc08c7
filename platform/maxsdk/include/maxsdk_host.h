// The host side of the Max runtime stand-in: what a host (maxhost, tests, benchmarks) needs to
// load externals, create objects, deliver messages, run the DSP chain and the main-thread queue.
// Externals never include this header.
#pragma once

#include "maxsdk.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace maxsdk::host {

struct Settings {
  double sampleRate = 44100.0;
  long blockSize = 64;
  short maxVersion = 0x812;
  std::vector<std::string> searchPaths;
};

// Applies the settings and makes the calling thread the main thread.
MAXSDK_API void configure(const Settings& settings);
MAXSDK_API const Settings& settings();

// ---- Output: every outlet message and console post becomes one line.
using LineSink = std::function<void(std::string_view line)>;
// Replaces the destination of the lines (default: standard output, flushed per line).
MAXSDK_API void setLineSink(LineSink sink);
MAXSDK_API void emitLine(std::string_view line);
// Called for every message sent out of an outlet, on the sending thread; returns true when it
// has printed the message itself (the default line is then not printed).
using OutletHook = std::function<bool(long outletIndex, t_object* owner, t_symbol* selector, long ac,
                                      const t_atom* av)>;
MAXSDK_API void setOutletHook(OutletHook hook);
// Called for every console post (object_post, object_error, post, ...), on the posting thread,
// with the object it names (null for none) and its line, before the line is printed: for tests
// that tell two objects of one class apart, or the thread that posted.
using PostHook = std::function<void(const t_object* owner, std::string_view line)>;
MAXSDK_API void setPostHook(PostHook hook);
// "outlet K: " + selector and atoms: the prefix of outlet lines.
MAXSDK_API std::string outletPrefix(long outletIndex);

// ---- Message-box text.
// Parses text into atoms (numbers, symbols, "quoted symbols", commas, semicolons, $ arguments).
MAXSDK_API bool parseText(std::string_view text, std::vector<t_atom>& atoms, std::string& error);
// Writes atoms so that parseText reads them back as the same atoms.
MAXSDK_API std::string formatAtoms(long ac, const t_atom* av);
MAXSDK_API std::string formatAtom(const t_atom& atom);
// Shortest text that reads back as the same double; whole values end with '.' ("2.").
MAXSDK_API std::string formatFloat(double value);

// ---- Externals and objects.
struct LoadedClass {
  t_class* cls = nullptr;
  std::string error; // set when cls is null
};
// Loads EXTERNAL (a class name looked up in externalsDir as "<name>.so", or a path to a shared
// object), calls its entry point once and returns the class it registered.
MAXSDK_API LoadedClass loadExternal(const std::string& external, const std::string& externalsDir);
// Creates an instance from box atoms; builds the creation dictionary for classes that ask for it.
// `savedBox`, a box dictionary an earlier object of the class filled when the patcher was saved
// ("appendtodictionary"), is the box dictionary "#D" names while the constructor runs (the box
// text's attributes still come from the text); it is not taken over.
MAXSDK_API t_object* newObject(t_class* cls, const std::vector<t_atom>& boxAtoms, std::string& error,
                               t_dictionary* savedBox = nullptr);
MAXSDK_API void freeObject(t_object* x);

// Delivers a message to inlet `inlet` (0 = left), as a patch cord would. Posts "doesn't
// understand" and the like itself; returns false only when the inlet does not exist.
MAXSDK_API bool sendMessage(t_object* x, long inlet, t_symbol* s, long ac, t_atom* av);
// Turns message atoms into selector + arguments ("int", "float", "list" for leading numbers).
MAXSDK_API bool sendAtoms(t_object* x, long inlet, const std::vector<t_atom>& atoms);
MAXSDK_API long inletCount(t_object* x);
MAXSDK_API long outletCount(t_object* x);
// Assistance text of an inlet or outlet, when the object has an "assist" method.
MAXSDK_API std::optional<std::string> assist(t_object* x, bool inlet, long index);
// A double-click on the object's box in a locked patcher: calls its "dblclick" method. False
// when it has none.
MAXSDK_API bool doubleClick(t_object* x);
// What the object told the parameter system: the type code of object_parameter_init (-1 when
// never called) and the (item, value) pairs of object_parameter_setinfo in call order.
struct ParameterRecord {
  long type = -1;
  std::vector<std::pair<long, long>> info;
};
MAXSDK_API ParameterRecord parameterRecord(t_object* x);
// Frees a dictionary with the atom arrays and dictionaries its entries hold, as the owner of a
// saved box dictionary or of a pattr value does.
MAXSDK_API void freeDictionaryTree(t_dictionary* d);
// One line per entry, in order: the key path (nested dictionaries' keys joined by spaces), then
// the atoms as a message box writes them.
MAXSDK_API std::vector<std::string> dictionaryLines(t_dictionary* d);
// The object's attributes in the order its class declared them: "NAME: TYPE VALUES" (no values
// for a write-only attribute), then "NAME min: V" and "NAME max: V" for a clip filter and
// "NAME KEY: ATOMS" for each attribute-attribute (label, style, enumvals, default, ...).
MAXSDK_API std::vector<std::string> attributeLines(t_object* x);
// Called for every object_notify, on the notifying thread.
using NotifyHook = std::function<void(t_object* sender, t_symbol* message)>;
MAXSDK_API void setNotifyHook(NotifyHook hook);

// ---- DSP.
class DspChain {
public:
  virtual ~DspChain() = default;
  virtual long numInputs() const = 0;   // channel buffers handed to perform
  virtual long numOutputs() const = 0;
  // ins[numInputs()], outs[numOutputs()] of blockSize frames each. Runs every perform routine.
  virtual void perform(double** ins, double** outs) = 0;
  // The same with `frames` frames each, which may differ from the block size DSP started with
  // (a host fault, for tests of that case: 64-bit perform routines are handed `frames`). False,
  // running nothing, for a chain of 32-bit perform routines, whose block length was fixed when
  // DSP started.
  virtual bool perform(double** ins, double** outs, long frames) = 0;
};
struct DspRequest {
  // Channel count of the cord into each signal inlet (0 = not connected).
  std::vector<long> inletCordChannels;
  bool outletsConnected = false;
};
struct DspLayout {
  long signalInlets = 0;
  bool multichannelInlets = false;
  std::vector<long> outletChannels; // per signal outlet, left to right
};
MAXSDK_API DspLayout dspLayout(t_object* x);
// Switches DSP on (calls "dsp64"); null with `error` set when the object cannot run.
MAXSDK_API std::unique_ptr<DspChain> startDsp(t_object* x, const DspRequest& request,
                                              std::string& error);
MAXSDK_API void stopDsp(t_object* x);
// Enables or disables a signal object as a patcher's enable switch would: sets its z_disabled
// flag, which perform routines read on the audio thread. False for objects without DSP.
MAXSDK_API bool setDspEnabled(t_object* x, bool enabled);

// ---- Threads and time.
MAXSDK_API void setAudioThread(bool isAudioThread); // marks the calling thread
MAXSDK_API std::int64_t samplesElapsed();
MAXSDK_API void advanceSamples(std::int64_t frames); // audio time; any thread
MAXSDK_API double nowMs();
// True when the main thread has work now: queued items or a clock due. Lock-free.
MAXSDK_API bool mainThreadWorkDue();
// Runs due clocks, then queued items, until nothing is left; returns how many ran.
MAXSDK_API long serviceMainThread();
// A test serviceMainThread makes before each clock and queued item (for instance, whether a
// signal asked the host to end): when it holds, the host quits (the quit tasks installed so far
// run, quittask_install), the rest stays queued and due, and the call returns. Null (the
// default): never. Set once, before any service.
MAXSDK_API void setServiceStop(bool (*stop)());

// ---- File dialogs: answers consumed in order by the next dialogs (nullopt = cancel).
MAXSDK_API void pushDialogAnswer(std::optional<std::string> path);

// ---- Patcher views: a canvas (premultiplied 0xAARRGGBB, white) in which boxes are painted.
MAXSDK_API t_object* newPatcherView(bool locked, int width, int height);
// Tells the view's clients ("free") and frees it.
MAXSDK_API void freePatcherView(t_object* view);
MAXSDK_API bool setPatcherViewLocked(t_object* view, bool locked);
// Clears the canvas and calls the box's "paint" method; false when the box has none.
MAXSDK_API bool paintBox(t_object* box, t_object* view);
// The canvas pixels inside the area, row by row.
MAXSDK_API bool patcherViewPixels(t_object* view, t_rect area, std::vector<std::uint32_t>& pixels, int& width,
                                  int& height);
// How often the box asked to be painted again (jbox_redraw).
MAXSDK_API long boxRedraws(t_object* box);

// ---- buffer~ objects (maxsdk/buffer.h), main thread.
// Makes the buffer~ `name`: `channels` (1 to 1024) interleaved channels of `frames` frames at
// `sampleRate` Hz (finite, above 0), copied from `interleaved` (null: silence). A buffer~ of the
// same name is replaced (freed). References to the name hear "globalsymbol_binding". Null with
// `error` set on bad arguments.
MAXSDK_API t_object* newBuffer(t_symbol* name, long channels, long frames, double sampleRate,
                               const float* interleaved, std::string& error);
// The buffer~ of that name, or null. A buffer~ is freed with object_free; references to its name
// then hear "globalsymbol_unbinding".
MAXSDK_API t_object* findBuffer(t_symbol* name);
// Non-zero while a block holds the buffer~ (buffer_locksamples without its unlock).
MAXSDK_API long bufferLocks(t_object* buffer);

} // namespace maxsdk::host
