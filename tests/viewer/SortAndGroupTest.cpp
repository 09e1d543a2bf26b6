// The sort and group keys as the user edits them: the cells sorted again, the
// one-group selection following new group keys, the key list stored in
// T_IMG_GROUP, the two dialogs reached from their commands, and edited window
// presets taking effect at the next change of modality.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include "MissingOracle.h"
#include "ViewerFixtures.h"
#include "ViewerTestDatabase.h"
#include "suite/ProfileStore.h"
#include "suite/SuiteStrings.h"
#include "viewer/CPictoriumDoc.h"
#include "viewer/ImageGroupTable.h"
#include "viewer/PictoriumViewModel.h"
#include "viewer/ui/MainFrame.h"
#include "viewer/ui/SortKeyDialog.h"

namespace tolmar::viewer {
namespace {

// A series and instance number pair for building a test image.
struct SeriesImage {
  int series, instance;
};

// Returns null when no SQLite data source could be opened; Reason then explains why.
db::DbConnection* TestDatabase() { return test::ViewerTestDatabase::Instance().Db(); }
std::string NoDatabaseReason() {
  return "no SQLite data source: " + test::ViewerTestDatabase::Instance().Reason().toStdString();
}

// Rows of T_IMG_GROUP as "id:group:sort" in key order.
std::string StoredRows(db::DbConnection& db) {
  // On a failed query the error text is returned in place of rows, so the string comparison fails
  // and shows the database message.
  std::vector<db::SqlRow> rows;
  if (!db.Select(QStringLiteral("SELECT F_TAG_ID, F_GROUP_ORDER, F_SORT_ORDER FROM T_IMG_GROUP "
                                "ORDER BY F_TAG_ID"),
                 {}, rows))
    return "query failed: " + db.LastError().toStdString();
  std::string text;
  for (const auto& row : rows) {
    if (!text.empty()) text += ' ';
    text += std::to_string(row[0].toInt()) + ':' + std::to_string(row[1].toInt()) + ':' +
            std::to_string(row[2].toInt());
  }
  return text;
}

class SortAndGroup : public ::testing::Test {
 protected:
  // ProgramSortKeys is shared by the whole program, so each test restores an empty key list and
  // does not pass its keys on to the next test.
  void TearDown() override { ProgramSortKeys() = SortKeyList(); }

  void AddCells(std::initializer_list<SeriesImage> images) {
    for (const SeriesImage image : images) {
      test::ImageSpec shape;
      shape.series = image.series;
      shape.instance = image.instance;
      // Cells are appended in the order given. The asserted orders show they end up sorted anyway:
      // 10/1, 2/10, 2/9, 3/1 is read back as 2/9 2/10 3/1 10/1.
      m_doc.AppendCell(std::make_unique<DisplayCell>(test::MakeImage(shape)));
    }
  }

  // "series/instance" of every cell in order.
  std::string Order() {
    std::string text;
    for (auto& cell : m_doc.Cells()) {
      // Reads the keys of each cell's first image only, which is enough here because each cell
      // holds one image.
      const GeometryKeys& keys = cell->Image(0).Geometry();
      if (!text.empty()) text += ' ';
      text += std::to_string(keys.seriesNumber) + '/' + std::to_string(keys.instanceNumber);
    }
    return text;
  }

