#pragma once
// Helpers over the host application's drawing model that every dialog needs: the active
// drawing, view, layers and selection, named properties of graphics as text, standard
// views, event connection, default lights, drawing files, the materials catalogue and
// the drawing's units and display settings.
//
// "The host" is host::Application::Instance(). Without an active drawing every helper
// gives its empty result (null, "", FALSE, 0, E_FAIL); a value of another kind than asked
// reads as none. Nothing here shows a message; a failure of the host itself is raised with
// its cause.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Application.h"
#include "ComError.h"
#include "CommonTypes.h"

namespace common {

using GraphicPtr = std::shared_ptr<host::Graphic>;
using DrawingPtr = std::shared_ptr<host::Drawing>;
using ViewPtr = std::shared_ptr<host::View>;
using StringArray = std::vector<std::string>;

// ---- host objects ------------------------------------------------------------------------------
std::shared_ptr<host::Application> GetWfApp();
std::shared_ptr<host::Application> GetIWfApp();
DrawingPtr GetActiveDrawing();
ViewPtr GetActiveView();
ViewPtr GetActiveView(const DrawingPtr& drawing);

// ---- layers
// ------------------------------------------------------------------------------------------
host::Layers* GetDrawingLayers();
std::shared_ptr<host::Layer> GetLayerFromName(std::string_view name);
BOOL IsLayerVisible(std::string_view name);
void SetLayerVisible(std::string_view name, BOOL visible);
// With fromSelection, the one layer of the selected graphics ("" when they lie on
// several); otherwise, or with nothing selected, the drawing's "Layer".
std::string GetDrawingActiveLayer(BOOL fromSelection);
void SetDrawingActiveLayer(std::string_view name);
std::string GetWfAppLayerPrefix();

// ---- views and space mode --------------------------------------------------------------------
const std::vector<ViewPtr>* GetDrawingViews();
void RefreshAllViews();
// Standard views 1 to 11 (top, front, top, bottom, left, right, back and the four
// isometric views) point the view's camera and set the space mode to 1; 12 sets the
// space mode to 0 and answers FALSE; other kinds change nothing and answer FALSE.
BOOL WFViewSetView(const ViewPtr& view, int kind);
// The camera of a view: the unit direction from the target towards the viewer, the
// target and the unit up direction.
bool GetViewCamera(const ViewPtr& view, host::Point3& direction, host::Point3& target,
                   host::Point3& up);
BOOL SetDrawingSpaceMode(const DrawingPtr& drawing, int mode);  // "TileMode"
int GetDrawingSpaceMode(const DrawingPtr& drawing);

// ---- events
// --------------------------------------------------------------------------------------- Connects
// the sink unless `cookie` already holds a connection (then S_OK, nothing done).
com::HRESULT ConnectEvents(std::shared_ptr<host::IApplicationEvents> sink,
                           const std::shared_ptr<host::Application>& app, DWORD mask,
                           DWORD* cookie);
// Disconnects; the cookie becomes 0 only when the host accepted.
void DisconnectEvents(const std::shared_ptr<host::Application>& app, DWORD* cookie);

// ---- graphics and selection ---------------------------------------------------------------------
BOOL IsGraphicVisible(const GraphicPtr& graphic, const DrawingPtr& drawing);
BOOL GraphicGetSelected(const GraphicPtr& graphic);
void GraphicSetSelected(const GraphicPtr& graphic, BOOL selected);
std::string GetGraphicTypeStr(const GraphicPtr& graphic);
// The named properties as text ("" for a missing one).
void GetStrProps(const GraphicPtr& graphic, const StringArray* names, StringArray* values);
// Writes the texts to the named properties; missing ones are added only with `add`.
void PutStrProps(const GraphicPtr& graphic, const StringArray* names, const StringArray* values,
                 BOOL add);

// Called for each selected graphic; 0x10 stops the walk.
using SelectionCallback = std::function<unsigned(host::Drawing&, host::Graphic&, host::Properties&,
                                                 void*, void*, unsigned short)>;
inline constexpr unsigned kStopWalk = 0x10;
// The last callback result, 0 without a drawing or callback.
unsigned DoForActiveDrawingSelection(const SelectionCallback& callback, void* p1, void* p2,
                                     unsigned short flags);
// p1: const std::string* property name; p2: const std::string* value.
unsigned PutStringProperty(host::Drawing&, host::Graphic& graphic, host::Properties&, void* p1,
                           void* p2, unsigned short);
// p1: const std::string* property name; p2: StringArray* distinct values.
unsigned GetStringPropertyArray(host::Drawing&, host::Graphic& graphic, host::Properties&, void* p1,
                                void* p2, unsigned short);
unsigned Selection_PutStringProperty(std::string_view name, const std::string& value,
                                     unsigned short flags);
unsigned Selection_GetStringPropertyArray(std::string_view name, StringArray* values,
                                          unsigned short flags);
unsigned Selection_GetArrayIDs(std::vector<long>& ids);
void ForceSelectionChange(int);
void ResetCurDragger();

// ---- default lights -----------------------------------------------------------------------------
// Puts two "WFLight" graphics into a drawing that has graphics but no light, and marks
// the lights whose bit is set in activeMask "ACTIVE" = "1". S_OK; E_FAIL without a drawing.
com::HRESULT DBKITDrawingSetDefaultLights(const DrawingPtr& drawing, int, DWORD activeMask);

// ---- drawing files
// -------------------------------------------------------------------------------- Capabilities of
// the host's file filters: 0 read (bit 1), 1 write (bit 2), 2 read and write (bit 4).
unsigned short GetCapability(int capability);
// The host's filters whose capability bit is in `mask`: upper-case extensions and
// descriptions; `readable`, when given, receives "EXT;" for each readable filter.
// Returns the number of the host's filters.
int GetFiltersInfo(StringArray* extensions, StringArray* descriptions, std::string* readable,
                   DWORD mask);
BOOL IsFileSupported(std::string_view file, DWORD mask = 5);
int GetDrawingsNames(StringArray* names);
BOOL IsDrOpended(std::string_view name);
// Opens a supported drawing file; TRUE only when a drawing came back.
BOOL OpenFile(const std::string& file);
// Prints the drawing to "<file without extension>.pdf", its graphics drawn as lines.
BOOL PrintFile(const std::string& file, int, const void* options);
// Saves the drawing under the target name.
BOOL ConvertFile(const std::string& source, const std::string& target, const void* options);

// ---- materials
// ------------------------------------------------------------------------------------
int AppGetCategories(StringArray* out);
int CategoryGetMaterials(std::string_view category, StringArray* out);

// ---- drawing settings
// ------------------------------------------------------------------------------- The active
// drawing's "LinearUnitName" lower-cased, "in" without a drawing; `system`, when given, receives
// its "LinearUnitSystem" (1 inches, 2 millimetres; 1 without a drawing).
std::string GetCurrentDrawingUnits(unsigned short* system);
BOOL IsWPDisplayed();
BOOL IsGridDisplayed();

}  // namespace common
