#pragma once
// The load wizard opened in-process over the test job, with helpers that drive it.
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "Controls.h"
#include "Fixture.h"
#include "LoadPages.h"
#include "LoadWizard.h"

namespace progfiles::test {

class WizardTest : public ProgramFilesTest {
 protected:
  void TearDown() override {
    sheet.reset();
    ProgramFilesTest::TearDown();
  }
  void Open() {
    sheet = std::make_unique<CLoadSetupSheet>(host.AppPtr());
    sheet->show();
    QApplication::processEvents();
  }
  template <class W>
  static W* Ctl(QWidget* page, int id) {
    auto* w = qobject_cast<W*>(common::FindControl(page, id));
    EXPECT_NE(w, nullptr) << id;
    return w;
  }
  QPushButton* Button(const char* name) { return sheet->findChild<QPushButton*>(name); }
  bool NextAllowed() { return Button("next")->isEnabled(); }
  bool BackAllowed() { return Button("back")->isEnabled(); }
  // The program of the test job as the generator writes it (FANUC, CR LF line ends).
  std::string JobProgram() {
    auto r = ncpostgen::BuildJobGCode(ncpostgen::JobStoreRoot(), NewGenerator());
    EXPECT_TRUE(r.ok) << r.error;
    return r.text;
  }
  // Writes the program into the folder, remembers it as the last program and opens the
  // wizard with it selected.
  fs::path OpenWith(const std::string& name, const std::string& bytes) {
    const fs::path path = dir / name;
    WriteText(path, bytes);
    settings::Profile(kComponent)
        .WriteString(".\\Common", "strGCodeFilePath", settings::ReplaceSpace(path.string()));
    Open();
    SelectFile(name);
    return path;
  }
  void SelectFile(const std::string& name) {
    auto* list = Ctl<QListWidget>(sheet->FilePage(), 207);
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().toStdString() == name) list->setCurrentRow(i);
  }
  // Presses Next until the page of the index shows.
  void GoTo(int index) {
    while (sheet->ActiveIndex() < index) {
      const int before = sheet->ActiveIndex();
      sheet->PressNext();
      QApplication::processEvents();
      ASSERT_NE(sheet->ActiveIndex(), before) << "page " << before << " stays";
    }
  }

  std::unique_ptr<CLoadSetupSheet> sheet;
};

}  // namespace progfiles::test
