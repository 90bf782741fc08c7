/*
 * Follows a named sound source from one audio block to the next and keeps its holds balanced.
 * Setting a name resolves it once on the spot to compare rates, and retain resolves it again for
 * each block, storing the object found, the samples and the rate in the shared BufferSource. The
 * geometry queries read what retain stored, so they belong between retain and release. Release
 * then undoes the one hold the block took, a buffer~ lock or a retained track.
 */
#include "source/buffer_source.h"

#include <climits>

namespace pvmax {

// Overwrites the whole struct without freeing a reference already in it, so it is meant for a
// source that holds none.
void bufferSourceInit(BufferSource& s, t_object* owner, void (*requestReinit)(void*), void* context) {
  s = BufferSource{};
  s.owner = owner;
  s.trackName = gensym("audio");
  s.requestReinit = requestReinit;
  s.reinitContext = context;
}

void bufferSourceFree(BufferSource& s) {
  s.bufferName = nullptr;
  if (s.bufferRef != nullptr) object_free(s.bufferRef);
  s.bufferRef = nullptr;
  s.container = nullptr;
}

void bufferSourceSet(BufferSource& s, t_symbol* name) {
  if (name == nullptr) {
    bufferSourceFree(s);
    return;
  }
  s.bufferName = name;
  if (s.bufferRef != nullptr) {
    buffer_ref_set(s.bufferRef, name);
  } else {
    s.bufferRef = buffer_ref_new(s.owner, name);
  }
  double rate = bufferSourceResolve(s, nullptr, nullptr, nullptr);
  // A name that finds nothing gives rate 0, which neither posts nor replaces the last rate. The
  // new rate is stored before the request, so the callback already sees it.
  if (rate > 0 && rate != s.sourceRate) {
    post("tmx buffer sample rate change: %f -> %f", s.sourceRate, rate);
    s.sourceRate = rate;
    if (s.requestReinit != nullptr) s.requestReinit(s.reinitContext);
  }
}

double bufferSourceResolve(BufferSource& s, t_buffer_obj** buffer, TeskSt** container,
                           TeskTrkSt** track) {
  TeskSt* tesk = container != nullptr ? *container : nullptr;
  t_buffer_obj* found = s.bufferRef != nullptr ? buffer_ref_getobject(s.bufferRef) : nullptr;
  TeskTrkSt* trk = nullptr;
  double rate = 0;
  if (found != nullptr) {
    rate = buffer_getsamplerate(found);
  } else if (teskRef_connect(&tesk, s.owner, s.bufferName) == 0 && tesk != nullptr) {
    int trackIndex = tesk_getTrackIndex(tesk, s.trackName);
    // Counts from 1 outside and from 0 in the container: 3 becomes 2. Values above INT_MAX give
    // INT_MAX - 1, so the cast cannot overflow.
    int bufferIndex = s.bufferIndex > INT_MAX ? INT_MAX - 1 : int(s.bufferIndex - 1);
    trk = tesk_getTrack(tesk, bufferIndex, trackIndex);
    if (trk != nullptr) {
      rate = trk->sampleRate;
      // The rate has been read by now; with no place to hand the track to, its retain must be
      // undone here.
      if (track == nullptr) {
        teskTrk_release(trk);
        trk = nullptr;
      }
    }
  }
  // The track place is always written: a track held from an earlier block must not be given
  // back twice.
  if (track != nullptr) *track = trk;
  if (buffer != nullptr) *buffer = found;
  if (container != nullptr) *container = tesk;
  return rate;
}

bool bufferSourceCheck(BufferSource& s) {
  if (s.bufferName == nullptr || s.bufferRef == nullptr) {
    object_error(s.owner, "no buffer~ nor tesk");
    return false;
  }
  if (buffer_ref_exists(s.bufferRef)) return true;
  // A container bound earlier must not answer for a name that no longer has one.
  s.container = nullptr;
  teskRef_set(&s.container, s.owner, s.bufferName);
  if (s.container == nullptr) {
    object_error(s.owner, "cannot find buffer~ nor Tesk named \"%s\"", s.bufferName->s_name);
    return false;
  }
  return true;
}

// Release must follow even when this returns 0: a track whose data is null has still been
// retained.
int bufferSourceRetain(BufferSource& s) {
  s.samples = nullptr;
  s.bufferLocked = false;
  s.sourceRate = bufferSourceResolve(s, &s.bufferObject, &s.container, &s.track);
  if (s.bufferObject != nullptr) {
    s.samples = buffer_locksamples(s.bufferObject);
    s.bufferLocked = s.samples != nullptr;
  } else if (s.track != nullptr) {
    s.samples = s.track->data;
  }
  return s.samples != nullptr ? 1 : 0;
}

void bufferSourceRelease(BufferSource& s) {
  s.samples = nullptr;
  if (s.bufferObject != nullptr) {
    // Only a lock that was taken is given back (an empty buffer~ gives no samples to lock).
    if (s.bufferLocked) buffer_unlocksamples(s.bufferObject);
    s.bufferLocked = false;
  } else if (s.track != nullptr) {
    teskTrk_release(s.track);
    // Clearing the track keeps a second release from giving it back again.
    s.track = nullptr;
  }
}

long bufferSourceFrames(const BufferSource& s) {
  if (s.bufferObject != nullptr) return long(buffer_getframecount(s.bufferObject));
  if (s.track != nullptr) return s.track->size;
  return 0;
}

long bufferSourceChannels(const BufferSource& s) {
  if (s.bufferObject != nullptr) return long(buffer_getchannelcount(s.bufferObject));
  if (s.track != nullptr) return s.track->width;
  return 0;
}

t_max_err bufferSourceNotify(BufferSource& s, t_symbol* sender, t_symbol* msg, void* from, void* data) {
  if (s.bufferRef == nullptr) return MAX_ERR_NONE;
  return buffer_ref_notify(s.bufferRef, sender, msg, from, data);
}

void bufferSourceSetMessage(BufferSource& s, long ac, const t_atom* av) {
  if (ac < 1 || av == nullptr || atom_gettype(av) != A_SYM) {
    object_error(s.owner, "missing or invalid argument for set");
    return;
  }
  bufferSourceSet(s, atom_getsym(av));
}

void bufferSourceSetIndex(BufferSource& s, long ac, const t_atom* av) {
  if (ac < 1 || av == nullptr || (atom_gettype(av) != A_LONG && atom_gettype(av) != A_FLOAT)) {
    object_error(s.owner, "missing or invalid argument for bufferindex attribute");
    return;
  }
  // A float atom is truncated, so 2.7 selects buffer 2. The new index takes effect at the next
  // resolve.
  t_atom_long index = atom_getlong(av);
  s.bufferIndex = index < 1 ? 1 : index;
}

} // namespace pvmax
