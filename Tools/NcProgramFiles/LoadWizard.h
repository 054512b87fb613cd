#pragma once
// The "G-code Load Setup" wizard of the Load command.
#include <memory>

namespace host {
class Application;
}

namespace progfiles {

// Runs the wizard modally over the application's active drawing; true when the user
// finished it.
bool RunLoadWizard(const std::shared_ptr<host::Application>& app);

}  // namespace progfiles
