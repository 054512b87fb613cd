#pragma once
// The window the palette benchmarks open jobs in: the host window with the palette docked,
// shown (offscreen), past the first-run questions and the splash.
#include <QApplication>

#include "HostWindow.h"
#include "Profile.h"

namespace panelbench {

inline void ProcessEvents() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

inline void ShowWithPalette(hostwin::HostWindow& window) {
  window.resize(1000, 700);
  ncpanel::SetNotFirstRun();
  ncpanel::WriteProfileValue("m_bShowNcSplash", int32_t{0}, ncpanel::kCommonSection);
  window.LoadPalettes();
  window.show();
  ProcessEvents();
}

}  // namespace panelbench
