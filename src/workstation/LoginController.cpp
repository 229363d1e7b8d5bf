#include "LoginController.h"

#include "DepartmentStore.h"
#include "PasswordCodec.h"
#include "PgPassFile.h"
#include "PasswordHash.h"
#include "RecordStore.h"
#include "StorageCheck.h"
#include "TextCodec.h"
#include "UserPrompt.h"
#include "Workstation.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

const QString LoginController::NoPasswordText = QStringLiteral("未设密码可直接登录");
const QString LoginController::NoDatabaseText = QStringLiteral("数据库未指定");
const QString LoginController::DatabaseFilter = QStringLiteral("数据库文件（*.edb）|*.edb");
const QString LoginController::ReadOnlyMessage =
    QStringLiteral("数据库文件只能读取，不能写入（文件或所在磁盘为只读）：可以查看记录，但不能备案或删除。");
const QString LoginController::MismatchMessage = QStringLiteral("数据库文件与其附属文件（.edt）不匹配，可能来自不同的备份。");
const QString LoginController::DiskFullMessage = QStringLiteral("磁盘空间不足，无法打开数据库。");

namespace {

const QString PromptTitle = QStringLiteral("提示");

QString withEdbSuffix(const QString &path)
{
    return path.contains(QStringLiteral(".edb")) ? path : path + QStringLiteral(".edb");
}

} // namespace

LoginController::LoginController(Workstation &workstation, UserPrompt &prompt)
    : m_ws(workstation)
    , m_prompt(prompt)
{
    ExamStore &db = m_ws.examDatabase();
    db.setDamageHandler([this](const QString &file) { tellLater(damageMessage(file)); });
    db.setRefusalHandler([this] {
        const ExamStore &store = m_ws.examDatabase();
        tellLater(store.isDamaged() ? damageMessage(store.damagedFile()) : ReadOnlyMessage);
    });
}

LoginController::~LoginController()
{
    m_ws.examDatabase().setDamageHandler({});
    m_ws.examDatabase().setRefusalHandler({});
}

QString LoginController::damageMessage(const QString &file)
{
    return QStringLiteral("数据库文件“%1”已损坏。为保护已有的记录，本次运行不再向该数据库写入（不能备案或删除）。\r\n"
                          "请退出软件，用备份恢复该数据库的两个文件（.edb 和 .edt）后再登录。")
        .arg(QDir::toNativeSeparators(file));
}

void LoginController::tellLater(const QString &text)
{
    // Several refusals of one piece of work make one message.
    if (m_tellPending)
        return;
    m_tellPending = true;
    QMetaObject::invokeMethod(&m_later, [this, text] {
        m_tellPending = false;
        m_prompt.message(PromptTitle, text, UserPrompt::Icon::Information);
    }, Qt::QueuedConnection);
}

bool LoginController::hasPassword() const
{
    return !m_ws.settings().storedPassword.isEmpty();
}

QString LoginController::databaseEditText() const
{
    if (m_ws.settings().departmentChosen)
        return departmentEditText(departmentAddress());
    const QString stored = m_ws.settings().databasePath;
    return stored.isEmpty() ? NoDatabaseText : withEdbSuffix(stored);
}

QString LoginController::normalise(const QString &text)
{
    return TextCodec::removeAllSpaces(TextCodec::toHalfWidth(text));
}

bool LoginController::checkPassword(const QString &plain) const
{
    const QString &stored = m_ws.settings().storedPassword;
    // A profile taken over from an older installation holds the old
    // substituted form; it still opens the workstation.
    if (PasswordCodec::isLegacy(stored))
        return PasswordCodec::decode(stored) == plain;
    return PasswordHash::verify(stored, plain);
}

bool LoginController::acceptPassword(const QString &plain)
{
    if (!checkPassword(plain))
        return false;
    // The old form gives the password back to anyone who reads the profile:
    // the first login that matches it replaces it by the hash.
    // Should that fail, the old form stays and still lets the user in.
    if (PasswordCodec::isLegacy(m_ws.settings().storedPassword))
        setPassword(plain);
    return true;
}

QString LoginController::trimBlanks(const QString &text)
{
    // Only the ends: a folder name may hold blanks of its own.
    return text.trimmed();
}

