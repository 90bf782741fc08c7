// Console posts and the line sink that prints them with the outlet messages.
#include "Runtime.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace {

// A line printed while an object is being created waits until the creation is over: an outlet
// created later goes to the left of the ones before it, so an outlet line names its outlet's
// final position only then (its position counted from the right does not change).
struct HeldLine {
  std::string text;
  const void* owner = nullptr; // the sending object for an outlet line, else null
  long index = 0;              // the outlet's position when the line was printed
  // Outlets to the right of this one when the line was printed; it stays valid as outlets are
  // added on the left.
  long fromRight = 0;
};

// State shared by all printing threads; the mutex guards every other field here.
struct Output {
  std::mutex mutex;
  maxsdk::host::LineSink sink;
  maxsdk::host::PostHook postHook;
  // Lines are held while this is above zero. It is a count, so that a creation inside another does
  // not release the outer one's lines.
  int holdDepth = 0;
  std::vector<HeldLine> held;
};

// The outlet whose message the calling thread is printing (set by OutletLineScope).
thread_local const void* currentOwner = nullptr;
// This and the next value have meaning only while currentOwner is set.
thread_local long currentIndex = 0;
thread_local long currentFromRight = 0;

// Call with o.mutex held, which keeps lines from different threads whole. The sink therefore runs
// under the mutex and must not print through emitLine or replace itself, as both lock it again.
void print(Output& o, std::string_view line) {
  if (o.sink) {
    o.sink(line);
    return;
  }
  // A string_view need not end in a null character, so the length is passed rather than using
  // puts.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

Output& output() {
  // Never deleted, so code that prints during static destruction still finds it.
  static Output* instance = new Output;
  return *instance;
}

// Numbers are formatted in the C locale whatever the process locale says.
locale_t cLocale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

const char* kindWord(maxsdk::PostKind kind) {
  switch (kind) {
    case maxsdk::PostKind::Post: return "post";
    case maxsdk::PostKind::Warn: return "warn";
    case maxsdk::PostKind::Error: return "error";
    case maxsdk::PostKind::Bug: return "bug";
  }
  return "post";
}

} // namespace

namespace maxsdk {

std::string vformat(const char* fmt, va_list args) {
  if (fmt == nullptr) return "(null format)";
  // uselocale changes the calling thread only. It keeps 0.5 from being printed as "0,5" when the
  // process runs in a locale with a decimal comma.
  locale_t previous = uselocale(cLocale());
  char buffer[1024];
  va_list copy;
  // vsnprintf uses up the list it is given, and a long text needs a second pass, so the first
  // works on a copy.
  va_copy(copy, args);
  int length = std::vsnprintf(buffer, sizeof buffer, fmt, copy);
  va_end(copy);
  std::string text;
  if (length < 0) {
    text = "(format error)";
  } else if (size_t(length) < sizeof buffer) {
    text.assign(buffer, size_t(length));
  } else {
    // The length leaves out the terminating null: 1023 characters still fit the buffer, 1024 come
    // here. The extra byte takes the terminator and is then cut off.
    text.resize(size_t(length) + 1);
    std::vsnprintf(text.data(), text.size(), fmt, args);
    text.resize(size_t(length));
  }
  uselocale(previous);
  return text;
}

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = vformat(fmt, args);
  va_end(args);
  return text;
}

// Builds "kind class: text", shows it to the hook, then emits it. The hook sees the line at once
// even when emitLine holds it back.
void postLine(PostKind kind, const void* object, const std::string& text) {
  std::string line = kindWord(kind);
  line += ' ';
  line += classNameOf(object);
  line += ": ";
  line += text;
  host::PostHook hook;
  {
    Output& o = output();
    std::lock_guard lock(o.mutex);
    // Copied so that the hook runs without the mutex and may itself post or set another hook.
    hook = o.postHook;
  }
  if (hook) hook(static_cast<const t_object*>(object), line);
  host::emitLine(line);
}

// A dead object is replaced by null before postLine asks for its class name.
void runtimeError(const void* object, const char* caller, const std::string& text) {
  postLine(PostKind::Error, isLive(object) ? object : nullptr, std::string(caller) + ": " + text);
}

OutletLineScope::OutletLineScope(const void* owner, long index, long count) {
  currentOwner = owner;
  currentIndex = index;
  // The first of three outlets gets 3 - 1 - 0 = 2.
  currentFromRight = count - 1 - index;
}

// Clearing the owner is enough, since releaseLines renumbers only lines that have one.
OutletLineScope::~OutletLineScope() { currentOwner = nullptr; }

