#include "MillSide.h"

#include "Trajectory.h"

#include <cmath>

#include "Application.h"
#include "CAMProps.h"
#include "Lingo.h"

namespace sidemill {

using com::Variant;

// ---- Texts, angles and object creation ------------------------------------------------

namespace {

constexpr lingo::Entry kTexts[] = {
    {101, "Current Tool - "},
    {102, " can't perform Side Milling function"},
    {103, "CAM Side Milling"},
    {104, "Rapid Z Plane must be more than Material Z Top."},
    {105, "Please, check parameters."},
    {106, "CAMSideMilling function cannot be performed."},
    {107, "Rapid Z Plane must not be below Clear Z Plane."},
    {108, "Clear Z Plane must be more than Material Z Top."},
    {109, "Material Z Top must be more than Depth."},
    {110, "Stepover Amount must be less than Tool Diameter."},
    {111, "Stepover Amount must be more than Zero."},
    {112, "Final Amount must be less than Tool Diameter."},
    {113, "One of the Side Contours has SelfIntersections"},
    {114, "One of the Side Contours is Unclosed"},
    {115, "Side Contours have intersections"},
    {116, "Tool Diameter is too large."},
    {117, "The function cannot be performed."},
    {118, "The tool with Tool Number %1 is missing from the tool set or its data cannot be read."},
};

void RegisterTexts() {
  lingo::RegisterStrings(kComponent, kTexts, std::size(kTexts));
}

}  // namespace

std::string LoadLangString(int32_t id) {
  try {
    return lingo::TryLoadLangString(kComponent, id).value_or(std::string());
  } catch (...) {
    return {};
  }
}

double DegToRad(double degrees) {
  return degrees * kPi / 180.0;
}

std::shared_ptr<com::Object> CreateHostObject(const std::shared_ptr<com::Object>& application,
                                              const std::string& progId) {
  std::shared_ptr<com::Object> obj;
  try {
    if (auto app = std::dynamic_pointer_cast<host::Application>(application))
      obj = app->CreateObject(progId);
    else if (application)
      obj = application->Call("CreateObject", {Variant(progId)}).ToObject();
  } catch (...) {
    obj = nullptr;
  }
  if (obj) return obj;
  try {
    return com::ObjectFactory::Instance().Create(progId);
  } catch (...) {
    return nullptr;
  }
}

void RegisterNcSideMill(com::ObjectFactory& factory) {
  RegisterTexts();
  factory.Register(kProgId, kClsid, [] { return std::make_shared<MillSide>(); });
  // The host's application and its free graphic, for processes whose host has not
  // registered them under their automation names.
  if (!factory.IsRegistered(kHostApplicationProgId))
    factory.Register(kHostApplicationProgId, "", [] { return host::Application::Instance(); });
  if (!factory.IsRegistered(kHostGraphicProgId))
    factory.Register(kHostGraphicProgId, "",
                     [] { return std::make_shared<host::Graphic>(nullptr, 0, "GRAPHIC", 7); });
}

// ---- Parameters -------------------------------------------------------------------------

namespace {

constexpr int kToolNumberIndex = 0;
constexpr int kDiameterIndex = 1;
constexpr int kFirstBlockSetParameter = 2;

std::optional<Variant> Convert(ParamKind kind, const Variant& val) {
  try {
    // A non-finite number is no value of any parameter.
    if (val.IsNumeric() && !std::isfinite(val.ToDouble())) return std::nullopt;
    switch (kind) {
      case ParamKind::Long:
        return Variant(val.ToI4());
      case ParamKind::Short:
        return Variant(val.ToI2());
      case ParamKind::Double: {
        const double d = val.ToDouble();
        if (!std::isfinite(d)) return std::nullopt;
        return Variant(d);
      }
      case ParamKind::Text:
        return Variant(val.ToString());
    }
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace

const std::array<ParamSpec, 24>& ParameterTable() {
  using K = ParamKind;
  static const std::array<ParamSpec, 24> kTable{{
      {"ToolNumber", K::Long, 0, 0, nullptr},
      {"Diameter", K::Double, 0.5, 12.0, nullptr},
      {"RapidZPlane", K::Double, 1.0, 20.0, nullptr},
      {"ClearPlaneHeight", K::Double, 0.1, 2.5, nullptr},
      {"MaterialZTop", K::Double, 0, 0, nullptr},
      {"FinalZDepth", K::Double, -1.0, -20.0, nullptr},
      {"Speed", K::Double, 1300, 1300, nullptr},
      {"Feed", K::Double, 4.5, 115.0, nullptr},
      {"CAM_SpeedFactor", K::Double, 1.0, 1.0, nullptr},
      {"CAM_FeedFactor", K::Double, 1.0, 1.0, nullptr},
      {"CAM_MillDepthOnPass", K::Double, 1.0, 20.0, nullptr},
      {"CAM_MillFinishThickness", K::Double, 0, 0, nullptr},
      {"CAM_MillFinishFinishPassCut", K::Short, 1, 1, nullptr},
      {"CAM_MillOffsetAmount", K::Double, 0.5, 12.0, nullptr},
      {"CAM_ToolSecondFeed", K::Double, 2.1, 50.0, nullptr},
      {"CAM_MillZFeedFactor", K::Double, 1.0, 1.0, nullptr},
      {"CAM_MillFinishFeed", K::Double, 4.5, 115.0, nullptr},
      {"CAM_MillFinishSpeed", K::Double, 1300, 1300, nullptr},
      {"CAM_MillTrajectoryType", K::Text, 0, 0, "Spiral"},
      {"CAM_MillEntryMethod", K::Text, 0, 0, "Plunge"},
      {"CAM_MillCutDirection", K::Text, 0, 0, "Climb Milling"},
      {"CAM_MillFinishPass", K::Text, 0, 0, "Return To Start"},
      {"CAM_MillBoundaryType", K::Text, 0, 0, "Side"},
      {"CAM_MillLineLineFillet", K::Short, 1, 1, nullptr},
  }};
  return kTable;
}

// ---- The engine object ------------------------------------------------------------------

MillSide::MillSide()
    : trajectories_(MakeAreaTrajectoryBuilder()),
      services_(MakeSideServices()) {
  auto& factory = com::ObjectFactory::Instance();
  auto store = factory.CreateAs<jobstore::NcJobStore>(jobstore::progid::kNcJobStore);
  bool inch = false;
  try {
    inch = store->GetPropertyByName(camprops::key::CAM_UnitsSystem).ToI4() == 1;
  } catch (...) {
  }
  const auto& table = ParameterTable();
  for (size_t i = 0; i < table.size(); ++i) {
    const auto& p = table[i];
    const double n = inch ? p.inchNumber : p.metricNumber;
    switch (p.kind) {
      case ParamKind::Long:
        values_[i] = Variant(static_cast<int32_t>(n));
        break;
      case ParamKind::Short:
        values_[i] = Variant(static_cast<int16_t>(n));
        break;
      case ParamKind::Double:
        values_[i] = Variant(n);
        break;
      case ParamKind::Text:
        values_[i] = Variant(p.text);
        break;
    }
  }
  tool.CurToolDiameter = values_[kDiameterIndex].ToDouble();
  application_ = factory.Create(kHostApplicationProgId);
  if (!application_)
    throw com::ComError(com::REGDB_E_CLASSNOTREG, "the host application cannot be created",
                        kProgId);
  solidBooleanServer_ = CreateHostObject(application_, kBoolean3DProgId);
  scratchGraphic_ = CreateHostObject(application_, kHostGraphicProgId);
}

MillSide::~MillSide() = default;

int MillSide::IndexOf(const std::string& name) const {
  const auto& table = ParameterTable();
  for (size_t i = 0; i < table.size(); ++i)
    if (name == table[i].name) return static_cast<int>(i);
  return -1;
}

bool MillSide::SetParameter(const std::string& strName, const Variant& val) {
  const int i = IndexOf(strName);
  if (i < 0) return false;
  auto v = Convert(ParameterTable()[i].kind, val);
  if (!v) return false;
  if (i == kDiameterIndex)
    tool.CurToolDiameter = v->ToDouble();
  else
    values_[i] = std::move(*v);
  return true;
}

Variant MillSide::GetParameter(const std::string& strName) {
  const int i = IndexOf(strName);
  if (i < 0) return {};
  if (i == kDiameterIndex) return Variant(tool.CurToolDiameter);
  return values_[i];
}

double MillSide::Number(const char* name) const {
  const int i = IndexOf(name);
  if (i == kDiameterIndex) return tool.CurToolDiameter;
  return i < 0 ? 0.0 : values_[i].ToDouble();
}

const std::string& MillSide::Text(const char* name) const {
  static const std::string kNone;
  const int i = IndexOf(name);
  return (i < 0 || !values_[i].IsString()) ? kNone : values_[i].StringRef();
}

int32_t MillSide::ToolNumber() const {
  return values_[kToolNumberIndex].ToI4();
}

bool MillSide::SetParameters(jobstore::CAMBlockSet& camBSet) {
  const auto& table = ParameterTable();
  for (size_t i = kFirstBlockSetParameter; i < table.size(); ++i) {
    try {
      Variant v = camBSet.GetPropertyByName(table[i].name);
      if (v.IsEmpty()) continue;
      if (auto c = Convert(table[i].kind, v)) values_[i] = std::move(*c);
    } catch (...) {
    }
  }
  return true;
}

void MillSide::SaveParameters(jobstore::CAMBlockSet& camBSet) {
  auto put = [&](const char* name, const Variant& v) {
    try {
      camBSet.SetPropertyByName(name, v);
    } catch (...) {
    }
  };
  const auto& table = ParameterTable();
  for (size_t i = kFirstBlockSetParameter; i < table.size(); ++i) put(table[i].name, values_[i]);
  put("Diameter", Variant(tool.CurToolDiameter));
  put("ToolNumber", values_[kToolNumberIndex]);
  put(camprops::key::OperationType, Variant(kOperationType));
}

void MillSide::SetUseUndo(const Variant& value) {
  useUndo_ = value.ToBool();
}

Variant MillSide::Invoke(std::string_view name, com::InvokeKind kind, std::vector<Variant>& args) {
  static const engines::EngineRow* row = engines::FindEngine(kOperationType);
  return engines::InvokeEngineMember(*this, *row, name, kind, args);
}

void MillSide::SetTrajectoryBuilder(std::shared_ptr<TrajectoryBuilder> builder) {
  trajectories_ = builder ? std::move(builder) : MakeAreaTrajectoryBuilder();
}

void MillSide::SetSideServices(std::shared_ptr<SideServices> services) {
  services_ = services ? std::move(services) : MakeSideServices();
}

// ---- Messages ---------------------------------------------------------------------------

void MillSide::ShowMessage(const std::string& text, const std::string& title, bool beep) {
  auto sink = sink_ ? sink_ : ui::CurrentSink();
  if (beep) sink->Beep(ui::BeepKind::Simple);
  ui::MessageBoxRequest request;
  request.text = text;
  request.title = title;
  sink->ShowMessage(request);
}

void MillSide::ShowCheckMessage(int32_t id) {
  ShowMessage(LoadLangString(id) + "\r\n\r\n" + LoadLangString(msg::kCheckParameters),
              LoadLangString(msg::kCannotPerform));
}

}  // namespace sidemill
