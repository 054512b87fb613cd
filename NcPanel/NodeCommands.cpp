// The job tree's node commands: the node menu, highlight, rename, delete, the toolpath
// and removed-material switches, and the reordering of operations by dragging them.
#include <algorithm>
#include <stdexcept>

#include "Lingo.h"
#include "MessageSink.h"
#include "NcPanelDlg.h"
#include "PaletteFailures.h"
#include "PanelTexts.h"
#include "StoreAccess.h"
#include "WindowTexts.h"

namespace ncpanel {

using common::HTREEITEM;

namespace {

// The group kinds of the tree (its 1-based item types).
constexpr int kPartGroup = 1;
constexpr int kToolGroup = 2;
constexpr int kOperationGroup = 3;
// The store's selection state of a highlighted operation.
constexpr int32_t kHighlightState = 3;

std::string Prop(CCAMBlockSet& node, const char* key) {
  common::StringArray names{key}, values;
  if (!node.GetProps(&names, &values) || values.empty()) return {};
  return values[0];
}

bool IsOn(const std::string& value) {
  try {
    return !value.empty() && std::stol(value) != 0;
  } catch (const std::invalid_argument&) {
    return false;  // a text that is no number is off
  } catch (const std::out_of_range&) {
    return true;  // a number beyond a long is no 0
  }
}

// A display switch of an operation that was never written is on: the toolpath and the
// removed material show until they are switched off.
bool IsShown(CCAMBlockSet& node, const char* key) {
  const std::string value = Prop(node, key);
  return value.empty() || IsOn(value);
}

}  // namespace

// ---- drag and drop -------------------------------------------------------------------------

bool CNcPanelDlg::OnTreeDropItem(HTREEITEM drag, HTREEITEM drop) {
  if (!tree_ || !drag || objects_.BlockSets().size() <= 1) return false;
  const bool toEnd = drop == common::TVI_LAST;
  CCAMBlockSet* target = nullptr;
  if (!toEnd && drop) {
    const auto below = NodesBelow(drop);
    target = below.empty() ? nullptr : below.front();
  }
  if (!target && !toEnd) return false;
  if (!CreateJobStore()) return false;
  std::vector<CCAMBlockSet*> moved;
  if (auto* node = dynamic_cast<CCAMBlockSet*>(tree_->GetItemDwgObject(drag))) {
    moved.push_back(node);
  } else {
    if (!toEnd && tree_->IsChildNodeOf(drop, drag)) {
      ui::Beep(ui::BeepKind::Simple);
      return false;
    }
    moved = NodesBelow(drag);
  }
  // Dropping an operation onto itself leaves everything where it is.
  moved.erase(std::remove(moved.begin(), moved.end(), target), moved.end());
  if (moved.empty()) return false;
  for (CCAMBlockSet* node : moved) MoveOperation(node, target);
  // The tree follows the store's new order; the dragged operation stays selected. The refresh
  // makes the nodes anew, so the dragged one is found again by its id.
  const bool one = moved.size() == 1;
  const auto draggedId = static_cast<int32_t>(moved.front()->m_nID);
  Refresh();
  if (one)
    if (CCAMBlockSet* again = objects_.FindObjectById(draggedId))
      SelectNodeItem(FindNodeItem(again));
  return true;
}

void CNcPanelDlg::MoveOperation(CCAMBlockSet* node, CCAMBlockSet* target) {
  const auto store = CreateJobStore();
  if (!store || !node) return;
  try {
    const auto dragged = store->GetBlockSetByID(static_cast<int32_t>(node->m_nID));
    if (!dragged) return;
    const int32_t from = dragged->Index();
    int32_t to = store->GetBlockSetsCount() - 1;
    if (target) {
      const auto before = store->GetBlockSetByID(static_cast<int32_t>(target->m_nID));
      if (!before) return;
      // The others shift when the operation leaves its place: one above the target lands
      // on the target's index less one, so it ends up right before the target.
      const int32_t at = before->Index();
      to = from < at ? at - 1 : at;
    }
    if (to != from) dragged->SetIndex(to);
  } catch (const com::ComError& e) {
    WarnOfFailure("The operation could not be moved", e);
  }
}

// ---- the node menu -------------------------------------------------------------------------

QMenu* CNcPanelDlg::BuildNodeMenu(QPoint point) {
  if (!tree_) return nullptr;
  HTREEITEM item = tree_->currentItem();
  const QModelIndex index = tree_->indexAt(point);
  if (!item || !index.isValid() || tree_->itemFromIndex(index) != item) return nullptr;
  // Only the icon and the label count, not the indent nor the blank right of the label.
  const QRect rect = tree_->visualItemRect(item);
  const int labelRight = rect.left() + 20 + tree_->fontMetrics().horizontalAdvance(item->text(0));
  if (point.x() < rect.left() || point.x() > labelRight) return nullptr;

  auto* menu = new QMenu(tree_);
  auto add = [&](int id, const char* text) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setData(id);
    return a;
  };
  QAction* highlight = add(kHighlight, "&Highlight");
  menu->addSeparator();
  QAction* rename = add(kRename, "Re&name");
  QAction* remove = add(kDelete, "&Delete");
  menu->addSeparator();
  QAction* toolpath = add(kShowToolPath, "Show Tool&Path");
  QAction* body = add(kShowRemovedMaterial, "Show &Removed Material");
  menu->addSeparator();
  QAction* simulate = add(kRunSimulator, "Run &Simulator");
  add(kSaveGCode, "Save &G-Code to File...");
  add(kSendGCode, "Send G-Code to &CNC...")->setEnabled(false);
  for (QAction* a : {highlight, toolpath, body}) a->setCheckable(true);