  CPictoriumDoc m_doc{QString(), nullptr};
};

TEST_F(SortAndGroup, NewSortKeysReorderTheCellsAndKeepTheCurrentImage) {
  AddCells({{10, 1}, {2, 10}, {2, 9}, {3, 1}});
  PictoriumViewModel view(m_doc);
  view.SetClientRect(QRect(0, 0, 400, 400));
  view.SetLayout(1, 2);
  view.Reinitialise();
  // Numbers compare as numbers: series 2 before 10, image 9 before 10.
  ASSERT_EQ(Order(), "2/9 2/10 3/1 10/1");
  view.MakeCurrent(2);  // 3/1
  DicomImage* current = view.CurrentImage();

  // Series descending, then image number ascending.
  ProgramSortKeys().SetSortOrder({{7, false}, {20, true}});
  view.ResortCells();
  EXPECT_EQ(Order(), "10/1 3/1 2/9 2/10");
  EXPECT_EQ(view.CurrentImage(), current);
  // 3/1 was at index 2 and moves to index 1 in 10/1 3/1 2/9 2/10. The current image follows it
  // rather than the index.
  EXPECT_EQ(view.CurrentIndex(), 1);
  EXPECT_LE(view.FirstShown(), 1);
  EXPECT_GT(view.FirstShown() + view.PageSize(), 1) << "the current cell stays in view";

  // Image number alone, descending: series no longer counts.
  ProgramSortKeys().SetSortOrder({{20, false}});
  view.ResortCells();
  const std::string order = Order();
  // Only the first nine characters are compared. 3/1 and 10/1 share image number 1, so with image
  // number as the only key their relative order is not fixed.
  EXPECT_EQ(order.substr(0, 9), "2/10 2/9 ");
  EXPECT_EQ(view.CurrentImage(), current);
}

TEST_F(SortAndGroup, TheOneGroupSelectionFollowsNewGroupKeys) {
  AddCells({{1, 1}, {1, 2}, {2, 1}});
  PictoriumViewModel view(m_doc);
  view.SetClientRect(QRect(0, 0, 400, 400));
  view.Reinitialise();
  m_doc.SetSelectionMode(SelectionMode::Group);
  view.ClickSelect(0, 0, false);
  // Checks the first image of each cell only, because every cell here holds one image.
  auto flags = [&] {
    std::string text;
    for (auto& cell : m_doc.Cells()) text += cell->IsSelected(0) ? '1' : '0';
    return text;
  };
  ASSERT_EQ(flags(), "110") << "patient and series group the images";
  // After grouping by patient alone, all three images share one patient. Re-sorting reapplies
  // Group mode, which widens the selection from 110 to 111.
  ProgramSortKeys().SetGroupOrder({2});  // the patient alone: one group
  view.ResortCells();
  EXPECT_EQ(flags(), "111");
}

TEST(ImageGroupTable, SavingReplacesTheRowsAndAFailedSaveKeepsTheOldOnes) {
  db::DbConnection* db = TestDatabase();
  if (!db) TOLMAR_ORACLE_MISSING() << NoDatabaseReason();
  // The stray row (99, 9, 9) is inserted so the check after saving shows the old rows are
  // replaced, not merged with the new ones.
  ASSERT_TRUE(db->ExecuteSQL(QStringLiteral("DELETE FROM T_IMG_GROUP")));
  ASSERT_TRUE(db->ExecuteSQL(QStringLiteral("INSERT INTO T_IMG_GROUP VALUES (99, 9, 9)")));

  SortKeyList keys;
  keys.SetSortOrder({{20, false}, {7, true}});
  keys.SetGroupOrder({7});
  ASSERT_EQ(SaveImageGroups(db, keys), ImageGroupSave::Saved);
  EXPECT_EQ(StoredRows(*db), "2:0:0 7:1:2 20:0:-1");

  // The driver refuses the last row: nothing of this save is kept.
  ASSERT_TRUE(db->ExecuteSQL(QStringLiteral(
      "CREATE TRIGGER refuse_image_number BEFORE INSERT ON T_IMG_GROUP WHEN NEW.F_TAG_ID = 20 "
      "BEGIN SELECT RAISE(ABORT, 'image number refused'); END")));
  SortKeyList other;
  QString error;
  EXPECT_EQ(SaveImageGroups(db, other, &error), ImageGroupSave::DatabaseError);
  EXPECT_TRUE(error.contains(QStringLiteral("image number refused"))) << error.toStdString();
  EXPECT_EQ(StoredRows(*db), "2:0:0 7:1:2 20:0:-1");
  ASSERT_TRUE(db->ExecuteSQL(QStringLiteral("DROP TRIGGER refuse_image_number")));
  EXPECT_FALSE(db->InTransaction());

  EXPECT_EQ(SaveImageGroups(nullptr, other), ImageGroupSave::NoConnection);
  // Empties the table again so other tests start without rows.
  ASSERT_TRUE(db->ExecuteSQL(QStringLiteral("DELETE FROM T_IMG_GROUP")));
}

// Runs `act` on the modal dialog that `trigger` opens.
void OnModalDialog(QAction* trigger, std::function<void(QDialog&)> act) {
  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || seen) return;
    seen = true;
    act(*dialog);
  });
  poll.start(10);
  trigger->trigger();
  EXPECT_TRUE(seen) << "no dialog opened";
}

