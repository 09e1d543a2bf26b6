/*
 * Maps modality texts such as "CT" to their fixed numbers and back through one table, and splits a
 * study's modality column into its texts. An unknown text gives 0 and an unknown number gives an
 * empty text.
 */
#include "reporter/format/ModalityIds.h"

#include <QRegularExpression>

namespace tolmar::reporter {
namespace {

struct Modality {
  int32_t id;
  const char* text;
};

constexpr Modality kModalities[] = {
    {1, "CT"}, {2, "MR"}, {3, "CR"},  {4, "DX"},  {5, "US"},  {6, "XA"},  {7, "RF"},
    {8, "MG"}, {9, "NM"}, {10, "PT"}, {11, "ES"}, {12, "OT"}, {13, "SC"}, {14, "DR"},
};

}  // namespace

int32_t ModalityId(const QString& modality) {
  const QString key = modality.trimmed().toUpper();
  for (const Modality& m : kModalities) {
    if (key == QLatin1String(m.text)) return m.id;
  }
  return 0;
}

QString ModalityText(int32_t id) {
  for (const Modality& m : kModalities) {
    if (m.id == id) return QString::fromLatin1(m.text);
  }
  return {};
}

QStringList StudyModalities(const QString& column56) {
  QStringList modalities;
  for (const QString& part :
       column56.split(QRegularExpression(QStringLiteral("[\\\\/,; ]+")), Qt::SkipEmptyParts)) {
    modalities << part.trimmed().toUpper();
  }
  return modalities;
}

}  // namespace tolmar::reporter
