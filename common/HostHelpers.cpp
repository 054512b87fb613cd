// Helpers over the host application's drawing model.
#include "HostHelpers.h"
#include "ErrorRecord.h"

#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "AppExtras.h"
#include "Drawing.h"
#include "Graphic.h"
#include "Numbers.h"
#include "TryConvert.h"
#include "AsciiText.h"

namespace common {

namespace {

using com::LowerAscii;

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 have where char is signed.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A property as text: empty when missing or when it has no text.
std::string PropertyText(const host::Properties& properties, std::string_view name) {
  try {
    const com::Variant v = properties.Get(name);
    return v.IsEmpty() ? std::string() : v.ToString();
  } catch (const com::ComError& e) {
    // Other host errors go on to the caller, so a failing host is not mistaken for a property
    // without text.
    if (!com::IsConversionFailure(e)) throw;  // only a value of another kind reads as none
    return {};
  }
}

// Unlike PropertyText, this keeps the value's kind and lets the caller tell a missing property
// from one with empty text.
com::Variant PropertyValue(const host::Properties& properties, std::string_view name) {
  return properties.Get(name);
}

// Writes a property; false when the host refused it. A write that fails raises its cause.
bool Write(host::Properties& properties, std::string_view name, const com::Variant& value) {
  return properties.Set(name, value);
}

}  // namespace

// ---- host objects ------------------------------------------------------------------------------

std::shared_ptr<host::Application> GetWfApp() {
  return host::Application::Instance();
}
std::shared_ptr<host::Application> GetIWfApp() {
  return GetWfApp();
}

DrawingPtr GetActiveDrawing() {
  const auto app = GetWfApp();
  return app ? app->ActiveDrawing() : nullptr;
}

ViewPtr GetActiveView(const DrawingPtr& drawing) {
  return drawing ? drawing->ActiveView() : nullptr;
}
ViewPtr GetActiveView() {
  return GetActiveView(GetActiveDrawing());
}

// ---- layers
// ------------------------------------------------------------------------------------------

host::Layers* GetDrawingLayers() {
  // The pointer belongs to the active drawing and does not keep it alive. Use it at once and do
  // not store it across calls that may close the drawing.
  const auto d = GetActiveDrawing();
  return d ? &d->Layers() : nullptr;
}

std::shared_ptr<host::Layer> GetLayerFromName(std::string_view name) {
  host::Layers* layers = GetDrawingLayers();
  return layers ? layers->Item(name) : nullptr;
}

// An unknown layer counts as not visible here, whereas IsGraphicVisible shows a graphic whose
// layer is not found.
BOOL IsLayerVisible(std::string_view name) {
  const auto layer = GetLayerFromName(name);
  return layer && layer->Visible() ? 1 : 0;
}

void SetLayerVisible(std::string_view name, BOOL visible) {
  if (const auto layer = GetLayerFromName(name)) layer->SetVisible(visible != 0);
}

// With fromSelection the selected graphics decide first: all on "A" gives "A", while "A" and "B"
// together give an empty name. If the selection yields no layer, the answer falls through to the
// drawing's own layer.
std::string GetDrawingActiveLayer(BOOL fromSelection) {
  if (fromSelection) {
    StringArray layers;
    Selection_GetStringPropertyArray("Layer", &layers, 0);
    if (layers.size() == 1) return layers.front();
    if (layers.size() > 1) return {};
  }
  const auto d = GetActiveDrawing();
  if (!d) return {};
  const com::Variant layer = PropertyValue(d->Properties(), "Layer");
  // The drawing's "Layer" property wins over ActiveLayer, which is asked only when the property is
  // empty. A value that has no text gives an empty name.
  return layer.IsEmpty() ? d->ActiveLayer() : PropertyText(d->Properties(), "Layer");
}

void SetDrawingActiveLayer(std::string_view name) {
  const auto d = GetActiveDrawing();
  if (!d) return;
  // Both places are written because GetDrawingActiveLayer reads the property first; setting only
  // the active layer would leave it answering the old name.
  Write(d->Properties(), "Layer", com::Variant(std::string(name)));
  d->SetActiveLayer(name);
}

std::string GetWfAppLayerPrefix() {
  return PropertyText(host::ApplicationProperties(), "LayerPrefix");
}

// ---- views and space mode --------------------------------------------------------------------

const std::vector<ViewPtr>* GetDrawingViews() {
  // Borrowed from the drawing like the pointer of GetDrawingLayers, with the same limit on its
  // life.
  const auto d = GetActiveDrawing();
  return d ? &d->Views() : nullptr;
}

void RefreshAllViews() {
  // Views without a display draw from the model whenever they are shown: nothing to do.
}

namespace {

host::Point3 Unit(host::Point3 p) {
  const double n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  // A zero vector is returned as it is, to avoid dividing by zero. Callers then get a vector that
  // is not of length 1.
  return n > 0 ? host::Point3{p.x / n, p.y / n, p.z / n} : p;
}

// The order of the arguments sets the sign: swapping them turns the result round, which in LookAt
// would mirror the view.
host::Point3 Cross(const host::Point3& a, const host::Point3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(const host::Point3& a, const host::Point3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// World to view: x right, y up, z from the target towards the viewer, the target at the
// view's origin.
host::Matrix4 LookAt(const host::Point3& direction, const host::Point3& target,
                     const host::Point3& up) {
  // The axes form a right-handed set. For direction (0,-1,0) and up (0,0,1), z is (0,-1,0), x is
  // (1,0,0) and y is (0,0,1). `up` need not be perpendicular to the direction but must not be
  // parallel to it, or x becomes zero. y needs no scaling, as z and x are perpendicular unit
  // vectors.
  const host::Point3 z = Unit(direction);
  const host::Point3 x = Unit(Cross(up, z));
  const host::Point3 y = Cross(z, x);
  host::Matrix4 m;
  const host::Point3 axes[3] = {x, y, z};
  for (int r = 0; r < 3; ++r) {
    m.At(r, 0) = axes[r].x;
    m.At(r, 1) = axes[r].y;
    m.At(r, 2) = axes[r].z;
    // Moves the target to the view's origin. With the x axis (1,0,0) and the target (5,0,0) the
    // entry is -5, so the target's x becomes 5 - 5 = 0. The fourth row keeps the values a new
    // matrix starts with.
    m.At(r, 3) = -Dot(axes[r], target);
  }
  return m;
}

// `direction` points from the target to the viewer and may have any length, since LookAt scales
// it. `up` must not be parallel to it.
struct StandardView {
  host::Point3 direction, up;
};
// Views 1 to 11; the target is always the origin.
constexpr StandardView kStandardViews[11] = {
    {{0, 0, 1}, {0, 1, 0}},  {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},
    {{0, 0, 1}, {0, -1, 0}}, {{-1, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}},
    {{0, 1, 0}, {0, 0, 1}},  {{1, -1, 1}, {0, 0, 1}}, {{-1, -1, 1}, {0, 0, 1}},
    {{1, 1, 1}, {0, 0, 1}},  {{-1, 1, 1}, {0, 0, 1}},
};

}  // namespace

// Kinds 1 to 11 set a standard view in space mode 1. Kind 12 only switches the drawing to mode 0
// and leaves the view's matrix alone, so its result is 0, the same as for a null view or a kind
// out of range.
BOOL WFViewSetView(const ViewPtr& view, int kind) {
  if (!view || kind < 1 || kind > 12) return 0;
  const auto drawing = view->OwnerDrawing();
  const int mode = kind == 12 ? 0 : 1;
  // The mode is changed before the matrix is set, and written only when it differs, so a drawing
  // already in the right mode gets no property write.
  if (drawing && GetDrawingSpaceMode(drawing) != mode) SetDrawingSpaceMode(drawing, mode);
  if (kind == 12) return 0;
  // The table starts at 0 and the kinds at 1. Kind 12 has no row and must have returned by now.
  const StandardView& v = kStandardViews[kind - 1];
  view->SetViewMatrix(LookAt(v.direction, {0, 0, 0}, v.up));
  return 1;
}

// Reads back the three values that LookAt takes. Use the outputs only when the result is true,
// because a failure part way may leave some of them changed.
bool GetViewCamera(const ViewPtr& view, host::Point3& direction, host::Point3& target,
                   host::Point3& up) {
  if (!view) return false;
  try {
    target = view->CameraTarget();
    // The host's direction runs from the viewer into the scene, while this code's runs from the
    // target to the viewer, hence the minus signs.
    const host::Point3 into = view->CameraDirection();
    direction = Unit({-into.x, -into.y, -into.z});
    // The view's point (0,1,0) lies one unit above its origin, which is the target. With the
    // target (5,0,0) and z upwards it maps to (5,0,1), and taking the target away leaves (0,0,1).
    const host::Point3 top = view->ViewToWorld({0, 1, 0});
    up = Unit({top.x - target.x, top.y - target.y, top.z - target.z});
    return true;
  } catch (const com::ComError& e) {
    if (e.Hr() != com::E_INVALIDARG) throw;
    return false;  // a singular view matrix, which the inverse refuses as its argument
  }
}

BOOL SetDrawingSpaceMode(const DrawingPtr& drawing, int mode) {
  if (!drawing) return 0;
  // Stored as a 16-bit number, the width in which GetDrawingSpaceMode reads it back. A refused
  // write gives 0.
  return Write(drawing->Properties(), "TileMode", com::Variant(static_cast<int16_t>(mode))) ? 1 : 0;
}

// A null drawing, a missing property and a value that is no number all give 0, which is also a
// real mode, so the result alone does not tell them apart.
int GetDrawingSpaceMode(const DrawingPtr& drawing) {
  if (!drawing) return 0;
  try {
    const com::Variant mode = drawing->Properties().Get("TileMode");
    return mode.IsEmpty() ? 0 : mode.ToI2();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;  // only a value of another kind reads as none
    return 0;
  }
}

// ---- events
// ---------------------------------------------------------------------------------------

com::HRESULT ConnectEvents(std::shared_ptr<host::IApplicationEvents> sink,
                           const std::shared_ptr<host::Application>& app, DWORD mask,
                           DWORD* cookie) {
  // A cookie other than 0 means already connected. It answers success before the other arguments
  // are looked at, so repeated calls do not connect the sink twice. The caller must start the
  // cookie at 0.
  if (cookie && *cookie != 0) return com::S_OK;
  if (!app) return com::E_FAIL;
  if (!sink) return com::E_POINTER;
  // A connection number of 0 means the host refused. The cookie then stays 0 and a later call can
  // try again.
  const uint32_t connection = app->Connect(std::move(sink), mask);
  if (cookie) *cookie = connection;
  return connection != 0 ? com::S_OK : com::E_FAIL;
}

void DisconnectEvents(const std::shared_ptr<host::Application>& app, DWORD* cookie) {
  // The cookie is cleared only after the host has confirmed, so a failed disconnect keeps the
  // number for another try, and a cleared one lets ConnectEvents connect anew.
  if (app && cookie && app->Disconnect(*cookie)) *cookie = 0;
}

// ---- graphics and selection ---------------------------------------------------------------------

BOOL IsGraphicVisible(const GraphicPtr& graphic, const DrawingPtr& drawing) {
  if (!graphic || !drawing || !graphic->Visible()) return 0;
  const auto layer = drawing->Layers().Item(graphic->Layer());
  // Only a layer that is found and switched off hides the graphic.
  return !layer || layer->Visible() ? 1 : 0;
}

BOOL GraphicGetSelected(const GraphicPtr& graphic) {
  if (!graphic) return 0;
  try {
    const com::Variant v = graphic->Properties().Get("Selected");
    // Compared with 0 and not with 1, so a true value stored as any other number counts as
    // selected too.
    return !v.IsEmpty() && v.ToI2() != 0 ? 1 : 0;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;  // only a value of another kind reads as none
    return 0;
  }
}

void GraphicSetSelected(const GraphicPtr& graphic, BOOL selected) {
  if (graphic) Write(graphic->Properties(), "Selected", com::Variant(selected != 0));
}

std::string GetGraphicTypeStr(const GraphicPtr& graphic) {
  return graphic ? graphic->TypeName() : "";
}

void GetStrProps(const GraphicPtr& graphic, const StringArray* names, StringArray* values) {
  if (!graphic || !names || !values) return;
  // The list grows to fit the names but never shrinks: with two names and three values, the first
  // two are replaced and the third stays.
  values->resize(std::max(values->size(), names->size()));
  for (size_t i = 0; i < names->size(); ++i) {
    const com::Variant v = PropertyValue(graphic->Properties(), (*names)[i]);
    std::string text;
    if (!v.IsEmpty()) VariantToString(v, text, 0);
    (*values)[i] = text;
  }
}

void PutStrProps(const GraphicPtr& graphic, const StringArray* names, const StringArray* values,
                 BOOL add) {
  // Names and values pair up by position, so lists of different length are turned down before
  // anything is written.
  if (!graphic || !names || !values || names->size() != values->size()) return;
  host::Properties& properties = graphic->Properties();
  for (size_t i = 0; i < names->size(); ++i) {
    // Without `add` only properties the graphic already has are changed; the others are passed
    // over silently.
    if (!add && !properties.Has((*names)[i])) continue;
    Write(properties, (*names)[i], com::Variant((*values)[i]));
  }
}

// Calls the callback for each selected graphic and hands p1, p2 and flags through untouched. The
// result is that of the last call made, not a count, and 0 when there is no drawing, no callback
// or nothing selected.
unsigned DoForActiveDrawingSelection(const SelectionCallback& callback, void* p1, void* p2,
                                     unsigned short flags) {
  const auto d = GetActiveDrawing();
  if (!d || !callback) return 0;
  unsigned result = 0;
  host::GraphicSet& selection = d->Selection();
  // The count is read again in each round, so the bound follows a selection that the callback
  // changes.
  for (int32_t i = 0; i < selection.Count(); ++i) {
    const GraphicPtr g = selection.Item(i);  // an item the host cannot give ends the walk
    if (!g) continue;
    result = callback(*d, *g, g->Properties(), p1, p2, flags);
    // The stop value is also what the caller gets back, so it can tell a walk cut short from one
    // that ran to the end.
    if (result == kStopWalk) break;
  }
  return result;
}

// A callback for DoForActiveDrawingSelection. p1 and p2 must point to std::string objects, the
// name and the value; the casts cannot check this. A graphic without the property is left without
// it, and the result is 1 either way.
unsigned PutStringProperty(host::Drawing&, host::Graphic& graphic, host::Properties& properties,
                           void* p1, void* p2, unsigned short) {
  const auto* name = static_cast<const std::string*>(p1);
  const auto* value = static_cast<const std::string*>(p2);
  if (name && value && properties.Has(*name)) Write(properties, *name, com::Variant(*value));
  return 1;
}

// The reading counterpart: p1 is again the name, but p2 must point to a StringArray.
unsigned GetStringPropertyArray(host::Drawing&, host::Graphic&, host::Properties& properties,
                                void* p1, void* p2, unsigned short) {
  const auto* name = static_cast<const std::string*>(p1);
  auto* values = static_cast<StringArray*>(p2);
  if (!name || !values) return 1;
  const com::Variant v = PropertyValue(properties, *name);
  if (v.IsEmpty()) return 1;
  std::string text;
  VariantToString(v, text, 0);
  // Keeps each text once, in the order of first appearance: "A", "B", "A" gives "A", "B".
  // GetDrawingActiveLayer relies on this when it takes a single entry to mean one common layer.
  if (std::find(values->begin(), values->end(), text) == values->end()) values->push_back(text);
  return 1;
}

unsigned Selection_PutStringProperty(std::string_view name, const std::string& value,
                                     unsigned short flags) {
  // The callback takes plain pointers to std::string, so the arguments are copied into locals.
  // They live long enough because the walk is finished before this returns.
  std::string n(name), v(value);
  return DoForActiveDrawingSelection(PutStringProperty, &n, &v, flags);
}

unsigned Selection_GetStringPropertyArray(std::string_view name, StringArray* values,
                                          unsigned short flags) {
  std::string n(name);
  // The list is added to and not cleared, so texts already in it also count as duplicates. Pass an
  // empty list to get the selection's values alone.
  return DoForActiveDrawingSelection(GetStringPropertyArray, &n, values, flags);
}

unsigned Selection_GetArrayIDs(std::vector<long>& ids) {
  return DoForActiveDrawingSelection(
      [&ids](host::Drawing&, host::Graphic& g, host::Properties&, void*, void*, unsigned short) {
        // Added behind what the caller's list already holds.
        ids.push_back(g.ID());
        return 1u;
      },
      nullptr, nullptr, 0);
}

void ForceSelectionChange(int) {
  // The host model tells its listeners of selection changes itself.
}

void ResetCurDragger() {
  // No interactive command is running outside the host window.
}

// ---- default lights -----------------------------------------------------------------------------

namespace {

// Used both to add lights and to find them again. The two must match, or
// DBKITDrawingSetDefaultLights would not recognise its own lights and would add more on each call.
constexpr const char* kLightKind = "WFLight";

std::vector<GraphicPtr> Lights(const host::Drawing& drawing) {
  std::vector<GraphicPtr> lights;
  const host::Graphics& graphics = drawing.Graphics();
  for (int32_t i = 0; i < graphics.Count(); ++i)
    if (const GraphicPtr g = graphics.Item(i); g && g->TypeName() == kLightKind)
      lights.push_back(g);
  return lights;
}

}  // namespace

com::HRESULT DBKITDrawingSetDefaultLights(const DrawingPtr& drawing, int, DWORD activeMask) {
  if (!drawing) return com::E_FAIL;
  try {
    // An empty drawing gets no lights, and one that has a light already is left as it is, its
    // ACTIVE values included. Calling this again therefore changes nothing.
    if (drawing->Graphics().Count() == 0 || !Lights(*drawing).empty()) return com::S_OK;
    // A key light above the front right and a fill light from the back left.
    const host::Point3 positions[] = {{1, -1, 1}, {-1, 1, 0.5}};
    // Each light has two vertices: its position first, then the origin.
    for (const host::Point3& p : positions) {
      const GraphicPtr light = drawing->Graphics().Add(kLightKind);
      light->Vertices().Add(p.x, p.y, p.z);
      light->Vertices().Add(0, 0, 0);
    }
    // There were no lights before, so this list holds just the ones added above. Bit i of the mask
    // belongs to light i: mask 1 switches on the first, mask 3 both. The bound of 32 keeps the
    // shift within the width of the mask.
    const auto lights = Lights(*drawing);
    for (size_t i = 0; i < lights.size() && i < 32; ++i)
      if (activeMask & (1u << i)) Write(lights[i]->Properties(), "ACTIVE", com::Variant("1"));
    return com::S_OK;
  } catch (const com::ComError& e) {
    return e.Hr();  // its code, as the host-SDK form answers; lights only shade the display
  }
}

// ---- drawing files
// --------------------------------------------------------------------------------

namespace {

// `capability` is an index that GetCapability turns into a mask bit; it is not a mask itself.
struct Filter {
  const char* file;
  const char* description;
  int capability;  // 0 read, 1 write, 2 read and write
};
// The host reads and writes its own drawings; solids leave it as STEP or STL.
constexpr Filter kFilters[] = {
    {"*.kcd", "Kelvor CAM drawing (*.kcd)", 2},
    {"*.step", "STEP model (*.step)", 1},
    {"*.stl", "STL mesh (*.stl)", 1},
};

// The part of the filter's file text between its first '.' and the next one.
std::string FilterExtension(std::string_view file) {
  // "*.kcd" gives "KCD" and "*.a.b" gives "A". Text without a dot gives an empty string. Capitals
  // are used because IsFileSupported compares in capitals.
  const size_t dot = file.find('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view rest = file.substr(dot + 1);
  return Upper(std::string(rest.substr(0, rest.find('.'))));
}

// Opens a supported file, or finds it among the open drawings; `opened` tells whether
// this call opened it.
DrawingPtr OpenOrFind(const std::string& file, bool& opened) {
  // Set first, so that each early return tells the caller there is nothing to close.
  opened = false;
  const auto app = GetWfApp();
  if (!app) return nullptr;
  std::error_code ec;
  // Compared in resolved form, so a relative path and a full path to the same file find the same
  // open drawing. Drawings that have no path yet are passed over.
  const auto wanted = std::filesystem::weakly_canonical(file, ec);
  for (const auto& d : app->Drawings())
    if (!d->Path().empty() && std::filesystem::weakly_canonical(d->Path(), ec) == wanted) return d;
  try {
    // Opening may change the active drawing. The one active before is put back, so printing or
    // converting a file does not switch the user's drawing.
    const auto previous = app->ActiveDrawing();
    DrawingPtr d = app->OpenDrawing(file);
    if (d) opened = true;
    if (previous && previous != d) app->SetActiveDrawing(previous);
    return d;
  } catch (const com::ComError& e) {
    // The host could not open it: the host-SDK helpers answer FALSE for it, and their
    // caller reads why in the error record.
    return AnswerWithCause(e, DrawingPtr());
  }
}

void CloseIfOpened(const DrawingPtr& d, bool opened) {
  // Closes only what OpenOrFind opened itself; a drawing the user had open stays open. `opened` is
  // true only after an application was found, so it is not tested again here.
  if (opened && d) GetWfApp()->CloseDrawing(d);
}

// The drawing's graphics as lines on A4 pages, scaled to fit the page.
bool WritePdf(const host::Drawing& drawing, const std::string& pdf) {
  QPdfWriter writer(QString::fromStdString(pdf));
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setResolution(300);
  writer.setTitle(QString::fromStdString(drawing.Name()));
  QPainter painter;
  // Fails when the output file cannot be written.
  if (!painter.begin(&writer)) return false;
  // The bounds start inside out, so the first vertex sets all four. If there is no vertex, minX
  // stays above maxX and the page is left blank, which still counts as success.
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  const host::Graphics& graphics = drawing.Graphics();
  for (int32_t i = 0; i < graphics.Count(); ++i)
    for (const host::VertexData& v : graphics.Item(i)->Vertices().Data()) {
      minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
  const QRect page = painter.viewport();
  if (minX <= maxX) {
    // The small minimum keeps the division below defined when all points share one x or one y, as
    // in a single vertical line.
    const double w = std::max(maxX - minX, 1e-9), h = std::max(maxY - minY, 1e-9);
    // The smaller ratio serves both directions, so shapes keep their proportions. On a page of
    // 2000 by 3000, a drawing of 100 by 100 gets 0.9 * 20 = 18 and becomes 1800 wide, from 100 to
    // 1900.
    const double scale = 0.9 * std::min(page.width() / w, page.height() / h);
    const auto map = [&](const host::VertexData& v) {
      return QPointF(page.width() * 0.05 + (v.x - minX) * scale,
                     page.height() * 0.95 - (v.y - minY) * scale);
    };
    painter.setPen(QPen(Qt::black, 2));
    for (int32_t i = 0; i < graphics.Count(); ++i) {
      const auto& data = graphics.Item(i)->Vertices().Data();
      // The pen flag belongs to the vertex at the end of a segment. Starting at 1 gives each
      // segment a start point; a vertex without the flag only moves the pen.
      for (size_t k = 1; k < data.size(); ++k)
        if (data[k].flags & host::VertexPenDown) painter.drawLine(map(data[k - 1]), map(data[k]));
    }
  }
  return painter.end();
}

}  // namespace

// Gives one bit per capability, so a mask can join several: 1 for read, 2 for write, 4 for both.
// Mask 5 thus picks the types that can be read. An unknown capability gives 0 and matches no mask.
unsigned short GetCapability(int capability) {
  switch (capability) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 2:
      return 4;
    default:
      return 0;
  }
}

// Fills the two lists in step, so entry i of one belongs to entry i of the other.
int GetFiltersInfo(StringArray* extensions, StringArray* descriptions, std::string* readable,
                   DWORD mask) {
  if (!extensions || !descriptions) return 0;
  extensions->clear();
  descriptions->clear();
  for (const Filter& f : kFilters) {
    const std::string ext = FilterExtension(f.file);
    const unsigned short bit = GetCapability(f.capability);
    if (bit & mask) {
      extensions->push_back(ext);
      descriptions->push_back(f.description);
    }
    // Collects the readable extensions whatever the mask is, and adds them to the text already
    // there. With the present table this adds "KCD;".
    if (readable && (bit == 1 || bit == 4)) *readable += ext + ";";
  }
  // The size of the whole table, 3, even when the mask let fewer through. Take the number of
  // matches from the lists.
  return static_cast<int>(std::size(kFilters));
}

BOOL IsFileSupported(std::string_view file, DWORD mask) {
  const size_t dot = file.rfind('.');
  // A name that is only an extension, such as ".kcd", is turned down.
  if (dot == std::string_view::npos || dot == 0) return 0;
  // The last dot counts, and case does not: "part.v2.Kcd" gives "KCD". A dot in a folder's name
  // alone gives text with a slash in it, which matches nothing.
  const std::string ext = Upper(std::string(file.substr(dot + 1)));
  StringArray extensions, descriptions;
  GetFiltersInfo(&extensions, &descriptions, nullptr, mask);
  return std::find(extensions.begin(), extensions.end(), ext) != extensions.end() ? 1 : 0;
}

int GetDrawingsNames(StringArray* names) {
  if (!names) return 0;
  names->clear();
  if (const auto app = GetWfApp())
    for (const auto& d : app->Drawings()) names->push_back(d->Name());
  return static_cast<int>(names->size());
}

BOOL IsDrOpended(std::string_view name) {
  StringArray names;
  GetDrawingsNames(&names);
  // The whole name must match, case included.
  return std::find(names.begin(), names.end(), name) != names.end() ? 1 : 0;
}

BOOL OpenFile(const std::string& file) {
  // Mask 5 stands for the readable types, so a STEP or STL file is refused before the host is
  // asked. Unlike OpenOrFind, this leaves the active drawing as the host sets it.
  if (!IsFileSupported(file, 5)) return 0;
  const auto app = GetWfApp();
  try {
    return app && app->OpenDrawing(file) ? 1 : 0;
  } catch (const com::ComError& e) {
    // Not opened: a missing or unreadable file, FALSE in the host-SDK form, and why in the
    // error record.
    return AnswerWithCause(e, BOOL{0});
  }
}

BOOL PrintFile(const std::string& file, int, const void*) {
  if (!IsFileSupported(file, 5)) return 0;
  bool opened = false;
  const DrawingPtr d = OpenOrFind(file, opened);
  if (!d) return 0;
  // The output goes beside the source under the same name, "/a/part.kcd" to "/a/part.pdf", and
  // replaces a file already there.
  const bool ok = WritePdf(*d, std::filesystem::path(file).replace_extension(".pdf").string());
  CloseIfOpened(d, opened);
  return ok ? 1 : 0;
}

// Saves the source under the target's name. The extensions are not checked here; the host decides
// in OpenDrawing and Save what it accepts.
BOOL ConvertFile(const std::string& source, const std::string& target, const void*) {
  bool opened = false;
  const DrawingPtr d = OpenOrFind(source, opened);
  if (!d) return 0;
  BOOL ok = 0;
  // Read before Save, which may give the drawing the target's path. It is put back below after a
  // failed save as well.
  const auto path = d->Path();
  try {
    d->Save(target);
    ok = 1;
  } catch (const com::ComError& e) {
    ok = AnswerWithCause(e, BOOL{0});  // not saved: FALSE, and why in the error record
  }
  if (!opened) d->SetPath(path);  // a drawing the user has open keeps its own name
  CloseIfOpened(d, opened);
  return ok;
}

// ---- materials
// ------------------------------------------------------------------------------------

int AppGetCategories(StringArray* out) {
  if (!out) return 0;
  out->clear();
  std::string previous;
  for (const auto& m : host::MaterialsCatalogue()) {
    // Compares only with the entry before, so each category comes out once as long as the
    // catalogue keeps its materials grouped: A, A, B gives A, B, but A, B, A would give A twice.
    // The test for an empty list lets the first entry in whatever its name.
    if (!out->empty() && m.category == previous) continue;
    out->push_back(m.category);
    previous = m.category;
  }
  return static_cast<int>(out->size());
}

int CategoryGetMaterials(std::string_view category, StringArray* out) {
  if (!out) return 0;
  out->clear();
  for (const auto& m : host::MaterialsCatalogue())
    if (m.category == category) out->push_back(m.name);
  return static_cast<int>(out->size());
}

// ---- drawing settings
// -------------------------------------------------------------------------------

std::string GetCurrentDrawingUnits(unsigned short* system) {
  // Inches and system 1 are the answer when there is no drawing or it does not state its units.
  // Name and system are read from separate properties, so one can keep its default while the other
  // is replaced.
  std::string name = "in";
  if (system) *system = 1;
  const auto drawing = GetActiveDrawing();
  if (!drawing) return name;
  const com::Variant unitName = PropertyValue(drawing->Properties(), "LinearUnitName");
  if (!unitName.IsEmpty()) name = LowerAscii(PropertyText(drawing->Properties(), "LinearUnitName"));
  if (system) {
    // Not a unit system number: the default stays.
    const com::Variant unitSystem = drawing->Properties().Get("LinearUnitSystem");
    if (!unitSystem.IsEmpty())
      if (auto number = com::TryChangeType(unitSystem, com::VarType::UI2))
        *system = number->ToUI2();
  }
  return name;
}

namespace {

// No active drawing, a missing property and a value that cannot be read as true or false all count
// as off. Other host errors reach the caller.
BOOL DrawingFlag(std::string_view name) {
  const auto d = GetActiveDrawing();
  if (!d) return 0;
  try {
    const com::Variant v = d->Properties().Get(name);
    return !v.IsEmpty() && v.ToBool() ? 1 : 0;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;  // only a value of another kind reads as none
    return 0;
  }
}

}  // namespace

BOOL IsWPDisplayed() {
  return DrawingFlag("$WORKPLANE");
}
BOOL IsGridDisplayed() {
  return DrawingFlag("$GRIDSMS");
}

}  // namespace common
