// The library's built-in vector icons, built in code as SVG trees (XmlElement).
#pragma once

#include "common/ZspString.h"

namespace zsp
{

class XmlElement;
struct ColorRGBA;

class SvgResources
{
public:
    enum Type : int
    {
        ListenerFront = 0,
        ListenerFrontWithHeadphones,
        ListenerTop,
        ListenerTopWithHeadphones,
        ListenerRight,
        MagnifyingGlass,
        PadLock,
        PadUnLock,
        PadLock2,
        PadUnLock2,
        PadLock3,
        PadUnLock3,
        PlusButton,
        MinusButton,
        CrossButton,
        CautionButton,
        CloudUploading,
        CloudDownloading,
        PowerButton,
        RefreshArrow1,
        RefreshArrow2,
        ZoomOut,
        ZoomIn,
        Notepad,
        GearWithWrench
    };
    static constexpr int numberOfTypes = 25;

    // A new tree owned by the caller; null for a value outside the enumeration.
    static XmlElement* CreateSvgFor(Type const& type);
    // The SVG document text of the icon; empty for a value outside the enumeration.
    static String GetSvgFor(Type const& type);

    // The document text of svg (UTF-8, declaration and "created by" comment, wrap column 200),
    // then deletes svg: the caller must not use it afterwards. Empty for null.
    static String toString(XmlElement* svg);

    // A new "svg" root of the given canvas (numbers written as the library writes doubles).
    static XmlElement* getDefaultSvgHeader(double width, double height);
    static XmlElement* getDefaultSvgHeader(String const& width, String const& height);

    static XmlElement* CreateSvgForListenerFront();
    static XmlElement* CreateSvgForListenerFrontWithHeadphones();
    static XmlElement* CreateSvgForListenerTop();
    static XmlElement* CreateSvgForListenerTopWithHeadphones();
    static XmlElement* CreateSvgForListenerRight();
    static XmlElement* CreateSvgForMagnifyingGlass();
    static XmlElement* CreateSvgForPadLock();
    static XmlElement* CreateSvgForPadUnLock();
    static XmlElement* CreateSvgForPadLock2();
    static XmlElement* CreateSvgForPadUnLock2();
    static XmlElement* CreateSvgForPadLock3();
    static XmlElement* CreateSvgForPadUnLock3();
    static XmlElement* CreateSvgForPlusButton();
    static XmlElement* CreateSvgForMinusButton();
    static XmlElement* CreateSvgForCrossButton();
    static XmlElement* CreateSvgForCautionButton();
    static XmlElement* CreateSvgForCloudUploading();
    static XmlElement* CreateSvgForCloudDownloading();
    static XmlElement* CreateSvgForPowerButton();
    static XmlElement* CreateSvgForRefreshArrow1();
    static XmlElement* CreateSvgForRefreshArrow2();
    static XmlElement* CreateSvgForZoomOut();
    static XmlElement* CreateSvgForZoomIn();
    static XmlElement* CreateSvgForNotepad();
    static XmlElement* CreateSvgForGearWithWrench();

    // ---- scene elements, in the element's colour (a new tree per call) ----
    // Sources and stereo pairs: a disc when `disc` is set, else a square; a strike-out when muted
    // (which also halves the opacity).
    static XmlElement* CreateSvgForSource(ColorRGBA const& color, bool disc, bool muted);
    static String GetSvgForSource(ColorRGBA const& color, bool disc, bool muted);
    // One vertex of a multi element: a diamond.
    static XmlElement* CreateSvgForMulti(ColorRGBA const& color, bool muted);
    static String GetSvgForMulti(ColorRGBA const& color, bool muted);
    static XmlElement* CreateSvgForLoudspeaker(ColorRGBA const& color);
    static String GetSvgForLoudspeaker(ColorRGBA const& color);
    static XmlElement* CreateSvgForSubwoofer(ColorRGBA const& color);
    static String GetSvgForSubwoofer(ColorRGBA const& color);
    // The microphone, the spherical array and the smartphone ignore alpha.
    static XmlElement* CreateSvgForMicrophone(ColorRGBA const& color);
    static String GetSvgForMicrophone(ColorRGBA const& color);
    // Spherical microphone array seen from the top (with the front arrow) and from behind.
    static XmlElement* CreateSvgForEigenmikeTop(ColorRGBA const& color);
    static String GetSvgForEigenmikeTop(ColorRGBA const& color);
    static XmlElement* CreateSvgForEigenmikeBehind(ColorRGBA const& color);
    static String GetSvgForEigenmikeBehind(ColorRGBA const& color);
    static XmlElement* CreateSvgForSmartphone(ColorRGBA const& color, bool muted);
    static String GetSvgForSmartphone(ColorRGBA const& color, bool muted);

    // A new "ellipse" with cx, cy, rx, ry (number text), stroke, fill and transform, all set.
    static XmlElement* createEllipse(double cx, double cy, double rx, double ry, String const& stroke,
                                     String const& fill, String const& transform);
};

} // namespace zsp
