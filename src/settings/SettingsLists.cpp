/*
 * Edits the three name lists the examination form offers. Examining doctors and departments are
 * held in WorkstationSettings and mirrored in the profile. The doctors are one joined value under
 * jcys/jcysxm, and each department is a key of section sjks whose value is that department's
 * joined referring doctors. Referring doctors are not kept in memory and are read from the profile
 * at each edit. Every edit returns a Change with the outcome, the stored name, its index in the
 * list and the write result, which the page uses to update its combos.
 */
#include "SettingsLists.h"

#include "Profile.h"
#include "TextCodec.h"
#include "WorkstationSettings.h"

#include <optional>

namespace {

const QString Doctors = QStringLiteral("jcys");
const QString DoctorsKey = QStringLiteral("jcysxm");
const QString Departments = QStringLiteral("sjks");

} // namespace

SettingsLists::SettingsLists(Profile &profile, WorkstationSettings &settings)
    : m_profile(profile)
    , m_settings(settings)
{
}

QString SettingsLists::cleanName(const QString &typed)
{
    return TextCodec::removeAllSpaces(typed).remove(QStringLiteral("§"));
}

QString SettingsLists::departmentName(const QString &typed)
{
    // A department is a key of the profile: listed in the form the profile
    // stores it, which is what the next start reads.
    return Profile::safeName(cleanName(typed));
}

SettingsLists::Change SettingsLists::addExaminingDoctor(const QString &typed)
{
    const QString name = cleanName(typed);
    if (name.isEmpty())
        return {Outcome::EmptyName, name};
    // Doctor names are compared case-sensitively, unlike departments.
    if (m_settings.examiningDoctors.contains(name))
        return {Outcome::AlreadyListed, name};
    m_settings.examiningDoctors << name;
    const bool saved = m_profile.write(Doctors, DoctorsKey, joinNameList(m_settings.examiningDoctors));
    // The index is the new last position; for example, adding a third doctor gives 2. The list in
    // memory keeps the name even when the write fails and saved is false.
    return {Outcome::Added, name, int(m_settings.examiningDoctors.size()) - 1, saved};
}

SettingsLists::Change SettingsLists::removeExaminingDoctor(const QString &typed)
{
    const QString name = cleanName(typed);
    if (name.isEmpty())
        return {Outcome::EmptyName, name};
    // The index is taken before the removal so the page can drop the same row from its combos.
    const int index = int(m_settings.examiningDoctors.indexOf(name));
    if (index < 0)
        return {Outcome::NotListed, name};
    m_settings.examiningDoctors.removeAt(index);
    const bool saved = m_profile.write(Doctors, DoctorsKey, joinNameList(m_settings.examiningDoctors));
    return {Outcome::Removed, name, index, saved};
}

int SettingsLists::departmentIndex(const QString &name) const
{
    const QString stored = Profile::safeName(name);
    for (int i = 0; i < m_settings.departments.size(); ++i) {
        // Compares in stored form and without regard to case, the way profile keys are found.
        if (m_settings.departments[i].compare(stored, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

SettingsLists::Change SettingsLists::addDepartment(const QString &typed)
{
    const QString name = departmentName(typed);
    if (name.isEmpty())
        return {Outcome::EmptyName, name};
    // "ABC" and "abc" would be one key of the profile: adding the second
    // would empty the first one's doctors.
    if (departmentIndex(name) >= 0)
        return {Outcome::AlreadyListed, name};
    m_settings.departments << name;
    // A new department key starts with an empty value, meaning it has no referring doctors yet.
    const bool saved = m_profile.write(Departments, name, QString());
    return {Outcome::Added, name, int(m_settings.departments.size()) - 1, saved};
}

SettingsLists::Change SettingsLists::removeDepartment(const QString &typed)
{
    const QString name = departmentName(typed);
    if (name.isEmpty())
        return {Outcome::EmptyName, name};
    const int index = departmentIndex(name);
    // Removal needs the exact listed spelling: typing "abc" while "ABC" is listed finds an index,
    // but it is refused as NotListed.
    if (index < 0 || m_settings.departments[index] != name)
        return {Outcome::NotListed, name};
    m_settings.departments.removeAt(index);
    // Deleting the key also drops the department's referring doctors, which are stored as its
    // value.
    const bool saved = m_profile.deleteKey(Departments, name);
    return {Outcome::Removed, name, index, saved};
}

QStringList SettingsLists::referringDoctors(const QString &department) const
{
    // An empty or unlisted department gives an empty list without reading the profile.
    if (department.isEmpty() || departmentIndex(department) < 0)
        return {};
    return splitNameList(m_profile.read(Departments, department));
}

namespace {

// What adding or removing a referring doctor starts from: the cleaned name
// and the department's list, or the outcome that stops it before.
struct DoctorEdit
{
    QString name;
    QStringList doctors;
    std::optional<SettingsLists::Change> refused;
};

// The department is checked before the name, so with no department chosen and nothing typed the
// outcome is NoDepartment.
DoctorEdit startDoctorEdit(const SettingsLists &lists, const QString &department, const QString &typed)
{
    using Outcome = SettingsLists::Outcome;
    if (department.isEmpty() || lists.departmentIndex(department) < 0)
        return {{}, {}, SettingsLists::Change{Outcome::NoDepartment, {}}};
    const QString name = SettingsLists::cleanName(typed);
    if (name.isEmpty())
        return {name, {}, SettingsLists::Change{Outcome::EmptyName, name}};
    return {name, lists.referringDoctors(department), std::nullopt};
}

} // namespace

SettingsLists::Change SettingsLists::addReferringDoctor(const QString &department, const QString &typed)
{
    DoctorEdit edit = startDoctorEdit(*this, department, typed);
    if (edit.refused)
        return *edit.refused;
    if (edit.doctors.contains(edit.name))
        return {Outcome::AlreadyListed, edit.name};
    edit.doctors << edit.name;
    // The whole list is rewritten under the department's key with the new name appended; the
    // outcome is Added even if the write fails, and only saved shows the failure.
    const bool saved = m_profile.write(Departments, department, joinNameList(edit.doctors));
    return {Outcome::Added, edit.name, int(edit.doctors.size()) - 1, saved};
}

SettingsLists::Change SettingsLists::removeReferringDoctor(const QString &department, const QString &typed)
{
    DoctorEdit edit = startDoctorEdit(*this, department, typed);
    if (edit.refused)
        return *edit.refused;
    // The doctor is found by an exact, case-sensitive match, as in addReferringDoctor's contains
    // check.
    const int index = int(edit.doctors.indexOf(edit.name));
    if (index < 0)
        return {Outcome::NotListed, edit.name};
    edit.doctors.removeAt(index);
    const bool saved = m_profile.write(Departments, department, joinNameList(edit.doctors));
    return {Outcome::Removed, edit.name, index, saved};
}
