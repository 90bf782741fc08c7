// User-interface boxes, patcher views with a canvas of their own, image surfaces drawn into them,
// attachments and notifications between objects, and linked lists.
#include "Runtime.h"
#include "maxsdk_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

// Paints boxes into canvases held in memory and keeps track of which objects listen to which.
// paintBox whitens a view, notes the box's corner and calls the box's paint method; that method
// draws through the view's graphics context, which jgraphics_image_surface_draw maps back to the
// view, and patcherViewPixels copies the result out. Clients, name spaces, views and redraw counts
// share one mutex-guarded registry, from which forgetAttachments removes an object. The linked
// lists are separate and hold plain pointers.
struct maxsdk_jgraphics {
  int unused;
};

// Describes pixels owned by the caller, who must keep them alive as long as the surface. The
// stride is in bytes and may exceed 4 * width.
struct maxsdk_jsurface {
  const unsigned char* data;
  int width, height, stride;
};

struct maxsdk_linklist {
  std::vector<void*> items;
};

namespace maxsdk {

namespace {

struct PatcherView {
  t_object ob;
  bool locked = false;
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // premultiplied 0xAARRGGBB
  // Carries no state: its address alone identifies the view in viewOfGraphics.
  maxsdk_jgraphics graphics{};
  // The box being painted and its corner in the view, while paintBox runs.
  t_object* paintingBox = nullptr;
  double originX = 0, originY = 0;
};

void patcherViewFree(t_object* x) { delete reinterpret_cast<PatcherView*>(x); }

ClassImpl* patcherViewClass() {
  static ClassImpl* cls = internalClass("patcherview", patcherViewFree);
  return cls;
}

// Returns null for anything but a live patcher view, without posting an error.
PatcherView* asView(const void* v) {
  if (!isLive(v) || rawInstance(v)->cls != patcherViewClass()) return nullptr;
  return static_cast<PatcherView*>(const_cast<void*>(v));
}

PatcherView* viewOfGraphics(const t_jgraphics* g);

struct Client {
  void* client;
};

struct Attachments {
  // Guards every member below. It is not recursive, so it must be released before calling a
  // client's method or another function that locks it.
  std::mutex mutex;
  std::map<void*, std::vector<Client>> clients;  // server -> its clients
  // One entry per server, so the latest registration replaces the name space for all its clients.
  std::map<void*, t_symbol*> names;               // server -> its name space
  std::vector<PatcherView*> views;
  std::map<void*, long> redraws;                  // box -> jbox_redraw calls
};

Attachments& attachments() {
  // Never destroyed, so objects freed during program exit can still reach it.
  static Attachments* a = new Attachments;
  return *a;
}

// Compares addresses without reading through g, so a null or foreign context simply finds no view.
PatcherView* viewOfGraphics(const t_jgraphics* g) {
  Attachments& a = attachments();
  std::lock_guard lock(a.mutex);
  for (PatcherView* v : a.views)
    if (&v->graphics == g) return v;
  return nullptr;
}

// Premultiplied "over": dst × (255 − alpha) / 255 + src, two channels at a time.
std::uint32_t blendOver(std::uint32_t dst, std::uint32_t src) {
  const std::uint32_t alpha = src >> 24;
  if (alpha == 255) return src;
  if (alpha == 0) return dst;
  const std::uint32_t inverse = 255 - alpha;
  // Each 16-bit lane holds one channel's product. Adding 128 and then the lane's own high byte
  // divides by 255 with rounding: for a channel of 255 and inverse 127, 32385 becomes 32513, then
  // 32640, whose high byte is 127. A lane peaks at 65151, so nothing carries into its neighbour.
  std::uint32_t rb = (dst & 0x00ff00ffu) * inverse + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
  std::uint32_t ag = ((dst >> 8) & 0x00ff00ffu) * inverse + 0x00800080u;
  // Alpha and green were shifted down before the product, so their results already sit in the
  // right bytes and need only the mask.
  ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
  // Plain addition can't overflow a channel as long as the source is premultiplied: its channel is
  // at most alpha, and the scaled one at most 255 - alpha.
  return src + rb + ag;
}

}  // namespace

// Removes x in every role it may have: server, client, box or view. An entry left behind would
// pass to a later object allocated at the same address.
void forgetAttachments(t_object* x) {
  Attachments& a = attachments();
  std::lock_guard lock(a.mutex);
  a.clients.erase(x);
  a.names.erase(x);
  a.redraws.erase(x);
  for (auto& [server, list] : a.clients)
    list.erase(std::remove_if(list.begin(), list.end(), [x](const Client& c) { return c.client == x; }), list.end());
  // x may be of any class; the cast serves only to compare addresses.
  a.views.erase(std::remove(a.views.begin(), a.views.end(), reinterpret_cast<PatcherView*>(x)), a.views.end());
}

// Looks for a client first, so setting an attribute nobody listens to sends nothing. The
// notification goes out after the lock is released, because a client may attach or detach in
// response.
void notifyAttributeModified(void* x, t_object* attr) {
  bool any = false;
  {
    Attachments& a = attachments();
    std::lock_guard lock(a.mutex);
    auto it = a.clients.find(x);
    any = it != a.clients.end() && !it->second.empty();
  }
  if (any) object_notify(x, gensym("attr_modified"), attr);
}

// Works on a copy of the client list, so handlers can change attachments while it runs. Their
// results are ignored.
t_max_err notifyClients(void* x, t_symbol* msg, void* data) {
  std::vector<Client> list;
  t_symbol* name = nullptr;
  {
    Attachments& a = attachments();
    std::lock_guard lock(a.mutex);
    auto it = a.clients.find(x);
    if (it != a.clients.end()) list = it->second;
    auto n = a.names.find(x);
    name = n != a.names.end() ? n->second : gensym("");
  }
  for (const Client& c : list) {
    // An earlier handler may have freed this client since the list was copied.
    if (!isLive(c.client)) continue;
    method fn = object_getmethod(c.client, gensym("notify"));
    if (fn == nullptr) continue;
    using Notify = t_max_err (*)(void*, t_symbol*, t_symbol*, void*, void*);
    reinterpret_cast<Notify>(fn)(c.client, name, msg, x, data);
  }
  return MAX_ERR_NONE;
}

}  // namespace maxsdk

