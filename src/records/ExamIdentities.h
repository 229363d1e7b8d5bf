#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Who a filed examination is to the hospital's systems: an identity of its
// own, made when it is filed, and what the worklist said of the patient
// and the requested study. Two examinations never share one, whatever
// their names and times.
struct ExamIdentity
{
    QString uid;              // the examination's own key, never reused
    QString studyInstanceUid; // the worklist's, else one made at filing
    QString accessionNumber;  // the worklist's, else empty
    QString patientId;        // the worklist's, else empty
    QString patientName;      // the whole name as the worklist gave it, else empty
    QDate birthDate;          // the worklist's, else invalid

    bool operator==(const ExamIdentity &) const = default;
};

// The identities of the examinations of one store, kept by the store beside
// its records: an identity goes with its record wherever the record moves
// in the order, and is gone when the record is deleted. Records are named
// by their record numbers as the store numbers them now.
class ExamIdentities
{
public:
    virtual ~ExamIdentities() = default;

    // The identity of record `number`, when it has one.
    virtual std::optional<ExamIdentity> find(int number) const = 0;
    // Gives record `number` this identity (an empty uid gets a new one);
    // false, with the reason in words for the user, when the store refuses.
    virtual bool assign(int number, ExamIdentity identity, QString *error = nullptr) = 0;

    // The record's identity, given one first when it has none (records filed
    // before identities existed). std::nullopt when it cannot be stored.
    std::optional<ExamIdentity> obtain(int number)
    {
        if (std::optional<ExamIdentity> known = find(number))
            return known;
        ExamIdentity identity;
        identity.uid = newUid();
        if (!assign(number, identity))
            return std::nullopt;
        return identity;
    }

    static QString newUid();
};
