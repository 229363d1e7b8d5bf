#pragma once

#include <QString>
#include <QStringList>

class Profile;
struct WorkstationSettings;

// The name lists the examination form offers: the examining doctors, the
// referring departments and each department's doctors. A typed name loses
// every blank first; every change is in the settings profile at once.
class SettingsLists
{
public:
    enum class Outcome {
        EmptyName,      // nothing typed
        AlreadyListed,  // "增加" of a listed name
        NotListed,      // "删除" of a name that is not listed
        Added,
        Removed,
        NoDepartment,   // a referring doctor without a listed department
    };
    struct Change
    {
        Outcome outcome;
        QString name;     // the name as stored
        int index = -1;   // where it was added or removed in its list
        bool saved = true;  // the change reached the settings file
    };

    SettingsLists(Profile &profile, WorkstationSettings &settings);

    Change addExaminingDoctor(const QString &typed);
    Change removeExaminingDoctor(const QString &typed);

    Change addDepartment(const QString &typed);
    // The department goes with its doctors.
    Change removeDepartment(const QString &typed);
    // Index of a listed department; the profile finds keys without regard
    // to case, so neither does this.
    int departmentIndex(const QString &name) const;

    QStringList referringDoctors(const QString &department) const;
    Change addReferringDoctor(const QString &department, const QString &typed);
    Change removeReferringDoctor(const QString &department, const QString &typed);

    // A typed name as it is listed: no blanks, and no "§", which separates
    // the names in the profile.
    static QString cleanName(const QString &typed);
    // A typed department as it is listed and stored (Profile::safeName).
    static QString departmentName(const QString &typed);

private:
    Profile &m_profile;
    WorkstationSettings &m_settings;
};
