// The archive manager's list of a device, timed as the window gets it: from
// the click on the device (the selection rule starts the child load) to the
// list model showing the sorted entries, with the child load on its own thread
// and the longest stretch the user-interface thread was kept busy. Then a
// column click re-sorting the whole list.
//
// usage: archive-list-bench DSN DEVICE RUNS
//        archive-list-bench --print-sql   (the statement the list reads)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "archive/browser/ArchiveReader.h"
#include "archive/browser/CStowmarkDoc.h"
#include "archive/browser/ChildLoader.h"
#include "archive/browser/ColumnLayout.h"
#include "archive/browser/EntryListModel.h"
#include "database/DbConnection.h"
#include "database/StudyColumns.h"
#include "suite/SuiteStrings.h"

using namespace tolmar;
using namespace tolmar::archive;

namespace {

class NoPrompts : public DocumentPrompts {
 public:
  bool AskYesNo(int, const QString&) override { return false; }
  Answer AskYesNoCancel(int, const QString&) override { return Answer::Cancel; }
};

// Shows the current node's entries in the list model, as the window does.
class ListFollower : public DocumentObserver {
 public:
  ListFollower(CStowmarkDoc& doc, EntryListModel& model) : m_doc(doc), m_model(model) {}
  void OnUpdate(UpdateHint hint, ArchiveNode* node) override {
    if (hint != UpdateHint::CurrentNodeChanged || !node) return;
    QElapsedTimer busy;
    busy.start();
    m_model.Show(node, &m_doc.Layouts().LayoutFor(*node));
    longestShow = std::max(longestShow, busy.nsecsElapsed() / 1e6);
  }
  double longestShow = 0;

 private:
  CStowmarkDoc& m_doc;
  EntryListModel& m_model;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 2 && QByteArray(argv[1]) == "--print-sql") {
    // Keys and names every study carries, and the columns the default list shows.
    std::vector<int> ids = EssentialStudyColumns();
    QStringList names;
    for (const auto& column : db::StudyColumns()) {
      if (column.listed || std::find(ids.begin(), ids.end(), column.columnId) != ids.end()) {
        names << QString::fromLatin1(column.name);
      }
    }
    std::printf("SELECT %s FROM V_STUDY WHERE F_DEV_ID=1 ORDER BY F_STU_DATE DESC,F_STU_ID DESC;\n",
                qPrintable(names.join(u',')));
    return 0;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: archive-list-bench DSN DEVICE RUNS | --print-sql\n");
    return 2;
  }
  const QString connect = QStringLiteral("ODBC;DSN=") + QString::fromLocal8Bit(argv[1]);
  const int deviceId = std::atoi(argv[2]);
  const int runs = std::max(1, std::atoi(argv[3]));
  db::DbConnection db;
  if (!db.Open(connect)) {
    std::fprintf(stderr, "open: %s\n", qPrintable(db.LastError()));
    return 1;
  }
  ArchiveReader reader(&db, QString());
  LayoutBook layouts(QString(), &db);
  QObject receiver;
  ThreadedChildLoader loader(connect, QString(), &receiver);
  NoPrompts prompts;
  CStowmarkDoc doc(reader, loader, layouts, suite::StowmarkStrings(), prompts);
  EntryListModel model(doc.Registry());
  ListFollower follower(doc, model);
  doc.AddObserver(&follower);
  doc.BuildTree();
  ArchiveNode* device = nullptr;
  for (const auto& child : doc.Root().Children()) {
    if (child->ObjectId() == deviceId) device = child.get();
  }
  if (!device) {
    std::fprintf(stderr, "no device %d\n", deviceId);
    return 1;
  }
  // The list is sorted by the patient's name, as after a click on that column.
  ColumnLayout& layout = layouts.LayoutFor(*device);
  for (size_t i = 0; i < layout.columns.size(); ++i) {
    if (layout.columns[i].propertyId == 4) layout.sortKey = static_cast<int>(i);
  }

  std::vector<double> ready, readyCpu, selectBlock, showBlock, sort;
  int entries = 0;
  for (int run = 0; run <= runs; ++run) {
    QEventLoop loop;
    QTimer idle;
    doc.Unload(*device);
    follower.longestShow = 0;
    QElapsedTimer clock;
    clock.start();
    const std::clock_t cpuStart = std::clock();  // both threads
    doc.SelectNode(*device);                     // the click
    const double selected = clock.nsecsElapsed() / 1e6;
    while (device->loading) loop.processEvents(QEventLoop::WaitForMoreEvents);
    const double shown = clock.nsecsElapsed() / 1e6;
    const double shownCpu = (std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
    entries = model.EntryCount();
    QElapsedTimer click;
    click.start();
    model.ClickColumn(layout.SortColumn());
    const double sorted = click.nsecsElapsed() / 1e6;
    if (run == 0) continue;  // warm-up
    ready.push_back(shown);
    readyCpu.push_back(shownCpu);
    selectBlock.push_back(selected);
    showBlock.push_back(follower.longestShow);
    sort.push_back(sorted);
  }
  std::printf("entries %d\n", entries);
  std::printf("list-ready-ms %.1f\n", Median(ready));
  std::printf("list-ready-cpu-ms %.1f\n", Median(readyCpu));
  std::printf("ui-block-select-ms %.1f\n",
              *std::max_element(selectBlock.begin(), selectBlock.end()));
  std::printf("ui-block-show-ms %.1f\n", *std::max_element(showBlock.begin(), showBlock.end()));
  std::printf("column-sort-ms %.1f\n", Median(sort));
  doc.RemoveObserver(&follower);
  return 0;
}
