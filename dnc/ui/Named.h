#pragma once
// Controls carry the names the sender's windows give them, so tests find them.
namespace dnc {

template <typename W>
W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

}  // namespace dnc
