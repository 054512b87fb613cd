// Long edge loops of a solid's faces, handed to the solid library's STEP writer in pieces.
//
// The writer puts the edges of every loop it translates in order by comparing each edge with
// every edge not yet placed, even when the loop is in order already: the cap of an extruded
// outline of 20,000 sides costs 1.5 s, four times that at twice the sides. A solid whose faces
// have loops of many edges, each closing head to tail, is translated instead as a stand-in
// whose long loops are put in the order the writer would put them in and cut into pieces of
// a few dozen edges: the first piece of each loop in the face itself, every further piece in
// a face of its own on the same surface. The edges and vertices are the solid's own, so every
// piece translates to the entities the whole loop would give, and `Join` then puts the
// pieces' edge lists back into the loop they were cut from and drops the extra faces, before
// anything is written. Only for faces whose edges need no curves in the face's parameters (a
// plane face with those curves left out): a piece in a face of its own would carry such
// curves on the wrong face.
#pragma once

#include <Standard_Transient.hxx>
#include <Standard_Type.hxx>
#include <TopoDS_Shape.hxx>
#include <Transfer_FinderProcess.hxx>
#include <utility>
#include <vector>

namespace solids {

class LongLoops : public Standard_Transient {
 public:
  // Loops of more edges than this are cut.
  static constexpr int kPiece = 64;

  // The pieces of `solid` (a solid of one shell), or null when no face of it has a long loop
  // closing head to tail. `usual` is the information the writer's shape processing left for after
  // the translation; it is handed back by `Usual`.
  static Handle(LongLoops) Cut(const TopoDS_Shape& solid, const Handle(Standard_Transient) & usual);

  // The stand-in to translate in place of the solid.
  const TopoDS_Shape& Pieces() const { return pieces_; }
  const Handle(Standard_Transient) & Usual() const { return usual_; }

  // After the translation of `Pieces`: joins the pieces into their loops. False, leaving
  // `Joined` false, when the translation is not the one expected (a face or loop missing).
  bool Join(const Handle(Transfer_FinderProcess) & process);
  bool Joined() const { return joined_; }

  DEFINE_STANDARD_RTTI_INLINE(LongLoops, Standard_Transient)

 private:
  // A face with long loops: `first` holds every loop's first piece (or the whole loop when
  // it is short) in the face's order; `rest` the faces of the further pieces, each with the
  // index of its loop; `edges` each loop's edge count (-1 for a loop handed over whole).
  struct Face {
    TopoDS_Shape first;
    std::vector<std::pair<TopoDS_Shape, int>> rest;
    std::vector<int> edges;
  };

  TopoDS_Shape pieces_;
  TopoDS_Shape shell_;  // the stand-in's shell as the writer meets it
  Handle(Standard_Transient) usual_;
  std::vector<Face> faces_;
  int shellFaces_ = 0;  // faces of the solid's shell
  bool joined_ = false;
};

}  // namespace solids
