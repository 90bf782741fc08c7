#pragma once
// A JUCE component shown inside the object's own patcher box: rendered into an offscreen ARGB
// image whose pixels the host draws through an image surface (no copy), fed with the box's mouse
// events, kept at the box's size, and rendered again on request (coalesced by a queue element).
// The object record begins with the host's box header followed by these fields. Main thread.

#include <maxsdk.h>

namespace juce {
class Component;
class Image;
}  // namespace juce

namespace legacy {

struct zorvomax_jbox {
    t_linklist* views;  // patcher views the box was painted in (the object is attached to each)
    char registered;    // attached to its own notifications under "box"
    juce::Image* image;
    t_jsurface* surface;  // over image's pixels
    t_critical lock;      // guards the exchange of image and surface
    float mouseDownX, mouseDownY;
    t_atom_long mouseDownTime;  // JUCE milliseconds
    juce::Component* component;  // owned by the object
    char square;
    void* redraw;  // queue element: render, then jbox_redraw
    juce::Component* hovered;
};

// The record's start as the embedding sees it.
struct zorvomax_jbox_object {
    t_jbox box;
    zorvomax_jbox jbox;
};

// "paint", "notify", the eight mouse methods, and a new box's size 256 x 128.
void zorvomax_jbox_addmethods(t_class* c);
bool zorvomax_jbox_setup(t_object* x, juce::Component* component);
void zorvomax_jbox_free(t_object* x);
void zorvomax_jbox_request_redraw(t_object* x);
void zorvomax_jbox_set_square(t_object* x, bool square);

void zorvomax_jbox_render(t_object* x);
void zorvomax_jbox_fit(t_object* x, t_object* view);
void zorvomax_jbox_paint(t_object* x, t_object* view);
t_max_err zorvomax_jbox_notify(t_object* x, t_symbol* s, t_symbol* msg, void* sender, void* data);
void zorvomax_jbox_redraw(t_object* x);
// Host modifier bits to JUCE modifier flags.
int zorvomax_jbox_convert_modifiers(long modifiers);
void zorvomax_jbox_front_controls(juce::Component* component);

void zorvomax_jbox_mousedown(t_object* x, t_object* view, t_pt pt, long modifiers);
void zorvomax_jbox_mousedrag(t_object* x, t_object* view, t_pt pt, long modifiers);
void zorvomax_jbox_mouseenter(t_object* x, t_object* view, t_pt pt, long modifiers);
void zorvomax_jbox_mouseleave(t_object* x, t_object* view, t_pt pt, long modifiers);
void zorvomax_jbox_mousemove(t_object* x, t_object* view, t_pt pt, long modifiers);
void zorvomax_jbox_mouseup(t_object* x, t_object* view, t_pt pt, long modifiers);
void zorvomax_jbox_mousewheel(t_object* x, t_object* view, t_pt pt, long modifiers, double dx, double dy);
void zorvomax_jbox_mousedoubleclick(t_object* x, t_object* view, t_pt pt, long modifiers);

}  // namespace legacy
