#pragma once
// TfSetDate: the FST clock dialog. While it is open, its thread waits for the FST to
// announce itself and sets the instrument's clock to the computer's local date and time.

#include "lang/texttables.h"
#include "platform/dispatcher.h"
#include "tools/console_dialogs.h"
#include "tools/core/clock_line.h"
#include "tools/core/set_clock_command.h"
#include "tools/core/set_date_thread.h"
#include "tools/fixed_dialog.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QLabel;
class QPushButton;
class QCloseEvent;

namespace vorpanel {

// What the dialog needs from its host; tests put their own pieces in.
struct SetDateServices {
    Dispatcher* dispatcher = nullptr; // the blocking hand-off to this (the UI) thread
    ClockLineOpener opener;           // opens the FST's port
    LocalClock clock = systemLocalNow;
    ConsoleDialogs* dialogs = &standardConsoleDialogs(); // its boxes
    SetDateTimings timings;
};

// The message slots (PortOpenFailedText, TimeoutsFailedText, PortSetupFailedText,
// DateSetText) are the dialog's own members, filled from the language file at each showing.
class TfSetDate : public FixedDialog, public DateDialogTextSlots {
    Q_OBJECT
public:
    // Sets the dialog's language texts; runs at each showing, before the thread starts.
    using TextApplier = std::function<void(TfSetDate&)>;

    // `portNumber`: the port of the main window's FST link (COM<n>).
    TfSetDate(QWidget* owner, int portNumber, SetDateServices services,
              TextApplier applyTexts = {});
    // Stops a running thread and waits for it, serving its hand-offs.
    ~TfSetDate() override;

    // On show: texts, then the thread unless one runs.
    void FormShow() override;
    // "Zamknij": stops the thread within one read, waits for it, then closes.
    void AdvGlowButton2Click();
    // Whether the thread runs (its reference is set).
    bool threadRunning() const { return threadRunning_; }

    // Sets one target of the dialog's text table (dateDialogTextTable) to Windows-1250 text:
    // a message slot or the widget it names; false when it names none.
    bool setLanguageText(std::string_view target, const std::string& text);

    QWidget* AdvPanel1;
    QLabel* Label1;
    QPushButton* AdvGlowButton2;

    // The dialog closes through "Zamknij" in every way: the close button and Escape too,
    // so it never goes away under a running thread.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void startThread();
    void stopThreadAndWait();
    // The thread's calls, on this thread.
    void promptShown();
    void exchangeFailed(const std::string& text);
    void threadFinished(bool done);

    const int portNumber_;
    SetDateServices services_;
    TextApplier applyTexts_;
    std::unique_ptr<TSetDateThread> thread_;
    bool threadRunning_ = false;
    bool closing_ = false;
};

} // namespace vorpanel
