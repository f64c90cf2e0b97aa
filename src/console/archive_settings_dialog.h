#pragma once
// "Ustawienia" / "Archiwum...": where the archive is, a SQLite file or a PostgreSQL
// connection, kept in the setting Archive/Database. A password is never stored: libpq's
// password file supplies it, or the operator is asked once per session and it stays in
// memory.

#include "archive/archive_store.h"
#include "console/logic/archive_texts.h"

#include <QDialog>

#include <memory>
#include <string>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QDialogButtonBox;

namespace vorpanel {

class ConsoleDialogs;
class SettingsStore;

class ArchiveSettingsDialog : public QDialog {
    Q_OBJECT
public:
    ArchiveSettingsDialog(const ArchivePageTexts& texts, const std::string& setting,
                          ConsoleDialogs& dialogs, QWidget* parent = nullptr);

    // The setting as the fields give it: the file path, or the postgresql:// URL.
    std::string setting() const;
    // Opens the archive of the fields; "" when it works, else the engine's message, which
    // a box also shows.
    std::string testConnection();

    QRadioButton* sqliteChoice = nullptr;
    QRadioButton* postgresChoice = nullptr;
    QLineEdit* fileEdit = nullptr;
    QPushButton* browseButton = nullptr;
    QLineEdit* hostEdit = nullptr;
    QLineEdit* portEdit = nullptr;
    QLineEdit* databaseEdit = nullptr;
    QLineEdit* userEdit = nullptr;
    QPushButton* testButton = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
    void updateEnabled();
    void browse();

    const ArchivePageTexts texts_;
    ConsoleDialogs& dialogs_;
    std::string options_; // URL parameters the fields do not show, kept
};

// Runs the dialog through the seam; on OK stores the setting. True when it changed.
bool runArchiveSettings(QWidget* owner, SettingsStore& settings, ConsoleDialogs& dialogs,
                        const ArchivePageTexts& texts);

// Opens the archive at a location; when the server wants a password that libpq did not
// find, asks for it once (through the seam) and keeps it for the session. Throws the
// store's ArchiveError when it cannot be opened.
std::unique_ptr<archive::ArchiveStore> openArchiveAskingPassword(const std::string& location,
                                                                 QWidget* owner,
                                                                 ConsoleDialogs* dialogs,
                                                                 const ArchivePageTexts& texts);

} // namespace vorpanel
