/*
 * Keeps the host's record of its windows in maps keyed by handle, with one focus window and one
 * current cursor for all of them. Open gives out the handles; text, parent and focus are taken
 * only for a handle that is open, and Close drops the window's own entries. Focus and cursor
 * changes go on to the IHostUi when one is set. Cursor and picture images are kept apart from the
 * windows, by component and resource number.
 */
#include "HostWindows.h"

namespace host {

WindowHandle HostWindows::Open(WindowKind kind) {
  // Numbers count up and are not given out again, so a handle kept after Close does not come to
  // mean a newer window.
  WindowHandle h = ++last_;
  windows_[h] = kind;
  if (kind == WindowKind::Main && main_ == 0) main_ = h;
  return h;
}

void HostWindows::Close(WindowHandle h) {
  windows_.erase(h);
  classCursors_.erase(h);
  texts_.erase(h);
  parents_.erase(h);
  if (main_ == h) main_ = 0;
  // The handle is out of windows_ by now, but SetFocus takes 0 without that check, so the
  // interface hears that the focus is gone.
  if (focus_ == h) SetFocus(0);
}

WindowKind HostWindows::KindOf(WindowHandle h) const {
  auto it = windows_.find(h);
  return it == windows_.end() ? WindowKind::Other : it->second;
}

void HostWindows::SetText(WindowHandle h, std::string text) {
  if (IsWindow(h)) texts_[h] = std::move(text);
}

std::string HostWindows::Text(WindowHandle h) const {
  auto it = texts_.find(h);
  return it == texts_.end() ? std::string() : it->second;
}

void HostWindows::SetParent(WindowHandle h, WindowHandle parent) {
  if (!IsWindow(h) || parent == h) return;
  // A parent that would make a loop is refused: walks up the chain always end.
  for (WindowHandle p = parent; p != 0; p = Parent(p))
    if (p == h) return;
  if (IsWindow(parent))
    parents_[h] = parent;
  else
    parents_.erase(h);
}

WindowHandle HostWindows::Parent(WindowHandle h) const {
  auto it = parents_.find(h);
  // Close leaves the entries of child windows that name the closed one as parent; the check here
  // makes such a child top-level.
  return it == parents_.end() || !IsWindow(it->second) ? 0 : it->second;
}

bool HostWindows::IsCamWindow(WindowHandle h) const {
  if (!IsWindow(h)) return false;
  switch (KindOf(h)) {
    case WindowKind::View:
    case WindowKind::Palette:
    case WindowKind::Toolbar:
    case WindowKind::PropertyDisplay: return true;
    default: return false;
  }
}

void HostWindows::SetFocus(WindowHandle h) {
  if (h != 0 && !IsWindow(h)) return;
  if (h == focus_) return;
  focus_ = h;
  if (ui_) ui_->OnFocus(h);
}

Cursor HostWindows::ClassCursor(WindowHandle h) const {
  auto it = classCursors_.find(h);
  return it == classCursors_.end() ? Cursor{} : it->second;
}

void HostWindows::SetClassCursor(WindowHandle h, const Cursor& c) {
  if (c.IsNone())
    classCursors_.erase(h);
  else
    classCursors_[h] = c;
  if (ui_) ui_->OnCursor(h, true, c);
}

Cursor HostWindows::SetCursor(WindowHandle h, const Cursor& c) {
  Cursor before = current_;
  current_ = c;
  if (ui_) ui_->OnCursor(h, false, c);
  return before;
}

void HostWindows::RegisterCursorImage(const std::string& component, int32_t resource,
                                      std::string image, int32_t hotX, int32_t hotY) {
  images_[{component, resource}] = CursorImage{std::move(image), hotX, hotY};
}

std::optional<HostWindows::CursorImage> HostWindows::FindCursorImage(const std::string& component,
                                                                     int32_t resource) const {
  auto it = images_.find({component, resource});
  if (it == images_.end()) return std::nullopt;
  return it->second;
}

bool HostWindows::HasCursorImage(const std::string& component, int32_t resource) const {
  return images_.count({component, resource}) != 0;
}

void HostWindows::RegisterPictureImage(const std::string& component, int32_t resource,
                                       std::string image) {
  pictures_[{component, resource}] = std::move(image);
}

std::optional<std::string> HostWindows::FindPictureImage(const std::string& component,
                                                         int32_t resource) const {
  auto it = pictures_.find({component, resource});
  if (it == pictures_.end()) return std::nullopt;
  return it->second;
}

// before_ takes SetCursor's answer, the cursor shown until then. Nested ones unwind in reverse:
// the inner restores "wait", the outer the first cursor.
HostWindows::WaitCursor::WaitCursor(HostWindows& w, WindowHandle h)
    : w_(w), h_(h), before_(w.SetCursor(h, Cursor::Standard("wait"))) {}

HostWindows::WaitCursor::~WaitCursor() { w_.SetCursor(h_, before_); }

}  // namespace host
