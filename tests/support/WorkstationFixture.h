/*
 * Builds a Workstation over paths inside a temporary folder and a MainWindow that asks every
 * question through the scripted prompt. A test reaches controls by object name with get and makes
 * database paths with db. Teardown closes the window before the workstation shuts down.
 */
#pragma once

#include "MainWindow.h"
#include "ScriptedUserPrompt.h"
#include "Workstation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// A workstation in a fresh temporary program folder, desktop and profile,
// with its main window in the chosen layout.
struct WorkstationFixture
{
    QTemporaryDir dir;
    WorkstationPaths paths;
    std::unique_ptr<Workstation> ws;
    ScriptedUserPrompt prompt;
    std::unique_ptr<MainWindow> window;

    explicit WorkstationFixture(bool small = false, const QByteArray &profile = {})
    {
        QDir().mkpath(dir.filePath(QStringLiteral("prog")));
        paths = WorkstationPaths::resolve(dir.filePath(QStringLiteral("prog/qcws")), dir.filePath(QStringLiteral("data")),
                                          dir.filePath(QStringLiteral("Desktop")));
        // Written before the Workstation is made and prepared, so it starts from this profile
        // rather than from none.
        if (!profile.isEmpty()) {
            QFile f(paths.settingsFile);
            f.open(QIODevice::WriteOnly);
            f.write(profile);
        }
        ws = std::make_unique<Workstation>(paths);
        ws->prepare();
        ws->setLayout(small ? Workstation::Layout::Small : Workstation::Layout::Large);
        window = std::make_unique<MainWindow>(*ws, prompt);
        // A fixed hour, noon, so whatever the window decides by time of day is the same on every
        // run.
        window->currentHour = [] { return 12; };
    }
    ~WorkstationFixture()
    {
        // The window was built over *ws, so it goes first, before shutDown.
        window.reset();
        ws->shutDown();
    }

    template<class T>
    T *get(const QString &name) const
    {
        return window->controls().get<T>(name);
    }
    QString db(const QString &name) const { return dir.filePath(name); }
};
