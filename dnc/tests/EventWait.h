#pragma once
// Waits in the event loop until events come, or a few milliseconds at most, instead of
// polling it: a test waiting for a serial line or another thread takes no processor time
// meanwhile, and sees an event as soon as it comes.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace dnc::testing {

inline void WaitForEvents() {
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(5);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace dnc::testing
