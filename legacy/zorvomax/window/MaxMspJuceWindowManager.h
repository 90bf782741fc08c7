#pragma once
// The native window in which an older GUI external shows its JUCE component, outside the patcher.
// The manager creates the window on the first show, puts the component into it as a child, shows,
// hides and finally destroys it, and keeps the title, the top-left corner and the moveable and
// resizeable flags that the external's window attributes set. Requests may come from any thread:
// they store fields and queue steps (defer_medium with the owner object), which run on the main
// thread (JUCE's message thread). Steps queued for an owner that is freed are dropped by the host,
// and a step that names a released manager does nothing.

#include <maxsdk.h>

#include <win32window.h>

namespace juce {
class Component;
}

namespace legacy {

class MaxMspJuceWindowManager {
public:
    MaxMspJuceWindowManager(t_object* owner, juce::Component* component, bool resizeable);
    ~MaxMspJuceWindowManager();
    MaxMspJuceWindowManager(const MaxMspJuceWindowManager&) = delete;
    MaxMspJuceWindowManager& operator=(const MaxMspJuceWindowManager&) = delete;

    void SetMoveable(bool moveable) { moveable_ = moveable ? 1 : 0; }
    void SetWindowTitle(const char* title);
    // The corner (pixels) used when the window is next created; refused with a warning when the
    // window is not moveable and the corner differs.
    void changeWindowTopLeftPoint(long top, long left);
    void changeWindowTopLeftPoint(float top, float left);
    void SetVisible_deferred(bool visible);
    void Close_deferred();
    // Hides and destroys the native window (on the main thread; from another thread the
    // destruction is queued).
    void Destroy_deferred();
    // Destroys the window and forgets the owner and the component; the owner deletes the manager next.
    void Release();
    void CreateNativeWindow(bool visible);

    // A new size of the component: applied while no native window exists (the next window takes
    // it); refused with a warning when the window is not resizeable.
    void changeWindowSize(long width, long height, bool force);
    // Changing the flag while a window exists rebuilds the window (shown).
    void SetResizeable(bool resizeable);
    // Show (visible) or hide the window and give back the stored corner, top then left.
    void Open(float& top, float& left, bool visible);
    void Close(float& top, float& left);

    // Deferred steps, with the host's deferred-call signature (owner, selector, atoms).
    static void ShowStep(t_object* owner, t_symbol* s, short argc, t_atom* argv);
    static void HideStep(t_object* owner, t_symbol* s, short argc, t_atom* argv);
    static void DestroyStep(t_object* owner, t_symbol* s, short argc, t_atom* argv);
    static void changeWindowTopLeftPoint_deferred(t_object* owner, t_symbol* s, short argc, t_atom* argv);
    static void changeWindowSizeForJuceComponent_deferred(t_object* owner, t_symbol* s, short argc, t_atom* argv);

    HWND GetNativeWindow() const { return window_; }
    long GetTop() const { return top_; }
    long GetLeft() const { return left_; }
    t_symbol* GetTitle() const { return title_; }
    bool IsMoveable() const { return moveable_ != 0; }
    bool IsResizeable() const { return resizeable_ != 0; }
    juce::Component* GetComponent() const { return component_; }
    t_object* GetOwner() const { return owner_; }

private:
    // The manager named by the first atom when it is still alive, else null.
    static MaxMspJuceWindowManager* fromAtom(const t_atom* atom);
    void queue(method step, short argc, t_atom* atoms);
    void show(bool visible);
    void hide();
    void destroyNow();

    HWND window_ = nullptr;
    long top_ = 50;
    long left_ = 800;
    t_object* owner_;
    juce::Component* component_;
    t_symbol* title_;
    char moveable_ = 1;
    char resizeable_;
    long reserved_ = 0;
};

}  // namespace legacy
