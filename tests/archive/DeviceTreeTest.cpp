// The device tree, its lists, column layouts, paging, history and sorting.
#include <gtest/gtest.h>

#include "ArchiveFixture.h"
#include "archive/browser/ArchiveTreeModel.h"
#include "archive/browser/EntryListModel.h"
#include "archive/browser/InformationMode.h"
#include "archive/browser/ListPaging.h"
#include "archive/browser/NavigationHistory.h"
#include "archive/browser/PatientDetails.h"

namespace tolmar::archive::test {
namespace {

class DeviceTree : public ArchiveFixture {
 protected:
  // Device 1: three studies of two patients; device 2: a DICOM node; device 3: empty.
  void Fill() {
    ASSERT_TRUE(m_data->Device(1, QStringLiteral("本地存档")));
    // Type 7 with an AETitle parameter is the combination the tests below expect to become a
    // remote device that lists patients.
    ASSERT_TRUE(m_data->Device(2, QStringLiteral("CT1"), 7));
    ASSERT_TRUE(m_data->Param(2, QStringLiteral("AETitle"), QStringLiteral("CT1")));
    ASSERT_TRUE(m_data->Device(3, QStringLiteral("Empty")));
    ASSERT_TRUE(m_data->Patient(10, 1, QStringLiteral("P10"), QStringLiteral("WANG^FANG"),
                                QStringLiteral("F")));
    ASSERT_TRUE(m_data->Patient(11, 1, QStringLiteral("P11"), QStringLiteral("LI^LEI"),
                                QStringLiteral("M")));
    // Study dates are 9, 10 and 2 January, so newest first gives 101, 100, 102. The numbers S9,
    // S10 and s2 are chosen so that sorting text without regard to case gives an order different
    // from the date order.
    ASSERT_TRUE(m_data->Study(ArchiveTestData::Row(100, 10, 1, QStringLiteral("1.2.100"),
                                                   QStringLiteral("S9"),
                                                   QStringLiteral("2001.01.09 08:00:00"))));
    ASSERT_TRUE(m_data->Study(
        ArchiveTestData::Row(101, 10, 1, QStringLiteral("1.2.101"), QStringLiteral("S10"),
                             QStringLiteral("2001.01.10 08:00:00"), QStringLiteral("MR"))));
    ASSERT_TRUE(m_data->Study(ArchiveTestData::Row(102, 11, 1, QStringLiteral("1.2.102"),
                                                   QStringLiteral("s2"),
                                                   QStringLiteral("2001.01.02 08:00:00"))));
    // Series are inserted as number 2 before number 1, so a list ordered by number shows a visible
    // reordering.
    ASSERT_TRUE(m_data->Series(1000, 100, 2, QStringLiteral("1.2.100.2")));
    ASSERT_TRUE(m_data->Series(1001, 100, 1, QStringLiteral("1.2.100.1")));
    // The one report gives study 100 a report group after its two series.
    ASSERT_TRUE(m_data->Report(500, 100, QStringLiteral("DR")));
  }
};

// The root's label counts its devices in parentheses, and each device's label counts its entries.
// Property 4 of a study entry reads the patient name of the patient row the study points to.
TEST_F(DeviceTree, IsBuiltFromTheDeviceTableAndLoadsTheFirstDevice) {
  Fill();
  CStowmarkDoc& doc = MakeDoc();
  ArchiveTreeModel tree(doc);
  ASSERT_TRUE(doc.BuildTree());
  ASSERT_EQ(tree.rowCount(), 1);
  const QModelIndex root = tree.index(0, 0);
  EXPECT_EQ(tree.data(root, Qt::DisplayRole).toString(), QStringLiteral("OrvanePACS(3)"));
  ASSERT_EQ(tree.rowCount(root), 3);
  // The first device is selected and loaded: studies, newest first.
  ArchiveNode* first = DeviceNode(1);
  EXPECT_EQ(doc.Current(), first);
  EXPECT_EQ(tree.data(tree.index(0, 0, root), Qt::DisplayRole).toString(),
            QStringLiteral("本地存档(3)"));
  ASSERT_EQ(first->ChildCount(), 3);
  EXPECT_EQ(first->Children()[0]->ObjectId(), 101);
  EXPECT_EQ(first->Children()[0]->Property(4), QStringLiteral("WANG^FANG"));
  EXPECT_EQ(first->infoMode, InfoMode::kEnhancedStudy);
  // A DICOM node lists patients and is remote.
  EXPECT_TRUE(DeviceNode(2)->Device()->IsRemote());
  EXPECT_EQ(DeviceNode(2)->infoMode, InfoMode::kStandardPatient);
}

// Study 100's tree children are series 1, series 2 and the report group, whose label counts one
// report. ListChildren leaves out the group, and parent() of the group's index returns the study's
// index.
TEST_F(DeviceTree, StudyChildrenAreSeriesAndAReportGroupInTheTree) {
  Fill();
  CStowmarkDoc& doc = MakeDoc();
  ArchiveTreeModel tree(doc);
  doc.BuildTree();
  ArchiveNode* study = nullptr;
  for (const auto& child : DeviceNode(1)->Children()) {
    if (child->ObjectId() == 100) study = child.get();
  }
  ASSERT_NE(study, nullptr);
  doc.SelectNode(*study);
  ASSERT_EQ(study->ChildCount(), 3);
  EXPECT_EQ(study->Children()[0]->Series()->number, 1);  // series by number
  EXPECT_EQ(study->Children()[2]->Level(), NodeLevel::ReportGroup);
  EXPECT_EQ(study->ListChildren().size(), 2u);  // the report group is a tree item only
  const QModelIndex index = tree.IndexOf(study);
  ASSERT_TRUE(index.isValid());
  EXPECT_EQ(tree.rowCount(index), 3);
  EXPECT_EQ(tree.data(tree.index(2, 0, index), Qt::DisplayRole).toString(),
            QStringLiteral("诊断报告(1)"));
  EXPECT_EQ(tree.parent(tree.index(2, 0, index)), index);
}

// The query callback counts its calls and returns queryResult. No shows the rows of the last query
// without querying. After Unload, Yes with a failing query keeps the device current but unloaded,
// and Yes with a succeeding query loads it. Loading the local device asks nothing.
TEST_F(DeviceTree, ARemoteDeviceIsQueriedOnlyWhenTheUserSaysYes) {
  Fill();
  CStowmarkDoc& doc = MakeDoc();
  int queries = 0;
  bool queryResult = true;
  doc.SetDeviceQuery([&](ArchiveNode&) {
    ++queries;
    return queryResult;
  });
  doc.BuildTree();
  ArchiveNode* remote = DeviceNode(2);
  m_prompts.answers = {false};
  doc.SelectNode(*remote);
  EXPECT_EQ(queries, 0);
  EXPECT_TRUE(remote->childrenLoaded) << "No shows the rows of the last query";
  EXPECT_EQ(m_prompts.asked.back(), CStowmarkDoc::kRequeryQuestion);

  doc.Unload(*remote);
  m_prompts.answers = {true};
  queryResult = false;
  doc.SelectNode(*remote);
  EXPECT_EQ(queries, 1);
  EXPECT_FALSE(remote->childrenLoaded) << "a failed query leaves the device unloaded";
  EXPECT_EQ(doc.Current(), remote);

  m_prompts.answers = {true};
  queryResult = true;
  doc.SelectNode(*remote);
  EXPECT_EQ(queries, 2);
  EXPECT_TRUE(remote->childrenLoaded);
  // The local archive is never asked about.
  const size_t asked = m_prompts.asked.size();
  doc.Unload(*DeviceNode(1));
  doc.SelectNode(*DeviceNode(1));
  EXPECT_EQ(m_prompts.asked.size(), asked);
}

// With the deferred loader, children appear only after DeliverAll. Refresh replaces device 1's
// children while the series request of a deleted study is still queued; delivering that request
// changes nothing, and the three new studies stay unloaded.
TEST_F(DeviceTree, AResultForANodeDeletedMeanwhileIsDropped) {
  Fill();
  CStowmarkDoc& doc = MakeDoc(true);
  doc.BuildTree();
  ASSERT_EQ(m_deferred->pending.size(), 1u);  // device 1 is loading
  m_deferred->DeliverAll();
  ArchiveNode* study = DeviceNode(1)->Children()[0].get();
  doc.SelectNode(*study);
  ASSERT_EQ(m_deferred->pending.size(), 1u);
  // A refresh of the device deletes the study before its series arrive.
  doc.SelectNode(*DeviceNode(1));
  doc.Refresh();
  m_deferred->DeliverAll();
  EXPECT_EQ(DeviceNode(1)->ChildCount(), 3);
  for (const auto& child : DeviceNode(1)->Children()) EXPECT_FALSE(child->childrenLoaded);
  // A reload of the same node drops the older result too.
  ArchiveNode* device = DeviceNode(1);
  doc.Unload(*device);
  doc.SelectNode(*device);
  // This copies the waiting request while it stays queued. The second Unload and SelectNode make
  // it stale. Handing it in by hand must leave the device loading, and only the later delivery
  // fills the device with its three studies.
  const ChildRequest stale = m_deferred->pending.front();
  doc.Unload(*device);
  doc.SelectNode(*device);
  doc.ChildrenLoaded(stale, m_reader->ReadChildren(stale));
  EXPECT_TRUE(device->loading);
  m_deferred->DeliverAll();
  EXPECT_EQ(device->ChildCount(), 3);
}

// While any entry has unsaved details, Refresh asks its question and then leaves the list as it
// was. A serial found with Find identifies a node object. After a real refresh the old serial
// finds nothing, even though the same rows are reloaded.
TEST_F(DeviceTree, RefreshWithUnsavedDetailsAsksAndDoesNotRefresh) {
  Fill();
  CStowmarkDoc& doc = MakeDoc();
  doc.BuildTree();
  ArchiveNode* device = DeviceNode(1);
  ArchiveNode* study = device->Children()[0].get();
  study->detailsModified = true;
  const uint64_t serial = study->Serial();
  doc.Refresh();
  EXPECT_EQ(m_prompts.asked.back(), CStowmarkDoc::kUnsavedDetailsQuestion);
  EXPECT_EQ(doc.Find(serial), study) << "the list was not reloaded";
  study->detailsModified = false;
  doc.Refresh();
  EXPECT_EQ(doc.Find(serial), nullptr);
  EXPECT_EQ(device->ChildCount(), 3);
  EXPECT_EQ(doc.History().Count(), 0) << "a refresh empties the history";
}

// ReadDatabaseColumns returns the device's rows whose flag has the asked bit, in index order.
// Through the last argument it reports whose layout was used: 3 for device 3's own rows, and 0
// when device 1 has none and device zero's seeded layout is read. The value -2 cannot be returned,
// so the test sees that it was written. ReadQueryItems returns the two rows flagged 0x1000, so
// items[1] is the modality. LayoutFor agrees on both devices.
TEST_F(DeviceTree, ColumnLayoutsComeFromTheDeviceOrDeviceZero) {
  Fill();
  // Device 3 has a layout of its own for the study table; device 1 has none.
  ASSERT_TRUE(m_data->Column(3, InfoMode::kEnhancedStudy, 24, QStringLiteral("F_STU_DATE"),
                             QStringLiteral("日期"), 0, 0x800 | 0x1000));
  ASSERT_TRUE(m_data->Column(3, InfoMode::kEnhancedStudy, 4, QStringLiteral("F_PAT_NAME"),
                             QStringLiteral("姓名"), 1, 0x800));
  ASSERT_TRUE(m_data->Column(3, InfoMode::kEnhancedStudy, 56, QStringLiteral("F_MODALITY"),
                             QStringLiteral("类型"), 2, 0x1000));
  std::vector<ListColumn> columns;
  int from = -2;
  ASSERT_TRUE(ReadDatabaseColumns(*m_db, 3, InfoMode::kEnhancedStudy, 0x800, columns, &from));
  EXPECT_EQ(from, 3);
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].title, QStringLiteral("日期"));
  EXPECT_EQ(columns[1].propertyId, 4);

