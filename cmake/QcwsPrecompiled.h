// The headers nearly every file of ours includes, compiled once per target
// instead of once per file (target_precompile_headers, given by
// cmake/QcwsConventions.cmake). Only what a target can include is taken:
// a Qt module's headers are found only when the target links the module.
// Nothing here may depend on a macro a file defines before its includes.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#if __has_include(<QImage>)
#include <QImage>
#include <QPainter>
#endif

#if __has_include(<QWidget>)
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QWidget>
#endif
