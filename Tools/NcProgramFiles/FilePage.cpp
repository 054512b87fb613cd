// Step 1 of the load wizard: the program file.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "Controls.h"
#include "FileDialogs.h"
#include "FileInfo.h"
#include "LoadPages.h"
#include "MessageSink.h"
#include "NcProgramFilesObj.h"
#include "ProgramFileTypes.h"
#include "ProgramFilesText.h"
#include "Settings.h"

namespace progfiles {

namespace fs = std::filesystem;

namespace {

// The program files a folder lists, group by group: G-code text files, then the types
// the controls read.
std::vector<std::string> ListedPatterns() {
  std::vector<std::string> patterns = {"*.txt", "*.gcp", "*.tap"};
  for (auto& own : ncpostgen::ControlProgramPatterns()) patterns.push_back(std::move(own));
  return patterns;
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

COpenFilePage::COpenFilePage(CSetupSheet* sheet, std::shared_ptr<LoadState> state)
    : CLoadPage(sheet, std::move(state), "Open G-code File") {
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  common::SetControlId(list_, 207);
  list_->setViewMode(QListView::ListMode);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(list_, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Select file:", this));
  pathEdit_ = new QLineEdit(this);
  common::SetControlId(pathEdit_, 208);
  pathEdit_->setReadOnly(true);
  row->addWidget(pathEdit_, 1);
  auto* browse = new QPushButton("...", this);
  common::SetControlId(browse, 206);
  row->addWidget(browse);
  auto* arrange = new QPushButton("Arrange ...", this);
  common::SetControlId(arrange, 224);
  row->addWidget(arrange);
  layout->addLayout(row);
  AddDescriptionPane("Open G-code File", {{207, 214}, {206, 215}});

  connect(list_, &QListWidget::itemSelectionChanged, this, &COpenFilePage::OnSelect);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { sheet_->PressNext(); });
  connect(browse, &QPushButton::clicked, this, &COpenFilePage::Browse);
  connect(arrange, &QPushButton::clicked, this, &COpenFilePage::ShowArrangeMenu);

  settings::Profile profile(kComponent);
  state_->sorting = std::clamp(profile.GetInt(kOwnSection, kSortingEntry, 1), 0, 3);
  state_->descend = profile.GetInt(kOwnSection, kDescendEntry, 0) != 0;
  Fill();
}

void COpenFilePage::Fill() {
  const std::string remembered = RememberedPath();
  state_->folder =
      WithSlash(remembered.empty() ? DefaultProgramFolder() : FolderOfPath(remembered));
  entries_.clear();
  std::error_code ec;
  std::vector<fs::directory_entry> found;
  for (fs::directory_iterator it(state_->folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) found.push_back(*it);
  for (const std::string& pattern : ListedPatterns()) {
    std::vector<Entry> group;
    for (const auto& f : found) {
      const std::string name = f.path().filename().string();
      if (!common::MatchesMask(pattern, name)) continue;
      Entry e;
      e.name = name;
      const size_t dot = name.rfind('.');
      e.title = name.substr(0, dot);
      e.ext = dot == std::string::npos ? std::string() : name.substr(dot);
      e.size = static_cast<uint32_t>(f.file_size(ec));
      e.written = f.last_write_time(ec).time_since_epoch().count();
      group.push_back(std::move(e));
    }
    std::sort(group.begin(), group.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (auto& e : group) {
      e.fill = static_cast<int>(entries_.size());
      entries_.push_back(std::move(e));
    }
  }
  Sort();
}

void COpenFilePage::Sort() {
  const int order = state_->sorting;
  auto key = [order](const Entry& a, const Entry& b) {
    switch (order) {
      case 0:
        return a.title.compare(b.title);
      case 1:
        return a.ext.compare(b.ext);
      case 2:
        return a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
      default:
        return a.written < b.written ? -1 : a.written > b.written ? 1 : 0;
    }
  };
  const bool descend = state_->descend;
  // Equal keys keep the order in which the list was filled, in either direction.
  std::sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) {
    const int c = descend ? key(b, a) : key(a, b);
    return c != 0 ? c < 0 : a.fill < b.fill;
  });
  const QSignalBlocker block(list_);
  list_->clear();
  for (const auto& e : entries_) {
    auto* item = new QListWidgetItem(Q(e.name), list_);
    item->setData(Qt::UserRole, e.fill);
  }
  // The selected file stays selected.
  state_->selected = -1;
  for (int i = 0; i < list_->count(); ++i)
    if (!state_->path.empty() &&
        state_->folder + entries_[static_cast<size_t>(i)].name == state_->path) {
      list_->setCurrentRow(i);
      state_->selected = i;
    }
}

std::vector<std::string> COpenFilePage::Names() const {
  std::vector<std::string> names;
  for (int i = 0; i < list_->count(); ++i) names.push_back(list_->item(i)->text().toStdString());
  return names;
}

void COpenFilePage::Arrange(int sorting, bool descend) {
  state_->sorting = std::clamp(sorting, 0, 3);
  state_->descend = descend;
  Sort();
  settings::Profile profile(kComponent);
  profile.WriteInt(kOwnSection, kSortingEntry, state_->sorting);
  profile.WriteInt(kOwnSection, kDescendEntry, state_->descend ? 1 : 0);
}

void COpenFilePage::ShowArrangeMenu() {
  QMenu menu(this);
  menu.setObjectName("210");
  const char* const orders[] = {"by &Name", "by &Type", "by &Size", "by &Date"};
  std::vector<QAction*> byOrder;
  for (int i = 0; i < 4; ++i) {
    QAction* a = menu.addAction(orders[i]);
    a->setCheckable(true);
    a->setChecked(state_->sorting == i);
    byOrder.push_back(a);
  }
  menu.addSeparator();
  QAction* ascending = menu.addAction("Ascending");
  ascending->setCheckable(true);
  ascending->setChecked(!state_->descend);
  QAction* descending = menu.addAction("Descending");
  descending->setCheckable(true);
  descending->setChecked(state_->descend);
  QWidget* button = common::FindControl(this, 224);
  const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
  QAction* chosen = menu.exec(at);
  if (!chosen) return;
  for (int i = 0; i < 4; ++i)
    if (chosen == byOrder[static_cast<size_t>(i)]) Arrange(i, state_->descend);
  if (chosen == ascending) Arrange(state_->sorting, false);
  if (chosen == descending) Arrange(state_->sorting, true);
}

void COpenFilePage::OnSelect() {
  const int row = list_->currentRow();
  const auto selected = list_->selectedItems();
  if (selected.isEmpty() || row < 0 || row >= static_cast<int>(entries_.size())) {
    state_->selected = -1;
    state_->path.clear();
    pathEdit_->clear();
    EnableButtons(false, false);
    return;
  }
  state_->selected = row;
  state_->path = state_->folder + entries_[static_cast<size_t>(row)].name;
  pathEdit_->setText(Q(state_->path));
  EnableButtons(false, true);
}

void COpenFilePage::Browse() {
  ui::FileDialogRequest request;
  request.title = Text(233);
  request.filters = FilterPairs(Text(232), '^');
  request.folder = state_->folder;
  std::optional<std::string> chosen = ui::AskOpenFile(std::move(request));
  if (!chosen) return;
  std::error_code ec;
  if (!fs::is_regular_file(*chosen, ec)) return;  // the file must exist
  const int previous = state_->selected;
  RememberPath(*chosen);
  state_->path = *chosen;
  Fill();
  // The chosen file is selected when the list holds it, else the item at the place that
  // was selected.
  if (state_->selected < 0 && previous >= 0 && previous < list_->count()) {
    const QSignalBlocker block(list_);
    list_->setCurrentRow(previous);
    state_->selected = previous;
  }
  if (QListWidgetItem* item = list_->currentItem()) list_->scrollToItem(item);
  pathEdit_->setText(Q(state_->path));
  EnableButtons(false, true);
}

void COpenFilePage::OnSetActive() {
  if (state_->selected >= 0 && !state_->path.empty()) {
    list_->setFocus();
    EnableButtons(false, true);
  } else {
    EnableButtons(false, false);
  }
}

bool COpenFilePage::OnWizardNext() {
  if (state_->path.empty()) {
    ui::MessageBox(Text(216), kAppName, ui::Buttons::OK, ui::Icon::Warning);
    return false;
  }
  return true;
}

}  // namespace progfiles