  ASSERT_TRUE(ReadDatabaseColumns(*m_db, 1, InfoMode::kEnhancedStudy, 0x800, columns, &from));
  EXPECT_EQ(from, 0);
  // The seeded default layout lists the study columns marked for lists.
  ASSERT_FALSE(columns.empty());
  EXPECT_EQ(columns[0].name, QStringLiteral("F_PAT_NO"));

  std::vector<QueryItem> items;
  ASSERT_TRUE(ReadQueryItems(*m_db, 3, InfoMode::kEnhancedStudy, items));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].column, QStringLiteral("F_MODALITY"));

  CStowmarkDoc& doc = MakeDoc();
  doc.BuildTree();
  EXPECT_EQ(m_layouts->LayoutFor(*DeviceNode(3)).columns.size(), 2u);
  EXPECT_GT(m_layouts->LayoutFor(*DeviceNode(1)).columns.size(), 2u);
}

// With a page size of 1000, an empty list still has one page with no entries. 2500 entries give
// three pages, and the last starts at 2000 with 500 entries. Exactly 2000 entries give two pages,
// with no empty third. Shrinking to 999 moves the page back to 0, and ShowEntry then accepts
// indexes 0 to 998.
TEST(ListPaging, StopsAtBothEnds) {
  ListPaging paging(1000);
  paging.Reset(0);
  EXPECT_EQ(paging.PageCount(), 1);
  EXPECT_EQ(paging.Count(), 0);
  EXPECT_FALSE(paging.NextPage());
  EXPECT_FALSE(paging.PreviousPage());

  paging.Reset(2500);
  EXPECT_EQ(paging.PageCount(), 3);
  EXPECT_FALSE(paging.PreviousPage());
  EXPECT_TRUE(paging.LastPage());
  EXPECT_EQ(paging.First(), 2000);
  EXPECT_EQ(paging.Count(), 500);
  EXPECT_FALSE(paging.NextPage());
  EXPECT_FALSE(paging.LastPage());

  paging.Reset(2000);
  EXPECT_EQ(paging.PageCount(), 2);
  paging.LastPage();
  EXPECT_EQ(paging.Count(), 1000);
  // The list shrinks under the last page: the page follows it.
  paging.SetTotal(999);
  EXPECT_EQ(paging.Page(), 0);
  EXPECT_EQ(paging.Count(), 999);
  EXPECT_TRUE(paging.ShowEntry(998));
  EXPECT_FALSE(paging.ShowEntry(999));
}