  if (auto* node = dynamic_cast<CCAMBlockSet*>(tree_->GetItemDwgObject(item))) {
    toolpath->setChecked(IsShown(*node, "ShowTrajectory"));
    body->setChecked(IsShown(*node, "ShowBody"));
    highlight->setChecked(Prop(*node, "CAM_BlockSetActive") == std::to_string(kHighlightState));
  } else {
    highlight->setEnabled(false);
    simulate->setEnabled(false);
    // Only part and operation-group names are stored; another group's label would come
    // back at the next refresh, so it is not offered.
    const int kind = tree_->GetItemType(item);
    if (kind != kPartGroup && kind != kOperationGroup) rename->setEnabled(false);
    toolpath->setChecked(groupToolpaths_);
    body->setChecked(groupBodies_);
    (void)remove;
  }
  QObject::connect(menu, &QMenu::triggered, menu, [this](QAction* a) {
    switch (a->data().toInt()) {
      case kHighlight:
        OnHighlight();
        break;
      case kRename:
        OnRename();
        break;
      case kDelete:
        OnDeleteNode();
        break;
      case kShowToolPath:
        OnShowToolPath();
        break;
      case kShowRemovedMaterial:
        OnShowRemovedMaterial();
        break;
      case kSaveGCode:
        OnSaveGCodeToFile();
        break;
      case kRunSimulator:
        OnRunSimulator();
        break;
      default:
        break;
    }
  });
  return menu;
}

// ---- highlight -----------------------------------------------------------------------------

void CNcPanelDlg::OnHighlight() {
  auto* node =
      tree_ ? dynamic_cast<CCAMBlockSet*>(tree_->GetItemDwgObject(tree_->currentItem())) : nullptr;
  const auto store = node ? CreateJobStore() : nullptr;
  if (store) {
    const int32_t id = static_cast<int32_t>(node->m_nID);
    const bool lit = Prop(*node, "CAM_BlockSetActive") == std::to_string(kHighlightState);
    try {
      if (highlighted_ != 0) store->SelectBlockSetByID(highlighted_, com::Variant(int32_t{0}));
      if (lit) {
        store->SelectBlockSetByID(id, com::Variant(int32_t{0}));
        highlighted_ = 0;
      } else {
        store->SelectBlockSetByID(id, com::Variant(kHighlightState));
        highlighted_ = id;
      }
    } catch (const com::ComError& e) {
      NoteFailure("The operation could not be lit", e);
    }
  }
  PlaceTreeMarker();
}

// ---- rename --------------------------------------------------------------------------------

void CNcPanelDlg::OnRename() {
  if (!tree_ || !tree_->currentItem()) return;
  RenameNode(tree_->currentItem());
  Refresh();
}

