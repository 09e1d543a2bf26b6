/*
 * Builds dotted identifiers from a fixed prefix, fresh random numbers from 0 to 32767 drawn on
 * every call, and the current seconds since the epoch.
 */
#include "reporter/document/ReportUids.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace tolmar::reporter {
namespace {

QString Random() { return QString::number(QRandomGenerator::system()->bounded(32768)); }
QString Seconds() { return QString::number(QDateTime::currentSecsSinceEpoch()); }

}  // namespace

QString NewPatientUid() {
  return QStringLiteral("1.2.7875.%1.%2.%3.0520").arg(Random(), Random(), Seconds());
}

QString NewStudyUid() {
  return QStringLiteral("1.2.7875.%1.%2.%3").arg(Random(), Random(), Seconds());
}

QString NewReportUid() {
  return QStringLiteral("1.2.7875.%1.%2.%3.%4").arg(Random(), Random(), Random(), Seconds());
}

}  // namespace tolmar::reporter
