// kcam: the headless command line of Kelvor CAM.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
  CLI::App app{"Kelvor CAM command line"};
  app.set_version_flag("--version", std::string("kcam ") + KCAM_VERSION);
  app.require_subcommand(1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int rc = app.exit(e);
    return rc == 0 ? 0 : 2;
  }
  return 0;
}
