#pragma once
// For GoogleTest bodies that read a program back with rs274: without the interpreter a
// test is skipped, and fails on CI, where it must be installed.
#include <cstdlib>

#define KCAM_REQUIRE_RS274(run)                                                             \
  do {                                                                                      \
    if (!(run).available) {                                                                 \
      if (std::getenv("CI")) FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing"; \
      GTEST_SKIP() << "rs274 is not installed";                                             \
    }                                                                                       \
  } while (false)
