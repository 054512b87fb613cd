#include "LoadWizard.h"

namespace progfiles {

bool RunLoadWizard(const std::shared_ptr<host::Application>& app) {
  return false;
}

}  // namespace progfiles
