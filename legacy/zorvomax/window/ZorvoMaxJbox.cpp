/*
 * Shows a JUCE component inside a Max box by rendering it into an image and letting the box's
 * paint draw a surface laid over those pixels. Mouse messages go through one dispatcher that finds
 * the child under the point, calls its JUCE handler and sets a queue element; that element later
 * renders and asks the host to repaint. Painting first fits the component to the box, and a
 * changed rectangle renders at once. The image and its surface have to be exchanged together,
 * which the critical region guards. Setup comes before any of this, and free takes the parts down
 * in dependency order.
 */
#include "ZorvoMaxJbox.h"

#include "ZorvoMaxAttributes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace legacy {

namespace {

// The cast holds only if the object's record starts with the box header directly followed by these
// fields, as in zorvomax_jbox_object.
zorvomax_jbox& jboxOf(t_object* x) { return reinterpret_cast<zorvomax_jbox_object*>(x)->jbox; }

constexpr int kZorvomaxJboxMaximumSide = 4096;

// The component's side for a box side: two pixels less (the frame), at most the maximum.
int zorvomaxJboxSide(double boxSide) {
    // NaN or infinity has no defined conversion to int, so it becomes 0, which counts as no area.
    if (!std::isfinite(boxSide)) return 0;
    // Clamping is done in double, before the cast, so a huge side cannot overflow int: 256 gives
    // 254, 2 gives 0, 1 gives -1 and 1e9 gives 4096.
    return static_cast<int>(std::min(std::max(boxSide - 2.0, -1.0), double(kZorvomaxJboxMaximumSide)));
}

enum class JboxMouse { down, drag, enter, leave, move, up, wheel, doubleclick };

// Delivers one host mouse event to one JUCE component. With a right child starting at x 50, a
// press at (60, 30) reaches that child as (10, 30). A point outside the component finds no target,
// and then just the redraw is requested.
void jboxMouse(t_object* x, t_pt pt, long modifiers, JboxMouse kind, double dx = 0, double dy = 0) {
    const juce::MessageManagerLock lock;
    zorvomax_jbox& jb = jboxOf(x);
    const juce::Time now = juce::Time::getCurrentTime();
    const juce::ModifierKeys mods(zorvomax_jbox_convert_modifiers(modifiers));
    // The box point is taken as the component's own point (the drawing's one-pixel inset is kept).
    const juce::Point<float> p(static_cast<float>(pt.x), static_cast<float>(pt.y));
    juce::Component* const component = jb.component;
    if (component == nullptr) return;
    // The press is kept in the embedded component's coordinates, not the child's, because a later
    // drag may land on a different child and has to convert it again.
    if (kind == JboxMouse::down) {
        jb.mouseDownX = p.x, jb.mouseDownY = p.y;
        jb.mouseDownTime = now.toMilliseconds();
    }
    // A leave goes to the child last moved over, since the pointer may already be outside; without
    // an earlier move there is none and nothing is delivered.
    juce::Component* target = kind == JboxMouse::leave
                                  ? jb.hovered
                                  : component->getComponentAt(static_cast<int>(p.x), static_cast<int>(p.y));
    if (target != nullptr) {
        const juce::Point<float> pos = target->getLocalPoint(component, p);
        const juce::Time downTime(jb.mouseDownTime);
        juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
        // Builds the JUCE event for the chosen target: the position is local to it, the embedded
        // component is the originator, and the click count is always 1.
        auto event = [&](juce::Time time, juce::Point<float> downPos, juce::Time downAt, bool dragged) {
            return juce::MouseEvent(source, pos, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                    target, component, time, downPos, downAt, 1, dragged);
        };
        switch (kind) {
            case JboxMouse::down:
                target->mouseDown(event(downTime, pos, downTime, false));
                break;
            case JboxMouse::drag:
                // The target is the child under the current point, not the one pressed. Pressed at
                // x 60 and dragged to 75 over a child starting at 50, it sees position 25 and a
                // press position of 10.
                target->mouseDrag(event(now, target->getLocalPoint(component, juce::Point<float>(jb.mouseDownX, jb.mouseDownY)),
                                        downTime, true));
                break;
            case JboxMouse::enter:
                target->mouseEnter(event(now, pos, now, false));
                break;
            case JboxMouse::leave:
                target->mouseExit(event(now, pos, now, false));
                // Cleared so that a second leave in a row delivers nothing.
                jb.hovered = nullptr;
                break;
            case JboxMouse::move: {
                const juce::MouseEvent e = event(now, pos, now, false);
                // Crossing into another child sends the exit before the move. Both share one
                // event, so the old child's exit carries the new child's coordinates: (70, 10)
                // arrives as (20, 10).
                if (target != jb.hovered) {
                    if (jb.hovered != nullptr) jb.hovered->mouseExit(e);
                    jb.hovered = target;
                }
                target->mouseMove(e);
                break;
            }
            case JboxMouse::up:
                target->mouseUp(event(now, pos, downTime, false));
                break;
            case JboxMouse::wheel: {
                juce::MouseWheelDetails wheel;
                wheel.deltaX = static_cast<float>(dx);
                wheel.deltaY = static_cast<float>(dy);
                wheel.isReversed = false;
                wheel.isSmooth = false;
                wheel.isInertial = false;
                target->mouseWheelMove(event(now, pos, now, false), wheel);
                break;
            }
            case JboxMouse::doubleclick:
                target->mouseDoubleClick(event(now, pos, now, false));
                break;
        }
    }
    // Set even when no child was hit; several sets before the queue is serviced lead to one
    // render.
    if (jb.redraw != nullptr) qelem_set(jb.redraw);
}

}  // namespace

