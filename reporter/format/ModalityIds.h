#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace tolmar::reporter {

// Report formats, examination places and templates are filed under a modality
// number; studies carry the modality as text (column 56). 0 stands for "any".
int32_t ModalityId(const QString& modality);
QString ModalityText(int32_t id);

// The modality texts of a study column 56 ("CT" or "CT\MR"), in order.
QStringList StudyModalities(const QString& column56);

}  // namespace tolmar::reporter
