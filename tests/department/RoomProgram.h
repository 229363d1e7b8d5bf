#pragma once

// What the room programs the department's tests start have in common: the
// server named on the command line, and the examination a room files.

#include "Postgres.h"
#include "RecordFiler.h"

#include <QImage>
#include <QStringList>

// HOST PORT DATABASE USER as arguments 1..4: the test's own server, no SSL.
inline Postgres::Address roomAddress(const QStringList &arguments)
{
    Postgres::Address address;
    address.host = arguments.value(1);
    address.port = arguments.value(2).toInt();
    address.database = arguments.value(3);
    address.user = arguments.value(4);
    address.sslMode = QStringLiteral("disable");
    return address;
}

// The room's examination number i: in two months, so that rooms filing at
// once also race for the month node; its conclusion names the room.
inline ExamForm roomExamination(const QString &room, int i)
{
    ExamForm f;
    f.name = QStringLiteral("%1号病人%2").arg(room).arg(i);
    f.sexText = i % 2 ? QStringLiteral("男") : QStringLiteral("女");
    f.age = QStringLiteral("40");
    f.ageUnitCaption = QStringLiteral("岁");
    f.addressCaption = QStringLiteral("床号");
    f.conclusion = room;
    f.date = QDateTime(QDate(2026, 11 + (i / 3) % 2, 1 + i % 28), QTime(9, 0));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(i % 256, 80, 120));
    f.picture = picture;
    return f;
}