// A page size of 2 over three studies shows two rows, then one. Sorted without case, "s10" < "s2"
// < "s9" by character. After the second click the sort is descending, and FirstPage shows S9 at
// the top.
TEST_F(DeviceTree, TheListModelShowsOnePageOfSortedEntries) {
  Fill();
  CStowmarkDoc& doc = MakeDoc();
  doc.BuildTree();
  ColumnLayout layout;
  ListColumn number;
  number.propertyId = 5;  // study number: S9, S10, s2
  number.type = QStringLiteral("VARCHAR");
  layout.columns = {number};
  EntryListModel model(doc.Registry());
  model.Paging().SetPageSize(2);
  model.Show(DeviceNode(1), &layout);
  EXPECT_EQ(model.rowCount(), 2);
  model.ClickColumn(0);  // ascending, without regard to case: S10, s2, S9
  EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("S10"));
  EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("s2"));
  EXPECT_TRUE(model.NextPage());
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("S9"));
  EXPECT_FALSE(model.NextPage());
  model.ClickColumn(0);  // the same column again: descending
  EXPECT_TRUE(layout.SortDescending());
  model.FirstPage();
  EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("S9"));
  // An entry deleted under the model shows nothing rather than freed memory.
  ArchiveNode* shown = model.EntryAt(0);
  doc.RemoveEntries({shown});
  EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());
}

