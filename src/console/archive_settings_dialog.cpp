/*
 * Runs a modal dialog that sets where the archive lives: either a SQLite file or the host, port,
 * database and user of a PostgreSQL connection, filled from the current setting. setting() turns
 * the fields back into a file path or a postgresql URL, and runArchiveSettings writes that value
 * only when the operator accepts and it differs from the stored one. openArchiveAskingPassword
 * opens a store with any password held in the SessionPasswords singleton. When a PostgreSQL server
 * refuses it for lack of a password, it prompts once, keeps the answer for the session and tries
 * again. The dialog's test button uses the same path.
 */
#include "console/archive_settings_dialog.h"

#include "console/export_commands.h"
#include "console/logic/archive_location.h"
#include "console/logic/settings.h"
#include "platform/qt/qstring_cp1250.h"
#include "tools/console_dialogs.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vorpanel {

namespace {

// Every label text arrives in Windows-1250 and passes through here before it reaches a widget.
QString q(const std::string& cp1250) {
    return fromCp1250(cp1250);
}

} // namespace

ArchiveSettingsDialog::ArchiveSettingsDialog(const ArchivePageTexts& texts,
                                             const std::string& setting, ConsoleDialogs& dialogs,
                                             QWidget* parent)
    : QDialog(parent), texts_(texts), dialogs_(dialogs) {
    setObjectName(QStringLiteral("ArchiveSettingsDialog"));
    setWindowTitle(q(texts.dialogCaption));
    auto* column = new QVBoxLayout(this);

    sqliteChoice = new QRadioButton(q(texts.sqliteChoice), this);
    sqliteChoice->setObjectName(QStringLiteral("sqliteChoice"));
    column->addWidget(sqliteChoice);
    auto* fileRow = new QHBoxLayout;
    // The 20-pixel left margin indents the file row under its radio button; the PostgreSQL form
    // gets the same indent below.
    fileRow->setContentsMargins(20, 0, 0, 0);
    fileRow->addWidget(new QLabel(q(texts.file), this));
    fileEdit = new QLineEdit(this);
    fileEdit->setObjectName(QStringLiteral("fileEdit"));
    fileEdit->setMinimumWidth(280);
    fileRow->addWidget(fileEdit, 1);
    browseButton = new QPushButton(q(texts.browse), this);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    fileRow->addWidget(browseButton);
    column->addLayout(fileRow);

    postgresChoice = new QRadioButton(q(texts.postgresChoice), this);
    postgresChoice->setObjectName(QStringLiteral("postgresChoice"));
    column->addWidget(postgresChoice);
    auto* form = new QFormLayout;
    form->setContentsMargins(20, 0, 0, 0);
    // Each field gets an object name like the other widgets and is added as a labelled form row;
    // it is returned so the caller can keep it in its member.
    const auto field = [&](const char* name, const std::string& label) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        form->addRow(q(label), edit);
        return edit;
    };
    hostEdit = field("hostEdit", texts.host);
    portEdit = field("portEdit", texts.port);
    // Only a hint: an empty port field stays empty in setting().
    portEdit->setPlaceholderText(QStringLiteral("5432"));
    databaseEdit = field("databaseEdit", texts.database);
    userEdit = field("userEdit", texts.user);
    column->addLayout(form);

    // The group is owned by the dialog and makes the two choices exclusive, so sqliteChoice's
    // toggled signal fires whichever button the operator clicks.
    auto* group = new QButtonGroup(this);
    group->addButton(sqliteChoice);
    group->addButton(postgresChoice);

    auto* bottom = new QHBoxLayout;
    testButton = new QPushButton(q(texts.testConnection), this);
    testButton->setObjectName(QStringLiteral("testButton"));
    bottom->addWidget(testButton);
    bottom->addStretch(1);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(q(texts.ok));
    buttons->button(QDialogButtonBox::Cancel)->setText(q(texts.cancel));
    bottom->addWidget(buttons);
    column->addLayout(bottom);

    // A PostgreSQL setting fills the four fields and keeps its extra URL parameters in options_.
    // The file field still gets the default path, so switching to SQLite offers one. Any other
    // setting goes into the file field as it is.
    const std::string location = archiveLocationOf(setting);
    if (archive::isPostgresLocation(location)) {
        const PostgresFields f = postgresFieldsOf(location);
        postgresChoice->setChecked(true);
        hostEdit->setText(QString::fromStdString(f.host));
        portEdit->setText(QString::fromStdString(f.port));
        databaseEdit->setText(QString::fromStdString(f.database));
        userEdit->setText(QString::fromStdString(f.user));
        options_ = f.options;
        fileEdit->setText(QString::fromStdString(archive::defaultArchiveLocation()));
    } else {
        sqliteChoice->setChecked(true);
        fileEdit->setText(QString::fromStdString(location));
    }
    // Called once before the signal is connected, so the enabled fields match the choice made from
    // the setting.
    updateEnabled();
    connect(sqliteChoice, &QRadioButton::toggled, this, [this] { updateEnabled(); });
    connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });
    connect(testButton, &QPushButton::clicked, this, [this] { testConnection(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Only the side of the chosen kind can be edited; the other keeps its text but is disabled.
void ArchiveSettingsDialog::updateEnabled() {
    const bool sqlite = sqliteChoice->isChecked();
    fileEdit->setEnabled(sqlite);
    browseButton->setEnabled(sqlite);
    for (QLineEdit* edit : {hostEdit, portEdit, databaseEdit, userEdit}) {
        edit->setEnabled(!sqlite);
    }
}

// The current text is offered as the starting name. An empty answer means the dialog was cancelled
// and the field is left alone. A name chosen without an extension gets the filter's first one.
void ArchiveSettingsDialog::browse() {
    const QString filter = q(texts_.sqliteFilter);
    const QString chosen = dialogs_.saveFileName(this, qtFileFilter(filter),
                                                 filterDefaultSuffix(filter), fileEdit->text());
    if (!chosen.isEmpty()) {
        fileEdit->setText(withDefaultSuffix(chosen, filterDefaultSuffix(filter)));
    }
}

// Every field is trimmed. For SQLite the path is returned as typed, even when empty. For
// PostgreSQL, options_ from the loaded setting is added back, so parameters the form does not show
// survive a round trip.
std::string ArchiveSettingsDialog::setting() const {
    if (sqliteChoice->isChecked()) {
        return fileEdit->text().trimmed().toStdString();
    }
    PostgresFields f;
    f.host = hostEdit->text().trimmed().toStdString();
    f.port = portEdit->text().trimmed().toStdString();
    f.database = databaseEdit->text().trimmed().toStdString();
    f.user = userEdit->text().trimmed().toStdString();
    f.options = options_;
    return postgresUrl(f);
}

// The location is built from the fields as they are now, not from the stored setting. The opened
// store is a temporary and is closed again at the end of the statement.
std::string ArchiveSettingsDialog::testConnection() {
    try {
        openArchiveAskingPassword(archiveLocationOf(setting()), this, &dialogs_, texts_);
    } catch (const std::exception& e) {
        dialogs_.errorBox(this, q(texts_.dialogCaption),
                          q(texts_.connectionFails) + QLatin1Char('\n') +
                              QString::fromUtf8(e.what()));
        return e.what();
    }
    dialogs_.informationBox(this, q(texts_.dialogCaption), q(texts_.connectionWorks));
    return {};
}

// Returns false without writing when the dialog is cancelled.
bool runArchiveSettings(QWidget* owner, SettingsStore& settings, ConsoleDialogs& dialogs,
                        const ArchivePageTexts& texts) {
    const std::string before = readSetting(settings, kSettingArchiveDatabase);
    ArchiveSettingsDialog dialog(texts, before, dialogs, owner);
    if (dialogs.exec(dialog) != QDialog::Accepted) {
        return false;
    }
    std::string after = dialog.setting();
    // The default file is kept as no setting, so that it follows the user's data folder.
    if (after == archive::defaultArchiveLocation()) {
        after.clear();
    }
    // For example, with nothing stored and the default file chosen, after is cleared to "" and
    // equals before, so nothing is written and false is returned.
    if (after == before) {
        return false;
    }
    writeSetting(settings, kSettingArchiveDatabase, after);
    return true;
}

// The first try uses whatever password the session already holds for this location.
std::unique_ptr<archive::ArchiveStore> openArchiveAskingPassword(const std::string& location,
                                                                 QWidget* owner,
                                                                 ConsoleDialogs* dialogs,
                                                                 const ArchivePageTexts& texts) {
    SessionPasswords& passwords = SessionPasswords::instance();
    try {
        return archive::openArchiveStore(passwords.withPassword(location));
    } catch (const archive::ArchiveError& e) {
        // The error is passed on unless all four hold: a dialog seam was given, the location is
        // PostgreSQL, the message asks for a password, and no password is held yet. A held
        // password that was wrong is therefore never asked for again.
        if (dialogs == nullptr || !archive::isPostgresLocation(location) ||
            !wantsPassword(e.what()) || passwords.has(location)) {
            throw;
        }
    }
    // Asked once: the answer is kept for the session, right or wrong.
    QInputDialog ask(owner);
    ask.setObjectName(QStringLiteral("archivePassword"));
    ask.setWindowTitle(q(texts.passwordCaption));
    // The prompt names the user taken from the location.
    ask.setLabelText(q(withValue(texts.passwordPrompt, postgresFieldsOf(location).user)));
    ask.setTextEchoMode(QLineEdit::Password);
    ask.setOkButtonText(q(texts.ok));
    ask.setCancelButtonText(q(texts.cancel));
    // On cancel nothing is stored, and the retry below runs without a new password.
    if (dialogs->exec(ask) == QDialog::Accepted) {
        passwords.set(location, ask.textValue().toStdString());
    }
    // This retry is not wrapped, so its ArchiveError reaches the caller.
    return archive::openArchiveStore(passwords.withPassword(location));
}

} // namespace vorpanel
