#pragma once
// Records the pages the help shows in its viewer.
#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <filesystem>
#include <string>
#include <vector>

#include "HelpViewer.h"

namespace opdialogs::test {

class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  UrlRecorder() { connect(&common::HelpAnnouncer(), &common::CHelpAnnouncer::pageShown, this, &UrlRecorder::Open); }
  std::vector<std::string> opened;
  // "page#anchor" relative to the help folder.
  std::string Last(const std::filesystem::path& help) const {
    return opened.empty() ? std::string() : opened.back().substr(help.string().size() + 1);
  }
 public slots:
  void Open(const QUrl& url) {
    std::string s = url.toLocalFile().toStdString();
    if (url.hasFragment()) s += "#" + url.fragment().toStdString();
    opened.push_back(s);
  }
};

}  // namespace opdialogs::test