using namespace maxsdk;

namespace maxsdk::host {

t_object* newPatcherView(bool locked, int width, int height) {
  auto* v = new PatcherView;
  registerObject(&v->ob, patcherViewClass());
  v->locked = locked;
  // Both sides are at least 1, so the canvas is never empty, and at most 16384, which limits it to
  // 1 GiB of pixels.
  v->width = std::clamp(width, 1, 16384);
  v->height = std::clamp(height, 1, 16384);
  v->pixels.assign(size_t(v->width) * size_t(v->height), 0xffffffffu);
  Attachments& a = attachments();
  std::lock_guard lock(a.mutex);
  a.views.push_back(v);
  return &v->ob;
}

void freePatcherView(t_object* view) {
  if (asView(view) == nullptr) return;
  // Clients hear of the end while the view is still live; notify_free refuses an object that is
  // already gone.
  notify_free(view);
  object_free(view);
}

bool setPatcherViewLocked(t_object* view, bool locked) {
  PatcherView* v = asView(view);
  if (v == nullptr) return false;
  v->locked = locked;
  return true;
}

bool paintBox(t_object* box, t_object* view) {
  PatcherView* v = asView(view);
  method paint = isLive(box) ? object_getmethod(box, gensym("paint")) : nullptr;
  if (v == nullptr || paint == nullptr) return false;
  t_rect r{};
  jbox_get_rect_for_view(box, view, &r);
  // The whole canvas is wiped, so a view shows only the box painted last.
  std::fill(v->pixels.begin(), v->pixels.end(), 0xffffffffu);
  v->paintingBox = box;
  // Boxes draw relative to their own corner: with the box at 10, 20, a drawing at 5, 5 lands on
  // canvas pixel 15, 25.
  v->originX = r.x;
  v->originY = r.y;
  reinterpret_cast<void (*)(void*, t_object*)>(paint)(box, view);
  v->paintingBox = nullptr;
  return true;
}

bool patcherViewPixels(t_object* view, t_rect area, std::vector<std::uint32_t>& pixels, int& width, int& height) {
  PatcherView* v = asView(view);
  if (v == nullptr) return false;
  // Clamps before converting, since turning a double beyond int's range into an int is undefined.
  // NaN and infinities give the low bound.
  auto within = [](double value, int low, int high) {
    return std::isfinite(value) ? int(std::clamp(value, double(low), double(high))) : low;
  };
  const int x0 = within(area.x, 0, v->width), y0 = within(area.y, 0, v->height);
  // Using x0 as the low bound keeps the width from going negative. In a view 100 wide, x 90 and
  // width 20 give 90 to 100, so 10 columns; a width of -5 gives none.
  const int x1 = within(area.x + area.width, x0, v->width);
  const int y1 = within(area.y + area.height, y0, v->height);
  width = x1 - x0;
  height = y1 - y0;
  pixels.clear();
  for (int y = y0; y < y1; ++y)
    pixels.insert(pixels.end(), v->pixels.begin() + (size_t(y) * size_t(v->width) + size_t(x0)),
                  v->pixels.begin() + (size_t(y) * size_t(v->width) + size_t(x1)));
  return true;
}

long boxRedraws(t_object* box) {
  Attachments& a = attachments();
  std::lock_guard lock(a.mutex);
  auto it = a.redraws.find(box);
  return it != a.redraws.end() ? it->second : 0;
}

}  // namespace maxsdk::host