// Calls nest, and each needs its own releaseLines. The hold covers lines from every thread, not
// just the caller's.
void holdLines() {
  Output& o = output();
  std::lock_guard lock(o.mutex);
  ++o.holdDepth;
}

void releaseLines() {
  Output& o = output();
  std::vector<HeldLine> held;
  {
    std::lock_guard lock(o.mutex);
    // A release without a hold does nothing; otherwise only the outermost one goes on to print.
    if (o.holdDepth == 0 || --o.holdDepth > 0) return;
    // Taken out under the mutex and printed after it is released, because emitLine locks it again.
    held.swap(o.held);
  }
  for (HeldLine& line : held) {
    std::string const prefix = host::outletPrefix(line.index);
    // The owner may have been freed since, and a line printed inside the scope need not be an
    // outlet line; both are printed unchanged.
    if (line.owner != nullptr && isLive(line.owner) && line.text.rfind(prefix, 0) == 0) {
      long const count = long(rawInstance(line.owner)->outlets.size());
      if (line.fromRight < count) {
        // A line from the only outlet has index 0 and fromRight 0. If two more outlets follow,
        // count is 3 and the line is renumbered to 3 - 1 - 0 = 2.
        line.text = host::outletPrefix(count - 1 - line.fromRight) + line.text.substr(prefix.size());
      }
    }
    host::emitLine(line.text);
  }
}

} // namespace maxsdk

namespace maxsdk::host {

// An empty sink sends lines back to stdout.
void setLineSink(LineSink sink) {
  Output& o = output();
  std::lock_guard lock(o.mutex);
  o.sink = std::move(sink);
}

// A postLine that has already copied the previous hook may still call it after this returns.
void setPostHook(PostHook hook) {
  Output& o = output();
  std::lock_guard lock(o.mutex);
  o.postHook = std::move(hook);
}

void emitLine(std::string_view line) {
  Output& o = output();
  std::lock_guard lock(o.mutex);
  if (o.holdDepth > 0) {
    // The outlet's position is stored with the line because the scope that set it is over by the
    // time the line is released.
    o.held.push_back({std::string(line), currentOwner, currentIndex, currentFromRight});
    return;
  }
  print(o, line);
}

} // namespace maxsdk::host

namespace {

// Null means a post without an object and passes quietly. A pointer that is not live costs an
// extra error line naming the caller, and the text is still posted.
void postVa(maxsdk::PostKind kind, const void* x, const char* caller, const char* fmt, va_list args) {
  if (x != nullptr && !maxsdk::isLive(x)) {
    maxsdk::runtimeError(nullptr, caller, "not a live object; posting without it");
    x = nullptr;
  }
  maxsdk::postLine(kind, x, maxsdk::vformat(fmt, args));
}

} // namespace

extern "C" {

void post(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  postVa(maxsdk::PostKind::Post, nullptr, "post", fmt, args);
  va_end(args);
}

void cpost(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  postVa(maxsdk::PostKind::Post, nullptr, "cpost", fmt, args);
  va_end(args);
}

void object_post(void* x, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  postVa(maxsdk::PostKind::Post, x, "object_post", fmt, args);
  va_end(args);
}

void object_warn(void* x, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  postVa(maxsdk::PostKind::Warn, x, "object_warn", fmt, args);
  va_end(args);
}

void object_error(void* x, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  postVa(maxsdk::PostKind::Error, x, "object_error", fmt, args);
  va_end(args);
}

void object_error_obtrusive(void* x, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  postVa(maxsdk::PostKind::Error, x, "object_error_obtrusive", fmt, args);
  va_end(args);
}

void object_bug(void* x, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  postVa(maxsdk::PostKind::Bug, x, "object_bug", fmt, args);
  va_end(args);
}

void postatom(const t_atom* a) {
  if (a == nullptr) {
    maxsdk::runtimeError(nullptr, "postatom", "null atom");
    return;
  }
  maxsdk::postLine(maxsdk::PostKind::Post, nullptr, maxsdk::host::formatAtom(*a));
}

void postargs(long ac, const t_atom* av) {
  // A null list is refused only with a positive count; with zero atoms it goes on to the
  // formatter.
  if (ac > 0 && av == nullptr) {
    maxsdk::runtimeError(nullptr, "postargs", "null atoms");
    return;
  }
  maxsdk::postLine(maxsdk::PostKind::Post, nullptr, maxsdk::host::formatAtoms(ac, av));
}

} // extern "C"
