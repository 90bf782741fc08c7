/*
 * Keeps the state shared by the things placed in the scene, such as position, orientation, colour,
 * mute and selection, and changes it on OSC messages and mouse drags. ProcessMessage and the mouse
 * handlers end in the same setters, which drop changes that make no difference, store the value,
 * call a hook of the derived class where there is one, notify the view if asked and repaint. The
 * world position is the master, and the screen position is recomputed from it.
 * GetCurrentStateAsOscBundle writes the state back as messages. The emphasis at the end reads
 * selection, mute and mouse distance to enlarge icons.
 */
#include "newviewer/ViewerElement.h"
#include "newviewer/ViewerMultiView.h"

#include "common/ZguiCommon.h"
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerEmphasis.h"
#include "newviewer/ViewerOscArguments.h"

#include <algorithm>
#include <cmath>

namespace viewer
{

namespace
{

constexpr double kElementDegrees = 180.0 / juce::MathConstants<double>::pi;

// Room azimuth in [0, 360): 0 toward +y, 90 toward +x (the navigational azimuth plus 180).
double elementAzimuth360(zsp::Point3 const& q)
{
    // (0, 1) gives 180, (1, 0) gives 270, (-1, 0) gives 90, and (0, -1) gives 360, which the loop
    // brings to 0. The origin has no direction and comes out as 270.
    double a = -std::atan2(q.y, q.x) * kElementDegrees + 270.0;
    while (a >= 360.0)
        a -= 360.0;
    while (a < 0.0)
        a += 360.0;
    return a;
}

// Runs from -180 up to but not including 180, with 0 toward +y and 90 toward +x.
double elementAzimuth(zsp::Point3 const& q) { return elementAzimuth360(q) - 180.0; }

double elementElevation(zsp::Point3 const& q)
{
    // A point at the origin gets 0 instead of a division by zero. The clamp keeps rounding from
    // pushing the ratio past 1, where asin has no result.
    double const r = q.Length();
    return r > 0.0 ? std::asin(std::clamp(q.z / r, -1.0, 1.0)) * kElementDegrees : 0.0;
}

// Compares component by component, so q and -q count as different although they stand for the same
// rotation.
bool elementQuaternionsEqual(zsp::Quaternion const& a, zsp::Quaternion const& b)
{
    return std::abs(a.x - b.x) < 0.001 && std::abs(a.y - b.y) < 0.001 && std::abs(a.z - b.z) < 0.001 &&
           std::abs(a.w - b.w) < 0.001;
}

// Numbers that stay finite as floats: what a position, orientation or look-at may be set from.
bool elementNumbersAreFinite(zsp::OscMessage const& m)
{
    for (unsigned long i = 0; i < m.GetNumArguments(); ++i)
    {
        zsp::OscArgument const& a = m.GetArgument(i);
        if (a.IsNumber() && !std::isfinite(static_cast<float>(a.GetValueAsDouble())))
            return false;
    }
    return true;
}

zsp::OscMessage elementMessage(zsp::OscAddress const& root, char const* suffix)
{
    return zsp::OscMessage(zsp::OscAddressPattern(root.ToString() + zsp::String(suffix)));
}

} // namespace

// ---- kinds ----

float ElementOnVortaViewer::GetDefaultProportion(Type t)
{
    switch (t)
    {
    case source:
    case stereo:
    case hoa: return 0.07f;
    case listener:
    case microphone: return 0.15f;
    case multiVertex: return 0.09f;
    default: return 0.1f;
    }
}

bool ElementOnVortaViewer::HasOrientation(Type t)
{
    // The kinds left out get an exception for yaw, pitch, roll, ypr and orientation messages, and
    // their state bundle omits the orientation.
    return t == source || t == listener || t == eigenmike || t == phone || t == stereo || t == hoa;
}

bool ElementOnVortaViewer::HasMute(Type t) { return t == source || t == multiVertex || t == phone || t == stereo; }

bool ElementOnVortaViewer::IsEditableAtCreation(Type t)
{
    return t == source || t == microphone || t == multiVertex || t == stereo || t == hoa;
}

bool ElementOnVortaViewer::HasLabel(Type t)
{
    // A kind excluded here keeps a null label, which is why users of label test it first.
    return t != listener && t != ruler && t != hoa;
}

bool ElementOnVortaViewer::HasVumeter(Type t)
{
    return t == source || t == speaker || t == subwoofer || t == microphone || t == multiVertex || t == phone ||
           t == stereo;
}

zsp::StringMap<ElementOnVortaViewer::OrientationMode> const& ElementOnVortaViewer::getOrientationModeMap()
{
    static zsp::StringMap<OrientationMode> const map = [] {
        zsp::StringMap<OrientationMode> m;
        m.Add(toOrigin, {"default", "to origin", "origin", "legacy"});
        m.Add(fixedYaw, {"fixed yaw", "yaw fixed", "fixedyaw", "translation", "translate"});
        m.Add(lookAt, {"lookat", "look at", "fixed direction"});
        return m;
    }();
    return map;
}

ElementOnVortaViewer::OrientationMode ElementOnVortaViewer::GetOrientationMode(zsp::String const& keyword)
{
    return getOrientationModeMap().GetValueOrThrow(keyword, zsp::String("invalid orientation mode : "), ZSP_HERE);
}

// ---- life ----

ElementOnVortaViewer::ElementOnVortaViewer(ViewerComponent& v, Type const& t, unsigned int i, unsigned int parentIndex)
    : viewer(v), type(t), index(i), rootPattern("/"), dragPattern("/"), selectPattern("/"),
      editable(IsEditableAtCreation(t)), proportion(GetDefaultProportion(t))
{
    // Parent 2 and index 3 give "/multi/2/channel/3". The other kinds go through
    // createRootPattern, which reads type and index and so must run after they are set.
    rootPattern = t == multiVertex ? zsp::OscAddress(zsp::String("/multi/") + zsp::String(std::to_string(parentIndex)) +
                                                     zsp::String("/channel/") + zsp::String(std::to_string(i)))
                                   : createRootPattern();
    dragPattern = zsp::OscAddress(rootPattern.ToString() + zsp::String("/drag"));
    selectPattern = zsp::OscAddress(rootPattern.ToString() + zsp::String("/select"));
    if (HasLabel(t))
    {
        label = std::make_unique<LabelForElementOnVortaViewer>(*this);
        addAndMakeVisible(*label);
        // Keeps the label above children that derived classes add later, such as the microphone's
        // icon.
        label->setAlwaysOnTop(true);
    }
    if (HasVumeter(t))
    {
        vumeter = std::make_unique<VumeterForElementOnVortaViewer>(*this);
        addChildComponent(*vumeter);
    }
    // This registers the element in two places. The destructor has to withdraw it from both, so
    // the view must outlive the element.
    viewer.GetProportions().AddListener(this);
    viewer.GetElementMouse().Join(*this);
    setBufferedToImage(false);
    setPaintingIsUnclipped(true);
}

ElementOnVortaViewer::~ElementOnVortaViewer()
{
    viewer.GetProportions().RemoveListener(this);
    viewer.GetElementMouse().Leave(*this);
}

zsp::OscAddress ElementOnVortaViewer::createRootPattern() const
{
    // Indexed by the value of Type, so the order must follow the enumeration. The empty entry is
    // the place of multiVertex, whose address needs a parent index.
    static char const* const roots[] = {"/source/", "/speaker/", "/subwoofer/", "/listener", "/anchor/", "/eigenmike/",
                                        "/microphone/", "", "/phone/", "/ruler", "/stereo/", "/hoa/"};
    if (type == listener || type == ruler)
        return zsp::OscAddress(roots[type]);
    if (type == multiVertex || type < 0 || type > hoa)
        return zsp::OscAddress("/");
    return zsp::OscAddress(zsp::String(roots[type]) + zsp::String(std::to_string(index)));
}

// ---- geometry ----

int ElementOnVortaViewer::GetIconSize() const
{
    // With a view 600 wide, a microphone at 0.15 is 90 before scaling: a zoom of 0.7 makes it 63,
    // while the azimelev view point ignores the zoom and halves it to 45. The clamp also keeps the
    // size usable as a divisor in GetEmphasisFactor.
    Proportions const& p = viewer.GetProportions();
    float const w = static_cast<float>(viewer.proportionOfWidth(proportion));
    float const f = p.GetViewPoint() == ViewPoint::azimelev ? w * 0.5f : w * p.GetZoom();
    return static_cast<int>(std::clamp(f, 10.0f, 1000.0f));
}

void ElementOnVortaViewer::WorldScreenProportionChanged()
{
    // The world position has not changed here, but its place on the screen has; without this,
    // drawing and mouse hits would use the old place.
    viewer.GetProportions().WorldToScreen(screenPosition, position);
    repaint();
}

zsp::OscMessage ElementOnVortaViewer::positionMessage() const
{
    return position.CreateOscMessage(viewer.GetCoordinatesFormat(), rootPattern.ToString());
}

zsp::OscMessage ElementOnVortaViewer::orientationMessage() const
{
    zsp::OscMessage m = elementMessage(rootPattern, "/orientation");
    m.Add(static_cast<float>(orientation.x));
    m.Add(static_cast<float>(orientation.y));
    m.Add(static_cast<float>(orientation.z));
    m.Add(static_cast<float>(orientation.w));
    return m;
}

void ElementOnVortaViewer::SetPosition(zsp::Point3 const& p, bool notify, bool force)
{
    if (!force && std::abs(position.x - p.x) < 0.001 && std::abs(position.y - p.y) < 0.001 &&
        std::abs(position.z - p.z) < 0.001)
        return;
    switch (orientationMode)
    {
    case fixedYaw:
    {
        // Yaw is measured from the direction to the origin, as in SetLookAt, so moving round the
        // origin would turn the element in the room. The change of azimuth is taken back: from (0,
        // 1) to (1, 0) it goes from 180 to 270, and the yaw loses 90 degrees. Both azimuths have
        // to be read before position is overwritten.
        double const before = elementAzimuth360(position);
        double const after = elementAzimuth360(p);
        zsp::EulerAnglesZYX const e = orientation.ToEulerZYX();
        zsp::Quaternion const q =
            zsp::Quaternion::FromEulerZYX(e.yaw + (before - after) / kElementDegrees, e.pitch, e.roll).Normalized();
        if (!elementQuaternionsEqual(q, orientation))
        {
            orientation = q;
            repaint();
        }
        position = p;
        break;
    }
    case lookAt:
        // The position has to be stored first because SetLookAt computes the yaw from it. That
        // call doesn't notify, since the bundle below carries the new orientation.
        position = p;
        SetLookAt(lookAtPoint, false);
        break;
    default:
        position = p;
        break;
    }
    if (notify)
    {
        // In toOrigin mode a move leaves the orientation alone, so the position is enough; in the
        // other modes both travel in one bundle.
        if (orientationMode == toOrigin)
            viewer.notifyViewerChanged(positionMessage());
        else
        {
            zsp::OscBundle b;
            b.Add(positionMessage());
            b.Add(orientationMessage());
            viewer.notifyViewerChanged(b);
        }
    }
    updatePositionHistory(p);
    viewer.GetProportions().WorldToScreen(screenPosition, position);
    repaint();
    // A loudspeaker moved by the user may change the page's automatic layout.
    if (notify && type == speaker && viewer.GetMultiViewer() != nullptr)
        viewer.GetMultiViewer()->AdjustLayoutForSpeakers();
}

void ElementOnVortaViewer::SetOrientation(zsp::Quaternion const& q, bool notify, bool force)
{
    zsp::Quaternion const n = q.Normalized();
    if (!force && elementQuaternionsEqual(orientation, n))
        return;
    orientation = n;
    if (notify)
        viewer.notifyViewerChanged(orientationMessage());
    repaint();
}

void ElementOnVortaViewer::SetLookAt(zsp::Point3 const& p, bool notify)
{
    lookAtPoint = p;
    // The point is kept in every mode, so that a later move in lookAt mode can use it; the element
    // turns now only in that mode.
    if (orientationMode != lookAt)
        return;
    auto const planar = [](zsp::Point3 const& a, zsp::Point3 const& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    // Law of cosines in the xy plane, for the triangle of element, origin and target: theta is the
    // angle at the element between the directions to the origin and to the target. Element (1, 0)
    // and target (1, 1) give d = 1, e = 1 and f² = 2, so k = 0 and theta is 90 degrees.
    double const d = planar(position, lookAtPoint);
    double const e = planar(zsp::Point3(), position);
    double const f = planar(zsp::Point3(), lookAtPoint);
    double theta = 0.0;
    // With the element at the origin or on the target there is no triangle, and the division would
    // fail; the yaw then becomes 0.
    if (std::abs(e * d) >= 1e-6)
    {
        double const k = (d * d + e * e - f * f) / (2.0 * e * d);
        // Points in one line can push k slightly past 1 or -1 by rounding, outside what acos
        // accepts.
        theta = k <= -1.0 ? juce::MathConstants<double>::pi : k >= 1.0 ? 0.0 : std::acos(k);
    }
    // acos gives no sign; the cross product tells on which side of the line from the origin
    // through the element the target lies. In the example it is 1, so the yaw is +90.
    double const yaw = position.x * lookAtPoint.y - lookAtPoint.x * position.y > 0.0 ? theta : -theta;
    zsp::EulerAnglesZYX const angles = orientation.ToEulerZYX();
    SetOrientation(zsp::Quaternion::FromEulerZYX(yaw, angles.pitch, angles.roll), notify, false);
}

void ElementOnVortaViewer::SetColor(juce::Colour const& c, bool notify)
{
    if (c == color)
        return;
    color = c;
    // The hook comes after the assignment because derived classes build their icon from color.
    colorChanged();
    if (notify)
    {
        zsp::ColorRGBA const rgba = zgui::JuceColor2ZorvoColor(color);
        zsp::OscMessage m = elementMessage(rootPattern, "/color");
        m.Add(rgba.red);
        m.Add(rgba.green);
        m.Add(rgba.blue);
        m.Add(rgba.alpha);
        viewer.notifyViewerChanged(m);
    }
    repaint();
}

void ElementOnVortaViewer::SetMute(bool m, bool notify)
{
    if (m == mute)
        return;
    mute = m;
    muteChanged();
    if (notify)
    {
        zsp::OscMessage message = elementMessage(rootPattern, "/mute");
        message.Add(mute);
        viewer.notifyViewerChanged(message);
    }
    repaint();
}

void ElementOnVortaViewer::SetEditable(bool e)
{
    if (e == editable)
        return;
    editable = e;
    editabilityChanged();
    repaint();
}

void ElementOnVortaViewer::Select(bool s)
{
    if (s == selected)
        return;
    selected = s;
    // The element comes to the front whether it is selected or deselected, and the view is told in
    // either case; there is no silent variant.
    toFront(true);
    zsp::OscMessage m{zsp::OscAddressPattern(selectPattern)};
    m.Add(selected);
    viewer.notifyMouseOrSelectionChanged(m);
    repaint();
}

void ElementOnVortaViewer::SetCircularConstraint(bool on)
{
    if (on == circularConstraint)
        return;
    circularConstraint = on;
    repaint();
}

void ElementOnVortaViewer::SetEditableSilently(bool on)
{
    if (on == editable)
        return;
    editable = on;
    editabilityChanged();
    repaint();
}

bool ElementOnVortaViewer::MouseCanSelect(juce::Point<float> const& p) const
{
    // The reach is the full icon size, not half of it: an icon of 63 answers within 63 pixels of
    // its centre. The point must be in the view's coordinates, like screenPosition.
    return isVisible() && editable && p.getDistanceFrom(screenPosition) < static_cast<float>(GetIconSize());
}

juce::String ElementOnVortaViewer::GetTextFromPosition(zsp::Point3 const& p) const
{
    // Free elements show coordinates to one decimal, (1, 1, 0) as "(1.0,1.0,0.0)". Under the
    // circular constraint the text holds angles chosen by the view point, cut to whole degrees, so
    // 29.7 reads 29.
    if (!circularConstraint)
        return "(" + juce::String(p.x, 1) + "," + juce::String(p.y, 1) + "," + juce::String(p.z, 1) + ")";
    switch (viewer.GetProportions().GetViewPoint())
    {
    case ViewPoint::xy: return juce::String(static_cast<int>(elementAzimuth(p)));
    case ViewPoint::xz:
    case ViewPoint::yz: return juce::String(static_cast<int>(elementElevation(p)));
    case ViewPoint::azimelev:
        return "(" + juce::String(static_cast<int>(elementAzimuth(p))) + "," +
               juce::String(static_cast<int>(elementElevation(p))) + ")";
    default: return {};
    }
}

void ElementOnVortaViewer::resized()
{
    if (label != nullptr)
        label->setBounds(getLocalBounds());
    if (vumeter != nullptr)
        vumeter->setBounds(getLocalBounds());
}

// ---- OSC ----

void ElementOnVortaViewer::refuseWithoutOrientation(char const* what) const
{
    if (!HasOrientation(type))
        throw zsp::Exception(zsp::String("does not support ") + zsp::String(what).Quoted('"'), ZSP_HERE);
}

bool ElementOnVortaViewer::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    unsigned long const rootParts = rootPattern.GetNumPatterns();
    if (!message.GetPattern().StartsWith(rootPattern) || message.GetPattern().GetNumPatterns() <= rootParts)
        return false;
    // From here "/phone/1/mute" reads "/mute", so the tests below hold for any kind.
    zsp::OscMessage const m = message.WithFirstPatternsTrimmed(static_cast<unsigned int>(rootParts));
    bool const notify = !flag.IsSilent();
    // Non-finite coordinates never reach a position, an orientation or the look-at point.
    bool const finite = elementNumbersAreFinite(m);

    if (m.GetPattern().GetNumPatterns() == 1 && finite)
    {
        // Addresses of one part are tried as a position first. The work is done on a copy, so that
        // SetPosition can still compare with the old position and a message that fails changes
        // nothing.
        zsp::Point3 copy = position;
        if (copy.ProcessMessageWithoutThrow(m))
        {
            SetPosition(copy, notify, false);
            return true;
        }
    }

    bool handled = false;
    if (m.PatternStartsWith("/orientation"))
    {
        refuseWithoutOrientation("orientation");
        if (m.PatternMatches("/orientation/mode") && args::IsString(m))
        {
            // Changing the mode doesn't turn the element; the new mode takes effect at the next
            // move or look-at.
            orientationMode = GetOrientationMode(m.GetArgument(0).GetValueAsString());
            handled = true;
        }
        if (m.PatternMatches("/orientation") && m.GetNumArguments() == 4 && m.AllArgumentsAreNumbers() && finite)
        {
            // Stored normalised, which a quaternion without length cannot be.
            zsp::Quaternion const q = m.GetArgumentAsQuaternion();
            if (!q.CanBeNormalized())
                throw zsp::Exception(zsp::String(zsp::Quaternion::kNoOrientation), ZSP_HERE);
            SetOrientation(q, notify, false);
            handled = true;
        }
    }
    struct Angle
    {
        char const* address;
        char const* name;
        int which;
    };
    // Takes the current Euler angles, replaces one and builds the quaternion again, so the other
    // two are carried over. The kind is checked once the address matches, so "/yaw" makes a
    // microphone throw.
    for (Angle const a : {Angle{"/yaw", "yaw", 0}, Angle{"/pitch", "pitch", 1}, Angle{"/roll", "roll", 2}})
    {
        if (!m.PatternMatches(a.address) || !args::IsNumber(m))
            continue;
        refuseWithoutOrientation(a.name);
        zsp::EulerAnglesZYX e = orientation.ToEulerZYX();
        double const radians = static_cast<double>(args::GetNumber(m)) / kElementDegrees;
        (a.which == 0 ? e.yaw : a.which == 1 ? e.pitch : e.roll) = radians;
        SetOrientation(zsp::Quaternion::FromEulerZYX(e.yaw, e.pitch, e.roll), notify, false);
        handled = true;
    }
    if (m.PatternMatches("/ypr") && m.GetNumArguments() == 3 && m.AllArgumentsAreNumbers() && finite)
    {
        refuseWithoutOrientation("ypr");
        double const yaw = m.GetArgument(0).GetValueAsDouble() / kElementDegrees;
        double const pitch = m.GetArgument(1).GetValueAsDouble() / kElementDegrees;
        double const roll = m.GetArgument(2).GetValueAsDouble() / kElementDegrees;
        auto const storeSilently = [this](zsp::Quaternion const& q) {
            zsp::Quaternion const n = q.Normalized();
            if (!elementQuaternionsEqual(n, orientation))
            {
                orientation = n;
                repaint();
            }
        };
        // The angles are applied one after another and read back from the stored quaternion before
        // each step, so a later step builds on the result of the earlier ones.
        zsp::EulerAnglesZYX e = orientation.ToEulerZYX();
        storeSilently(zsp::Quaternion::FromEulerZYX(yaw, e.pitch, e.roll));
        e = orientation.ToEulerZYX();
        storeSilently(zsp::Quaternion::FromEulerZYX(e.yaw, pitch, e.roll));
        e = orientation.ToEulerZYX();
        SetOrientation(zsp::Quaternion::FromEulerZYX(e.yaw, e.pitch, roll), notify, false);
        handled = true;
    }
    if (m.PatternMatches("/mute") && args::IsBoolean(m))
    {
        if (!HasMute(type))
            throw zsp::Exception(zsp::String("does not support \"mute\""), ZSP_HERE);
        SetMute(args::GetBoolean(m), notify);
        handled = true;
    }
    if (m.PatternMatches("/visible") && args::IsBoolean(m))
    {
        setVisible(args::GetBoolean(m));
        handled = true;
    }
    if (m.PatternMatches("/tofront") && (m.GetNumArguments() == 0 || args::IsBoolean(m)))
    {
        if (m.GetNumArguments() == 0 || args::GetBoolean(m))
            toFront(false);
        else
            toBack();
        handled = true;
    }
    if (m.PatternMatches("/toback") && m.GetNumArguments() == 0)
    {
        toBack();
        handled = true;
    }
    if (label != nullptr && label->ProcessMessage(message, flag))
        handled = true;
    if (vumeter != nullptr && vumeter->ProcessMessage(message, flag))
        handled = true;
    if (m.PatternMatches("/coordinates/visible") && args::IsBoolean(m))
    {
        coordinatesVisible = args::GetBoolean(m);
        repaint();
        handled = true;
    }
    if (m.PatternMatches("/editable") && args::IsBoolean(m))
    {
        SetEditable(args::GetBoolean(m));
        handled = true;
    }
    if (m.PatternMatches("/constraint/circular") && args::IsBoolean(m))
    {
        bool const on = args::GetBoolean(m);
        if (on != circularConstraint)
        {
            circularConstraint = on;
            repaint();
        }
        handled = true;
    }
    if (m.PatternStartsWith("/lookat") && m.GetPattern().GetNumPatterns() == 2 && finite)
    {
        // The first part, "/lookat", is removed so that the rest can be read like a position; the
        // copy protects the stored point from a failed message.
        zsp::Point3 copy = lookAtPoint;
        if (copy.ProcessMessageWithoutThrow(m.WithFirstPatternsTrimmed(1)))
        {
            SetLookAt(copy, notify);
            handled = true;
        }
    }
    if (m.PatternMatches("/color") && args::IsColour(m))
    {
        SetColor(zgui::GetJuceColorFrom(m), notify);
        handled = true;
    }
    if (m.PatternMatches("/select") && args::IsBoolean(m))
    {
        Select(args::GetBoolean(m));
        handled = true;
    }
    if (m.PatternMatches("/proportion") && args::IsNumber(m))
    {
        float const v = args::GetNumber(m);
        // The value is a percentage of the kind's default: 200 for a microphone gives 0.15 × 200 /
        // 100 = 0.3. Values of 10 or less change nothing but still count as handled.
        if (v > 10.0f)
        {
            proportion = std::clamp(GetDefaultProportion(type) * v / 100.0f, 0.001f, 1.0f);
            repaint();
        }
        handled = true;
    }
    return handled;
}

zsp::OscBundle ElementOnVortaViewer::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    auto const addBool = [&b](char const* address, bool value) {
        zsp::OscMessage m{zsp::OscAddressPattern(address)};
        m.Add(value);
        b.Add(std::move(m));
    };
    addBool("/visible", isVisible());
    addBool("/editable", editable);
    addBool("/select", selected);
    if (HasMute(type) && viewer.GetOperating() != ViewerComponent::operating1)
        addBool("/mute", mute);
    if (type != hoa)
    {
        b.Add(position.CreateOscMessage(viewer.GetCoordinatesFormat()));
        addBool("/constraint/circular", circularConstraint);
        addBool("/coordinates/visible", coordinatesVisible);
    }
    if (HasOrientation(type))
    {
        zsp::OscMessage mode{zsp::OscAddressPattern("/orientation/mode")};
        mode.Add(getOrientationModeMap().GetPrimaryKey(orientationMode));
        b.Add(std::move(mode));
        zsp::OscMessage q{zsp::OscAddressPattern("/orientation")};
        q.Add(static_cast<float>(orientation.x));
        q.Add(static_cast<float>(orientation.y));
        q.Add(static_cast<float>(orientation.z));
        q.Add(static_cast<float>(orientation.w));
        b.Add(std::move(q));
        b.Add(lookAtPoint.CreateOscMessage(viewer.GetCoordinatesFormat(), zsp::String("/lookat")));
    }
    // The inverse of the "/proportion" message: 0.3 for a microphone is written as 200.
    b.Add(zsp::OscMessage(zsp::OscAddressPattern("/proportion"), proportion * 100.0f / GetDefaultProportion(type)));
    b.Add(ColourMessage("/color", color));
    // The messages so far carry short addresses and get the element's root here. The label and
    // vumeter bundles are added afterwards, so this step doesn't prefix them.
    b.PrependPattern(rootPattern);
    if (label != nullptr)
        b.AddFlattening(label->GetCurrentStateAsOscBundle());
    if (vumeter != nullptr)
        b.AddFlattening(vumeter->GetCurrentStateAsOscBundle());
    return b;
}