LoginController::Result LoginController::login(const QString &codeText, const QString &pathText)
{
    const QString code = normalise(codeText);
    const QString path = trimBlanks(pathText);
    const bool untouched = !hasPassword() && codeText == NoPasswordText;
    if (!untouched && !acceptPassword(code)) {
        m_prompt.message(PromptTitle, QStringLiteral("密码有误，请重新填写。"), UserPrompt::Icon::Information);
        return Result::WrongPassword;
    }
    if (path.isEmpty() || path == NoDatabaseText) {
        m_prompt.message(PromptTitle, QStringLiteral("请点击新建按钮新建一数据库，或点击浏览按钮指定本软件以前创建的数据库。"),
                         UserPrompt::Icon::Information);
        return Result::NoDatabase;
    }
    if (m_ws.settings().departmentChosen && path == departmentEditText(departmentAddress()))
        return openDepartment(departmentAddress());
    const Result r = openAndUpgrade(path);
    if (r == Result::Failed) {
        m_prompt.message(PromptTitle, openFailureMessage(m_ws.localExamDatabase().openError(), path), UserPrompt::Icon::Information);
    } else if (r == Result::LoggedIn && m_ws.examDatabase().isReadOnly()) {
        m_prompt.message(PromptTitle, ReadOnlyMessage, UserPrompt::Icon::Information);
    }
    return r;
}

QString LoginController::openFailureMessage(RecordStore::OpenError why, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const QString companion = QDir::toNativeSeparators(RecordStore::companionPath(QFileInfo(path).absoluteFilePath()));
    const QString wrong = QStringLiteral("数据库不正确！\r\n");
    switch (why) {
    case RecordStore::OpenError::Mismatched:
        return MismatchMessage;
    case RecordStore::OpenError::DiskFull:
        return DiskFullMessage;
    case RecordStore::OpenError::NameTooLong:
        return wrong + QStringLiteral("数据库“%1”的文件名或路径太长（文件名不能超过243字节，完整路径不能超过511字节）。"
                                      "请把数据库的两个文件（.edb 和 .edt）移到较短的路径下，或改用较短的文件名。")
                           .arg(shown);
    case RecordStore::OpenError::Locked:
        return wrong + QStringLiteral("数据库文件“%1”正被另一个程序使用（可能另一个工作站已经打开了它）。"
                                      "请关闭那个程序后再登录。")
                           .arg(shown);
    case RecordStore::OpenError::Missing:
        // Only a database that is not there is one to make anew or look for.
        if (QFileInfo(path).isFile())
            return wrong + QStringLiteral("数据库的附属文件“%1”不存在。数据库由 .edb 和 .edt 两个文件组成，"
                                          "请从备份中把附属文件复制回原位置后再登录。")
                               .arg(companion);
        break;
    case RecordStore::OpenError::NotADatabase:
        if (QFileInfo::exists(path))
            return wrong + QStringLiteral("文件“%1”或其附属文件（.edt）不是本软件的数据库，或已不完整、损坏。"
                                          "文件未被改动；请从备份中恢复该数据库的两个文件（.edb 和 .edt），或点击浏览按钮指定其他数据库。")
                               .arg(shown);
        break;
    default:
        break;
    }
    return wrong + QStringLiteral("请点击新建按钮新建一个数据库，或点击浏览按钮指定本软件以前创建的数据库。");
}