// Several host bits share a flag: 1 and 4 both give ctrl, 32 and 128 both give the right button.
// So 1 | 2 | 4 gives ctrl and shift, and bits above 128 are dropped.
int zorvomax_jbox_convert_modifiers(long m) {
    int flags = 0;
    if (m & 1) flags |= juce::ModifierKeys::ctrlModifier;
    if (m & 2) flags |= juce::ModifierKeys::shiftModifier;
    if (m & 4) flags |= juce::ModifierKeys::ctrlModifier;
    if (m & 8) flags |= juce::ModifierKeys::altModifier;
    if (m & 16) flags |= juce::ModifierKeys::leftButtonModifier;
    if (m & 32) flags |= juce::ModifierKeys::rightButtonModifier;
    if (m & 64) flags |= juce::ModifierKeys::middleButtonModifier;
    if (m & 128) flags |= juce::ModifierKeys::rightButtonModifier;
    return flags;
}

void zorvomax_jbox_addmethods(t_class* c) {
    // A_CANT marks methods the host calls directly with untyped arguments, so the compiler cannot
    // check these signatures against the host's calls.
    class_addmethod(c, reinterpret_cast<method>(&zorvomax_jbox_paint), "paint", A_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(&zorvomax_jbox_notify), "notify", A_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(&zorvomax_jbox_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(&zorvomax_jbox_mousedrag), "mousedrag", A_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(&zorvomax_jbox_mouseenter), "mouseenter", A_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(&zorvomax_jbox_mouseleave), "mouseleave", A_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(&zorvomax_jbox_mousemove), "mousemove", A_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(&zorvomax_jbox_mouseup), "mouseup", A_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(&zorvomax_jbox_mousewheel), "mousewheel", A_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(&zorvomax_jbox_mousedoubleclick), "mousedoubleclick", A_CANT, 0);
    CLASS_ATTR_DEFAULT(c, "patching_rect", 0, "0. 0. 256. 128.");
}

void zorvomax_jbox_front_controls(juce::Component* component) {
    if (component == nullptr) return;
    // Runs downwards because toFront moves a child to the end of the list: the indices still to
    // visit stay valid. Three buttons A, B, C end up as C, B, A.
    for (int i = component->getNumChildComponents() - 1; i >= 0; --i) {
        juce::Component* child = component->getChildComponent(i);
        // A child with children of its own is descended into and not raised itself, even if it is
        // a button or slider.
        if (child->getNumChildComponents() > 0) {
            zorvomax_jbox_front_controls(child);
        } else if (dynamic_cast<juce::Button*>(child) != nullptr || dynamic_cast<juce::Slider*>(child) != nullptr) {
            child->toFront(true);
        }
    }
}

// With a null component, reports the error and returns false having written just the component
// field; the queue element, list and lock are then not created.
bool zorvomax_jbox_setup(t_object* x, juce::Component* component) {
    zorvomax_jbox& jb = jboxOf(x);
    jb.component = component;
    if (component == nullptr) {
        object_error(x, "no component found");
        return false;
    }
    component->setOpaque(false);
    component->setInterceptsMouseClicks(true, true);
    component->setWantsKeyboardFocus(true);
    component->setMouseClickGrabsKeyboardFocus(true);
    component->setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
    jb.hovered = nullptr;
    zorvomax_jbox_front_controls(component);
    // The queue element, view list and lock are made before jbox_ready, because paint and notify
    // use them once the box is live.
    jb.redraw = qelem_new(x, reinterpret_cast<method>(&zorvomax_jbox_redraw));
    jb.views = linklist_new();
    jb.registered = 0;
    // Square is the starting state: a 256 x 128 box shows a 126 x 126 component until the flag is
    // cleared.
    jb.square = 1;
    jb.image = nullptr;
    jb.surface = nullptr;
    critical_new(&jb.lock);
    ResetAllAttributesToDefault(x);
    jbox_ready(&reinterpret_cast<zorvomax_jbox_object*>(x)->box);
    component->setVisible(true);
    return true;
}

void zorvomax_jbox_render(t_object* x) {
    zorvomax_jbox& jb = jboxOf(x);
    juce::Component* const component = jb.component;
    if (component == nullptr) {
        std::fprintf(stderr, "no component found\n");
        return;
    }
    const int w = component->getWidth(), h = component->getHeight();
    // With no area the former image and surface stay as they are; paint does its own size check
    // before drawing them.
    if (w <= 0 || h <= 0) return;
    const juce::MessageManagerLock lock;
    // Holds the replaced image until the surface over its pixels is gone; stays null when the size
    // is unchanged and the image is reused.
    juce::Image* previous = nullptr;
    if (jb.image == nullptr || jb.image->getWidth() != w || jb.image->getHeight() != h) {
        previous = jb.image;
        // A software image: its pixels stay where they are while the host surface points at them.
        jb.image = new juce::Image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    }
    // The component is not opaque, so without clearing, the last picture would show through
    // wherever it paints nothing.
    jb.image->clear(jb.image->getBounds(), juce::Colour(0x00FFFFFFu));
    {
        juce::Graphics g(*jb.image);
        component->paintEntireComponent(g, true);
    }
    const juce::Image::BitmapData pixels(*jb.image, juce::Image::BitmapData::readOnly);
    // Zero means the region was entered. If it is busy and the size is unchanged, nothing is left
    // to do: the existing surface already looks at the pixels just rendered.
    if (critical_tryenter(jb.lock) == 0) {
        // No release function is passed, so the image keeps ownership of the pixels and must
        // outlive the surface.
        t_jsurface* const surface = jgraphics_image_surface_create_for_data(
            pixels.data, JGRAPHICS_FORMAT_ARGB32, jb.image->getWidth(), jb.image->getHeight(), pixels.lineStride,
            nullptr, nullptr);
        // The old surface goes before the old image, whose pixels it refers to.
        if (jb.surface != nullptr) jgraphics_surface_destroy(jb.surface);
        jb.surface = surface;
        delete previous;
        critical_exit(jb.lock);
    } else if (previous != nullptr) {
        // The old surface still points into the old image: keep it until the next exchange.
        delete jb.image;
        // Putting the old image back keeps it paired with its surface. Its size then differs from
        // the component's, so the next render allocates again.
        jb.image = previous;
    }
}

// Places the component one pixel inside the box as this view sees it. A box at (10, 20) of 256 x
// 128 gives (11, 21) with 254 x 126, or 126 x 126 when square.
void zorvomax_jbox_fit(t_object* x, t_object* view) {
    zorvomax_jbox& jb = jboxOf(x);
    t_rect r{};
    if (jbox_get_rect_for_view(x, view, &r) != MAX_ERR_NONE) return;
    const int bx = std::isfinite(r.x) ? static_cast<int>(std::min(std::max(r.x + 1, -1e6), 1e6)) : 0;
    const int by = std::isfinite(r.y) ? static_cast<int>(std::min(std::max(r.y + 1, -1e6), 1e6)) : 0;
    // A rectangle set by message may be anything: the picture stays within kZorvomaxJboxMaximumSide
    // pixels a side, and a non-finite or negative size gives none.
    int w = zorvomaxJboxSide(r.width), h = zorvomaxJboxSide(r.height);
    if (jb.square != 0) w = h = std::min(w, h);
    juce::Component* const component = jb.component;
    if (component == nullptr) return;
    const juce::Rectangle<int> bounds(bx, by, w, h);
    // Paint calls this each time, so unchanged bounds must end here, or every paint would render
    // again.
    if (component->getBounds() == bounds) return;
    component->setBounds(bounds);
    // Rendered directly rather than through the queue, so that a paint in progress draws a picture
    // of the new size.
    zorvomax_jbox_render(x);
    component->repaint();
}

void zorvomax_jbox_paint(t_object* x, t_object* view) {
    zorvomax_jbox& jb = jboxOf(x);
    t_jgraphics* const g = patcherview_get_jgraphics(view);
    // Attached once per view, so that the view's "free" notification arrives and the list holds no
    // duplicates.
    if (linklist_objptr2index(jb.views, view) < 0) {
        object_attach_byptr(x, view);
        linklist_append(jb.views, view);
    }
    if (jb.registered == 0) {
        // Registering the object and attaching it to itself brings its own attribute changes to
        // notify.
        object_attach_byptr_register(x, x, gensym("box"));
        jb.registered = 1;
    }
    zorvomax_jbox_fit(x, view);
    t_rect r{};
    jbox_get_rect_for_view(x, view, &r);
    // A box too small to hold the component shows nothing (not an earlier picture either).
    if (zorvomaxJboxSide(r.width) <= 0 || zorvomaxJboxSide(r.height) <= 0) return;
    // Skips drawing this time instead of waiting while the image and surface are being exchanged.
    if (critical_tryenter(jb.lock) != 0) return;
    // Source and destination sizes are equal, so the pixels are drawn unscaled, moved one pixel
    // right and down.
    if (jb.surface != nullptr)
        jgraphics_image_surface_draw(g, jb.surface, t_rect{0, 0, r.width, r.height}, t_rect{1, 1, r.width, r.height});
    critical_exit(jb.lock);
}

t_max_err zorvomax_jbox_notify(t_object* x, t_symbol* s, t_symbol* msg, void* sender, void* data) {
    zorvomax_jbox& jb = jboxOf(x);
    if (msg == gensym("attr_modified") && data != nullptr) {
        auto* const name = static_cast<t_symbol*>(object_method(data, gensym("getname")));
        if (name == gensym("patching_rect") || name == gensym("presentation_rect")) {
            for (long i = 0; i < linklist_getsize(jb.views); ++i) {
                auto* view = static_cast<t_object*>(linklist_getindex(jb.views, i));
                // The component has one size, so the first unlocked view decides it and the loop
                // stops. If all views are locked, the next paint does the fit.
                if (patcherview_get_locked(view) == 0) {
                    zorvomax_jbox_fit(x, view);
                    break;
                }
            }
        }
    } else if (msg == gensym("free") && sender != x && sender != nullptr &&
               object_classname_compare(sender, gensym("patcherview"))) {
        object_detach_byptr(x, sender);
        // Takes the dying view out of the list without freeing it, so later loops do not touch it.
        linklist_chuckobject(jb.views, sender);
    }
    // Every notification is passed on to the box's own handler, including those treated above.
    return jbox_notify(&reinterpret_cast<zorvomax_jbox_object*>(x)->box, s, msg, sender, data);
}

// Run by the queue element: the image is brought up to date before the host is asked to paint it.
void zorvomax_jbox_redraw(t_object* x) {
    zorvomax_jbox_render(x);
    jbox_redraw(&reinterpret_cast<zorvomax_jbox_object*>(x)->box);
}

// Does nothing while there is no queue element, as after free.
void zorvomax_jbox_request_redraw(t_object* x) {
    if (jboxOf(x).redraw != nullptr) qelem_set(jboxOf(x).redraw);
}

// Only stores the flag; the size changes at the next fit.
void zorvomax_jbox_set_square(t_object* x, bool square) { jboxOf(x).square = square ? 1 : 0; }

// Releases what setup made, but not the component. Fields are nulled as they go, so setup can fill
// the same record again.
void zorvomax_jbox_free(t_object* x) {
    zorvomax_jbox& jb = jboxOf(x);
    if (jb.redraw != nullptr) {
        // Unset first, so a pending redraw cannot run on a record being torn down.
        qelem_unset(jb.redraw);
        qelem_free(jb.redraw);
        jb.redraw = nullptr;
    }
    if (jb.views != nullptr) {
        for (long i = 0; i < linklist_getsize(jb.views); ++i)
            object_detach_byptr(x, linklist_getindex(jb.views, i));
    }
    // The surface refers to the image's pixels and is therefore destroyed first.
    if (jb.surface != nullptr) jgraphics_surface_destroy(jb.surface);
    jb.surface = nullptr;
    delete jb.image;
    jb.image = nullptr;
    // Chuck frees the list but not its entries: the views belong to the host.
    if (jb.views != nullptr) linklist_chuck(jb.views);
    jb.views = nullptr;
    if (jb.lock != nullptr) critical_free(jb.lock);
    jb.lock = nullptr;
    notify_free(x);
    jbox_free(&reinterpret_cast<zorvomax_jbox_object*>(x)->box);
}

// The host needs a separate function per mouse message; the view argument is ignored, since the
// point alone selects the target.
void zorvomax_jbox_mousedown(t_object* x, t_object*, t_pt pt, long m) { jboxMouse(x, pt, m, JboxMouse::down); }
void zorvomax_jbox_mousedrag(t_object* x, t_object*, t_pt pt, long m) { jboxMouse(x, pt, m, JboxMouse::drag); }
void zorvomax_jbox_mouseenter(t_object* x, t_object*, t_pt pt, long m) { jboxMouse(x, pt, m, JboxMouse::enter); }
void zorvomax_jbox_mouseleave(t_object* x, t_object*, t_pt pt, long m) { jboxMouse(x, pt, m, JboxMouse::leave); }
void zorvomax_jbox_mousemove(t_object* x, t_object*, t_pt pt, long m) { jboxMouse(x, pt, m, JboxMouse::move); }
void zorvomax_jbox_mouseup(t_object* x, t_object*, t_pt pt, long m) { jboxMouse(x, pt, m, JboxMouse::up); }
void zorvomax_jbox_mousewheel(t_object* x, t_object*, t_pt pt, long m, double dx, double dy) {
    jboxMouse(x, pt, m, JboxMouse::wheel, dx, dy);
}
void zorvomax_jbox_mousedoubleclick(t_object* x, t_object*, t_pt pt, long m) {
    jboxMouse(x, pt, m, JboxMouse::doubleclick);
}

}  // namespace legacy