// ---- mouse ----

void ElementOnVortaViewer::sendDragNotification()
{
    // Sends the current value of dragging, so callers have to set the flag first.
    zsp::OscMessage m{zsp::OscAddressPattern(dragPattern)};
    m.Add(dragging);
    viewer.notifyMouseOrSelectionChanged(m);
}

void ElementOnVortaViewer::mouseDown(juce::MouseEvent const& e)
{
    // Positions are taken relative to the view, since the element's screen position is too. This
    // one is the starting point of the first drag step.
    lastMousePosition = e.getEventRelativeTo(&viewer).position;
}

void ElementOnVortaViewer::mouseMove(juce::MouseEvent const& e)
{
    if (isVisible() && editable)
    {
        // GetEmphasisFactor reads this distance, and the repaint lets the icon grow or shrink as
        // the pointer moves. The -1 below stands for no usable distance and gives a factor of 1.
        mouseDistance = e.getEventRelativeTo(&viewer).position.getDistanceFrom(screenPosition);
        repaint();
    }
    else
        mouseDistance = -1.0f;
}

void ElementOnVortaViewer::translate(juce::MouseEvent const& e, bool notify)
{
    Proportions const& p = viewer.GetProportions();
    // The element moves by the difference between two pointer positions, not to the pointer, so
    // the place where it was grabbed stays under the mouse. From (1.0, 1.0) to (1.2, 0.9) it moves
    // by 0.2 and -0.1. In the plane views the third axis stays as it is.
    zsp::Point3 a = position;
    zsp::Point3 b = position;
    p.ScreenToWorld(e.getEventRelativeTo(&viewer).position, a);
    p.ScreenToWorld(lastMousePosition, b);
    zsp::Point3 moved = position;
    switch (p.GetViewPoint())
    {
    case ViewPoint::xy:
        moved.x += a.x - b.x;
        moved.y += a.y - b.y;
        break;
    case ViewPoint::xz:
        moved.x += a.x - b.x;
        moved.z += a.z - b.z;
        break;
    case ViewPoint::yz:
        moved.y += a.y - b.y;
        moved.z += a.z - b.z;
        break;
    case ViewPoint::azimelev:
    {
        auto const azimuthOf = [](zsp::Point3 const& q) { return q.SquaredLength() > 0.0 ? elementAzimuth(q) : 0.0; };
        moved.IncrementAzimuth(azimuthOf(a) - azimuthOf(b));
        moved.IncrementElevation(elementElevation(a) - elementElevation(b));
        break;
    }
    default: return;
    }
    if (!std::isfinite(moved.x) || !std::isfinite(moved.y) || !std::isfinite(moved.z))
        return;
    // Forced, because the mouse position moves on after each step: one below 0.001 that was
    // dropped here would never be made up.
    SetPosition(moved, notify, true);
}

