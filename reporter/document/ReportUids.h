#pragma once

#include <QString>

namespace tolmar::reporter {

// Identifiers the report writer makes: "1.2.7875." and numbers. a, b and c are
// random numbers below 32768 and t the time in seconds since 1970. The random
// numbers come from the system's generator, so two workstations that make an
// identifier in the same second do not make the same one.
QString NewPatientUid();  // column 3: a.b.t.0520
QString NewStudyUid();    // column 21: a.b.t
QString NewReportUid();   // column 93: a.b.c.t

}  // namespace tolmar::reporter
