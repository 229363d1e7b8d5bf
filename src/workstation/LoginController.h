#pragma once

#include "Postgres.h"
#include "RecordStore.h"

#include <QObject>
#include <QString>

#include <functional>

class UserPrompt;
class Workstation;

// The login page's decisions: the password check, the database chosen,
// created and opened (with its upgrade), and the unlock of a locked
// workstation. No widgets: the page forwards its texts here.
class LoginController
{
public:
    static const QString NoPasswordText;   // "未设密码可直接登录"
    static const QString NoDatabaseText;   // "数据库未指定"
    static const QString DatabaseFilter;   // "数据库文件（*.edb）|*.edb"

    enum class Result { WrongPassword, NoDatabase, Stopped, Failed, UpgradeDeclined, LoggedIn };

    struct Hooks
    {
        std::function<void()> databaseClosed;      // empty the record tree
        std::function<void(bool)> upgradeNotice;   // show / hide the upgrade notice
        std::function<void()> loggedIn;            // build the record tree
    };

    LoginController(Workstation &workstation, UserPrompt &prompt);
    ~LoginController();
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    bool hasPassword() const;
    // Text for the database edit at start: the stored path, ".edb" appended
    // for display when missing, or "数据库未指定".
    QString databaseEditText() const;

    // The 登录 button while not logged in.
    Result login(const QString &codeText, const QString &pathText);
    // Unlock by the button (half-width, then spaces removed) or by Enter
    // (spaces removed, then half-width). Shows the refusal itself.
    bool unlockByButton(const QString &codeText);
    bool unlockByEnter(const QString &codeText);

    // 新建: the chosen file name as stored and shown; the database is created
    // at once. When that name's files exist, replacing them is asked first
    // (否 preselected). Returns the path, empty when cancelled, declined or
    // creation failed.
    QString createDatabase(const QString &chosenName, bool lowerCase);
    // 浏览: the chosen path as stored and shown.
    QString chooseDatabase(const QString &chosenPath);

    // The department's database on a server, as the settings remember it.
    Postgres::Address departmentAddress() const;
    // What the database edit shows while the department's database is chosen.
    static QString departmentEditText(const Postgres::Address &address);
    // 测试连接: a typed password is kept in the password file first; then
    // connects and checks as the login would, changing nothing. The words
    // for the user: what is wrong, or that it works.
    QString testDepartment(const Postgres::Address &address, const QString &password);
    // 确定 of the department's form: the password kept (when typed), the
    // choice remembered in the settings. The edit's new text; empty when the
    // password could not be kept (said to the user).
    QString chooseDepartment(const Postgres::Address &address, const QString &password);

    // Stores a new login password (a one-way hash); empty means none. False,
    // with nothing changed, when it could not be hashed or written.
    bool setPassword(const QString &plain);
    bool checkPassword(const QString &plain) const;
    // Half-width first, then spaces removed.
    static QString normalise(const QString &text);
    // A database path as typed: blanks only trimmed at both ends.
    static QString trimBlanks(const QString &text);

    // The messages about the state of the open database.
    static QString damageMessage(const QString &file);
    static const QString ReadOnlyMessage;
    static const QString MismatchMessage;
    static const QString DiskFullMessage;
    // Why the database at path did not open. Only a database that is not
    // there is one the user is sent to make anew: for a file that is there,
    // what is wrong with it.
    static QString openFailureMessage(RecordStore::OpenError why, const QString &path);

private:
    Result openAndUpgrade(const QString &path);
    Result openDepartment(const Postgres::Address &address);
    bool keepPassword(const Postgres::Address &address, const QString &password);
    // 新建 or 浏览 chose a local pair: the department's database is no longer the choice.
    void forgetDepartmentChoice();
    void tellLater(const QString &text);
    bool unlock(const QString &code);
    // checkPassword, and a password still in the old form is stored anew as a hash.
    bool acceptPassword(const QString &plain);

    Workstation &m_ws;
    UserPrompt &m_prompt;
    Hooks m_hooks;
    // Context of the messages posted from inside database work: they show
    // once that work is done, and not at all once this is gone.
    QObject m_later;
    bool m_tellPending = false;
};
