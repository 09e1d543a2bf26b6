// Object texts as the archive manager and the viewer build them, read into the objects
// a command acts on; and received files filed under safe names.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "IncomingStore.h"
#include "ObjectReferences.h"
#include "dicom/DicomCodec.h"
#include "dicom/DicomDataSet.h"

namespace tolmar::relay {
namespace {

// One object a successful parse must yield; an id of 0 marks an object named by UID, so the test
// derives the expected byUid flag from id == 0 and keeps no separate field for it.
struct Expected {
  ObjectLevel level;
  int32_t id;       // 0 when by UID
  const char* uid;  // empty when by key
};

// The level text is passed beside the object text: it is empty where each object carries its own
// LEVEL= item, as in the copy cases, and names the level for bare keys. "series" in MarkerThenKey
// shows that lower case is accepted too.
struct ParseCase {
  const char* name;
  const char* text;
  const char* level;  // the command's level text
  std::vector<Expected> objects;
};

class ObjectTextTest : public testing::TestWithParam<ParseCase> {};

// Parsing must succeed, and the objects must come back in text order with matching level, by-UID
// flag, key and UID. A reference by key carries an empty UID.
TEST_P(ObjectTextTest, NamesTheObjects) {
  const ParseCase& c = GetParam();
  std::vector<ObjectReference> references;
  QString error;
  ASSERT_TRUE(ParseObjectReferences(QString::fromUtf8(c.text), QString::fromLatin1(c.level),
                                    references, error))
      << error.toStdString();
  // The count is asserted before the loop so that indexing never runs past the shorter vector.
  ASSERT_EQ(references.size(), c.objects.size());
  for (size_t i = 0; i < references.size(); ++i) {
    EXPECT_EQ(references[i].level, c.objects[i].level) << i;
    EXPECT_EQ(references[i].byUid, c.objects[i].id == 0) << i;
    EXPECT_EQ(references[i].id, c.objects[i].id) << i;
    EXPECT_EQ(references[i].uid, QString::fromLatin1(c.objects[i].uid)) << i;
  }
}

// Items other than LEVEL, OBJECT_ID and OBJECT_UID (CONTEXT, STUDY_ID, PATIENT_NAME, SQL) must not
// produce objects. In the copy case the key wins, and the UID given beside it is left empty in the
// reference.
INSTANTIATE_TEST_SUITE_P(
    Texts, ObjectTextTest,
    testing::Values(
        // Copy: each object with its level, key, UID, ancestors and display text; the key counts.
        ParseCase{
            "CopyOfTwoObjects",
            "|*|;~;LEVEL=STUDY;~;OBJECT_ID=12;~;OBJECT_UID=1.2.3;~;CONTEXT=LI^NA"
            "|*|;~;LEVEL=SERIES;~;OBJECT_ID=40;~;OBJECT_UID=1.2.3.4;~;STUDY_ID=12;~;CONTEXT=CT",
            "",
            {{ObjectLevel::Study, 12, ""}, {ObjectLevel::Series, 40, ""}}},
        // Delete: keys of the listed level only.
        ParseCase{"DeleteOfTwoImages",
                  ";~;OBJECT_ID=7;~;OBJECT_ID=9",
                  "IMAGE",
                  {{ObjectLevel::Image, 7, ""}, {ObjectLevel::Image, 9, ""}}},
        // The viewer's load: an empty first item, then the study.
        ParseCase{"ViewerLoadByKey", ";~;;~;OBJECT_ID=31", "STUDY", {{ObjectLevel::Study, 31, ""}}},
        ParseCase{"ViewerLoadByUid",
                  ";~;;~;OBJECT_UID=1.2.840.99",
                  "STUDY",
                  {{ObjectLevel::Study, 0, "1.2.840.99"}}},
        ParseCase{"MarkerThenKey", "|*|;~;OBJECT_ID=12", "series", {{ObjectLevel::Series, 12, ""}}},
        ParseCase{"QueryFormBesideTheObject",
                  "|*|;~;LEVEL=PATIENT;~;OBJECT_ID=3;~;PATIENT_NAME=LI*;~;SQL=(F_SEX='M')",
                  "",
                  {{ObjectLevel::Patient, 3, ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadTextCase {
  const char* name;
  const char* text;
  const char* level;
};

class BadObjectTextTest : public testing::TestWithParam<BadTextCase> {};

// Refusal must come with a message: a false return with an empty error fails the test.
TEST_P(BadObjectTextTest, IsRefused) {
  std::vector<ObjectReference> references;
  QString error;
  EXPECT_FALSE(ParseObjectReferences(QString::fromLatin1(GetParam().text),
                                     QString::fromLatin1(GetParam().level), references, error));
  EXPECT_FALSE(error.isEmpty());
}

// The cases are a text with no object, one without the ";~;" separator, an unknown level, a key
// followed by more text, a negative key and an empty UID.
INSTANTIATE_TEST_SUITE_P(Texts, BadObjectTextTest,
                         testing::Values(BadTextCase{"NoObject", ";~;CONTEXT=x", "STUDY"},
                                         BadTextCase{"NoSeparator", "OBJECT_ID=12", "STUDY"},
                                         BadTextCase{"UnknownLevel", ";~;OBJECT_ID=12", "VOLUME"},
                                         BadTextCase{"KeyNotANumber", ";~;OBJECT_ID=12 OR 1=1",
                                                     "STUDY"},
                                         BadTextCase{"NegativeKey", ";~;OBJECT_ID=-4", "STUDY"},
                                         BadTextCase{"EmptyUid", ";~;OBJECT_UID=", "STUDY"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A UID made only of digits and dots is used as it stands. Anything else, including parent-folder
// parts, a slash, a lone dot, an empty string, a trailing space or a letter, must become a
// 40-character name with no slash.
TEST(IncomingStore, PlainUidsNameFilesAndAnythingElseIsDigested) {
  EXPECT_EQ(IncomingStore::NamePart(QStringLiteral("1.2.840.10008.5")),
            QStringLiteral("1.2.840.10008.5"));
  for (const char* hostile : {"../../etc", "1.2/3", ".", "", "1.2.3 ", "a"}) {
    const QString part = IncomingStore::NamePart(QString::fromLatin1(hostile));
    EXPECT_EQ(part.size(), 40) << hostile;
    EXPECT_FALSE(part.contains(u'/')) << hostile;
  }
}

TEST(IncomingStore, CompleteFilesMoveIntoPlaceAndUnreadableOnesLeaveNothing) {
  QTemporaryDir root;
  IncomingStore store(root.path() + QStringLiteral("/images"));
  QString error;
  ASSERT_TRUE(store.Prepare(error)) << error.toStdString();

  auto ds = std::make_unique<DicomDataSet>();
  ds->AddElement(DicomElement::FromText(0x0008, 0x0016, vr::UI, "1.2.840.10008.5.1.4.1.1.7"));
  ds->AddElement(DicomElement::FromText(0x0008, 0x0018, vr::UI, "1.2.3.4.5"));
  ds->AddElement(DicomElement::FromText(0x0020, 0x000D, vr::UI, "1.2.3"));
  ds->AddElement(DicomElement::FromText(0x0020, 0x000E, vr::UI, "../1.2.3.4"));
  // The caller writes to a path from NewTemporaryPath and then hands it to Commit. In both the
  // good and the broken case below, the temporary must be gone afterwards.
  const QString good = store.NewTemporaryPath();
  ASSERT_TRUE(WriteDicomFile(good.toStdString(), FileLayout::PartTenExplicit, std::move(ds)));
  ReceivedFile file;
  ASSERT_TRUE(store.Commit(good, file, error)) << error.toStdString();
  EXPECT_FALSE(QFile::exists(good));
  EXPECT_TRUE(QFile::exists(file.path));
  EXPECT_TRUE(file.path.startsWith(root.path() + QStringLiteral("/images/1.2.3/")))
      << file.path.toStdString();
  EXPECT_TRUE(file.path.endsWith(QStringLiteral("/1.2.3.4.5.dcm")));
  EXPECT_FALSE(file.path.contains(QStringLiteral(".."))) << file.path.toStdString();

  // 300 bytes of 'x' cannot be read as DICOM, so Commit must return false and still delete the
  // temporary.
  const QString broken = store.NewTemporaryPath();
  QFile bytes(broken);
  ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
  bytes.write(QByteArray(300, 'x'));
  bytes.close();
  EXPECT_FALSE(store.Commit(broken, file, error));
  EXPECT_FALSE(QFile::exists(broken));
  // Nothing but the finished file is left anywhere below the folder.
  EXPECT_TRUE(QDir(root.path() + QStringLiteral("/images/.incoming")).isEmpty());
}

}  // namespace
}  // namespace tolmar::relay