TEST_F(SortAndGroup, TheDialogsAreReachedFromTheirCommandsAndSaveStoresTheKeys) {
  db::DbConnection* db = TestDatabase();
  if (!db) TOLMAR_ORACLE_MISSING() << NoDatabaseReason();
  AddCells({{2, 10}, {2, 9}, {10, 1}, {3, 5}});
  ViewSettings settings;
  MainFrame frame(m_doc, settings, nullptr, suite::PictoriumStrings());
  frame.SetDatabase([db] { return db; });
  ASSERT_EQ(Order(), "2/9 2/10 3/5 10/1");
  if (db) {
    ASSERT_TRUE(db->ExecuteSQL(QStringLiteral("DELETE FROM T_IMG_GROUP")));
  }

  // The actions are found by the object names the frame gives them; the test fails early if either
  // is missing.
  auto* sort = frame.findChild<QAction*>(QStringLiteral("32848"));
  auto* group = frame.findChild<QAction*>(QStringLiteral("32849"));
  ASSERT_TRUE(sort && group);

  // Cancelling the group dialog changes nothing.
  OnModalDialog(group, [](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("图像分组定义"));
    auto lists = dialog.findChildren<QListWidget*>();
    ASSERT_EQ(lists.size(), 2);
    emit lists[1]->itemDoubleClicked(lists[1]->item(0));
    dialog.reject();
  });
  // Reject discards the double-click, so the first key keeps group position 1.
  EXPECT_EQ(ProgramSortKeys().Keys()[0].groupPosition, 1);

  // The series key leaves the sort keys; "保存" applies, stores and sorts.
  OnModalDialog(sort, [](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("图像排序"));
    auto lists = dialog.findChildren<QListWidget*>();
    ASSERT_EQ(lists.size(), 2);
    ASSERT_EQ(lists[1]->count(), 2);
    emit lists[1]->itemDoubleClicked(lists[1]->item(0));
    auto* save = dialog.findChild<QPushButton*>(QStringLiteral("Save"));
    ASSERT_NE(save, nullptr);
    save->click();
  });
  EXPECT_EQ(ProgramSortKeys().Keys()[1].sortPosition, 0);
  EXPECT_EQ(ProgramSortKeys().Keys()[2].sortPosition, 1);
  // With the series key removed, image number alone orders the cells: 1, 5, 9, 10 gives 10/1 3/5
  // 2/9 2/10.
  EXPECT_EQ(Order(), "10/1 3/5 2/9 2/10");
  if (db) {
    EXPECT_EQ(StoredRows(*db), "2:1:0 7:2:0 20:0:1");
    ASSERT_TRUE(db->ExecuteSQL(QStringLiteral("DELETE FROM T_IMG_GROUP")));
  }

  // Without a connection "保存" still changes the order in memory.
  frame.SetDatabase({});
  OnModalDialog(sort, [](QDialog& dialog) {
    auto lists = dialog.findChildren<QListWidget*>();
    ASSERT_EQ(lists.size(), 2);
    emit lists[1]->itemDoubleClicked(lists[1]->item(0));  // image number out
    ASSERT_EQ(lists[0]->count(), 3);
    emit lists[0]->itemDoubleClicked(lists[0]->item(1));  // series in
    dialog.findChild<QPushButton*>(QStringLiteral("Save"))->click();
  });
  EXPECT_EQ(ProgramSortKeys().Keys()[1].sortPosition, 1);
  EXPECT_EQ(ProgramSortKeys().Keys()[2].sortPosition, 0);
  const std::string order = Order();
  // Only series sorts now, and 2/10 and 2/9 tie on it. Only the last eight characters, "3/5 10/1",
  // are checked.
  EXPECT_EQ(order.substr(order.size() - 8), "3/5 10/1") << order;
  if (db) {
    EXPECT_EQ(StoredRows(*db), "") << "nothing written";
  }
  frame.close();
}

// The MR width is always one more than the CT width, so one width value shows which table was
// loaded and for which modality.
PresetTable OnePresetEach(int width) {
  return {{QStringLiteral("CT"), {{QStringLiteral("ct"), width, 40}}},
          {QStringLiteral("MR"), {{QStringLiteral("mr"), width + 1, 50}}}};
}

TEST(EditedPresets, TakeEffectAtTheNextModalityChangeWithoutARestart) {
  test::PrivateProfileFolder folder;
  suite::ProfileStore profile(QStringLiteral("Pictorium"));
  ASSERT_TRUE(WritePresetTable(profile, OnePresetEach(100)));
  CPictoriumDoc doc(QString(), nullptr);
  for (const char* modality : {"CT", "MR"}) {
    test::ImageSpec shape;
    shape.modality = modality;
    shape.instance = doc.CellCount() + 1;
    doc.AppendCell(std::make_unique<DisplayCell>(test::MakeImage(shape)));
  }
  ViewSettings settings;
  MainFrame frame(doc, settings, &profile, suite::PictoriumStrings());
  PictoriumViewModel& view = frame.Model();
  // Presets are loaded for the current CT image only once the view is notified, so the assertions
  // below need this call first.
  view.NotifyChanged();  // as the first paint does
  ASSERT_EQ(view.Presets().Modality(), QStringLiteral("CT"));
  ASSERT_EQ(view.Presets().At(0)->width, 100);

  // Another program (or an earlier edit) changed the stored table; the editor
  // opened from its command shows it, and OK keeps it.
  ASSERT_TRUE(WritePresetTable(profile, OnePresetEach(700)));
  OnModalDialog(frame.findChild<QAction*>(QStringLiteral("32943")), [](QDialog& dialog) {
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 2);
    dialog.accept();
  });
  // Accepting the editor does not reload the presets already loaded for CT. The table written with
  // 700 appears only when the modality changes: 701 for MR, and 700 again on the way back to CT.
  EXPECT_EQ(view.Presets().At(0)->width, 100) << "the loaded presets stay for this modality";
  ASSERT_TRUE(view.Navigate(Navigation::Next));
  ASSERT_EQ(view.Presets().Modality(), QStringLiteral("MR"));
  EXPECT_EQ(view.Presets().At(0)->width, 701);
  ASSERT_TRUE(view.Navigate(Navigation::Previous));
  EXPECT_EQ(view.Presets().At(0)->width, 700);
  frame.close();
}

}  // namespace
}  // namespace tolmar::viewer
