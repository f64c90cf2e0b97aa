#pragma once
// The window's side of the test archive: takes what the links hand the window (chunks,
// FST records, activation and end), makes batches of them and hands them to the archive's
// writer thread, so nothing the window receives waits for the database. Keeps the status
// bar's archive label, and shows one box when the archive fails (capture goes on; the
// writer keeps the tests and stores them when the archive answers again).
//
// Settings: Archive/Enabled ("0" turns it off; on by default) and Archive/Database (a file
// or a postgresql:// URL; empty: the user's default archive). Both are read at start.

#include "archive/archive_capture.h"
#include "archive/archive_writer.h"
#include "console/logic/archive_location.h"
#include "lang/langfile.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QLabel;

namespace vorpanel {

class SettingsStore;

inline constexpr std::string_view kSettingArchiveEnabled = "Archive/Enabled";

class ArchiveHook : public QObject {
    Q_OBJECT
public:
    // showError(text) shows the window's error box.
    ArchiveHook(const SettingsStore& settings, QLabel* statusLabel,
                std::function<void(const QString&)> showError, QObject* parent = nullptr);
    // Ends the session normally and writes what is queued.
    ~ArchiveHook() override;

    bool enabled() const { return writer_ != nullptr; }
    std::string location() const { return location_; }
    const std::string& sessionId() const { return sessionId_; }
    // The machine's name the session is stored with.
    const std::string& host() const { return session_.host; }

    // A link was activated in `mode` (UTF-8 name); ivPrintouts: parse the chunks as IV
    // printouts here ("ASIV" mode).
    void linkActivated(const std::string& mode, bool ivPrintouts, const std::string& port,
                       const std::string& device);
    void chunk(const char* buffer);
    void fstRecord(const TASFSTData& record);
    // The link stopped or failed.
    void linkEnded();

    // Waits until what the window received is stored, so that what the window shows is
    // in the archive; returns at once while the archive fails, and after the bound when
    // the archive is slow (the window is never held longer).
    void beforeDisplay(std::chrono::milliseconds bound = std::chrono::milliseconds(1000));
    void applyTexts(const LanguageTexts& texts);

    archive::ArchiveWriterState writerState() const;

    // How long after a stored batch with new tests testsArchived() is emitted; more batches
    // meanwhile go with it, so a long download does not re-read the archive page per chunk.
    static constexpr int kArchivedSignalMs = 250;
    // The writer itself, for tests that wait on it.
    archive::ArchiveWriter* writer() { return writer_.get(); }

signals:
    // New tests are in the archive (at most once per kArchivedSignalMs while they come).
    void testsArchived();

private:
    void submit(archive::ArchiveBatch batch);
    void writerChanged(const archive::ArchiveWriterState& state);
    void updateStatus();

    QLabel* status_;
    std::function<void(const QString&)> showError_;
    std::string location_;
    std::string sessionId_;
    archive::ArchiveCapture capture_;
    archive::ArchiveSession session_;
    std::unique_ptr<archive::ArchiveWriter> writer_;
    uint64_t lastTicket_ = 0;
    LanguageTexts texts_;
    bool boxShown_ = false; // for the failure now going on
    // Set by the writer thread while a "new tests" notice is on its way to this thread.
    std::shared_ptr<std::atomic<bool>> noticePending_ = std::make_shared<std::atomic<bool>>(false);
    QTimer archivedSignal_;
};

} // namespace vorpanel
