/*
 * Turns the window's link events into status-bar text. Each event goes to the LinkMonitor first,
 * then update() repaints the label, shows or hides the download bar, emits stateChanged when the
 * state moved and starts or stops the stall timer. While a transfer runs, the timer ticks the
 * monitor once a second and repaints only when tick reports a change. An incomplete-download
 * notice is taken from the monitor either by failed, which returns it for the error's own box, or
 * by noticeInBox, which posts a box of its own.
 */
#include "console/link_status_bar.h"

#include "platform/qt/qstring_cp1250.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>

namespace vorpanel {

namespace {

// The stall is checked this often while a download is under way.
constexpr int kStallCheckMs = 1000;

} // namespace

LinkStatusBar::LinkStatusBar(QStatusBar* bar, std::function<void(const std::string&)> showBox,
                             LinkClock clock)
    : QObject(bar), monitor_(std::move(clock)), showBox_(std::move(showBox)) {
    label = new QLabel(bar);
    label->setObjectName(QStringLiteral("statusLink"));
    progress = new QProgressBar(bar);
    progress->setObjectName(QStringLiteral("statusProgress"));
    progress->setFormat(QStringLiteral("%v / %m"));
    progress->setMaximumWidth(160);
    progress->setVisible(false);
    // The label gets stretch factor 1 and so takes the free width. The progress bar sits at the
    // right as a permanent widget.
    bar->addWidget(label, 1);
    bar->addPermanentWidget(progress);
    stallTimer_.setInterval(kStallCheckMs);
    connect(&stallTimer_, &QTimer::timeout, this, [this] {
        if (monitor_.tick()) {
            update();
        }
    });
    update();
}

void LinkStatusBar::applyTexts(const LinkTexts& texts) {
    texts_ = texts;
    update();
}

void LinkStatusBar::setStallTimeout(std::chrono::milliseconds timeout) {
    monitor_.setStallTimeout(timeout);
}

void LinkStatusBar::setPort(unsigned portNumber, const std::string& device) {
    portNumber_ = portNumber;
    device_ = device;
    update();
}

void LinkStatusBar::starting(Mode mode) {
    monitor_.starting(mode);
    update();
}

void LinkStatusBar::stopped() {
    monitor_.stopped();
    update();
}

void LinkStatusBar::opened() {
    monitor_.opened();
    update();
}

void LinkStatusBar::data(std::string_view chunk) {
    const LinkState before = monitor_.state();
    // The state is compared before and after because a chunk alone rarely moves it.
    monitor_.data(chunk);
    // Most chunks of a download change nothing shown: no repaint for them.
    if (monitor_.state() != before) {
        update();
    }
}

void LinkStatusBar::record(unsigned received, unsigned total) {
    monitor_.record(received, total);
    update();
}

void LinkStatusBar::transferEnded(unsigned received, unsigned total) {
    monitor_.transferEnded(received, total);
    update();
    noticeInBox();
}

std::optional<std::string> LinkStatusBar::failed(LinkFailure failure) {
    monitor_.failed(failure);
    update();
    // The notice is returned so the caller can put it in the error's box instead of opening a
    // separate one.
    if (const auto notice = monitor_.takeIncompleteNotice()) {
        return incompleteDownloadText(*notice, texts_);
    }
    return std::nullopt;
}

void LinkStatusBar::ended() {
    monitor_.ended();
    update();
    noticeInBox();
}

void LinkStatusBar::reconnecting() {
    monitor_.reconnecting();
    update();
    noticeInBox();
}

void LinkStatusBar::noticeInBox() {
    const auto notice = monitor_.takeIncompleteNotice();
    if (!notice || !showBox_) {
        return;
    }
    // Not inside the reader's hand-off: the link goes on while the box is open.
    const std::string text = incompleteDownloadText(*notice, texts_);
    // text is captured by value because the lambda runs after this method has returned.
    QTimer::singleShot(0, this, [this, text] { showBox_(text); });
}

QString LinkStatusBar::text() const {
    return label->text();
}

void LinkStatusBar::update() {
    label->setText(
        fromCp1250(linkPortText(portNumber_, device_) + " | " + linkStatusText(monitor_, texts_)));
    const DownloadCount d = monitor_.download();
    // The bar appears only in FstMemory mode once any count is known. The range uses the larger of
    // total and received, so 12 received of 10 announced gives a range of 0 to 12, full at 12.
    const bool show = monitor_.mode() == Mode::FstMemory && (d.total > 0 || d.received > 0);
    if (show) {
        progress->setRange(0, static_cast<int>(std::max(d.total, d.received)));
        progress->setValue(static_cast<int>(d.received));
    }
    progress->setVisible(show);
    if (monitor_.state() != shown_) {
        shown_ = monitor_.state();
        emit stateChanged(shown_);
    }
    // The timer runs exactly while the monitor is in a transfer. Checking isActive keeps a running
    // timer from being restarted on every repaint.
    if (monitor_.inTransfer() && !stallTimer_.isActive()) {
        stallTimer_.start();
    } else if (!monitor_.inTransfer() && stallTimer_.isActive()) {
        stallTimer_.stop();
    }
}

} // namespace vorpanel
