#include "HostReport.h"

#include <cstdio>

#include "Application.h"

namespace cmdkit {

void ReportOnce(const std::shared_ptr<com::Object>& application, const std::string& key,
                const std::string& line) {
  if (auto app = std::dynamic_pointer_cast<host::Application>(application)) {
    app->Gate().ReportOnce(app.get(), key, line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

void ClearReport(const std::shared_ptr<com::Object>& application, const std::string& key) {
  if (auto app = std::dynamic_pointer_cast<host::Application>(application)) app->Gate().Clear(app.get(), key);
}

}  // namespace cmdkit
