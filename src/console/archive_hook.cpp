/*
 * Turns the links' traffic into archive batches and hands them to a background archive writer,
 * keeping the window's archive label and error box in step with the writer's state. The
 * constructor reads the settings once. When the archive is turned off, no writer is made, and
 * every entry point then returns early. Otherwise it records a session, starts the writer with a
 * store opener and a state callback, and submits the session as the first batch. Link events pass
 * through the capture, which makes batches that submit() forwards. The writer's callbacks reach
 * the window's thread only through queued calls guarded by a QPointer.
 */
#include "console/archive_hook.h"

#include "console/logic/settings.h"
#include "platform/cp1250.h"
#include "platform/qt/qstring_cp1250.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QSysInfo>

#include <cstring>

namespace vorpanel {

namespace {

using archive::ArchiveBatch;
using archive::ArchiveWriterState;

// Only these four exact lowercase spellings turn the archive off; "OFF" or "False" leave it on.
bool settingSaysOff(const std::string& value) {
    return value == "0" || value == "false" || value == "off" || value == "no";
}

} // namespace

// capture_ is built from sessionId_, so it depends on sessionId_ being declared before capture_ in
// the class; members are initialized in declaration order.
ArchiveHook::ArchiveHook(const SettingsStore& settings, QLabel* statusLabel,
                         std::function<void(const QString&)> showError, QObject* parent)
    : QObject(parent), status_(statusLabel), showError_(std::move(showError)),
      sessionId_(archive::newDownloadId()), capture_(sessionId_) {
    // With writer_ left null, enabled() is false and every other method skips the capture and the
    // writer; the label shows the "off" text.
    if (settingSaysOff(readSetting(settings, kSettingArchiveEnabled))) {
        updateStatus();
        return;
    }
    // Settings hold Windows-1250 text; paths and URLs are UTF-8.
    location_ = archiveLocationOf(cp1250ToUtf8(readSetting(settings, kSettingArchiveDatabase)));
    session_.id = sessionId_;
    session_.startedAt = archive::utcNow();
    session_.host = QSysInfo::machineHostName().toStdString();
    session_.program = "vorpanel " + QCoreApplication::applicationVersion().toStdString();

    // The timer is started only when it is not already running, so stores at 0, 100 and 200 ms
    // give a single testsArchived() at 250 ms.
    archivedSignal_.setSingleShot(true);
    archivedSignal_.setInterval(kArchivedSignalMs);
    connect(&archivedSignal_, &QTimer::timeout, this, &ArchiveHook::testsArchived);

    // Copied so that the opener, which runs on the writer thread, holds its own string instead of
    // reaching into this object.
    const std::string location = location_;
    QPointer<ArchiveHook> self(this);
    archive::ArchiveWriter::Options options;
    // The flag is shared with the hook through the shared_ptr, so the writer thread can still use
    // it after the hook is gone.
    options.stored = [self, pending = noticePending_](const archive::StoreCounts& counts) {
        // Writer thread: one notice on its way at a time, whatever the number of batches.
        if (counts.added == 0 || pending->exchange(true)) {
            return;
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, pending] {
                pending->store(false);
                if (self && !self->archivedSignal_.isActive()) {
                    self->archivedSignal_.start();
                }
            },
            Qt::QueuedConnection);
    };
    writer_ = std::make_unique<archive::ArchiveWriter>(
        [location] { return archive::openArchiveStore(location); },
        [self](const ArchiveWriterState& state) {
            // Writer thread: the window hears of it in its own thread.
            QMetaObject::invokeMethod(
                self.data(),
                [self, state] {
                    if (self) {
                        self->writerChanged(state);
                    }
                },
                Qt::QueuedConnection);
        },
        options);
    // The session row is the first batch submitted; the destructor submits the same session again
    // with endedAt set.
    ArchiveBatch start;
    start.sessions.push_back(session_);
    submit(std::move(start));
    updateStatus();
}

