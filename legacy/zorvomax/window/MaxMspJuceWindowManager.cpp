/*
 * Puts a JUCE component into a native window on behalf of a Max object. Public requests store
 * their values in the manager and, where the window or component must change, queue a static step
 * that carries the manager's address in its first atom. When the step runs, fromAtom looks that
 * address up in a process-wide set guarded by a mutex, and only a manager found there goes on to
 * show, hide, resize or destroy. The constructor enters the manager into the set and the
 * destructor takes it out; Release comes before deletion, while owner and component still exist.
 */
#include "MaxMspJuceWindowManager.h"

#include "ZorvoMaxAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>
#include <set>

namespace legacy {

namespace {

// The managers alive in the process: a step queued before its manager was released finds it
// missing here and does nothing.
std::mutex& windowManagersMutex() {
    // A local static is built on first use, so a manager made during static initialisation of
    // another source would still find it ready.
    static std::mutex mutex;
    return mutex;
}
std::set<const MaxMspJuceWindowManager*>& windowManagersAlive() {
    // Read and changed only with windowManagersMutex held. The entries are compared as addresses,
    // so a stale pointer can be looked up without being followed.
    static std::set<const MaxMspJuceWindowManager*> alive;
    return alive;
}

constexpr const char* kNoDisplayText = "no display: windows cannot be opened";

}  // namespace

MaxMspJuceWindowManager::MaxMspJuceWindowManager(t_object* owner, juce::Component* component, bool resizeable)
    : owner_(owner), component_(component), title_(gensym("window")), resizeable_(resizeable ? 1 : 0) {
    (void)reserved_;
    std::lock_guard<std::mutex> lock(windowManagersMutex());
    // From here on fromAtom accepts this address. The native window is not made yet; that waits
    // for the first show.
    windowManagersAlive().insert(this);
}

MaxMspJuceWindowManager::~MaxMspJuceWindowManager() {
    {
        // The manager leaves the set first, so a step still queued finds nothing. The inner scope
        // frees this mutex before destroyNow waits for JUCE's message lock; holding both could
        // block against a message thread that is waiting in fromAtom.
        std::lock_guard<std::mutex> lock(windowManagersMutex());
        windowManagersAlive().erase(this);
    }
    if (window_ != nullptr) destroyNow();
}

// The pointer is not followed here, only searched for in the set, because the manager may have
// been deleted since the step was queued.
MaxMspJuceWindowManager* MaxMspJuceWindowManager::fromAtom(const t_atom* atom) {
    if (atom == nullptr || atom_gettype(atom) != A_OBJ) return nullptr;
    auto* manager = static_cast<MaxMspJuceWindowManager*>(atom_getobj(atom));
    std::lock_guard<std::mutex> lock(windowManagersMutex());
    return windowManagersAlive().count(manager) != 0 ? manager : nullptr;
}

void MaxMspJuceWindowManager::queue(method step, short argc, t_atom* atoms) {
    // Release clears owner_, so requests made after it queue nothing.
    if (owner_ != nullptr) defer_medium(owner_, step, nullptr, argc, atoms);
}

void MaxMspJuceWindowManager::SetWindowTitle(const char* title) {
    // A null title becomes an empty one. The symbol is kept even with no window open, since
    // CreateNativeWindow takes the title from it.
    title_ = gensym(title != nullptr ? title : "");
    if (window_ != nullptr) SetWindowTextA(window_, title_->s_name);
}

void MaxMspJuceWindowManager::changeWindowTopLeftPoint(long top, long left) {
    if (moveable_ != 0) {
        top_ = top;
        left_ = left;
        t_atom atom;
        atom_setobj(&atom, this);
        // The queued step only checks its atoms. The corner takes effect through top_ and left_,
        // which CreateNativeWindow reads, so an open window stays where it is.
        queue(reinterpret_cast<method>(&MaxMspJuceWindowManager::changeWindowTopLeftPoint_deferred), 1, &atom);
    } else if (top != top_ || left != left_) {
        object_warn(owner_, "this window is not moveable");
    }
}

// The casts cut off the fraction toward zero: 100.7 and 200.2 become 100 and 200.
void MaxMspJuceWindowManager::changeWindowTopLeftPoint(float top, float left) {
    changeWindowTopLeftPoint(static_cast<long>(top), static_cast<long>(left));
}

void MaxMspJuceWindowManager::SetVisible_deferred(bool visible) {
    if (component_ == nullptr || owner_ == nullptr) return;
    t_atom atoms[2];
    atom_setobj(&atoms[0], this);
    atom_setlong(&atoms[1], visible == true ? 1 : 0);
    queue(reinterpret_cast<method>(&MaxMspJuceWindowManager::ShowStep), 2, atoms);
}

void MaxMspJuceWindowManager::Close_deferred() {
    t_atom atom;
    atom_setobj(&atom, this);
    queue(reinterpret_cast<method>(&MaxMspJuceWindowManager::HideStep), 1, &atom);
}

void MaxMspJuceWindowManager::Destroy_deferred() {
    if (window_ == nullptr) return;
    // On the main thread the window is gone when this returns, which SetResizeable relies on to
    // rebuild; from another thread it is still there until DestroyStep runs.
    if (systhread_ismainthread()) {
        destroyNow();
        return;
    }
    t_atom atom;
    atom_setobj(&atom, this);
    queue(reinterpret_cast<method>(&MaxMspJuceWindowManager::DestroyStep), 1, &atom);
}

// The component is taken off the desktop while its parent window still exists, because destroying
// the parent first would also destroy the child window under JUCE. Clearing window_ makes a second
// call do nothing, as when the destructor follows Release.
void MaxMspJuceWindowManager::destroyNow() {
    if (window_ == nullptr) return;
    ShowWindow(window_, SW_HIDE);
    if (component_ != nullptr) {
        const juce::MessageManagerLock lock;
        component_->removeFromDesktop();
    }
    DestroyWindow(window_);
    window_ = nullptr;
}

void MaxMspJuceWindowManager::Release() {
    // Runs before the pointers are cleared, because destroyNow needs component_ to detach it.
    // Afterwards a queued show, hide or resize stops at the null component, even before the
    // manager is deleted.
    destroyNow();
    owner_ = nullptr;
    component_ = nullptr;
}

void MaxMspJuceWindowManager::CreateNativeWindow(bool visible) {
    if (window_ != nullptr || component_ == nullptr) return;
    if (!Win32IsDisplayAvailable()) {
        object_error(owner_, "%s", kNoDisplayText);
        return;
    }
    // Held to the end of the method, because JUCE requires the message lock for component changes
    // made off its message thread.
    const juce::MessageManagerLock lock;
    component_->removeFromDesktop();
    component_->setVisible(false);
    const int width = component_->getWidth();
    const int height = component_->getHeight();
    // Left goes in as x and top as y, so the initial corner is x 800, y 50. The frame sizes are
    // added to the outer size so that the area inside the frame keeps the component's size.
    window_ = CreateWindowExA(WS_EX_ACCEPTFILES, MAKEINTATOM(0x8002), title_->s_name,
                              WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX,
                              static_cast<int>(left_), static_cast<int>(top_), width + kWin32FrameWidth,
                              height + kWin32FrameHeight, nullptr, nullptr, nullptr, nullptr);
    // window_ stays null here, so the next show tries again; the component is left hidden and off
    // the desktop.
    if (window_ == nullptr) {
        object_error(owner_, "couldnt create native window !");
        return;
    }
    ShowWindow(window_, SW_SHOWNORMAL);
    void* const parent = Win32GetNativeHandle(window_);
    component_->setBounds(0, 0, width, height);
    component_->addToDesktop(0, parent);
    component_->setVisible(visible);
    component_->toFront(true);
    component_->setOpaque(true);
    // Attached a second time, so that the child takes its place inside the shown frame.
    component_->removeFromDesktop();
    component_->setVisible(false);
    component_->setSize(width, height);
    component_->addToDesktop(0, parent);
    component_->setBounds(0, 0, width, height);
    component_->setVisible(visible);
}

// An existing window is reused, and the component is attached again only if it has left the
// desktop. `visible` goes to the component alone: the frame is shown either way, and hide() is
// what hides it.
void MaxMspJuceWindowManager::show(bool visible) {
    if (component_ == nullptr) return;
    if (window_ != nullptr) {
        if (!component_->isOnDesktop()) component_->addToDesktop(0, Win32GetNativeHandle(window_));
        ShowWindow(window_, SW_SHOWNORMAL);
        component_->setVisible(visible);
        component_->toFront(true);
    } else {
        CreateNativeWindow(visible);
    }
}

// The window is kept, so the next show brings back the same one.
void MaxMspJuceWindowManager::hide() {
    if (component_ == nullptr || window_ == nullptr) return;
    ShowWindow(window_, SW_HIDE);
    component_->setVisible(false);
}

void MaxMspJuceWindowManager::ShowStep(t_object* owner, t_symbol*, short argc, t_atom* argv) {
    if (argc != 2 || argv == nullptr) return;
    // A null address is reported as an error, while an address no longer in the set is passed over
    // in silence: that is the normal end of a step whose manager was deleted.
    if (atom_gettype(&argv[0]) == A_OBJ && atom_getobj(&argv[0]) == nullptr) {
        object_error(owner, "No MaxMspJuceWindowManager");
        return;
    }
    if (MaxMspJuceWindowManager* manager = fromAtom(&argv[0])) manager->show(zorvomax_atom_istrue(&argv[1]));
}

void MaxMspJuceWindowManager::HideStep(t_object* owner, t_symbol*, short argc, t_atom* argv) {
    if (argc != 1 || argv == nullptr) return;
    if (atom_gettype(&argv[0]) == A_OBJ && atom_getobj(&argv[0]) == nullptr) {
        object_error(owner, "No MaxMspJuceWindowManager");
        return;
    }
    if (MaxMspJuceWindowManager* manager = fromAtom(&argv[0])) manager->hide();
}

void MaxMspJuceWindowManager::DestroyStep(t_object*, t_symbol*, short argc, t_atom* argv) {
    if (argc != 1 || argv == nullptr) return;
    if (MaxMspJuceWindowManager* manager = fromAtom(&argv[0])) manager->destroyNow();
}

void MaxMspJuceWindowManager::changeWindowTopLeftPoint_deferred(t_object* owner, t_symbol*, short argc, t_atom* argv) {
    if (argc != 1 || argv == nullptr) {
        object_bug(owner, "invalid number of arguments in changeWindowTopLeftPoint_deferred : %d", int(argc));
        return;
    }
    if (atom_gettype(&argv[0]) != A_OBJ || atom_getobj(&argv[0]) == nullptr)
        object_error(owner, "No MaxMspJuceWindowManager");
}

// `force` skips only the same-size test: 300 by 200 asked of a 300 by 200 component queues a step
// only when forced. It does not override a window that is not resizeable.
void MaxMspJuceWindowManager::changeWindowSize(long width, long height, bool force) {
    if (component_ == nullptr) return;
    const bool differs = width != component_->getWidth() || height != component_->getHeight();
    if (resizeable_ != 0) {
        if (!differs && !force) return;
        t_atom atoms[3];
        atom_setobj(&atoms[0], this);
        atom_setlong(&atoms[1], width);
        atom_setlong(&atoms[2], height);
        queue(reinterpret_cast<method>(&MaxMspJuceWindowManager::changeWindowSizeForJuceComponent_deferred), 3, atoms);
    } else if (differs) {
        object_warn(owner_, "this window is not resizeable");
    }
}

void MaxMspJuceWindowManager::changeWindowSizeForJuceComponent_deferred(t_object* owner, t_symbol*, short argc,
                                                                        t_atom* argv) {
    if (argc != 3 || argv == nullptr) {
        object_bug(owner, "invalid number of arguments in changeWindowSizeForJuceComponent_deferred : %d", int(argc));
        return;
    }
    if (atom_gettype(&argv[0]) != A_OBJ || atom_getobj(&argv[0]) == nullptr) {
        object_error(owner, "No MaxMspJuceWindowManager");
        return;
    }
    MaxMspJuceWindowManager* manager = fromAtom(&argv[0]);
    // The window is tested when the step runs, not when it was queued. A size queued before the
    // first show is applied and the new window takes it; one queued after that show finds the
    // window and is dropped.
    if (manager == nullptr || manager->component_ == nullptr || manager->window_ != nullptr) return;
    manager->component_->setSize(static_cast<int>(atom_getlong(&argv[1])), static_cast<int>(atom_getlong(&argv[2])));
}

void MaxMspJuceWindowManager::SetResizeable(bool resizeable) {
    const char flag = resizeable ? 1 : 0;
    if (window_ == nullptr) {
        resizeable_ = flag;
    } else if (flag != resizeable_) {
        // Destroying comes before the show, so that show finds no window and creates one. Called
        // on the main thread, this leaves no window until the queued show runs.
        Destroy_deferred();
        resizeable_ = flag;
        SetVisible_deferred(true);
    }
}

void MaxMspJuceWindowManager::Open(float& top, float& left, bool visible) {
    // With a window present, even a hidden one, the stored corner is reset, so the caller gets 0 0
    // and a later rebuild starts there unless a new corner is set. With no window the stored
    // values are returned, 50 and 800 at first.
    if (window_ != nullptr) top_ = left_ = 0;
    SetVisible_deferred(visible);
    top = static_cast<float>(top_);
    left = static_cast<float>(left_);
}

void MaxMspJuceWindowManager::Close(float& top, float& left) {
    if (window_ != nullptr) top_ = left_ = 0;
    Close_deferred();
    top = static_cast<float>(top_);
    left = static_cast<float>(left_);
}

}  // namespace legacy