LoginController::Result LoginController::openAndUpgrade(const QString &path)
{
    RecordStore &db = m_ws.localExamDatabase();
    m_ws.closeExamDatabase();
    m_ws.useDepartmentDatabase(false);
    m_ws.setLoggedIn(false);
    if (m_hooks.databaseClosed)
        m_hooks.databaseClosed();
    const bool leftOpen = IntegrityWatch::leftOpen(QFileInfo(path).absoluteFilePath());
    if (!db.open(path))
        return Result::Failed;
    // Asked only when a real limit is near (the store has no 2 GB limit).
    StorageCheck::Figures figures;
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    figures.freeBytes = disk.isValid() ? disk.bytesAvailable() : -1;
    // A year at the current rate never takes more than both files hold now:
    // with that much free, the records need not be counted at the login.
    const qint64 held = QFileInfo(path).size() + QFileInfo(RecordStore::companionPath(path)).size();
    if (figures.freeBytes < 0 || figures.freeBytes < held)
        figures.bytesForAYear = db.bytesForAYear(QDateTime::currentDateTime());
    figures.largestFile = db.largestFileSize();
    figures.maximumFile = db.maximumFileSize();
    const QString warning = StorageCheck::question(figures);
    if (!warning.isEmpty() && !m_prompt.question(PromptTitle, warning, UserPrompt::Icon::Information, true)) {
        db.close();
        return Result::Stopped;
    }
    if (db.needsUpgrade()) {
        if (!m_prompt.question(QStringLiteral("提示："),
                               QStringLiteral("当前数据库需要升级以适应新版软件，升级过程可能要几分钟至十几分钟，请问是否升级？")))
            return Result::UpgradeDeclined;
        if (m_hooks.upgradeNotice)
            m_hooks.upgradeNotice(true);
        const bool ok = db.upgrade(m_ws.paths().sortDatabase);
        if (m_hooks.upgradeNotice)
            m_hooks.upgradeNotice(false);
        // A failed upgrade rolled back: the file is as it was, but not usable.
        if (!ok) {
            db.close();
            return Result::Failed;
        }
    }
    m_ws.setLoggedIn(true);
    if (m_hooks.loggedIn)
        m_hooks.loggedIn();
    // Too slow for the login itself: the whole of both files is checked
    // behind the window while work goes on, when a check is due.
    m_ws.checkExamDatabaseWhenDue(leftOpen);
    return Result::LoggedIn;
}

LoginController::Result LoginController::openDepartment(const Postgres::Address &address)
{
    m_ws.closeExamDatabase();
    m_ws.setLoggedIn(false);
    if (m_hooks.databaseClosed)
        m_hooks.databaseClosed();
    DepartmentStore &db = m_ws.departmentDatabase();
    if (!db.open(address)) {
        m_ws.useDepartmentDatabase(false);
        QString text = DepartmentStore::openErrorText(db.openError(), db.pendingMigration());
        // Which server: a department may list a primary and its standby.
        if (db.openError() == DepartmentStore::OpenError::Unreachable)
            text = QStringLiteral("无法连接科室数据库服务器 %1（端口 %2），请检查服务器地址、端口和网络是否正常。").arg(address.host).arg(address.port);
        m_prompt.message(PromptTitle, text, UserPrompt::Icon::Information);
        return Result::Failed;
    }
    m_ws.useDepartmentDatabase(true);
    m_ws.setLoggedIn(true);
    if (m_hooks.loggedIn)
        m_hooks.loggedIn();
    return Result::LoggedIn;
}

Postgres::Address LoginController::departmentAddress() const
{
    const WorkstationSettings &s = m_ws.settings();
    Postgres::Address a;
    a.host = s.departmentServer;
    a.port = s.departmentPort;
    a.database = s.departmentDatabase;
    a.user = s.departmentUser;
    a.sslMode = s.departmentSslMode.isEmpty() ? QStringLiteral("prefer") : s.departmentSslMode;
    a.sslRootCert = s.departmentCaFile;
    return a;
}

QString LoginController::departmentEditText(const Postgres::Address &address)
{
    return QStringLiteral("科室数据库：") + address.display();
}

bool LoginController::keepPassword(const Postgres::Address &address, const QString &password)
{
    if (password.isEmpty() || PgPassFile::store(address, password))
        return true;
    m_prompt.message(PromptTitle, QStringLiteral("密码未能保存到“%1”，请检查该文件所在文件夹是否可写。")
                                 .arg(QDir::toNativeSeparators(PgPassFile::path())),
                     UserPrompt::Icon::Information);
    return false;
}

QString LoginController::testDepartment(const Postgres::Address &address, const QString &password)
{
    if (!keepPassword(address, password))
        return QStringLiteral("密码未能保存。");
    QString pending;
    bool upgradeDue = false;
    const DepartmentStore::OpenError e = DepartmentStore::probe(address, &pending, &upgradeDue);
    if (e != DepartmentStore::OpenError::None)
        return DepartmentStore::openErrorText(e, pending);
    if (upgradeDue)
        return QStringLiteral("连接成功。登录时将建立或升级科室数据库的表（%1）。").arg(pending);
    return QStringLiteral("连接成功，科室数据库可以使用。");
}