ArchiveHook::~ArchiveHook() {
    if (!writer_) {
        return;
    }
    // end() closes a link that is still open, so its remaining data go in the final batch together
    // with the session.
    ArchiveBatch last = capture_.end();
    session_.endedAt = archive::utcNow();
    last.sessions.push_back(session_);
    submit(std::move(last));
    // One more attempt now; what a failing archive still holds at the end is reported,
    // never dropped without a word.
    writer_->retryNow();
    // The wait is limited to five seconds, so closing never blocks on a slow archive; what is
    // still unstored is counted in waitingTests.
    writer_->waitUntil([](const ArchiveWriterState& s) { return s.idle(); },
                       std::chrono::seconds(5));
    // Read before reset, because the writer's state is gone once it is destroyed.
    const ArchiveWriterState state = writer_->state();
    writer_.reset();
    if (state.waitingTests > 0 && showError_) {
        showError_(fromCp1250(texts_.text(204)) +
                   QStringLiteral(" %1\n\n").arg(state.waitingTests) +
                   QString::fromStdString(state.error));
    }
}

// Empty batches are not sent, so lastTicket_ always names the last batch that carried data, which
// is what beforeDisplay waits on.
void ArchiveHook::submit(ArchiveBatch batch) {
    if (writer_ && !batch.empty()) {
        lastTicket_ = writer_->submit(std::move(batch));
    }
}

void ArchiveHook::linkActivated(const std::string& mode, bool ivPrintouts, const std::string& port,
                                const std::string& device) {
    if (!writer_) {
        return;
    }
    submit(capture_.begin({mode, port, device},
                          ivPrintouts ? archive::CaptureParse::Iv : archive::CaptureParse::None));
}

// The buffer is read up to its first NUL byte; a null pointer is ignored.
void ArchiveHook::chunk(const char* buffer) {
    if (writer_ && buffer != nullptr) {
        submit(capture_.chunk(std::string_view(buffer, std::strlen(buffer))));
    }
}

void ArchiveHook::fstRecord(const TASFSTData& record) {
    if (writer_) {
        submit(capture_.fstRecord(record));
    }
}

void ArchiveHook::linkEnded() {
    if (writer_) {
        submit(capture_.end());
    }
}

void ArchiveHook::beforeDisplay(std::chrono::milliseconds bound) {
    if (!writer_) {
        return;
    }
    // Waits at most `bound` for the last submitted batch, then refreshes the label, whose counts
    // may have changed during the wait.
    writer_->waitStored(lastTicket_, bound);
    updateStatus();
}

void ArchiveHook::applyTexts(const LanguageTexts& texts) {
    texts_ = texts;
    updateStatus();
}

archive::ArchiveWriterState ArchiveHook::writerState() const {
    return writer_ ? writer_->state() : archive::ArchiveWriterState{};
}

// Reached only through the queued call, so it runs on the window's thread. boxShown_ allows one
// box per continuous failure.
void ArchiveHook::writerChanged(const ArchiveWriterState& state) {
    updateStatus();
    if (!state.failing) {
        boxShown_ = false; // a later failure is reported again
        return;
    }
    if (boxShown_) {
        return;
    }
    boxShown_ = true;
    if (showError_) {
        showError_(fromCp1250(texts_.text(200)) + QStringLiteral("\n\n") +
                   QString::fromStdString(state.error));
    }
}

// A failing archive shows the number of waiting tests and the error as a tooltip; otherwise the
// label shows the added count, with the location as the tooltip.
void ArchiveHook::updateStatus() {
    if (status_ == nullptr) {
        return;
    }
    if (!writer_) {
        status_->setText(fromCp1250(texts_.text(203)));
        return;
    }
    const ArchiveWriterState state = writer_->state();
    QString text;
    if (state.failing) {
        text = fromCp1250(texts_.text(201)) + QStringLiteral(" %1").arg(state.waitingTests);
        status_->setToolTip(QString::fromStdString(state.error));
    } else {
        text = fromCp1250(texts_.text(202)) + QStringLiteral(" %1").arg(state.added);
        // The location goes through archive::redactedLocation before it is shown.
        status_->setToolTip(QString::fromStdString(archive::redactedLocation(location_)));
    }
    // The text is set only when it differs.
    if (status_->text() != text) {
        status_->setText(text);
    }
}

} // namespace vorpanel
