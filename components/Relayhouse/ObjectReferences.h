#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace tolmar::db {
class DbConnection;
}

namespace tolmar::relay {

enum class ObjectLevel { Patient, Study, Series, Image, Report };

// One object named by an object text: by its key in the device's rows
// ("OBJECT_ID=") or by its unique identifier ("OBJECT_UID="; for a patient its
// patient number).
struct ObjectReference {
  ObjectLevel level = ObjectLevel::Study;
  bool byUid = false;
  int32_t id = 0;
  QString uid;
};

bool ParseLevel(const QString& text, ObjectLevel& level);
QString LevelName(ObjectLevel level);

// Every "OBJECT_ID=" and "OBJECT_UID=" item of the text; an object's "LEVEL="
// item gives its level, `levelText` the level of objects without one. False
// with `error` for an unknown level, a key that is no number or a text that
// names no object at all.
bool ParseObjectReferences(const QString& objectText, const QString& levelText,
                           std::vector<ObjectReference>& references, QString& error);

// An image row of a device with what its ancestors say.
struct ImageRow {
  int32_t imageId = 0;
  int32_t seriesId = 0;
  int32_t studyId = 0;
  int32_t patientId = 0;
  QString sopUid;
  QString sopClassUid;
  QString seriesUid;
  QString studyUid;
  QString path;
};

// The image rows of the device that the references name, in display order
// (series number, image number), each image once. Reports name no images.
bool ResolveImages(db::DbConnection& db, int32_t deviceId,
                   const std::vector<ObjectReference>& references, std::vector<ImageRow>& images,
                   QString& error);

// What to ask a DICOM node for: a study, a series or one image, with the
// identifiers of its ancestors as far as they are known.
struct RetrieveTarget {
  ObjectLevel level = ObjectLevel::Study;
  QString patientId;  // for a patient
  QString studyUid;
  QString seriesUid;
  QString sopUid;
};

// The node's objects from its rows in the database (the patient list of its last
// query) or, for unique identifiers, from the references themselves. A patient
// becomes its studies.
bool ResolveRetrieveTargets(db::DbConnection& db, int32_t deviceId,
                            const std::vector<ObjectReference>& references,
                            std::vector<RetrieveTarget>& targets, QString& error);

}  // namespace tolmar::relay