QString LoginController::chooseDepartment(const Postgres::Address &address, const QString &password)
{
    if (!address.isComplete() || !keepPassword(address, password))
        return {};
    WorkstationSettings &s = m_ws.settings();
    s.departmentChosen = true;
    s.departmentServer = address.host;
    s.departmentPort = address.port;
    s.departmentDatabase = address.database;
    s.departmentUser = address.user;
    s.departmentSslMode = address.sslMode;
    s.departmentCaFile = address.sslRootCert;
    Profile &p = m_ws.profile();
    const QString sjk = QStringLiteral("sjk");
    // A setting the file did not take is told by the profile's failure handler.
    (void)(p.write(sjk, QStringLiteral("ksfwq"), address.host) && p.write(sjk, QStringLiteral("ksdk"), QString::number(address.port))
           && p.write(sjk, QStringLiteral("kssjk"), address.database) && p.write(sjk, QStringLiteral("ksyh"), address.user)
           && p.write(sjk, QStringLiteral("ksjm"), address.sslMode) && p.write(sjk, QStringLiteral("kszs"), address.sslRootCert)
           && p.write(sjk, QStringLiteral("sjklx"), QStringLiteral("科室")));
    return departmentEditText(address);
}

void LoginController::forgetDepartmentChoice()
{
    if (!m_ws.settings().departmentChosen)
        return;
    m_ws.settings().departmentChosen = false;
    (void)m_ws.profile().write(QStringLiteral("sjk"), QStringLiteral("sjklx"), QString());
}

bool LoginController::unlock(const QString &code)
{
    if (acceptPassword(code))
        return true;
    m_prompt.message(PromptTitle, QStringLiteral("您输入的密码不正确。"));
    return false;
}

bool LoginController::unlockByButton(const QString &codeText)
{
    return unlock(normalise(codeText));
}

bool LoginController::unlockByEnter(const QString &codeText)
{
    return unlock(TextCodec::toHalfWidth(TextCodec::removeAllSpaces(codeText)));
}

QString LoginController::createDatabase(const QString &chosenName, bool lowerCase)
{
    if (chosenName.isEmpty())
        return {};
    // The large layout files the name in lower case; only the file name, so
    // that the folder chosen is still the folder used on a case-sensitive system.
    const QFileInfo chosen(chosenName);
    const QString path = withEdbSuffix(lowerCase ? chosen.dir().filePath(chosen.fileName().toLower()) : chosenName);
    // The file dialog only knows the name as typed; the name the database
    // gets may be another one, so whether it replaces something is asked here.
    if (QFileInfo::exists(path) || QFileInfo::exists(RecordStore::companionPath(path))) {
        if (!m_prompt.question(QStringLiteral("询问"),
                               QStringLiteral("数据库 ") + QDir::toNativeSeparators(path) + QStringLiteral(" 已存在，是否替换？"),
                               UserPrompt::Icon::None, true))
            return {};
    }
    m_ws.closeExamDatabase();
    m_ws.setLoggedIn(false);
    if (m_hooks.databaseClosed)
        m_hooks.databaseClosed();
    if (!RecordStore::create(path)) {
        m_prompt.message(PromptTitle, QStringLiteral("数据库创建失败，请检查所选文件夹是否可写。"), UserPrompt::Icon::Information);
        return {};
    }
    m_ws.settings().databasePath = path;
    // A setting the file did not take is told by the profile's failure handler.
    (void)m_ws.profile().write(QStringLiteral("sjk"), QStringLiteral("sjkdz"), path);
    forgetDepartmentChoice();
    return path;
}

QString LoginController::chooseDatabase(const QString &chosenPath)
{
    if (chosenPath.isEmpty())
        return {};
    m_ws.settings().databasePath = chosenPath;
    (void)m_ws.profile().write(QStringLiteral("sjk"), QStringLiteral("sjkdz"), chosenPath);
    forgetDepartmentChoice();
    return chosenPath;
}

bool LoginController::setPassword(const QString &plain)
{
    // A password that cannot be hashed or written is not set: the old one
    // (or none) stays, in memory as on disk.
    const std::optional<QString> stored = PasswordHash::hash(plain);
    if (!stored || !m_ws.profile().write(QStringLiteral("jcys"), QStringLiteral("dlmm"), *stored))
        return false;
    m_ws.settings().storedPassword = *stored;
    return true;
}
