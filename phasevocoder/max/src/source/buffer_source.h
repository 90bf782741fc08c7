// The sound source of the buffer-playing modes: a buffer~ of a given name or, when there is none,
// a track of the container instance of that name (tesk/tesk_binding.h). The source is resolved
// anew at every block, so a buffer~ or container made, removed or replaced under the name is
// followed from one block to the next.
// Threads: naming, the check and notifications on the main thread; retain, the geometry queries
// and release on the audio thread, within one block.
#pragma once

#include "tesk/tesk_binding.h"

#include "maxsdk.h"

namespace pvmax {

struct BufferSource {
  t_object* owner = nullptr;           // the object whose errors are posted
  t_symbol* bufferName = nullptr;      // name of the source
  t_buffer_ref* bufferRef = nullptr;   // owned
  t_buffer_obj* bufferObject = nullptr; // the buffer~ of the current block
  bool bufferLocked = false;           // its samples are locked for the current block
  TeskSt* container = nullptr;         // the container bound by name
  t_symbol* trackName = nullptr;       // attribute "audio"
  t_atom_long bufferIndex = 1;         // attribute "bufferindex": container buffer, from 1
  TeskTrkSt* track = nullptr;          // retained container track of the current block
  double sourceRate = 0;               // Hz of the source last found; 0 when none was found
  float* samples = nullptr;            // the current block's samples, frame-major, or null
  // Asks the owner to re-create its kernel (main thread) after a change of the source's rate.
  void (*requestReinit)(void* context) = nullptr;
  void* reinitContext = nullptr;
};

// No name, no reference, track "audio", buffer 1, rate 0.
void bufferSourceInit(BufferSource& s, t_object* owner, void (*requestReinit)(void*), void* context);
// Names the source (null: none, and the reference is freed). A named source whose rate is found
// above 0 and differs from the last one posts "tmx buffer sample rate change: old -> new", keeps
// the new rate and requests a re-initialisation.
void bufferSourceSet(BufferSource& s, t_symbol* name);
// Finds the source: a buffer~ of the name first, else the container's track (`buffer` and
// `track` receive what was found or null; `container` holds the container, bound by name). The
// track comes back retained when `track` is given (released at once otherwise). Returns the
// source's rate in Hz, 0 when nothing was found.
double bufferSourceResolve(BufferSource& s, t_buffer_obj** buffer, TeskSt** container,
                           TeskTrkSt** track);
// Posts an error when there is no source to find; returns whether one was found.
bool bufferSourceCheck(BufferSource& s);
// Start of a block: resolves and locks the samples; 1 when there are samples, 0 otherwise.
int bufferSourceRetain(BufferSource& s);
// End of a block: unlocks the buffer~ or gives the track back.
void bufferSourceRelease(BufferSource& s);
// Geometry of the current block's source (0 without one).
long bufferSourceFrames(const BufferSource& s);
long bufferSourceChannels(const BufferSource& s);
// The owner's "notify" method: passed to the buffer~ reference when there is one.
t_max_err bufferSourceNotify(BufferSource& s, t_symbol* sender, t_symbol* msg, void* from, void* data);
// The "set" message: a first atom that is a symbol names the source.
void bufferSourceSetMessage(BufferSource& s, long ac, const t_atom* av);
// The "bufferindex" setter: one number, values below 1 become 1.
void bufferSourceSetIndex(BufferSource& s, long ac, const t_atom* av);
// The owner goes away: the name is cleared and the reference freed.
void bufferSourceFree(BufferSource& s);

} // namespace pvmax
