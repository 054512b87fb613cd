#pragma once
// What the host application offers besides its drawings: its own named properties
// ("LayerPrefix" ...) and its catalogue of materials by category. Process-wide, as the
// application is; guarded so that threads never see them half-built.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Graphic.h"

namespace host {

// The application's properties.
inline Properties& ApplicationProperties() {
  static Properties properties;
  return properties;
}

// One material of the catalogue and the category it belongs to.
struct CatalogueMaterial {
  std::string category;
  std::string name;
};

// The materials catalogue, grouped by category (a category's materials stand together).
inline const std::vector<CatalogueMaterial>& MaterialsCatalogue() {
  static const std::vector<CatalogueMaterial> catalogue = {
      {"Metals", "Aluminium"}, {"Metals", "Brass"},           {"Metals", "Copper"},
      {"Metals", "Steel"},     {"Metals", "Stainless steel"}, {"Metals", "Cast iron"},
      {"Metals", "Titanium"},  {"Plastics", "Acrylic"},       {"Plastics", "Nylon"},
      {"Plastics", "POM"},     {"Wood", "Hardwood"},          {"Wood", "MDF"},
      {"Wood", "Plywood"},
  };
  return catalogue;
}

}  // namespace host