extern "C" {

t_max_err jbox_initclass(t_class* c, long flags) {
  if (c == nullptr) return MAX_ERR_INVALID_PTR;
  c->c_flags |= flags;
  // The attribute treats the rectangle as an array of four doubles, in the order x, y, width,
  // height.
  class_addattr(c, attr_offset_array_new("patching_rect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         calcoffset(t_jbox, b_patching_rect)));
  return MAX_ERR_NONE;
}

t_max_err jbox_new(t_jbox* b, long flags, long argc, t_atom* argv) {
  if (b == nullptr) return MAX_ERR_INVALID_PTR;
  b->b_flags = flags;
  b->b_patching_rect = t_rect{0, 0, 100, 100};
  if (t_dictionary* d = object_dictionaryarg(argc, argv)) {
    long n = 0;
    t_atom* atoms = nullptr;
    // A list of fewer than four values is ignored as a whole, leaving the 100 by 100 default.
    if (dictionary_getatoms(d, gensym("patching_rect"), &n, &atoms) == MAX_ERR_NONE && n >= 4) {
      double* values[4] = {&b->b_patching_rect.x, &b->b_patching_rect.y, &b->b_patching_rect.width,
                           &b->b_patching_rect.height};
      for (int i = 0; i < 4; ++i) *values[i] = atom_getfloat(&atoms[i]);
    }
  }
  return MAX_ERR_NONE;
}

void jbox_ready(t_jbox* b) {
  if (b != nullptr) b->b_ready = 1;
}

// Paints nothing; it only counts the request, which boxRedraws reports.
void jbox_redraw(t_jbox* b) {
  if (b == nullptr) return;
  Attachments& a = attachments();
  std::lock_guard lock(a.mutex);
  ++a.redraws[b];
}

void jbox_free(t_jbox* b) {
  if (b != nullptr) b->b_ready = 0;
}

t_max_err jbox_notify(t_jbox*, t_symbol*, t_symbol*, void*, void*) { return MAX_ERR_NONE; }

t_max_err jbox_get_rect_for_view(t_object* box, t_object* patcherview, t_rect* rect) {
  if (box == nullptr || rect == nullptr || asView(patcherview) == nullptr) return MAX_ERR_INVALID_PTR;
  // The rectangle is an attribute anyone can set: non-finite values read as 0, the rest within
  // a million pixels.
  const t_rect& stored = reinterpret_cast<t_jbox*>(box)->b_patching_rect;
  // The finite test is needed because clamp lets NaN through. The limit keeps the corner small
  // enough for the conversion to int when drawing.
  auto sane = [](double v) { return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0.0; };
  *rect = t_rect{sane(stored.x), sane(stored.y), sane(stored.width), sane(stored.height)};
  return MAX_ERR_NONE;
}

// The context belongs to the view and ends with it, so the caller must not free it.
t_jgraphics* patcherview_get_jgraphics(t_object* patcherview) {
  PatcherView* v = asView(patcherview);
  return v != nullptr ? &v->graphics : nullptr;
}

char patcherview_get_locked(t_object* patcherview) {
  PatcherView* v = asView(patcherview);
  return v != nullptr && v->locked ? 1 : 0;
}

t_jsurface* jgraphics_image_surface_create_for_data(unsigned char* data, t_jgraphics_format format, int width,
                                                    int height, int stride, method, void*) {
  // The stride check also rules out negative strides, so rows always run forward through the data.
  if (data == nullptr || format != JGRAPHICS_FORMAT_ARGB32 || width <= 0 || height <= 0 || stride < 4 * width)
    return nullptr;
  return new maxsdk_jsurface{data, width, height, stride};
}

void jgraphics_image_surface_draw(t_jgraphics* g, t_jsurface* s, t_rect src, t_rect dest) {
  PatcherView* v = viewOfGraphics(g);
  if (v == nullptr || s == nullptr) return;
  // The rectangle that lies inside both the surface and the canvas, then row by row.
  int sx0 = int(src.x), sy0 = int(src.y);
  int dx0 = int(v->originX + dest.x), dy0 = int(v->originY + dest.y);
  // Nothing is scaled: pixels are copied one to one over the smaller of the two sizes.
  int w = int(std::min(src.width, dest.width)), h = int(std::min(src.height, dest.height));
  // Skips the part left of or above either image. With dx0 at -10 and sx0 at 0, the shift is 10:
  // reading starts at source column 10, writing at canvas column 0, and the width shrinks by 10.
  const int shiftX = std::max({0, -sx0, -dx0}), shiftY = std::max({0, -sy0, -dy0});
  sx0 += shiftX, dx0 += shiftX, w -= shiftX;
  sy0 += shiftY, dy0 += shiftY, h -= shiftY;
  // Trims the right edge. The width or height may turn out zero or negative when nothing overlaps,
  // and then the loops don't run.
  w = std::min({w, s->width - sx0, v->width - dx0});
  h = std::min({h, s->height - sy0, v->height - dy0});
  for (int row = 0; row < h; ++row) {
    const unsigned char* in = s->data + size_t(sy0 + row) * size_t(s->stride) + size_t(sx0) * 4;
    std::uint32_t* out = v->pixels.data() + size_t(dy0 + row) * size_t(v->width) + size_t(dx0);
    for (int col = 0; col < w; ++col) {
      std::uint32_t pixel;
      // Copied bytewise because the caller's data need not be aligned for 32-bit reads.
      std::memcpy(&pixel, in + size_t(col) * 4, 4);
      out[col] = (pixel >> 24) == 255 ? pixel : blendOver(out[col], pixel);
    }
  }
}

void jgraphics_surface_destroy(t_jsurface* s) { delete s; }

void* object_attach_byptr(void* client, void* server) {
  if (!isLive(client) || !isLive(server)) return nullptr;
  Attachments& a = attachments();
  std::lock_guard lock(a.mutex);
  std::vector<Client>& list = a.clients[server];
  // Attaching twice keeps a single entry, so one notification is sent and one detach is enough.
  if (std::none_of(list.begin(), list.end(), [client](const Client& c) { return c.client == client; }))
    list.push_back({client});
  return server;
}

// The lock ends before the attach, which takes the same mutex and would otherwise deadlock.
void* object_attach_byptr_register(void* client, void* server, t_symbol* name_space) {
  {
    Attachments& a = attachments();
    std::lock_guard lock(a.mutex);
    a.names[server] = name_space;
  }
  return object_attach_byptr(client, server);
}

// Fails only if the server has no client list; a client missing from an existing list still gives
// success.
t_max_err object_detach_byptr(void* client, void* server) {
  Attachments& a = attachments();
  std::lock_guard lock(a.mutex);
  auto it = a.clients.find(server);
  if (it == a.clients.end()) return MAX_ERR_GENERIC;
  it->second.erase(std::remove_if(it->second.begin(), it->second.end(),
                                  [client](const Client& c) { return c.client == client; }),
                   it->second.end());
  return MAX_ERR_NONE;
}

// Announces the end of x but doesn't free it. Clients are told before the list is erased, as
// notifyClients reads that list.
t_max_err notify_free(t_object* x) {
  if (!isLive(x)) return MAX_ERR_INVALID_PTR;
  notifyClients(x, gensym("free"), nullptr);
  Attachments& a = attachments();
  std::lock_guard lock(a.mutex);
  a.clients.erase(x);
  return MAX_ERR_NONE;
}

t_linklist* linklist_new(void) { return new maxsdk_linklist; }
// Returns the new item's index, so the first append gives 0; a null list gives -1.
t_atom_long linklist_append(t_linklist* x, void* o) {
  if (x == nullptr) return -1;
  x->items.push_back(o);
  return t_atom_long(x->items.size()) - 1;
}
t_atom_long linklist_getsize(t_linklist* x) { return x != nullptr ? t_atom_long(x->items.size()) : 0; }
// A null result can mean a bad index or a stored null pointer.
void* linklist_getindex(t_linklist* x, long index) {
  return x != nullptr && index >= 0 && size_t(index) < x->items.size() ? x->items[size_t(index)] : nullptr;
}
t_atom_long linklist_objptr2index(t_linklist* x, void* p) {
  if (x == nullptr) return -1;
  auto it = std::find(x->items.begin(), x->items.end(), p);
  return it == x->items.end() ? -1 : t_atom_long(it - x->items.begin());
}
// Removes the first match only and leaves the object itself alone. Later items move down one
// index, which matters when removing inside a loop.
long linklist_chuckobject(t_linklist* x, void* o) {
  if (x == nullptr) return 0;
  auto it = std::find(x->items.begin(), x->items.end(), o);
  if (it == x->items.end()) return 0;
  x->items.erase(it);
  return 1;
}
// Frees the list but not the objects it points to.
void linklist_chuck(t_linklist* x) { delete x; }

}  // extern "C"
