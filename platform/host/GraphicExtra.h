#pragma once
// Data that another component keeps on a graphic beside the host's own fields (the solid
// of a thick outline, of a spin ...). An extra is an immutable value: duplicates and undo
// states share it, and its owner replaces it instead of changing it. The host saves its
// text in the graphic's record of the drawing file and hands the text back to the kind's
// geometry (IKindGeometry::ReadExtra) when the file is opened.
#include <memory>
#include <string>
#include <utility>

namespace host {

class Graphic;

class GraphicExtra {
 public:
  virtual ~GraphicExtra() = default;
  // The text saved in the graphic's record; empty saves nothing.
  virtual std::string SavedText(const Graphic& g) const = 0;
};

// The extra of a graphic read from a file whose kind could not read it: kept as its text,
// so that saving writes it back unchanged.
class StoredExtra : public GraphicExtra {
 public:
  explicit StoredExtra(std::string text) : text_(std::move(text)) {}
  std::string SavedText(const Graphic&) const override { return text_; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace host
