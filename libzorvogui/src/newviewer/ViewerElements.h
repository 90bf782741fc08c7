// The numbered collections of one element kind in a view of the scene, and the element kinds
// they hold. A collection is a transparent component covering the view that parents its
// elements and an OSC node owning the numbering of its kind: the count message
// ("/source/number"), the whole-kind lists ("/sources/xyz", "/sources/levels"), deletion
// ("/source/3/delete"), the hand-over of every other message of its kind to its elements, and
// readable errors for common addressing mistakes. JUCE message thread only.
#pragma once

#include "newviewer/ViewerDevices.h"
#include "newviewer/ViewerElement.h"
#include "newviewer/ViewerHoaField.h"
#include "newviewer/ViewerNumberedChildren.h"
#include "newviewer/ViewerSource.h"
#include "newviewer/ViewerStereoPair.h"

#include "common/ZspExceptions.h"
#include "containers/ZspVector.h"
#include "geometry/ZspPoint3Array.h"

#include <memory>
#include <vector>

namespace viewer
{

class ViewerComponent;

// ---- element kinds (drawing comes with each kind's own layer) ----

// Loudspeakers, subwoofers and anchors: fixed objects of the room, opaque black at first.
// Loudspeakers and subwoofers draw a square icon in their colour (a loudspeaker grows with the
// emphasis factor); when selected, a red frame and the position text below. Anchors draw a
// cross, selected or not.
class Speaker : public ElementOnVortaViewer
{
public:
    Speaker(ViewerComponent& view, unsigned int index);
    void paint(juce::Graphics& g) override;
};
class Subwoofer : public ElementOnVortaViewer
{
public:
    Subwoofer(ViewerComponent& view, unsigned int index);
    void paint(juce::Graphics& g) override;
};
class Anchor : public ElementOnVortaViewer
{
public:
    Anchor(ViewerComponent& view, unsigned int index);
    void paint(juce::Graphics& g) override;
};

// ---- the collection ----

// What every collection offers without knowing its element class.
class CollectionBase : public zgui::ComponentWithOscInterface
{
public:
    explicit CollectionBase(ViewerComponent& view);
    ~CollectionBase() override;

    virtual unsigned int GetMinNumberOfElements() const { return 0; }
    virtual unsigned int GetMaxNumberOfElements() const { return 512; }
    virtual zsp::OscAddress const& GetOscPattern() const = 0;
    virtual zsp::OscAddress const& GetRootOscPatternForOneElement() const = 0;

    // Throws "too many elements. max number is <max>" above the maximum. initMode 0 places the
    // elements on the default horizontal loudspeaker layout of the new count; any other value
    // puts new elements at (0, 1, 0). A new element takes the smallest index not in use.
    void SetNumElements(unsigned int count, bool notify, int initMode);
    void RemoveElement(unsigned long position, bool notify);

    unsigned long GetNumElements() const noexcept { return elements.size(); }
    ElementOnVortaViewer& GetElement(unsigned long position) const { return *elements[position]; }
    zsp::Vector<unsigned int> const& GetIndicesForMaxMsp() const noexcept { return indicesForMaxMsp; }

    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;

    // root + "s/" + format with every element's coordinates, in collection order.
    zsp::OscMessage GetPositionsAsOscMessage() const;
    // One message per element under its own root address.
    zsp::OscBundle GetPositionsAsOscBundle() const;

    void paint(juce::Graphics&) override {}
    void resized() override;

protected:
    virtual ElementOnVortaViewer* createElement(unsigned int index) = 0;
    virtual void notifyPositionsChanged() {}
    virtual void notifyNumberOfElementsChanged() {}
    virtual bool processListMessage(zsp::OscMessage const&, zsp::MessageFlag const&) { return false; }

    // The count message under GetOscPattern() with the element count.
    void sendCount();
    // Positions of every element as a list message under `listPrefix` (nothing when empty) or
    // as a bundle numbered by collection position under the element root.
    void sendPositionsAsList(char const* listPrefix);
    void sendPositionsAsBundle();
    // The list vocabulary under `listPrefix` ("/sources"): levels (when `withLevels`) and
    // positions of the whole kind.
    bool processListUnder(char const* listPrefix, bool withLevels, zsp::OscMessage const& m, zsp::MessageFlag const& f);
    void tryToDetectError(zsp::OscMessage const& message) const;

    ViewerComponent& viewer;
    std::vector<std::unique_ptr<ElementOnVortaViewer>> elements;
    zsp::Vector<unsigned int> indicesForMaxMsp;
    // The elements by their index, rebuilt with indicesForMaxMsp: a message reaches the element
    // its address names without being offered to the others.
    NumberedChildren byIndex;

private:
    void rebuildIndices();
    zsp::Point3Array positions() const;
};

template <typename T>
class CollectionOfElements : public CollectionBase
{
public:
    using CollectionBase::CollectionBase;
    T& Get(unsigned long position) const { return static_cast<T&>(GetElement(position)); }

protected:
    ElementOnVortaViewer* createElement(unsigned int index) override { return new T(viewer, index); }
};

#define ZORVO_VIEWER_COLLECTION(Name, Element)                                                                         \
    class Name : public CollectionOfElements<Element>                                                                  \
    {                                                                                                                  \
    public:                                                                                                            \
        using CollectionOfElements<Element>::CollectionOfElements;                                                     \
        zsp::OscAddress const& GetOscPattern() const override;                                                         \
        zsp::OscAddress const& GetRootOscPatternForOneElement() const override;                                        \
        unsigned int GetMaxNumberOfElements() const override;                                                          \
        zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;                             \
                                                                                                                       \
    protected:                                                                                                         \
        void notifyPositionsChanged() override;                                                                        \
        void notifyNumberOfElementsChanged() override;                                                                 \
        bool processListMessage(zsp::OscMessage const& m, zsp::MessageFlag const& f) override;                         \
    }

ZORVO_VIEWER_COLLECTION(Sources, Source);
ZORVO_VIEWER_COLLECTION(StereoPairs, StereoPair);
ZORVO_VIEWER_COLLECTION(Speakers, Speaker);
ZORVO_VIEWER_COLLECTION(Subwoofers, Subwoofer);
ZORVO_VIEWER_COLLECTION(Smartphones, Smartphone);
ZORVO_VIEWER_COLLECTION(Microphones, Microphone);
ZORVO_VIEWER_COLLECTION(HoaFields, HoaField);
ZORVO_VIEWER_COLLECTION(Anchors, Anchor);
ZORVO_VIEWER_COLLECTION(Eigenmikes, Eigenmike);

#undef ZORVO_VIEWER_COLLECTION

} // namespace viewer