// The nodes are built without a document, from series rows alone. The type "integer" in lower case
// still sorts numerically, as 9, 10, 100.
TEST(EntrySorting, IntegerColumnsCompareAsNumbers) {
  std::vector<std::unique_ptr<ArchiveNode>> nodes;
  std::vector<ArchiveNode*> entries;
  for (int number : {10, 9, 100}) {
    SeriesInfo series;
    series.number = number;
    nodes.push_back(std::make_unique<ArchiveNode>(NodeLevel::Series, ArchiveNode::Row(series)));
    entries.push_back(nodes.back().get());
  }
  ListColumn column;
  column.propertyId = Property::kSeriesNumber;
  column.type = QStringLiteral("integer");
  SortEntriesBy(entries, column, false);
  EXPECT_EQ(entries[0]->Series()->number, 9);
  EXPECT_EQ(entries[2]->Series()->number, 100);
  column.type = QStringLiteral("VARCHAR");  // as texts "10" < "100" < "9"
  SortEntriesBy(entries, column, false);
  EXPECT_EQ(entries[0]->Series()->number, 10);
  EXPECT_EQ(entries[2]->Series()->number, 9);
}

// The history holds 10 entries, so the eleventh push drops serial 1, and Index 9 points at the
// newest. Back returns the serial it moves to. At the oldest entry it returns 0 and stays, so the
// following Forward gives 3. Pushing at that point cuts everything ahead of index 1, which leaves
// 2, 3 and 42.
TEST(NavigationHistory, KeepsTheTenNewestOfElevenSelections) {
  NavigationHistory history;
  for (uint64_t serial = 1; serial <= 11; ++serial) history.Push(serial);
  EXPECT_EQ(history.Count(), 10);
  EXPECT_EQ(history.Index(), 9);
  EXPECT_EQ(history.Current(), 11u);
  EXPECT_EQ(history.Entry(0), 2u);
  // Back from the newest: 10, 9, ... down to 2, the oldest kept.
  for (uint64_t expected = 10; expected >= 2; --expected) EXPECT_EQ(history.Back(), expected);
  EXPECT_FALSE(history.CanGoBack());
  EXPECT_EQ(history.Back(), 0u);
  EXPECT_EQ(history.Forward(), 3u);
  // A selection after going back forgets what lay ahead.
  history.Push(42);
  EXPECT_EQ(history.Count(), 3);
  EXPECT_FALSE(history.CanGoForward());
}

