#pragma once
// The link's part of the window's status bar: the port, its device and the link state in
// words, and in "FST - Pamięć" a progress bar of the download. Fed by the window with the
// component events; the state itself is the Qt-free LinkMonitor. An incomplete download is
// told once: in the box of the error that ended it, or in a box of its own.

#include "console/logic/link_state.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QProgressBar;
class QStatusBar;

namespace vorpanel {

class LinkStatusBar : public QObject {
    Q_OBJECT
public:
    // showBox: shows an error box with the text (Windows-1250); called from the event loop,
    // never inside a reader's hand-off.
    LinkStatusBar(QStatusBar* bar, std::function<void(const std::string&)> showBox,
                  LinkClock clock = LinkClock::system());

    void applyTexts(const LinkTexts& texts);
    void setStallTimeout(std::chrono::milliseconds timeout);
    // The port and device of the link in words.
    void setPort(unsigned portNumber, const std::string& device);

    // Events.
    void starting(Mode mode);
    void stopped();
    void opened();
    void data(std::string_view chunk);
    void record(unsigned received, unsigned total);
    void transferEnded(unsigned received, unsigned total);
    // An error of the link; returns the incomplete download's text when this error ended
    // one, for the error's own box.
    std::optional<std::string> failed(LinkFailure failure);
    void ended();
    void reconnecting();

    const LinkMonitor& monitor() const { return monitor_; }
    QString text() const;
    const LinkTexts& texts() const { return texts_; }

    QLabel* label = nullptr;
    QProgressBar* progress = nullptr;

signals:
    // The link entered another state.
    void stateChanged(vorpanel::LinkState state);

private:
    void update();
    void noticeInBox();

    LinkMonitor monitor_;
    LinkTexts texts_;
    std::function<void(const std::string&)> showBox_;
    QTimer stallTimer_;
    LinkState shown_ = LinkState::Closed;
    unsigned portNumber_ = 1;
    std::string device_;
};

} // namespace vorpanel
