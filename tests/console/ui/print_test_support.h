#pragma once
// Shared by the print and export QtTest programs: a dialog seam that never blocks, and
// helpers to read back PDF and XLSX files with outside tools.

#include "tools/console_dialogs.h"

#include <QByteArray>
#include <QDialog>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace vorpanel::testing {

class FakeDialogs : public ConsoleDialogs {
public:
    void errorBox(QWidget*, const QString& caption, const QString& text) override {
        errors.emplace_back(caption, text);
    }
    QString saveFileName(QWidget*, const QString& filter, const QString& defaultSuffix,
                         const QString& suggestedName) override {
        ++saveCalls;
        lastFilter = filter;
        lastSuffix = defaultSuffix;
        lastSuggested = suggestedName;
        return saveResult;
    }
    QString openFileName(QWidget*, const QString&, const QString&) override { return {}; }
    int exec(QDialog& dialog) override {
        ++execCalls;
        return onExec ? onExec(dialog) : QDialog::Rejected;
    }
    void openUrl(const QUrl&) override {}

    std::vector<std::pair<QString, QString>> errors;
    QString saveResult;
    QString lastFilter;
    QString lastSuffix;
    QString lastSuggested;
    int saveCalls = 0;
    int execCalls = 0;
    std::function<int(QDialog&)> onExec;
};

// Runs a program and returns its standard output; empty with `ok` false on failure.
inline QByteArray runTool(const QString& program, const QStringList& arguments, bool* ok) {
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

// A Python interpreter that has openpyxl, or an empty string.
inline QString pythonWithOpenpyxl() {
    for (const QString& candidate :
         {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        bool ok = false;
        runTool(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl")}, &ok);
        if (ok)
            return candidate;
    }
    return {};
}

} // namespace vorpanel::testing