// The history holds root, device 1, device 3 and the study. Two Backs reach device 1, and one
// Forward returns to device 3. Up goes to the parent of the current node, here the root.
TEST_F(DeviceTree, BackRightAfterASelectionGoesToThePreviousOne) {
  Fill();
  CStowmarkDoc& doc = MakeDoc();
  doc.BuildTree();  // root, then device 1
  ArchiveNode* device = DeviceNode(1);
  ArchiveNode* study = device->Children()[0].get();
  doc.SelectNode(*DeviceNode(3));
  doc.SelectNode(*study);
  ASSERT_TRUE(doc.Back());
  EXPECT_EQ(doc.Current(), DeviceNode(3));
  ASSERT_TRUE(doc.Back());
  EXPECT_EQ(doc.Current(), device);
  ASSERT_TRUE(doc.Forward());
  EXPECT_EQ(doc.Current(), DeviceNode(3));
  EXPECT_EQ(doc.History().Count(), 4) << "Back and Forward record nothing";
  ASSERT_TRUE(doc.Up());
  EXPECT_EQ(doc.Current(), &doc.Root());
}

// DoubleClickAction is static and takes the entry and an action number. For a series, 0 and 4
// expand it, 1 views images, and 3 views images and then the report. A report entry with 0 writes
// a report.
TEST_F(DeviceTree, DoubleClickFollowsTheActionOrTheEntryKind) {
  Fill();
  CStowmarkDoc& doc = MakeDoc();
  doc.BuildTree();
  ArchiveNode* study = nullptr;
  for (const auto& child : DeviceNode(1)->Children()) {
    if (child->ObjectId() == 100) study = child.get();
  }
  doc.SelectNode(*study);
  ArchiveNode* series = study->Children()[0].get();
  ArchiveNode* reports = study->Children()[2].get();
  EXPECT_EQ(CStowmarkDoc::DoubleClickAction(*series, 0), EntryAction::Expand);
  EXPECT_EQ(CStowmarkDoc::DoubleClickAction(*series, 4), EntryAction::Expand);
  EXPECT_EQ(CStowmarkDoc::DoubleClickAction(*series, 1), EntryAction::ViewImages);
  EXPECT_EQ(CStowmarkDoc::DoubleClickAction(*series, 3), EntryAction::ViewImagesThenReport);
  EXPECT_EQ(CStowmarkDoc::DoubleClickAction(*reports->Children()[0], 0), EntryAction::WriteReport);
  // Expanding selects the series in the tree and loads it.
  doc.ExpandEntry(*series);
  EXPECT_EQ(doc.Current(), series);
  EXPECT_TRUE(series->childrenLoaded);
}

}  // namespace
}  // namespace tolmar::archive::test