void CNcPanelDlg::RenameNode(HTREEITEM item) {
  const std::string old = item->text(0).toStdString();
  const std::optional<std::string> name = askName ? askName(old) : std::nullopt;
  if (!name) return;
  if (auto* node = dynamic_cast<CCAMBlockSet*>(tree_->GetItemDwgObject(item))) {
    item->setText(0, QString::fromStdString(*name));
    node->SetName(*name);
    SetOperationProperties(*node, {"CAM_Name"}, {*name}, state_);
    return;
  }
  const int kind = tree_->GetItemType(item);
  const auto store = CreateJobStore();
  if (!store) return;
  const std::vector<CCAMBlockSet*> nodes = NodesBelow(item);
  if (kind == kPartGroup) {
    // The part of the group's own operations, which need not be the store's selected one;
    // its operations that carried the old name follow it.
    std::shared_ptr<jobstore::CAMPart> part;
    std::string unread;  // why an operation could not name its part
    for (CCAMBlockSet* node : nodes) {
      try {
        if (const auto bs = store->GetBlockSetByID(static_cast<int32_t>(node->m_nID)))
          if ((part = bs->GetPart())) break;
      } catch (const com::ComError& e) {
        // The next operation may name it.
        if (unread.empty()) unread = com::CauseText(e);
      }
    }
    if (!part) {
      if (!unread.empty()) WarnOfFailure("The part could not be renamed", unread);
      return;
    }
    const auto record = OpenUndoRecord(store, "Rename Part");
    RecordPartForModify(store, record, part);
    part->SetPropertyByName("CAM_PartName", com::Variant(*name));
    for (CCAMBlockSet* node : nodes) {
      if (node->m_strParentName != old) continue;
      if (const auto bs = store->GetBlockSetByID(static_cast<int32_t>(node->m_nID))) {
        RecordBlockSetForModify(store, record, bs);
        bs->SetPropertyByName("CAM_ParentName", com::Variant(*name));
      }
    }
    CloseStoreUndoRecord(store, record);
    ClearNamedGraphicSet(nullptr, kUndoSetName);
    item->setText(0, QString::fromStdString(*name));
  } else if (kind == kOperationGroup) {
    const auto record = OpenUndoRecord(store, "Rename Operation");
    state_.batch = true;
    for (CCAMBlockSet* node : nodes) {
      if (node->m_strGroupName != old) continue;
      if (const auto bs = store->GetBlockSetByID(static_cast<int32_t>(node->m_nID))) {
        RecordBlockSetForModify(store, record, bs);
        bs->SetPropertyByName("OperationGroupName", com::Variant(*name));
      }
    }
    state_.batch = false;
    CloseStoreUndoRecord(store, record);
    ClearNamedGraphicSet(nullptr, kUndoSetName);
    item->setText(0, QString::fromStdString(*name));
  }
}

// ---- delete --------------------------------------------------------------------------------

void CNcPanelDlg::OnDeleteNode() {
  if (!tree_) return;
  HTREEITEM item = tree_->currentItem();
  const auto store = item ? CreateJobStore() : nullptr;
  if (!store) return;
  const std::string question = lingo::Format(
      "Are you sure you want to delete \"%s\" and all its contents.", item->text(0).toStdString());
  if (ui::MessageBox(question, WindowText(wtext::kName), ui::Buttons::YesNo, ui::Icon::Warning) !=
      ui::IDYES)
    return;
  int32_t single = 0;
  const auto record = OpenUndoRecord(store, "Delete node");
  if (auto* node = dynamic_cast<CCAMBlockSet*>(tree_->GetItemDwgObject(item))) {
    single = static_cast<int32_t>(node->m_nID);
    DeleteBlockSetWithContours(store, single);
  } else {
    for (CCAMBlockSet* node : NodesBelow(item))
      DeleteBlockSetWithContours(store, static_cast<int32_t>(node->m_nID));
  }
  CloseStoreUndoRecord(store, record);
  if (single != 0)
    RemoveOperationNode(single);
  else
    Refresh();
}

// ---- toolpaths and removed material --------------------------------------------------------

void CNcPanelDlg::ShowSubtree(HTREEITEM item, bool body, bool show) {
  const auto store = CreateJobStore();
  if (!store) return;
  for (CCAMBlockSet* node : NodesBelow(item)) {
    try {
      if (const auto bs = store->GetBlockSetByID(static_cast<int32_t>(node->m_nID))) {
        if (body)
          bs->ShowRemovedMaterial(show);
        else
          bs->ShowToolpath(show);
      }
    } catch (const com::ComError& e) {
      // One operation that fails to switch leaves the others switched.
      NoteFailure("The display of operation " + node->m_strName + " could not be switched", e);
    }
  }
}

void CNcPanelDlg::OnShowToolPath() {
  FlipShown(false);
}

void CNcPanelDlg::OnShowRemovedMaterial() {
  FlipShown(true);
}

void CNcPanelDlg::FlipShown(bool body) {
  HTREEITEM item = tree_ ? tree_->currentItem() : nullptr;
  if (!item) return;
  if (auto* node = dynamic_cast<CCAMBlockSet*>(tree_->GetItemDwgObject(item))) {
    ShowSubtree(item, body, !IsShown(*node, body ? "ShowBody" : "ShowTrajectory"));
  } else {
    // A group's switch is the palette's own: what it last gave the group's operations.
    bool& shown = body ? groupBodies_ : groupToolpaths_;
    shown = !shown;
    ShowSubtree(item, body, shown);
  }
}

}  // namespace ncpanel
