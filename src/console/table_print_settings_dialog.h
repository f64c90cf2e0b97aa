#pragma once
// The table print settings dialog: borders, general, fonts, date and time, title, pages,
// margins, spacing and orientation, with a live preview of the first printed page.
// Lengths are shown in millimetres. The load and save buttons read and write the section
// "PRINTSETTINGS" of Vorpanel.ini without asking for a file. The dialog edits a copy:
// OK hands the edited settings back, Cancel leaves the caller's settings as they were.

#include "console/logic/table_print_settings.h"
#include "console/logic/table_rows.h"
#include "lang/langfile.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QWidget>

#include <exception>
#include <filesystem>
#include <string>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vorpanel {

class ConsoleDialogs;

// Vorpanel.ini beside the executable when that folder is writable, else in the per-user
// configuration folder (Omberly/Vorpanel.ini).
std::filesystem::path tablePrintSettingsPath();

// Draws the first page of the table as it would print on A4 paper.
class TablePrintPreview : public QWidget {
    Q_OBJECT
public:
    explicit TablePrintPreview(QWidget* parent = nullptr);
    void setTable(const TableRows& rows, const TablePrintSettings& settings);
    int pageCount() const { return pageCount_; }
    QSize sizeHint() const override { return {260, 360}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage page_;
    int pageCount_ = 0;
};

class TablePrintSettingsDialog : public QDialog {
    Q_OBJECT
public:
    TablePrintSettingsDialog(const TablePrintSettings& settings, std::filesystem::path iniPath,
                             TableRows previewRows, ConsoleDialogs& dialogs, LanguageTexts texts,
                             QWidget* parent = nullptr);

    // The settings as the controls show them now.
    TablePrintSettings settings() const;
    void setSettings(const TablePrintSettings& settings);

    // The load and save buttons.
    void loadFromFile();
    void saveToFile();

    TablePrintPreview* preview() const { return preview_; }

private:
    struct FontControls {
        QFontComboBox* family = nullptr;
        QSpinBox* size = nullptr;
        QCheckBox* bold = nullptr;
        QCheckBox* italic = nullptr;
    };
    QWidget* buildFontRow(FontControls& controls, const QString& name);
    QDoubleSpinBox* mmBox(const QString& name, double maximum);
    QComboBox* positionBox(const QString& name);
    void updatePreview();
    // The current language's text of a number.
    QString text(int number) const;
    QString positionText(PrintPosition position) const;
    void showError(const std::exception& error);

    std::filesystem::path iniPath_;
    TableRows previewRows_;
    ConsoleDialogs& dialogs_;
    LanguageTexts texts_; // the current language's, for captions and messages
    bool updating_ = false;

    QComboBox* borders_ = nullptr;
    QDoubleSpinBox* borderWidth_ = nullptr;
    QCheckBox* repeatHeader_ = nullptr;
    QCheckBox* centered_ = nullptr;
    QComboBox* fit_ = nullptr;
    FontControls headerFont_;
    FontControls cellFont_;
    FontControls titleFont_;
    FontControls footerFont_;
    QComboBox* datePosition_ = nullptr;
    QLineEdit* dateFormat_ = nullptr;
    QCheckBox* showTime_ = nullptr;
    QLineEdit* timeFormat_ = nullptr;
    QComboBox* titlePosition_ = nullptr;
    QLineEdit* title_ = nullptr;
    QComboBox* pageNumberPosition_ = nullptr;
    QLineEdit* pageNumberPrefix_ = nullptr;
    QLineEdit* pageNumberSeparator_ = nullptr;
    QDoubleSpinBox* marginLeft_ = nullptr;
    QDoubleSpinBox* marginTop_ = nullptr;
    QDoubleSpinBox* marginRight_ = nullptr;
    QDoubleSpinBox* marginBottom_ = nullptr;
    QDoubleSpinBox* cellPadding_ = nullptr;
    QDoubleSpinBox* headerSpacing_ = nullptr;
    QComboBox* orientation_ = nullptr;
    QLabel* pagesLabel_ = nullptr;
    TablePrintPreview* preview_ = nullptr;
};

// Ustawieniawydrukutabeli1Click: runs the dialog through dialogs.exec; on OK the edited
// settings replace `settings` and true is returned; on Cancel nothing changes.
bool editTablePrintSettings(QWidget* owner, ConsoleDialogs& dialogs, TablePrintSettings& settings,
                            const std::filesystem::path& iniPath, const TableRows& previewRows,
                            const LanguageTexts& texts);

} // namespace vorpanel
