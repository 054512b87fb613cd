/*
 * Turns a request into a modal Qt file dialog and returns the chosen path, or nothing when it is
 * cancelled. Ask sets the mode, suffix and filters before it preselects a name and runs the
 * dialog. The pattern helpers supply the filter texts and the suffix that follows the chosen type,
 * and a zero-delay timer widens the list's columns once the dialog's event loop runs.
 */
#include "QtFileDialogs.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTimer>
#include <QStringList>
#include <algorithm>
#include <cctype>

namespace hostwin {

std::string EitherCase(const std::string& pattern) {
  std::string out;
  for (char c : pattern) {
    // isalpha is undefined for a negative char, so bytes past 127 are passed as unsigned.
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      out += '[';
      out += static_cast<char>(std::tolower(u));
      out += static_cast<char>(std::toupper(u));
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> SingleExtension(const std::string& pattern) {
  if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return std::nullopt;
  const std::string extension = pattern.substr(2);
  // Further dots are allowed: "*.tar.gz" gives "tar.gz", while "*.ngc *.txt" is refused for its
  // space.
  if (extension.find_first_of("*?;[ ") != std::string::npos) return std::nullopt;
  return extension;
}

void WidenToTitles(QHeaderView* header) {
  const int last = header->count() - 1;
  for (int i = 0; i <= last; ++i) {
    const int shortBy = header->sectionSizeHint(i) - header->sectionSize(i);
    if (shortBy <= 0 || header->isSectionHidden(i)) continue;
    if (i == last && header->stretchLastSection() && last > 0) {
      // The stretched last column gets what the first one can spare.
      const int spare = header->sectionSize(0) - header->sectionSizeHint(0);
      // With a first section of 200 pixels that needs 120, and a last one short by 30, the first
      // shrinks to 170 and the stretch hands those 30 over.
      if (spare > 0) header->resizeSection(0, header->sectionSize(0) - std::min(spare, shortBy));
    } else {
      header->resizeSection(i, header->sectionSizeHint(i));
    }
  }
}

std::optional<std::string> QtFileDialogs::Ask(const ui::FileDialogRequest& request) {
  QFileDialog dialog(parent_, QString::fromStdString(request.title),
                     QString::fromStdString(request.folder));
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
  QStringList filters;
  for (const auto& [label, pattern] : request.filters)
    filters << QString::fromStdString(label + " (" + EitherCase(pattern) + ")");
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  // A save takes the extension of the type chosen in the list ("*.ngc" saves "x" as
  // "x.ngc"); a type with no single extension ("*.*") brings the default one back.
  if (request.save)
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
      // Filters and request.filters share their order, so the index leads back to the plain
      // pattern; the displayed one has brackets from EitherCase, which SingleExtension would
      // refuse.
      const qsizetype index = filters.indexOf(chosen);
      if (index < 0) return;
      dialog.setDefaultSuffix(QString::fromStdString(
          SingleExtension(request.filters[static_cast<size_t>(index)].second)
              .value_or(request.defaultExtension)));
    });
  if (!request.initialName.empty()) dialog.selectFile(QString::fromStdString(request.initialName));
  // Once shown: the columns of the file list show their titles whole.
  QTimer::singleShot(0, &dialog, [&dialog] {
    for (QHeaderView* header : dialog.findChildren<QHeaderView*>()) WidenToTitles(header);
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace hostwin