void ElementOnVortaViewer::mouseDrag(juce::MouseEvent const& e)
{
    if (!isEnabled() || viewer.IsLassoInProgress() || !e.mods.isLeftButtonDown())
        return;
    // Runs inside JUCE's event dispatch: failures are posted by the view, never thrown into JUCE.
    viewer.RunGuarded([&] {
        juce::Point<float> const now = e.getEventRelativeTo(&viewer).position;
        bool const movable = selected && editable && !mute;
        Proportions const& p = viewer.GetProportions();
        if (circularConstraint && p.GetViewPoint() != ViewPoint::azimelev)
        {
            if (movable)
            {
                zsp::Point3 a = position;
                zsp::Point3 b = position;
                p.ScreenToWorld(now, a);
                p.ScreenToWorld(lastMousePosition, b);
                // The step is a rotation by the angle between the two pointer positions rather
                // than a shift, which is what keeps the element on its circle.
                double const angle = viewer.WorldDeltaAngle(a, b);
                dragging = true;
                sendDragNotification();
                zsp::Point3 rotated = position;
                if (p.GetViewPoint() == ViewPoint::xy)
                    rotated.RotateXY(angle);
                else if (p.GetViewPoint() == ViewPoint::xz)
                    rotated.RotateXZ(angle);
                else if (p.GetViewPoint() == ViewPoint::yz)
                    rotated.RotateYZ(angle);
                SetPosition(rotated, true, true);
            }
        }
        else if (!e.mods.isShiftDown() && !e.mods.isAltDown() && movable)
        {
            dragging = true;
            sendDragNotification();
            translate(e, true);
        }
        // Also updated when nothing moved, for instance with Shift held in a free drag; otherwise
        // the element would jump by the whole missed way once dragging resumes.
        lastMousePosition = now;
    });
}

