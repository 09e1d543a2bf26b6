#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "archive/browser/ChildRequest.h"

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::archive {

// Reads the archive's rows from the database: the devices with their
// parameters, and the children of a node. Rows of the disc catalogue device
// come from the catalogue files of the program folder instead.
class ArchiveReader {
 public:
  ArchiveReader(db::DbConnection* db, QString programFolder)
      : m_db(db), m_programFolder(std::move(programFolder)) {}

  // Device nodes in key order. The device whose "Folder" parameter is the
  // program folder is the disc catalogue.
  bool ReadDevices(std::vector<std::unique_ptr<ArchiveNode>>& devices, QString& error) const;
  ChildResult ReadChildren(const ChildRequest& request) const;

  // Every study column of one study, for the start files.
  bool ReadFullStudy(int32_t studyId, db::STUDY_RECORD& record, QString& error) const;
  // The report's six long texts, for the report start file.
  bool ReadReportTexts(db::REPORT_RECORD& report, QString& error) const;

  db::DbConnection* Database() const { return m_db; }
  const QString& ProgramFolder() const { return m_programFolder; }

 private:
  ChildResult ReadDeviceList(const ChildRequest& request) const;
  ChildResult ReadStudiesOfPatient(const ChildRequest& request) const;
  ChildResult ReadStudyChildren(const ChildRequest& request) const;
  ChildResult ReadImages(const ChildRequest& request) const;
  ChildResult ReadReportsOfStudy(const ChildRequest& request) const;

  db::DbConnection* m_db;
  QString m_programFolder;
};

// Study column ids every study node carries besides those its list shows.
const std::vector<int>& EssentialStudyColumns();

// True when the folder names the program folder (the disc catalogue).
bool IsProgramFolder(const QString& folder, const QString& programFolder);

}  // namespace tolmar::archive
