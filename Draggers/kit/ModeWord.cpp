#include "ModeWord.h"

#include "Application.h"

namespace cmdkit {

namespace {

bool Has(int32_t word, int32_t flag) { return (word & flag) != 0; }

// A saved word above 256 that holds 256: its other bits come back from 256 directly.
void RestoreAboveCommandWord(host::Application& app, int32_t saved) {
  if (Has(saved, kModeFlagOne)) {
    app.ToggleAppMode(kModeFlagOne);
    app.ToggleAppMode(saved - kCommandModeWord - kModeFlagOne);
    return;
  }
  app.ToggleAppMode(saved - kCommandModeWord);
}

}  // namespace

void ApplyCommandModeFlags(host::Application& app, int32_t saved) {
  int32_t s = saved;
  if (s == 0) {
    app.ToggleAppMode(kModeFlagOne);
    s = app.AppMode();
  }
  if (s == kCommandModeWord || s <= 0) return;
  if (Has(s, kModeFlagOne) && s != kModeFlagOne) app.ToggleAppMode(kModeFlagOne);
  const int32_t v = app.AppMode();
  if (v == kCommandModeWord) return;
  if (Has(s, kCommandModeWord) && v > kCommandModeWord) {
    app.ToggleAppMode(v - kCommandModeWord);
    return;
  }
  app.ToggleAppMode(kCommandModeWord);
  app.ToggleAppMode(v);
}

void RestoreCommandModeFlags(host::Application& app, int32_t saved) {
  const int32_t current = app.AppMode();
  if (current == saved) return;
  if (current != kCommandModeWord) {
    // Something else wrote the word while the command ran: switch exactly the bits
    // that differ from the saved word, whatever the word is now.
    app.ToggleAppMode(current ^ saved);
    return;
  }
  if (saved == 0) {
    app.ToggleAppMode(current);
    return;
  }
  if (Has(saved, kCommandModeWord) && saved > kCommandModeWord) {
    RestoreAboveCommandWord(app, saved);
    return;
  }
  // Flag 1 comes back as saved: 256 off, then the saved bits on.
  app.ToggleAppMode(kCommandModeWord);
  app.ToggleAppMode(saved);
}

}  // namespace cmdkit
