/*
 * Maps scene positions to pixels and back for a top or a front view, keeps the display settings,
 * tells registered listeners about changes and paints the static layers such as grid, labels and
 * legend. Size, zoom and proportions feed recomputeMapping(), whose centre and scale the
 * conversions read, so it has to run before positions are laid out again. A typical setter rejects
 * non-finite input, limits and stores the value, then asks for a redraw and a repaint and often
 * notifies. Operations on sources, speakers, areas and snapshots have empty bodies here and take
 * effect only where a subclass overrides them.
 */
#include "plane/ZorvoGuiPlaneBase.h"

#include "newviewer/ViewerImageHeader.h"
#include "newviewer/ViewerPictureDecoder.h"
#include "outsidefiles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "math/ZorvoDspVectorImplementation.h"
#include "plane/ZorvoGuiPlaneIcons.h"

namespace legacy {
namespace zorvogui {

namespace {

bool IsFiniteValue(float v) { return std::isfinite(v); }

// Built on the first call and shared by all planes. "square" and "box" are two names for the same
// mode; what happens to a name that is not in the table is decided by SetGridMode().
const std::map<zorvodsp::String, int>& GridModeNames() {
    static const std::map<zorvodsp::String, int> table = {{zorvodsp::String("none"), 0},
                                                          {zorvodsp::String("circular"), 1},
                                                          {zorvodsp::String("square"), 2},
                                                          {zorvodsp::String("box"), 2}};
    return table;
}

// The index must be 0 to 5, as it is not checked. The strings are static, so references to them
// stay valid; PaintDirectionLabels() keeps such references in its label records.
const juce::String& DirectionLabel(int i) {
    static const juce::String labels[6] = {"front", "back", "left", "right", "top", "down"};
    return labels[i];
}

}  // namespace

// Converting a float that does not fit an int is undefined behaviour in C++, so the value is first
// limited to plus or minus 1e9, which an int can hold, and NaN or infinity gives 0. The fraction
// is cut towards zero: 3.9 gives 3 and -3.9 gives -3.
int TruncToInt(float value) {
    if (!std::isfinite(value))
        return 0;
    constexpr float limit = 1.0e9f;
    return static_cast<int>(std::clamp(value, -limit, limit));
}

// ---------------------------------------------------------------- listener item

ListenerItem::ListenerItem(PlaneBase* plane) : owner(plane) {
    // The order is relied on by Draw(): an odd index is the view from the top, and adding 2
    // selects the headphones.
    icons[0] = MakeListenerIcon(ListenerIcon::headFront);
    icons[1] = MakeListenerIcon(ListenerIcon::headTop);
    icons[2] = MakeListenerIcon(ListenerIcon::headphonesFront);
    icons[3] = MakeListenerIcon(ListenerIcon::headphonesTop);
}

void ListenerItem::Draw(juce::Graphics& g) const {
    if (!showListener)
        return;
    const int s = owner->GetListenerSize();
    const int h = s / 2;
    const bool top = owner->IsTopView();
    // For example, a front view with headphones takes icon 2, and a top view without them icon 1.
    const juce::Drawable* icon = top ? icons[showHeadphones ? 3 : 1].get() : icons[showHeadphones ? 2 : 0].get();
    g.setColour(juce::Colours::white);
    if (top) {
        // The position is the icon's centre, so half the size is taken off to get the top left
        // corner. Yaw turns the icon only in the top view, where the vertical axis points at the
        // viewer; the front view below draws it upright.
        DrawDrawableRotated(*icon, g, TruncToInt(screenX - static_cast<float>(h)),
                            TruncToInt(screenY - static_cast<float>(h)), s, s, juce::RectanglePlacement::centred, yaw);
    } else {
        icon->drawWithin(g,
                         juce::Rectangle<float>(screenX - static_cast<float>(h), screenY - static_cast<float>(h),
                                                static_cast<float>(s), static_cast<float>(s)),
                         juce::RectanglePlacement::centred, 1.0f);
    }
}

// A hidden or locked listener cannot be hit, so the mouse passes on to whatever else is there. The
// point is an x, y pair in plane pixels, and the test is a circle around the listener's centre; a
// point exactly on its rim misses.
bool ListenerItem::HitTest(const float* screenPoint) const {
    if (!showListener || !listenerEditable)
        return false;
    const float dx = screenPoint[0] - screenX, dy = screenPoint[1] - screenY;
    return std::sqrt(dx * dx + dy * dy) < static_cast<float>(owner->GetListenerSize());
}

// ---------------------------------------------------------------- construction and mapping

PlaneBase::PlaneBase() : Component("PlaneBase") {
    // The result is not needed here; the call makes sure the name table exists before the first
    // lookup.
    GridModeNames();
    // The component still has no width, so every pixel size starts at its lower limit of 10.
    // resized() works out the real values.
    recomputeMapping();
}

// This closes every open popup menu of the application, not just those belonging to this plane, so
// no menu stays on screen after the plane it was opened from.
PlaneBase::~PlaneBase() { juce::PopupMenu::dismissAllActiveMenus(); }

// The proportion of the width is rounded to whole pixels before the zoom is applied: 0.05 of 500
// pixels is 25, and zoom 2 makes it 50. The limits keep an item visible on a tiny plane and of a
// manageable size at high zoom.
int PlaneBase::pixelSize(float proportion) const {
    const float v = static_cast<float>(proportionOfWidth(proportion)) * zoom;
    return std::clamp(TruncToInt(v), 10, 1000);
}

void PlaneBase::recomputeMapping() {
    centreX = static_cast<float>(getWidth()) / 2.0f;
    centreY = static_cast<float>(getHeight()) / 2.0f;
    // The scale is the number of pixels per scene unit, and it depends on the width alone; the
    // height only moves the centre. With a width of 400, zoom 1 and a global proportion of 0.05 it
    // is 200 - (10 + 1) = 189, so a point at x = 1 lands 11 pixels inside the right edge.
    const float scale = zoom * centreX - (globalProportion * centreX + 1.0f);
    scaleForScene = scale;
    scaleForScreen = scale;
    // The order fixes the meaning of each entry of pixelSizes; PaintLegend(), for one, reads the
    // global size at index 5.
    const float proportions[6] = {sourceProportion, sourceSelectionProportion, speakerProportion,
                                  listenerProportion, smallProportion, globalProportion};
    for (int i = 0; i < 6; ++i)
        pixelSizes[i] = pixelSize(proportions[i]);
}

// A point far away (a scene coordinate of 1e30 is finite) is drawn a million pixels off the
// screen, and the offsets stay within that too: the drawing code turns pixels into fixed-point
// integers and sizes from them, which such values overflow.
constexpr float kFarOff = 1.0e6f;

// Screen y grows downwards and scene y and z grow upwards, hence the minus signs. The axis
// pointing at the viewer is dropped: z in the top view, y in the front view. On a 400 x 400 plane
// with scale 189 and no offsets, (0.5, 0.5) seen from the top goes to (294.5, 105.5).
void PlaneBase::SceneToScreen(const zorvodsp::Point3& p, float& sx, float& sy) const {
    sx = std::clamp(centreX + xOffset + p.x * scaleForScreen, -kFarOff, kFarOff);
    if (IsTopView())
        sy = std::clamp(centreY - yOffset - p.y * scaleForScreen, -kFarOff, kFarOff);
    else
        sy = std::clamp(centreY - zOffset - p.z * scaleForScreen, -kFarOff, kFarOff);
}

zorvodsp::Point3 PlaneBase::ScreenToScene(float sx, float sy) const {
    zorvodsp::Point3 p;
    // A plane narrower than its margins has no scale: the origin stands for every point.
    if (scaleForScene == 0.0f)
        return p;
    p.x = (sx - centreX - xOffset) / scaleForScene;
    if (IsTopView())
        p.y = (centreY - yOffset - sy) / scaleForScene;
    else
        p.z = (centreY - zOffset - sy) / scaleForScene;
    return p;
}

// The mapping comes first so that UpdateLayout() runs with the new centre and scale. JUCE images
// need at least one pixel each way, hence the maxima for an empty component. The new image starts
// out clear, so the flag set at the end is needed to have it filled again.
void PlaneBase::resized() {
    recomputeMapping();
    UpdateLayout();
    sceneImage = std::make_unique<juce::Image>(juce::Image::ARGB, std::max(1, getWidth()), std::max(1, getHeight()),
                                               true);
    needsRedraw = true;
}

// Draws nothing and calls none of the layer methods further down; a subclass has to do so.
void PlaneBase::paint(juce::Graphics&) {}

// ---------------------------------------------------------------- listeners

void PlaneBase::addListener(PlaneListener* l) {
    // Null and repeated registrations are ignored, so a listener is held at most once and one
    // removeListener() call takes it out fully. The plane keeps a bare pointer and does not own
    // the listener, which must therefore be removed before it is destroyed.
    if (l == nullptr || std::find(listeners.begin(), listeners.end(), l) != listeners.end())
        return;
    listeners.push_back(l);
}

bool PlaneBase::removeListener(PlaneListener* l) {
    // Listeners are matched by address. Removing one that was never added changes nothing and
    // returns false.
    const auto it = std::find(listeners.begin(), listeners.end(), l);
    if (it == listeners.end())
        return false;
    listeners.erase(it);
    return true;
}

// This and the following notify methods only pass news on; they change no state, so the caller
// stores the new value first. Where the listener interface takes the plane as well, it receives
// this one, which lets a listener registered with several planes tell them apart.
void PlaneBase::notifySourcePositionChanged(int source, const zorvodsp::Point3& position) {
    forEachListener([&](PlaneListener* l) { l->sourcePositionChanged(source, position, this); });
}
void PlaneBase::notifySpeakersPositionsChanged(const std::vector<zorvodsp::Point3>& positions) {
    forEachListener([&](PlaneListener* l) { l->speakersPositionsChanged(positions, this); });
}
void PlaneBase::notifySpeakersDelaysChanged(const std::vector<float>& delays) {
    forEachListener([&](PlaneListener* l) { l->speakersDelaysChanged(delays); });
}
void PlaneBase::notifySourceApertureChanged(int source, float degrees) {
    forEachListener([&](PlaneListener* l) { l->sourceApertureChanged(source, degrees, this); });
}
void PlaneBase::notifySourceYawChanged(int source, float degrees) {
    forEachListener([&](PlaneListener* l) { l->sourceYawChanged(source, degrees, this); });
}
void PlaneBase::notifySourceNameChanged(int source, const zorvodsp::String& name) {
    forEachListener([&](PlaneListener* l) { l->sourceNameChanged(source, name); });
}
void PlaneBase::notifySourceRadiusChanged(int source, float radius) {
    forEachListener([&](PlaneListener* l) { l->sourceRadiusChanged(source, radius, this); });
}
void PlaneBase::notifyListenerPositionChanged(const zorvodsp::Point3& position) {
    forEachListener([&](PlaneListener* l) { l->listenerPositionChanged(position, this); });
}
void PlaneBase::notifyListenerYawChanged(float degrees) {
    forEachListener([&](PlaneListener* l) { l->listenerYawChanged(degrees, this); });
}
void PlaneBase::notifyListenerPitchChanged(float degrees) {
    forEachListener([&](PlaneListener* l) { l->listenerPitchChanged(degrees); });
}
void PlaneBase::notifyListenerRollChanged(float degrees) {
    forEachListener([&](PlaneListener* l) { l->listenerRollChanged(degrees); });
}
void PlaneBase::notifyListenerOrientationChanged(float roll, float pitch, float yaw) {
    forEachListener([&](PlaneListener* l) { l->listenerOrientationChanged(roll, pitch, yaw); });
}
void PlaneBase::notifySourcesSelectionChanged(const std::vector<int16_t>& selected) {
    forEachListener([&](PlaneListener* l) { l->sourcesSelectionChanged(selected, this); });
}
void PlaneBase::notifySpeakerSelectionChanged(int speaker, bool selected) {
    forEachListener([&](PlaneListener* l) { l->speakerSelectionChanged(speaker, selected, this); });
}
void PlaneBase::notifyMousePositionChanged(const zorvodsp::Point3& position) {
    forEachListener([&](PlaneListener* l) { l->mousePositionChanged(position); });
}
void PlaneBase::notifyMouseDownChanged(bool down) {
    forEachListener([&](PlaneListener* l) { l->mouseDownChanged(down); });
}
// Each listener is handed its own copy of the command, so nothing one of them does to it reaches
// the next listener or the caller.
void PlaneBase::notifyLayoutChanged(int command) {
    forEachListener([&](PlaneListener* l) {
        int c = command;
        l->layoutChanged(c, this);
    });
}
// Despite the name this is the general signal that display settings have changed. The setters for
// view, grid, legend, anchors, shoebox and listener display send it too, so a receiver must not
// assume that the zoom is different.
void PlaneBase::notifyZoomChanged() {
    forEachListener([&](PlaneListener* l) { l->zoomChanged(this); });
}
void PlaneBase::notifySourceAreasChanged(int source, const std::vector<int16_t>& areas) {
    forEachListener([&](PlaneListener* l) { l->sourceAreasChanged(source, areas, this); });
}
void PlaneBase::notifySpeakerAreasChanged(int speaker, const std::vector<int16_t>& areas) {
    forEachListener([&](PlaneListener* l) { l->speakerAreasChanged(speaker, areas, this); });
}
void PlaneBase::notifyListenerAreasChanged(const std::vector<int16_t>& areas) {
    forEachListener([&](PlaneListener* l) { l->listenerAreasChanged(areas, this); });
}

// ---------------------------------------------------------------- display switches

void PlaneBase::SetShowViewer(bool show) {
    showViewer = show;
    repaint();
}

// The top and front flags are written as a pair here, in SetFrontView() and in
// ApplyDisplaySettings(), so that they stay opposites; code that sets one must set the other.
// Asking for the current view returns early and sends no notification.
void PlaneBase::SetTopView(bool topView) {
    if (IsTopView() == topView)
        return;
    setFlag(kTopView, topView);
    setFlag(kFrontView, !topView);
    redraw();
    UpdateLayout();
    notifyZoomChanged();
    repaint();
}

void PlaneBase::SetFrontView(bool frontView) {
    if (HasFlag(kFrontView) == frontView)
        return;
    setFlag(kFrontView, frontView);
    setFlag(kTopView, !frontView);
    redraw();
    UpdateLayout();
    notifyZoomChanged();
    repaint();
}

// "front" is the one name that selects the front view. Any other text, an unknown one included,
// gives the top view.
void PlaneBase::SetViewPoint(const zorvodsp::String& name) {
    if (name == "front")
        SetFrontView(true);
    else
        SetTopView(true);
}

// The lower limit lies just above the global proportion because the scale equals centreX * (zoom -
// globalProportion) - 1. At that limit a plane 400 pixels wide still has 200 * 0.01 - 1 = 1 pixel
// per scene unit.
void PlaneBase::SetZoom(float newZoom, bool repaintNow) {
    if (!IsFiniteValue(newZoom) || HasFlag(kZoomLock))
        return;
    // The zoom it already has (after the limits) changes nothing: no layout, no notification.
    const float limited = std::clamp(newZoom, globalProportion + 0.01f, 100.0f);
    if (limited == zoom)
        return;
    // The zoom has to be stored before recomputeMapping() reads it, and the mapping must be ready
    // before the layout and the redraw use it.
    zoom = limited;
    recomputeMapping();
    UpdateLayout();
    redraw();
    // The flag holds back only the repaint, for callers that will repaint later themselves;
    // listeners are told in either case.
    if (repaintNow)
        repaint();
    notifyZoomChanged();
}

// While the lock is set, SetZoom() drops every request, including the one made by
// ApplyDisplaySettings(). A resize or a new global proportion still changes the scale, as those do
// not pass through SetZoom().
void PlaneBase::SetZoomLock(bool lock) { setFlag(kZoomLock, lock); }
void PlaneBase::SetRightClickLock(bool lock) { setFlag(kRightClickLock, lock); }

// The picture of the file at `path`, or a null image and the reason. The file is read whole
// through the outside-file gate, the header's size is checked before anything is allocated, and
// the scene viewer's decoders read the data (PNG via libpng, JPEG via libjpeg, GIF by our own
// reader): JUCE's own readers bring the host down on damaged files.
static juce::Image LoadPlanePicture(const std::string& path, std::string& error) {
    std::string bytes;
    if (!outside::ReadWhole(path, outside::formats::Picture, bytes, error)) return juce::Image();
    const std::string quoted = "\"" + path + "\"";
    bool decodable = true;
    // The last argument tells the stream not to copy the data, so it reads straight from bytes,
    // which must outlive it.
    juce::MemoryInputStream header(bytes.data(), bytes.size(), false);
    // A header that yields no size is not an error yet: decodable stays true and the decoder gets
    // the final say.
    if (const std::optional<viewer::ImageSize> size = viewer::ReadImageSizeFromHeader(header)) {
        if (!viewer::IsImageSizeAcceptable(*size)) {
            error = quoted + " is a picture of " + std::to_string(size->width) + " x " + std::to_string(size->height) +
                    " pixels, larger than the view takes";
            return juce::Image();
        }
        // A format may be recognised by its header and still have no decoder. Decoding is then
        // skipped, and the invalid image leads to the message below.
        decodable = size->decodable;
    }
    juce::Image image = decodable ? viewer::DecodePicture(bytes.data(), bytes.size()) : juce::Image();
    if (!image.isValid()) error = quoted + " is not a picture that can be read (PNG, JPEG or GIF)";
    return image;
}

// The return value is simply whether a reason was written, so the string is cleared first; text
// left from an earlier call would otherwise read as a failure.
bool PlaneBase::SetBackgroundImage(const juce::String& path, std::string& error) {
    error.clear();
    juce::Image image;
    if (juce::File::isAbsolutePath(path))
        image = LoadPlanePicture(path.toStdString(), error);
    else  // only a full path names a file here
        error = std::string("\"").append(path.toStdString()).append("\" is not a full path");
    // This also runs after a failure. The image is then null, so the previous picture disappears
    // instead of staying on under a path that could not be loaded.
    SetBackgroundPicture(image);
    return error.empty();
}

// For callers with no use for the reason; a failure then shows only in the missing picture.
void PlaneBase::SetBackgroundImage(const juce::String& path) {
    std::string ignored;
    SetBackgroundImage(path, ignored);
}

// The sizes are taken from the image once, and a null image counts as 0 x 0. The scaled sizes
// derive from both picture and scale, so they are worked out here as well as in
// SetBackgroundImageScale(). Copying a juce::Image shares its pixels, so a later change to the
// caller's image would show here too.
void PlaneBase::SetBackgroundPicture(const juce::Image& image) {
    backgroundImage = image;
    imageWidth = image.isValid() ? image.getWidth() : 0;
    imageHeight = image.isValid() ? image.getHeight() : 0;
    scaledImageWidth = TruncToInt(imageScale * static_cast<float>(imageWidth));
    scaledImageHeight = TruncToInt(imageScale * static_cast<float>(imageHeight));
    redraw();
    repaint();
}

void PlaneBase::SetBackgroundImageOpacity(float opacity) {
    if (!IsFiniteValue(opacity))
        return;
    imageOpacity = std::clamp(opacity, 0.0f, 1.0f);
    redraw();
    repaint();
}

void PlaneBase::SetBackgroundImageScale(float percent) {
    if (!IsFiniteValue(percent))
        return;
    // The scale arrives in percent and is kept as a factor: 50 becomes 0.5, and a picture 200
    // pixels wide is then drawn 100 wide.
    imageScale = percent * 0.01f;
    scaledImageWidth = TruncToInt(imageScale * static_cast<float>(imageWidth));
    scaledImageHeight = TruncToInt(imageScale * static_cast<float>(imageHeight));
    redraw();
    repaint();
}

void PlaneBase::SetBackgroundImageXOffset(float offset) {
    if (!IsFiniteValue(offset))
        return;
    imageXOffset = offset;
    redraw();
    repaint();
}

void PlaneBase::SetBackgroundImageYOffset(float offset) {
    if (!IsFiniteValue(offset))
        return;
    imageYOffset = offset;
    redraw();
    repaint();
}

void PlaneBase::SetBackgroundImageAngle(float radians) {
    if (!IsFiniteValue(radians))
        return;
    imageAngle = radians;
    redraw();
    repaint();
}

void PlaneBase::SetBackgroundImageQuality(const int& quality) {
    imageQuality = quality;
    redraw();
    repaint();
}

void PlaneBase::SetBackgroundImageQuality(const zorvodsp::String& name) {
    // Any name other than "low" and "high" means the middle quality, 1.
    imageQuality = name == "low" ? 0 : (name == "high" ? 2 : 1);
    redraw();
    repaint();
}

void PlaneBase::ClearBackgroundImage() {
    backgroundImage = juce::Image();
    redraw();
    repaint();
}

void PlaneBase::SetShowBackgroundImage(bool show) {
    showBackgroundImage = show;
    redraw();
    notifyZoomChanged();
    repaint();
}
bool PlaneBase::GetShowBackgroundImage() { return showBackgroundImage; }

void PlaneBase::SetShowAngularDivisions(bool show) {
    showAngularDivisions = show;
    redraw();
    notifyZoomChanged();
    repaint();
}

void PlaneBase::SetNumAngularDivisions(int count) {
    // Zero would lead to a division by zero when the angle between two lines is worked out, so it
    // becomes a single division.
    angularDivisions = count == 0 ? 1 : count;
    // A negative count has no sectors to draw: one division stands in for it.
    if (angularDivisions < 0)
        angularDivisions = 1;
    notifyZoomChanged();
    redraw();
    repaint();
}

// The number is stored as it is. PaintGrid() draws rings for 1 and straight lines for 2; with any
// other value just the two axes remain.
void PlaneBase::SetGridMode(const int& mode) {
    gridMode = mode;
    notifyZoomChanged();
    redraw();
    repaint();
}

void PlaneBase::SetGridMode(const zorvodsp::String& name) {
    const auto& table = GridModeNames();
    const auto it = table.find(name);
    // An unknown name falls back to the circular grid, not to no grid.
    SetGridMode(it == table.end() ? 1 : it->second);
}

void PlaneBase::SetGridSpacing(float metres) {
    if (!IsFiniteValue(metres))
        return;
    gridSpacing = std::clamp(metres, 0.1f, 10.0f);
    notifyZoomChanged();
    redraw();
    repaint();
}

void PlaneBase::SetGridLines(unsigned count) {
    // The cap bounds the loops in PaintGrid(), which run once per grid line on every redraw, and
    // also the length of the angular division lines.
    gridLines = std::min(count, 100u);
    notifyZoomChanged();
    redraw();
    repaint();
}

void PlaneBase::SetShowLegend(bool show) {
    showLegend = show;
    redraw();
    notifyZoomChanged();
    repaint();
}
bool PlaneBase::GetShowLegend() { return showLegend; }

void PlaneBase::SetShowSpeakersLevels(bool show) {
    setFlag(kShowSpeakersLevels, show);
    redraw();
    notifyZoomChanged();
    repaint();
}

void PlaneBase::SetShowSourcesLevels(bool show) {
    setFlag(kShowSourcesLevels, show);
    redraw();
    notifyZoomChanged();
    repaint();
}

void PlaneBase::SetXOffset(float pixels) {
    if (!IsFiniteValue(pixels))
        return;
    // The offset is a shift in pixels that the conversions add after scaling, so the mapping need
    // not be computed again, only the positions laid out from it. The x offset applies to both
    // views.
    xOffset = std::clamp(pixels, -kFarOff, kFarOff);
    UpdateLayout();
    redraw();
    repaint();
}

void PlaneBase::SetYOffset(float pixels) {
    if (!IsFiniteValue(pixels))
        return;
    // Used by the top view only, with zOffset as its counterpart in the front view, so each view
    // keeps its own vertical shift. A positive value moves the scene up.
    yOffset = std::clamp(pixels, -kFarOff, kFarOff);
    UpdateLayout();
    redraw();
    repaint();
}

void PlaneBase::SetZOffset(float pixels) {
    if (!IsFiniteValue(pixels))
        return;
    zOffset = std::clamp(pixels, -kFarOff, kFarOff);
    UpdateLayout();
    redraw();
    repaint();
}

// Must stay in step with ApplyDisplaySettings(): a field handled in only one of the two is lost
// when settings are saved and restored. Grid, offsets, proportions, colours and the background
// picture are not part of the settings, though the switch that shows the picture is.
PlaneDisplaySettings PlaneBase::GetDisplaySettings() {
    PlaneDisplaySettings s;
    s.showSources = HasFlag(kShowSources);
    s.showSpeakers = HasFlag(kShowSpeakers);
    s.speakersEditable = HasFlag(kSpeakersEditable);
    s.sourcesEditable = HasFlag(kSourcesEditable);
    s.listenerEditable = GetListenerEditable();
    s.circularConstraint = HasFlag(kCircularConstraint);
    s.radiusConstraint = HasFlag(kRadiusConstraint);
    s.showSpeakersLabel = HasFlag(kShowSpeakersLabel);
    s.showSourcesLabel = HasFlag(kShowSourcesLabel);
    s.showBackgroundImage = GetShowBackgroundImage();
    s.showRadius = HasFlag(kShowSourceRadius);
    s.showListener = GetShowListener();
    s.showShoebox = GetShowShoebox();
    s.showAngularDivisions = showAngularDivisions;
    s.showAperture = HasFlag(kShowAperture);
    s.showSpeakersHull = HasFlag(kShowSpeakersHull);
    s.showSpeakersRadius = HasFlag(kShowSpeakersRadius);
    s.showSpeakersProjection = HasFlag(kShowSpeakersProjection);
    s.showAnchors = GetShowAnchors();
    s.showAnchorsLabel = GetShowAnchorsLabel();
    s.showAreas = HasFlag(kShowAreas);
    s.areasMonitoring = HasFlag(kAreasMonitoring);
    s.topView = IsTopView();
    s.showHeadphones = GetShowHeadphones();
    s.zoom = zoom;
    s.showSpeakersTriangulation = HasFlag(kShowSpeakersTriangulation);
    s.showLegend = GetShowLegend();
    s.showSpeakersLevels = HasFlag(kShowSpeakersLevels);
    s.showSourcesLevels = HasFlag(kShowSourcesLevels);
    return s;
}

// The flags are written directly first, and then the remaining values go through their setters,
// which notify one by one. A listener called along the way therefore sees the flags in their final
// state but may still find old values for settings further down the list.
void PlaneBase::ApplyDisplaySettings(const PlaneDisplaySettings& s) {
    setFlag(kShowSources, s.showSources);
    setFlag(kShowSpeakers, s.showSpeakers);
    setFlag(kSpeakersEditable, s.speakersEditable);
    setFlag(kSourcesEditable, s.sourcesEditable);
    setFlag(kCircularConstraint, s.circularConstraint);
    setFlag(kRadiusConstraint, s.radiusConstraint);
    setFlag(kShowSpeakersLabel, s.showSpeakersLabel);
    setFlag(kShowSourcesLabel, s.showSourcesLabel);
    setFlag(kShowSourceRadius, s.showRadius);
    setFlag(kTopView, s.topView);
    setFlag(kFrontView, !s.topView);
    setFlag(kShowAperture, s.showAperture);
    setFlag(kShowSpeakersHull, s.showSpeakersHull);
    setFlag(kShowSpeakersRadius, s.showSpeakersRadius);
    setFlag(kShowSpeakersProjection, s.showSpeakersProjection);
    setFlag(kShowAreas, s.showAreas);
    setFlag(kAreasMonitoring, s.areasMonitoring);
    setFlag(kShowSpeakersTriangulation, s.showSpeakersTriangulation);
    setFlag(kShowSpeakersLevels, s.showSpeakersLevels);
    setFlag(kShowSourcesLevels, s.showSourcesLevels);
    redraw();
    SetListenerEditable(s.listenerEditable);
    SetShowBackgroundImage(s.showBackgroundImage);
    SetShowListener(s.showListener);
    SetShowShoebox(s.showShoebox);
    SetShowAngularDivisions(s.showAngularDivisions);
    SetShowAnchors(s.showAnchors);
    SetShowAnchorsLabel(s.showAnchorsLabel);
    SetShowHeadphones(s.showHeadphones);
    SetShowLegend(s.showLegend);
    // The zoom comes last, when all the switches are in place. A locked zoom, or one equal to the
    // current value, is left as it is, and SetZoom() limits whatever it accepts.
    SetZoom(s.zoom, true);
}

void PlaneBase::SetBackgroundColour(const juce::Colour& colour) {
    backgroundColour = colour;
    redraw();
    repaint();
}

void PlaneBase::SetBackgroundColour(float r, float g, float b, float a) {
    if (!IsFiniteValue(r) || !IsFiniteValue(g) || !IsFiniteValue(b) || !IsFiniteValue(a))
        return;
    backgroundColour = MakeColour(r, g, b, a);
    redraw();
    repaint();
}

void PlaneBase::SetApertureColour(float r, float g, float b, float a) {
    if (!IsFiniteValue(r) || !IsFiniteValue(g) || !IsFiniteValue(b) || !IsFiniteValue(a))
        return;
    // Passes on to the overload taking a colour, which is empty in this class, so the call has an
    // effect only if a subclass overrides that one. SetAreaColour() and the three-coordinate
    // SetSourcePosition() below forward in the same way.
    SetApertureColour(MakeColour(r, g, b, a));
}

void PlaneBase::SetAreaColour(int area, float r, float g, float b, float a) {
    if (!IsFiniteValue(r) || !IsFiniteValue(g) || !IsFiniteValue(b) || !IsFiniteValue(a))
        return;
    SetAreaColour(area, MakeColour(r, g, b, a));
}

void PlaneBase::SetSourcePosition(int source, float x, float y, float z, bool notify) {
    SetSourcePosition(source, zorvodsp::Point3::Cartesian(x, y, z), notify);
}

void PlaneBase::SetListenerEditable(bool editable) {
    // Whether the listener can be moved affects HitTest() and not Draw(), so there is nothing to
    // redraw.
    listener.listenerEditable = editable;
    notifyZoomChanged();
}
bool PlaneBase::GetListenerEditable() { return listener.listenerEditable; }

void PlaneBase::SetShowHeadphones(bool show) {
    listener.showHeadphones = show;
    redraw();
    notifyZoomChanged();
    repaint();
}

void PlaneBase::SetShowListener(bool show) {
    listener.showListener = show;
    redraw();
    notifyZoomChanged();
    repaint();
}
bool PlaneBase::GetShowListener() { return listener.showListener; }
bool PlaneBase::GetShowHeadphones() { return listener.showHeadphones; }

void PlaneBase::SetSourceProportion(float proportion) {
    if (!IsFiniteValue(proportion))
        return;
    sourceProportion = std::clamp(proportion, 0.001f, 1.0f);
    // The selection size follows the source size and is 7 percent larger, for example 0.0535 for
    // 0.05, so a selection mark shows around its source. Both must be set before
    // recomputeMapping() turns them into pixels.
    sourceSelectionProportion = 1.07f * sourceProportion;
    recomputeMapping();
    repaint();
}

void PlaneBase::SetSpeakersProportion(float proportion) {
    if (!IsFiniteValue(proportion))
        return;
    speakerProportion = std::clamp(proportion, 0.001f, 1.0f);
    recomputeMapping();
    redraw();
    repaint();
}

void PlaneBase::SetListenerProportion(float proportion) {
    if (!IsFiniteValue(proportion))
        return;
    listenerProportion = std::clamp(proportion, 0.001f, 1.0f);
    recomputeMapping();
    redraw();
    repaint();
}

// Unlike the item proportions, this one enters the scale itself as the margin around the scene, so
// positions move and the layout has to be done again.
void PlaneBase::SetGlobalProportion(float proportion) {
    if (!IsFiniteValue(proportion))
        return;
    globalProportion = std::clamp(proportion, 0.001f, 1.0f);
    recomputeMapping();
    UpdateLayout();
    redraw();
    repaint();
}

// ---------------------------------------------------------------- anchors and shoebox

void PlaneBase::SetNumAnchors(unsigned count) {
    // Existing anchors keep their names and positions, and a smaller count drops anchors from the
    // end. New ones are named by number counting from 1: going from 2 to 4 anchors adds "3" and
    // "4". They also get their pixel position at once, so they can be drawn without waiting for
    // the next layout.
    const std::size_t old = anchors.size();
    zorvodsp::ResizeOrThrow(anchors, count);
    for (std::size_t i = old; i < anchors.size(); ++i) {
        anchors[i].name = zorvodsp::String(static_cast<unsigned>(i + 1));
        SceneToScreen(anchors[i].position, anchors[i].screenX, anchors[i].screenY);
    }
    redraw();
    repaint();
}

void PlaneBase::SetShowAnchors(bool show) {
    showAnchors = show;
    notifyZoomChanged();
    redraw();
    repaint();
}

void PlaneBase::SetAnchorPosition(int anchor, const zorvodsp::Point3& position) {
    // Non-finite coordinates have to be stopped here because the std::clamp in SceneToScreen()
    // lets a NaN through, and it would then reach the drawing code.
    if (anchor < 0 || anchor >= static_cast<int>(anchors.size()) || !IsFiniteValue(position.x) ||
        !IsFiniteValue(position.y) || !IsFiniteValue(position.z))
        return;
    AnchorRecord& a = anchors[static_cast<std::size_t>(anchor)];
    // The pixel position is stored next to the scene position, so the two must be updated
    // together.
    a.position = position;
    SceneToScreen(a.position, a.screenX, a.screenY);
    redraw();
    repaint();
}

void PlaneBase::SetAnchorName(int anchor, const zorvodsp::String& name) {
    if (anchor < 0 || anchor >= static_cast<int>(anchors.size()))
        return;
    anchors[static_cast<std::size_t>(anchor)].name = name;
    redraw();
    repaint();
}

void PlaneBase::SetShowAnchorsLabel(bool show) {
    showAnchorsLabel = show;
    notifyZoomChanged();
    redraw();
    repaint();
}

unsigned PlaneBase::GetNumAnchors() { return static_cast<unsigned>(anchors.size()); }
bool PlaneBase::GetShowAnchors() { return showAnchors; }
bool PlaneBase::GetShowAnchorsLabel() { return showAnchorsLabel; }

void PlaneBase::SetShowShoebox(bool show) {
    showShoebox = show;
    notifyZoomChanged();
    redraw();
    repaint();
}

void PlaneBase::SetShoeboxCorners(const float* corner1, const float* corner2) {
    if (corner1 == nullptr || corner2 == nullptr)
        return;
    // Both corners are x, y pairs, and all four numbers are checked before anything is stored, so
    // a rejected call leaves the old box intact.
    for (int i = 0; i < 2; ++i)
        if (!IsFiniteValue(corner1[i]) || !IsFiniteValue(corner2[i]))
            return;
    shoebox.SetFromCorners(corner1[0], corner1[1], corner2[0], corner2[1]);
    notifyZoomChanged();
    redraw();
    repaint();
}

bool PlaneBase::GetShowShoebox() { return showShoebox; }

// ---------------------------------------------------------------- empty bodies (PlaneComponent)

void PlaneBase::SetSpeakerPosition(int, const zorvodsp::Point3&, bool) {}
// These can be called on a plane without an override and do nothing, not even notify. The few that
// return something give an answer that means "nothing there".
void PlaneBase::SetSpeakersPositions(const std::vector<zorvodsp::Point3>&, bool) {}
void PlaneBase::ReservedOperation() {}
void PlaneBase::SetNumSources(unsigned, bool) {}
void PlaneBase::SetNumSpeakers(unsigned, bool) {}
void PlaneBase::SetSourcePosition(int, const zorvodsp::Point3&, bool) {}
void PlaneBase::SetSourceDistance(int, float, bool) {}
void PlaneBase::SetSourceAzimuth(int, float, bool) {}
void PlaneBase::SetSourceElevation(int, float, bool) {}
void PlaneBase::SetListenerPosition(const zorvodsp::Point3&, bool) {}
void PlaneBase::SetListenerYaw(float, bool) {}
void PlaneBase::SetListenerPitch(float, bool) {}
void PlaneBase::SetListenerRoll(float, bool) {}
void PlaneBase::SetListenerOrientation(float, float, float, bool) {}
void PlaneBase::SetSourcesVisible(bool) {}
void PlaneBase::SetSourceVisible(int, bool) {}
void PlaneBase::SetSourcesName(const zorvodsp::String&) {}
void PlaneBase::SetSourceName(int, const zorvodsp::String&) {}
void PlaneBase::SetSpeakersName(const zorvodsp::String&) {}
void PlaneBase::SetSpeakerName(int, const zorvodsp::String&) {}
void PlaneBase::SetSpeakersVisible(bool) {}
void PlaneBase::SetSpeakerVisible(int, bool) {}
void PlaneBase::SetShowSpeakers(bool) {}
void PlaneBase::SetShowSpeakersLabel(bool) {}
void PlaneBase::SetShowSourcesLabel(bool) {}
void PlaneBase::SetSpeakersEditable(bool) {}
void PlaneBase::SetSourcesEditable(bool) {}
void PlaneBase::SetListenerEnabled(bool) {}
void PlaneBase::SetCircularConstraint(bool) {}
void PlaneBase::SetRadiusConstraint(bool) {}
void PlaneBase::SetAutoZoom(bool) {}
void PlaneBase::AdjustZoom(bool) {}
void PlaneBase::SetSpeakersLevels(const float*) {}
void PlaneBase::SetSpeakerLevel(int, float) {}
void PlaneBase::SetSourcesLevels(const float*) {}
void PlaneBase::SetSourceLevel(int, float) {}
void PlaneBase::SetSourceOrientationMode(int, const juce::String&) {}
void PlaneBase::SetSourceOrientationMode(int, const int&) {}
void PlaneBase::SetSourceAperture(int, float, bool) {}
void PlaneBase::SetSourceYaw(int, float, bool) {}
void PlaneBase::SetSourceLookAt(int, const zorvodsp::Point3&, bool) {}
void PlaneBase::SetSourceShowAperture(int, bool) {}
void PlaneBase::SetShowAperture(bool) {}
void PlaneBase::SetSourcesRadius(float) {}
void PlaneBase::SetSourceRadius(int, float, bool) {}
void PlaneBase::SetShowRadius(bool) {}
void PlaneBase::SetShowSpeakersHull(bool) {}
void PlaneBase::SetShowSpeakersRadius(bool) {}
void PlaneBase::SetShowSpeakersProjection(bool) {}
void PlaneBase::SetAreaVertices(int, const zorvodsp::Point3*, int) {}
void PlaneBase::SetAreaName(int, const zorvodsp::String&) {}
void PlaneBase::ClearAreas() {}
void PlaneBase::ClearArea(int) {}
void PlaneBase::SetAreaColour(int, const juce::Colour&) {}
void PlaneBase::SetShowAreas(bool) {}
void PlaneBase::SetNumAreas(int) {}
void PlaneBase::SetAreasMonitoring(bool) {}
void PlaneBase::SetAreaVisible(int, bool) {}
void PlaneBase::SetShowSpeakersTriangulation(bool) {}
void PlaneBase::SetSpeakerColour(int, float, float, float, float) {}
void PlaneBase::SetSourceColour(int, float, float, float, float) {}
void PlaneBase::SetApertureColour(const juce::Colour&) {}
void PlaneBase::RotateSource(int, float, float, float, bool) {}
void PlaneBase::RotateSources(float, float, float, bool) {}
void PlaneBase::StoreSnapshot(const zorvodsp::String&) {}
void PlaneBase::RecallSnapshot(const zorvodsp::String&) {}
void PlaneBase::InterpolateSnapshots(const zorvodsp::String&, const zorvodsp::String&, float) {}
void PlaneBase::RemoveSnapshot(const zorvodsp::String&) {}
void PlaneBase::ClearSnapshots() {}
// False tells the caller that no snapshot was written, as does the one below for reading.
bool PlaneBase::WriteSnapshots(const zorvodsp::String&, const zorvodsp::String&, bool) { return false; }
bool PlaneBase::ReadSnapshots(const zorvodsp::String&) { return false; }
// The list is emptied so that entries the caller already had are not taken for snapshots of this
// plane.
void PlaneBase::GetSnapshotNames(std::vector<zorvodsp::String>& names) { names.clear(); }
void PlaneBase::SetLayout(const int&) {}
void PlaneBase::SetSourcesSelection(const std::vector<int16_t>&, bool) {}
// Speaker indices start at 0, so -1 can stand for no selection.
int PlaneBase::GetSelectedSpeaker() { return -1; }
bool PlaneBase::IsSourceSelected(int) { return false; }
void PlaneBase::GetSourcesSelection(std::vector<int16_t>& selected) { selected.clear(); }

// ---------------------------------------------------------------- static layers

juce::Font PlaneBase::MakePlaneFont(float height) { return LookAndFeelFont(height); }

void PlaneBase::PaintHiddenViewer(juce::Graphics& g) {
    g.setColour(backgroundColour);
    g.fillRect(0, 0, getWidth(), getHeight());
    g.setColour(juce::Colour(0xff494949u));
    g.drawRect(0, 0, getWidth(), getHeight(), 1);
}

void PlaneBase::PaintGrid(juce::Graphics& g) {
    const int W = getWidth(), H = getHeight();
    const float o = IsTopView() ? yOffset : zOffset;
    // The origin is cut to whole pixels once, and axes, rings and lines all start from it, so they
    // stay aligned with each other.
    const int ox = TruncToInt(centreX + xOffset);
    const int oy = TruncToInt(centreY - o);
    const int P = proportionOfWidth(globalProportion);
    // The radius of one scene unit in pixels, built from whole-pixel parts but matching the scale
    // of recomputeMapping(). For a width of 400, proportion 0.05 and zoom 1 it is 200 - (20 / 2 +
    // 1) = 189. A change to the formula there has to be made here too, or the grid drifts away
    // from the items.
    const float R = static_cast<float>(W / 2) * zoom - (static_cast<float>(P) / 2.0f + 1.0f);
    const float fox = static_cast<float>(ox), foy = static_cast<float>(oy);
    if (gridMode == 1) {
        g.setColour(juce::Colour(0x3d808080u));
        if (std::abs(R) < 1.0e6f)
            g.fillEllipse(fox - R, foy - R, 2.0f * R, 2.0f * R);
        g.setColour(juce::Colours::white.withAlpha(0.5f));
        for (uint32_t i = 1; i <= gridLines; ++i) {
            // With a spacing of 0.5 and R = 189 the first ring has a radius of 94.5 pixels and the
            // second one of 189, on the edge of the filled disc.
            const float d = static_cast<float>(i) * gridSpacing * R;
            if (d > 1.0e6f)  // far outside any plane: kept away from the rasteriser
                break;
            g.drawEllipse(fox - d, foy - d, 2.0f * d, 2.0f * d, 1.0f);
        }
    } else if (gridMode == 2) {
        g.setColour(juce::Colours::white.withAlpha(0.5f));
        for (uint32_t i = 1; i <= gridLines; ++i) {
            const float d = static_cast<float>(i) * gridSpacing * R;
            // Lines come in pairs on both sides of the origin. A line far off the plane is
            // harmless: TruncToInt() limits its position and the clip region drops it.
            g.drawHorizontalLine(TruncToInt(foy - d), 0.0f, static_cast<float>(W));
            g.drawVerticalLine(TruncToInt(fox - d), 0.0f, static_cast<float>(H));
            g.drawHorizontalLine(TruncToInt(foy + d), 0.0f, static_cast<float>(W));
            g.drawVerticalLine(TruncToInt(fox + d), 0.0f, static_cast<float>(H));
        }
    }
    // The axes are drawn after the grid so that they stay on top, and they appear in every grid
    // mode.
    g.setColour(juce::Colours::white);
    g.drawLine(fox, 0.0f, fox, static_cast<float>(H), 2.0f);
    g.drawLine(0.0f, foy, static_cast<float>(W), foy, 2.0f);
}

// The rectangles in occupied are areas in plane pixels that the labels should keep clear of.
// Labels avoid these items but not one another.
void PlaneBase::PaintDirectionLabels(juce::Graphics& g, const std::vector<juce::Rectangle<float>>& occupied) {
    // A box of the full width would put "right" against the right edge and "left" on the frame:
    // the labels keep a margin on every side.
    constexpr float kMargin = 4.0f;
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const juce::Font font;
    g.setFont(font);
    g.setColour(juce::Colours::white);
    const float height = font.getHeight();
    const bool top = IsTopView();
    struct Label {
        const juce::String& text;
        float x, y;      // the nominal top left
        bool alongX;     // moved along the horizontal edge (top, bottom) or the vertical one
    };
    auto width = [&](const juce::String& text) { return font.getStringWidthFloat(text) + 1.0f; };
    // The top view names its upper and lower edges front and back, and the front view names them
    // top and down. Left and right are the same in both.
    const juce::String& up = DirectionLabel(top ? 0 : 4);
    const juce::String& down = DirectionLabel(top ? 1 : 5);
    const Label labels[4] = {
        {up, (W - width(up)) / 2.0f, kMargin, true},
        {down, (W - width(down)) / 2.0f, H - kMargin - height, true},
        {DirectionLabel(2), kMargin, (H - height) / 2.0f, false},
        {DirectionLabel(3), W - kMargin - width(DirectionLabel(3)), (H - height) / 2.0f, false},
    };
    const juce::Rectangle<float> inside(kMargin, kMargin, W - 2.0f * kMargin, H - 2.0f * kMargin);
    for (const Label& label : labels) {
        const juce::Rectangle<float> nominal(label.x, label.y, width(label.text), height);
        juce::Rectangle<float> place = nominal;
        // A place is free only if the whole label fits within the margins and overlaps no item;
        // rectangles that merely touch do not count as overlapping.
        auto free = [&](const juce::Rectangle<float>& r) {
            if (!inside.contains(r)) return false;
            for (const juce::Rectangle<float>& item : occupied)
                if (item.intersects(r)) return false;
            return true;
        };
        // The nearest free place along the edge, on either side of the nominal one; with none, the
        // label is drawn where it belongs, over the items.
        const float reach = label.alongX ? W : H;
        bool found = free(place);
        for (float d = 2.0f; d < reach && !found; d += 2.0f) {
            // Tries +2, -2, +4, -4 pixels and so on, so the first hit is the nearest place, and on
            // a tie the label moves right or down.
            for (const float side : {1.0f, -1.0f}) {
                const juce::Rectangle<float> moved =
                    nominal.translated(label.alongX ? side * d : 0.0f, label.alongX ? 0.0f : side * d);
                if (free(moved)) {
                    place = moved;
                    found = true;
                    // Leaves only the loop over the two sides; the found flag ends the outer
                    // search.
                    break;
                }
            }
        }
        g.drawText(label.text, place, juce::Justification::centred, false);
    }
}

void PlaneBase::PaintAngularDivisions(juce::Graphics& g) {
    if (!showAngularDivisions)
        return;
    g.setColour(juce::Colours::white.withAlpha(0.5f));
    const int n = std::max(1, angularDivisions);
    // The angle between neighbouring lines in radians: 8 divisions give 45 degrees each.
    const float step = (360.0f / static_cast<float>(n)) * zorvodsp::kDegreesToRadians;
    // The length is in scene units, one per grid line and never less than 1, so the lines still
    // show when the grid has none.
    const float r = static_cast<float>(std::max(gridLines, 1u));
    const bool top = IsTopView();
    const float originX = centreX + xOffset;
    const float originY = centreY - (top ? yOffset : zOffset);
    for (int i = 0; i < n; ++i) {
        const float a = static_cast<float>(i) * step;
        const float ex = originX + r * std::cos(a) * scaleForScreen;
        // Seen from the front, the horizontal circle of directions is edge-on, so all lines fall
        // on the horizontal line through the origin and differ only in length.
        const float ey = top ? centreY - yOffset - r * std::sin(a) * scaleForScreen : centreY - zOffset;
        g.drawLine(ex, ey, originX, originY, 1.0f);
    }
}

void PlaneBase::PaintShoebox(juce::Graphics& g) {
    if (!showShoebox || !IsTopView())
        return;
    g.setColour(juce::Colours::black);
    float x0, y0, x2, y2;
    // The rectangle is drawn to the right and down from the first corner, which therefore has to
    // be the top left one on screen: smallest x and, since y is flipped, largest scene y. Corners
    // (-0.5, 0.5) and (0.5, -0.5) at scale 189 give a square with sides of 189 pixels.
    SceneToScreen(shoebox.corners[0], x0, y0);
    SceneToScreen(shoebox.GetThird(), x2, y2);
    g.drawRect(x0, y0, std::abs(x0 - x2), std::abs(y0 - y2), 1.0f);
}

// Converts both ends of the legend line back to the scene and measures between them, so the text
// follows the zoom. The line spans 0.2 of the width: at 400 pixels and scale 189 that is 80 / 189,
// shown as "0.42 m". The fractions must match those in PaintLegend(), or the number no longer fits
// the line.
juce::String PlaneBase::GetLegendText() const {
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const float y = 0.97f * H;
    const zorvodsp::Point3 b = ScreenToScene(0.95f * W, y);
    const zorvodsp::Point3 a = ScreenToScene(0.75f * W, y);
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return juce::String(std::sqrt(dx * dx + dy * dy + dz * dz), 2) + " m";
}

void PlaneBase::PaintLegend(juce::Graphics& g) {
    if (!showLegend)
        return;
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    // The distance d is half of the line, so both arrows start in the middle and point outwards.
    // For a width of 400 the line runs from 300 to 380 and both arrows start at 340.
    const float xa = 0.75f * W, xb = 0.95f * W, y = 0.97f * H, d = 0.1f * W;
    g.setColour(juce::Colours::white.withAlpha(0.5f));
    g.drawArrow(juce::Line<float>(xa + d, y, xb, y), 2.0f, 5.0f, 5.0f);
    g.drawArrow(juce::Line<float>(xb - d, y, xa, y), 2.0f, 5.0f, 5.0f);
    g.setFont(MakePlaneFont(16.0f));
    // The text box is a square of six global sizes, centred on the middle of the line and 8 pixels
    // above it, so the centred text sits just over the arrows. With a global size of 20 and the
    // line's middle at 340, the box reaches from 280 to 400.
    const float gs = static_cast<float>(pixelSizes[5]);
    g.drawText(GetLegendText(), TruncToInt(xb - d - 3.0f * gs), TruncToInt(y - 8.0f - 3.0f * gs),
               TruncToInt(6.0f * gs), TruncToInt(6.0f * gs), juce::Justification::centred, false);
}

}  // namespace zorvogui
}  // namespace legacy