namespace tolmar::archive::test {
namespace {

// Saving goes through the callback set with SetDetailsSaver. EditDetail refuses property 20, and
// SaveAllDetails leaves nothing unsaved. Reading the rows back shows that the name with a quote is
// stored as typed, the place is saved into F_STU_PLACE, and the study number is unchanged.
TEST_F(DeviceTree, EditedPatientDetailsAreSavedColumnByColumn) {
  Fill();
  CStowmarkDoc& doc = MakeDoc();
  doc.SetDetailsSaver([this](ArchiveNode& entry) {
    QString error;
    return SavePatientDetails(*m_db, entry, error);
  });
  doc.BuildTree();
  ArchiveNode* study = DeviceNode(1)->Children()[0].get();  // study 101 of WANG^FANG
  ASSERT_TRUE(EditDetail(*study, 4, QStringLiteral("O'NEIL^FANG")));
  ASSERT_TRUE(EditDetail(*study, 25, QStringLiteral("胸部")));
  EXPECT_FALSE(EditDetail(*study, 20, QStringLiteral("7"))) << "keys are not details";
  EXPECT_TRUE(doc.HasUnsavedDetails());
  ASSERT_TRUE(doc.SaveAllDetails());
  EXPECT_FALSE(doc.HasUnsavedDetails());
  std::vector<db::SqlRow> rows;
  ASSERT_TRUE(
      m_db->Select(QStringLiteral("SELECT p.F_PAT_NAME,s.F_STU_PLACE,s.F_STU_NO FROM T_STUDY s "
                                  "JOIN T_PATIENT p ON p.F_PAT_ID=s.F_PAT_ID WHERE s.F_STU_ID=101"),
                   {}, rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value(0).toString(), QStringLiteral("O'NEIL^FANG"));
  EXPECT_EQ(rows[0].value(1).toString(), QStringLiteral("胸部"));
  EXPECT_EQ(rows[0].value(2).toString(), QStringLiteral("S10"))
      << "columns not edited stay as they were";
}

}  // namespace
}  // namespace tolmar::archive::test
