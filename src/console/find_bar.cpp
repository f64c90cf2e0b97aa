/*
 * Builds a one-row search strip of a text box, previous and next buttons, a case toggle, a count
 * label, a message label and a close button, and turns the operator's input into signals. Editing
 * the text or toggling case emits queryChanged; the buttons, the F3 keys and Enter in the box emit
 * nextRequested or previousRequested. The bar does no searching itself: connectFinder hands those
 * signals to a finder, which answers through showCount, showNotFound and showNothing. query()
 * converts the typed text to the code page on each call, and applyTexts supplies the translated
 * captions, including the not-found message kept for later. The bar starts hidden, and open and
 * close emit opened and closed only when visibility actually changes.
 */
#include "console/find_bar.h"

#include "platform/qt/qstring_cp1250.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

namespace vorpanel {

namespace {

// Flat buttons that never take focus, so a click on previous, next or case leaves the cursor in
// the text box and typing goes on.
QToolButton* barButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Keys of the bar work anywhere in the window, but only while the bar is shown.
void barShortcut(FindBar* bar, const QKeySequence& keys, void (FindBar::*signal)()) {
    auto* shortcut = new QShortcut(keys, bar);
    // Window context lets the keys fire wherever the focus is in the window, not only inside the
    // bar.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, bar, signal);
}

} // namespace

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FindBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);

    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("FindText"));
    edit->setClearButtonEnabled(true);
    // Enter and Shift+Enter must reach eventFilter before the line edit handles them.
    edit->installEventFilter(this);
    previousButton = barButton(this, "FindPrevious");
    previousButton->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    nextButton = barButton(this, "FindNext");
    nextButton->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    caseButton = barButton(this, "FindMatchCase");
    caseButton->setCheckable(true);
    count = new QLabel(this);
    count->setObjectName(QStringLiteral("FindCount"));
    message = new QLabel(this);
    message->setObjectName(QStringLiteral("FindMessage"));
    closeButton = barButton(this, "FindClose");
    closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));

    row->addWidget(edit, 1);
    row->addWidget(previousButton);
    row->addWidget(nextButton);
    row->addWidget(caseButton);
    row->addWidget(count);
    row->addWidget(message);
    // The zero stretch takes the free space, which keeps the close button at the right end.
    row->addStretch(0);
    row->addWidget(closeButton);

    connect(edit, &QLineEdit::textChanged, this, &FindBar::queryChanged);
    // The toggled state is dropped; a case change re-runs the query just as a text change does.
    connect(caseButton, &QToolButton::toggled, this, &FindBar::queryChanged);
    connect(nextButton, &QToolButton::clicked, this, &FindBar::nextRequested);
    connect(previousButton, &QToolButton::clicked, this, &FindBar::previousRequested);
    connect(closeButton, &QToolButton::clicked, this, &FindBar::close);
    barShortcut(this, QKeySequence(Qt::Key_F3), &FindBar::nextRequested);
    barShortcut(this, QKeySequence(Qt::SHIFT | Qt::Key_F3), &FindBar::previousRequested);
    barShortcut(this, QKeySequence(Qt::Key_Escape), &FindBar::close);
    // The bar stays hidden until open() is called, which also keeps its window shortcuts inactive
    // until then.
    hide();
}

void FindBar::open() {
    // Opening a bar that is already shown only refocuses the box and selects its text, with no
    // second opened signal.
    const bool wasHidden = isHidden();
    show();
    edit->setFocus(Qt::ShortcutFocusReason);
    edit->selectAll();
    if (wasHidden) {
        emit opened();
    }
}

void FindBar::close() {
    // An early return means Escape on a hidden bar, or a second close, emits no closed signal.
    if (isHidden()) {
        return;
    }
    hide();
    emit closed();
}

std::optional<FindQuery> FindBar::query() const {
    const std::optional<std::string> bytes = toCp1250(edit->text());
    if (!bytes) {
        return std::nullopt;
    }
    // The converted bytes and the case button's checked state together form the query.
    return FindQuery(*bytes, caseButton->isChecked());
}

bool FindBar::empty() const {
    return edit->text().isEmpty();
}

void FindBar::connectFinder(QObject* finder, std::function<void()> onQuery,
                            std::function<void(FindDirection)> step) {
    // With finder as the context object, Qt drops all three connections when the finder is
    // destroyed; each lambda holds its own copy of step.
    connect(this, &FindBar::queryChanged, finder, std::move(onQuery));
    connect(this, &FindBar::nextRequested, finder, [step] { step(FindDirection::Forward); });
    connect(this, &FindBar::previousRequested, finder, [step] { step(FindDirection::Backward); });
}

void FindBar::applyTexts(const FindBarTexts& texts) {
    edit->setPlaceholderText(fromCp1250(texts.placeholder));
    nextButton->setToolTip(fromCp1250(texts.nextHint));
    previousButton->setToolTip(fromCp1250(texts.previousHint));
    caseButton->setText(fromCp1250(texts.matchCase));
    caseButton->setToolTip(fromCp1250(texts.matchCaseHint));
    closeButton->setToolTip(fromCp1250(texts.closeHint));
    notFoundText_ = fromCp1250(texts.notFound);
    // Only a not-found message that is on screen is swapped for the new language's text; an empty
    // message stays empty.
    if (!message->text().isEmpty()) {
        message->setText(notFoundText_);
    }
}

void FindBar::showCount(std::optional<std::size_t> current, std::size_t total, bool complete) {
    setNotFoundLook(false);
    // Example: current 2 and total 7 give "2 / 7", no current gives "7", and an unfinished count
    // adds the ellipsis character, as in "2 / 7…".
    QString text =
        current ? QStringLiteral("%1 / %2").arg(*current).arg(total) : QString::number(total);
    if (!complete) {
        text += QChar(0x2026);
    }
    count->setText(text);
}

void FindBar::showNotFound() {
    setNotFoundLook(true);
    // The count shows a zero, and setNotFoundLook fills in the message and tints the box.
    count->setText(QStringLiteral("0"));
}

void FindBar::showNothing() {
    setNotFoundLook(false);
    count->clear();
}

void FindBar::setNotFoundLook(bool notFound) {
    message->setText(notFound ? notFoundText_ : QString());
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base,
                 notFound ? QColor(255, 210, 210) : palette().color(QPalette::Base));
    edit->setPalette(pal);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses aimed at the text box are handled; every other event goes to the base
    // class.
    if (watched == edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier) {
                emit previousRequested();
            } else {
                emit nextRequested();
            }
            // Returning true consumes Enter, so the line edit never sees it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorpanel
