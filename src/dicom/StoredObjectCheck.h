#pragma once

#include <QString>

// Looks at an object the machine has just sent before the service answers
// it: the object is of the class and instance the request named, a picture
// has all its pixels (a cut-off object is refused, never half stored) and a
// report has its content. The DICOM status to answer, 0 for success, with
// the reason of a refusal.
namespace StoredObjectCheck {

quint16 check(const QString &path, const QString &sopClassUid, const QString &sopInstanceUid, QString *reason);

} // namespace StoredObjectCheck
