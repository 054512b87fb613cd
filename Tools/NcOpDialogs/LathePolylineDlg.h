#pragma once
// The "Edit Lathe Polyline" dialog: the vertices of a lathe contour in a grid, one row per
// vertex (X, Z, the radius of the arc ending at the vertex, its direction and whether its
// corner is sharp). Rows can be added as copies or deleted unless the caller fixed their
// number; OK hands the vertices back in the caller's two arrays.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "ComError.h"
#include "Variant.h"

class QPushButton;
class QTableWidget;

namespace opdialogs {

struct LathePolylineVertex {
  double first = 0;   // Z
  double second = 0;  // X
  double radius = 0;
  bool arcClockwise = false;
  bool sharpCorner = false;
};

// Control ids of the dialog.
inline constexpr int kIdPolylineGrid = 394, kIdPolylineAdd = 397, kIdPolylineDelete = 398;

class PolylineCellDelegate;

class CLathePolylineDlg : public QDialog {
  Q_OBJECT
 public:
  CLathePolylineDlg(bool fixPointCount, QWidget* parent);
  ~CLathePolylineDlg() override;

  // Appends one vertex per index of the arrays' first dimension when the coordinates are an
  // n x 3 array of doubles and the arc parameters an n x 2 array of booleans with the same
  // first bounds; false, appending nothing, otherwise.
  bool LoadVertices(const com::Variant& coords, const com::Variant& arcParams);
  // Replaces the arrays with new ones from 0 (n x 3 doubles, n x 2 booleans) in row order;
  // false, leaving them alone, unless both are arrays of those element types.
  bool StoreVertices(com::Variant& coords, com::Variant& arcParams) const;

  // Shows the dialog modally; QDialog::Accepted on OK. Without a vertex it answers
  // Rejected at once.
  int exec() override;

  const std::vector<LathePolylineVertex>& Vertices() const { return vertices_; }
  QTableWidget* Grid() const { return grid_; }

  // Whether a text may be stored in a cell (rows and columns from 1); shows the cell's
  // message when not.
  bool CheckCell(int row, int column, const std::string& text, bool quiet = false) const;
  // Ends an open cell edit: stores a valid text; an invalid one leaves the edit open and
  // answers false.
  bool EndEdit();
  // Whether a cell editor is open.
  bool Editing() const;
  // Pastes the clipboard's block at the current cell and checks it.
  void Paste();
  void Copy();
  void AddVertex();
  void DeleteVertex();

  using ShowHook = std::function<void(CLathePolylineDlg&)>;
  static ShowHook SetShowHook(ShowHook hook);

  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class PolylineCellDelegate;
  bool Editable(int row, int column) const;
  void StoreCell(int row, int column, const std::string& text);
  void FillGrid();
  void FitColumns();
  std::string CellText(int row, int column) const;
  void SetCellText(int row, int column, const std::string& text);
  // Checks the pasted block column by column; selects the first invalid cell. True when
  // every cell was valid.
  bool CheckBlock(bool showMessage);
  void ColourBlock();
  void DeleteCellContents();

  bool fixPointCount_ = false;
  std::vector<LathePolylineVertex> vertices_;
  QTableWidget* grid_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* delete_ = nullptr;
  PolylineCellDelegate* delegate_ = nullptr;
  bool pendingCheck_ = false;
  bool filling_ = false;
  int blockFirstRow_ = 0, blockFirstColumn_ = 0, blockLastRow_ = 0, blockLastColumn_ = 0;
};

// The lathe polyline setup of the dialog server: the dialog on the two arrays. Arrays of
// the wrong type or shape answer E_INVALIDARG with `ok` false and show nothing; OK writes
// the arrays back and sets `ok`; Cancel changes nothing.
com::HRESULT DoLathePolylineSetup(com::Variant& coords, com::Variant& arcParams, bool fixPointCount,
                                  bool& ok);

}  // namespace opdialogs