void ElementOnVortaViewer::mouseUp(juce::MouseEvent const&)
{
    if (!dragging)
        return;
    // Cleared outside the guarded call, so the flag is down even if the notification fails.
    dragging = false;
    viewer.RunGuarded([&] { sendDragNotification(); });
}

// ---- emphasis ----

double Emphasis::GetEmphasisFactor(ElementOnVortaViewer const& element) const
{
    bool on = false;
    switch (element.GetType())
    {
    case ElementOnVortaViewer::source: on = sources; break;
    case ElementOnVortaViewer::speaker: on = speakers; break;
    case ElementOnVortaViewer::microphone: on = microphones; break;
    default: return 1.0;
    }
    // Mute wins over selection: a muted element keeps factor 1 even when selected.
    if (!on || element.IsMuted())
        return 1.0;
    if (element.IsSelected())
        return 1.7;
    double const R = element.GetIconSize();
    double const d = element.GetMouseDistance();
    if (d <= 0.0 || d >= 4.0 * R)
        return 1.0;
    // Falls in a straight line from 1.7 at one icon size to 1 at four. With R = 63, d = 157.5
    // gives 1.7 - 0.7 × 94.5 / 189 = 1.35. The divisor can't be zero, since GetIconSize returns at
    // least 10.
    return 1.7 - 0.7 * (std::max(d, R) - R) / (4.0 * R - R);
}

} // namespace viewer
