/*
 * Builds the FST clock dialog and runs the one TSetDateThread it owns while it is shown. FormShow
 * applies the texts and then starts the thread. The thread reports back through three callbacks,
 * all handed to the UI thread by the dispatcher's blocking invoke: the prompt is shown, a failure,
 * and its end. threadRunning_ is the state both sides share. It is set when the thread starts and
 * cleared only in threadFinished. Zamknij, Escape, the close button under a running thread, and
 * the destructor all reach stopThreadAndWait, which serves the dispatcher until the flag clears.
 */
#include "tools/tf_set_date.h"

#include "platform/qt/qstring_cp1250.h"
#include "tools/widget_text.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <stdexcept>

namespace vorpanel {

namespace {

// How long one round of serving the thread's hand-offs lasts while waiting for it; the
// wait goes on until the thread has ended, which it does within a few seconds.
constexpr std::chrono::milliseconds kServeRound{500};

} // namespace

TfSetDate::TfSetDate(QWidget* owner, int portNumber, SetDateServices services,
                     TextApplier applyTexts)
    : FixedDialog(owner), portNumber_(portNumber), services_(std::move(services)),
      applyTexts_(std::move(applyTexts)) {
    // Checked once here because startThread and both waits dereference the dispatcher without a
    // check.
    if (services_.dispatcher == nullptr) {
        throw std::invalid_argument("TfSetDate needs a dispatcher");
    }
    setObjectName("fSetDate");
    setWindowTitle(QStringLiteral("FST - zmiana daty i czasu"));
    setFixedSize(301, 102);

    AdvPanel1 = new QWidget(this);
    AdvPanel1->setObjectName("AdvPanel1");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(AdvPanel1);

    // Hidden until the thread asks for the prompt; rich text, so a text set later may carry
    // markup.
    Label1 =
        new QLabel(QStringLiteral("Wciśnij jednocześnie oba przyciski w urządzeniu"), AdvPanel1);
    Label1->setObjectName("Label1");
    Label1->setTextFormat(Qt::RichText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("background-color: yellow; color: black;"));
    Label1->hide();

    AdvGlowButton2 = new QPushButton(QStringLiteral("Zamknij"), AdvPanel1);
    AdvGlowButton2->setObjectName("AdvGlowButton2");

    auto* panel = new QVBoxLayout(AdvPanel1);
    panel->addWidget(Label1, 1);
    panel->addWidget(AdvGlowButton2, 0, Qt::AlignHCenter);

    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { AdvGlowButton2Click(); });
}

TfSetDate::~TfSetDate() {
    stopThreadAndWait();
}

void TfSetDate::FormShow() {
    if (applyTexts_) {
        applyTexts_(*this);
    }
    // A showing while the thread still runs keeps that thread instead of starting a second one.
    if (!threadRunning_) {
        // A thread that has made its last call is only waited for here, then replaced.
        thread_.reset();
        startThread();
    }
}

void TfSetDate::startThread() {
    SetDateCallbacks callbacks;
    callbacks.showPrompt = [this] { promptShown(); };
    callbacks.reportError = [this](const std::string& text) { exchangeFailed(text); };
    callbacks.finished = [this](bool done) { threadFinished(done); };
    Dispatcher* dispatcher = services_.dispatcher;
    // The texts are passed after applyTexts_ ran in FormShow, so the thread gets the current
    // language's messages. Each callback goes through invokeBlocking, so it runs on this thread
    // while the calling thread waits.
    thread_ = std::make_unique<TSetDateThread>(
        portNumber_, services_.opener, services_.clock,
        SetDateTexts{PortOpenFailedText, TimeoutsFailedText, PortSetupFailedText},
        std::move(callbacks),
        [dispatcher](const std::function<void()>& call) { dispatcher->invokeBlocking(call); },
        services_.timings);
    // stopThreadAndWait and closeEvent read this flag to decide whether a wait is needed; only
    // threadFinished clears it.
    threadRunning_ = true;
    thread_->start();
}

void TfSetDate::stopThreadAndWait() {
    if (threadRunning_) {
        // terminate alone does not clear the flag. The thread's finished call arrives through the
        // dispatcher, so the wait must serve hand-offs rather than block. Blocking would keep the
        // thread waiting in its own hand-off.
        thread_->terminate();
        while (threadRunning_) {
            // Bounded rounds of kServeRound repeat until threadFinished has run on this thread and
            // cleared the flag.
            services_.dispatcher->serveUntil([this] { return !threadRunning_; }, kServeRound);
        }
    }
    // The thread has made its last call; this only waits for it to return.
    thread_.reset();
}

void TfSetDate::AdvGlowButton2Click() {
    // Serving hand-offs during the wait can deliver another close request (reject or closeEvent);
    // closing_ makes that request return instead of starting a second wait.
    if (closing_) {
        return;
    }
    closing_ = true;
    if (threadRunning_) {
        // If the prompt is up, it turns into "..." while the wait runs.
        Label1->setText(QStringLiteral("..."));
        stopThreadAndWait();
    }
    // During the wait, threadFinished may already have accepted and hidden the dialog. It is then
    // left as Accepted rather than rejected.
    if (isVisible()) {
        QDialog::reject();
    }
    closing_ = false;
}

void TfSetDate::reject() {
    AdvGlowButton2Click();
}

void TfSetDate::closeEvent(QCloseEvent* event) {
    // The close is ignored for now, and Zamknij's path stops the thread and then rejects.
    if (threadRunning_) {
        event->ignore();
        AdvGlowButton2Click();
        return;
    }
    QDialog::closeEvent(event);
}

void TfSetDate::promptShown() {
    Label1->show();
    Label1->raise();
    Label1->repaint();
}

void TfSetDate::exchangeFailed(const std::string& text) {
    Label1->hide();
    // The prompt is hidden first, and the Windows-1250 text goes to a box owned by the dialog.
    services_.dialogs->errorBox(this, QString(), fromCp1250(text));
}

void TfSetDate::threadFinished(bool done) {
    Label1->hide();
    // Clearing the flag here, on the UI thread, ends stopThreadAndWait's loop; wake lets a
    // serveUntil under way see it.
    threadRunning_ = false;
    if (services_.dispatcher) {
        services_.dispatcher->wake();
    }
    // When done is false, the dialog stays open with the prompt hidden.
    if (done) {
        services_.dialogs->informationBox(this, QString(), fromCp1250(DateSetText));
        // A finish that comes while the dialog is hidden still shows the box but does not accept.
        if (isVisible()) {
            QDialog::accept();
        }
    }
}

bool TfSetDate::setLanguageText(std::string_view target, const std::string& text) {
    // The message slots are tried first; a target they do not name falls through to the widget
    // lookup.
    return DateDialogTextSlots::assign(target, text) ||
           setWidgetText(*this, target, fromCp1250(text));
}

} // namespace vorpanel
