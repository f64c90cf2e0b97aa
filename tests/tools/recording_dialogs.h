#pragma once
// The dialogs' seam for the tools' tests: boxes are recorded, the modal showing of a dialog
// runs the test's scenario on it, so nothing blocks.

#include "tools/console_dialogs.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

namespace vorpanel::test {

enum class BoxIcon { Error, Information };

struct RecordedBox {
    QString text;
    BoxIcon icon;
};

class RecordingDialogs : public ConsoleDialogs {
public:
    void errorBox(QWidget*, const QString&, const QString& text) override {
        record({text, BoxIcon::Error});
    }
    void informationBox(QWidget*, const QString&, const QString& text) override {
        record({text, BoxIcon::Information});
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString openFileName(QWidget*, const QString&, const QString&) override { return {}; }
    int exec(QDialog& dialog) override { return onExec ? onExec(dialog) : QDialog::Rejected; }
    void openUrl(const QUrl&) override {}

    // Each box as it is shown; without it, boxes are only kept in `boxes`.
    std::function<void(const RecordedBox&)> onBox;
    std::function<int(QDialog&)> onExec;
    std::vector<RecordedBox> boxes;

private:
    void record(const RecordedBox& box) {
        boxes.push_back(box);
        if (onBox) {
            onBox(box);
        }
    }
};

} // namespace vorpanel::test
