/*
 * Provides test doubles for the main window. RecordingDialogs stands in for the window's boxes and
 * dialogs, records every call and answers from fields the test fills in beforehand.
 * RecordingOpener builds a serial opener that logs each path and always fails. WindowFixture wires
 * both, an in-memory settings store and a language file into one TfMain. A test adjusts settings
 * and opener failures through the constructor hooks and queues answers in the public fields before
 * it triggers window actions, then inspects the recorded vectors. Further helpers give canned port
 * settings, a header label width and byte offsets inside an FST download.
 */
#pragma once
// Shared pieces of the window tests: a recording seam for boxes and dialogs, a serial open
// step that records what the links try to open, and a small language file.

#include "console/formmain.h"
#include "console/logic/settings.h"
#include "platform/qt/qt_dispatcher.h"
#include "tools/console_dialogs.h"

#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QStandardPaths>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTemporaryDir>

#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vorpanel::test {

// owned tells whether an owner widget was passed; information boxes always record true.
struct RecordedBox {
    bool owned;
    QString caption;
    QString text;
};

class RecordingDialogs : public ConsoleDialogs {
public:
    void errorBox(QWidget* owner, const QString& caption, const QString& text) override {
        // Recorded before onBox runs, so the hook already sees this box in boxes.
        boxes.push_back({owner != nullptr, caption, text});
        if (onBox) {
            onBox();
        }
    }
    void informationBox(QWidget*, const QString& caption, const QString& text) override {
        information.push_back({true, caption, text});
    }
    // The captions go to questions and the button labels to answers at the same index; the reply
    // is questionAnswer, whatever the texts say.
    bool questionBox(QWidget* owner, const QString& caption, const QString& text,
                     const QString& yes, const QString& no) override {
        questions.push_back({owner != nullptr, caption, text});
        answers.push_back({yes, no});
        if (onQuestion) {
            onQuestion();
        }
        return questionAnswer;
    }
    // Both file dialogs keep the last filter and suffix and return the next queued name; an empty
    // queue returns an empty string, the cancelled answer.
    QString saveFileName(QWidget*, const QString& filter, const QString& suffix,
                         const QString&) override {
        lastFilter = filter;
        lastSuffix = suffix;
        return take();
    }
    QString openFileName(QWidget*, const QString& filter, const QString& suffix) override {
        lastFilter = filter;
        lastSuffix = suffix;
        return take();
    }
    // Without runDialog the dialog is rejected unseen; otherwise it is shown first, and the
    // callback's return value stands as exec's result.
    int exec(QDialog& dialog) override {
        if (!runDialog) {
            return QDialog::Rejected;
        }
        dialog.show();
        return runDialog(dialog);
    }
    void openUrl(const QUrl& url) override { urls.push_back(url); }

    // Names are taken in the order they were queued.
    QString take() {
        if (fileNames.empty()) {
            return {};
        }
        QString name = fileNames.front();
        fileNames.pop_front();
        return name;
    }

    std::vector<RecordedBox> boxes;
    std::vector<RecordedBox> information;
    std::vector<RecordedBox> questions;
    std::vector<std::pair<QString, QString>> answers; // the buttons of each question
    bool questionAnswer = false;                      // true: the first button
    std::function<void()> onQuestion;
    std::deque<QString> fileNames; // answers of the file dialogs; empty: cancelled
    QString lastFilter;
    QString lastSuffix;
    std::vector<QUrl> urls;
    std::function<int(QDialog&)> runDialog;
    std::function<void()> onBox;
};

// Records the devices the links try to open and refuses each as missing.
struct RecordingOpener {
    // Held through shared_ptr so the lambda from opener() keeps logging into the same vector,
    // under the same lock that opened() takes, even after this struct is copied.
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<std::string>> paths = std::make_shared<std::vector<std::string>>();
    // How every open fails.
    OpenFailureKind kind = OpenFailureKind::Missing;
    int errnoValue = 2;
    std::string description = "No such file or directory";

    // kind, errnoValue and description are copied when opener() is called, so later changes to
    // them do not reach an opener already built; only the log is shared. Every open fills error
    // and returns nullptr.
    SerialOpener opener() const {
        return [m = mutex, p = paths, kind = kind, errnoValue = errnoValue,
                description = description](const std::string& path, SerialAccess,
                                           SerialOpenError& error) -> std::unique_ptr<SerialPort> {
            {
                std::lock_guard lock(*m);
                p->push_back(path);
            }
            error.path = path;
            error.errnoValue = errnoValue;
            error.description = description;
            error.kind = kind;
            return nullptr;
        };
    }
    // Returns a copy taken under the lock, so the test can read while opens may still run.
    std::vector<std::string> opened() const {
        std::lock_guard lock(*mutex);
        return *paths;
    }
};

// A language file with three languages; texts are Windows-1250 bytes.
inline std::string languageFileContent() {
    // The literal is split after an escape whenever the next character is a hex digit, since a \x
    // escape would otherwise swallow it. The Czech and Slovak sections hold only a few keys.
    std::string polski = "[Polski]\n"
                         "1=Plik\n2=Edycja\n3=Ustawienia\n5=J\xEAzyk\n6=Zapisz\n7=Otw\xF3rz\n"
                         "8=Drukuj\n9=Zamknij\n10=Wyczy\x9C\xE6\n11=Port\n19=Anuluj\n"
                         "23=B\xB3\xB9"
                         "d\n"
                         "24=Nieprawid\xB3owy format pliku, lub plik zosta\xB3 zmieniony!\n"
                         "28=OK\n30=Port szeregowy\n"
                         "36=Nie mo\xBFna otworzy\xE6 portu\n"
                         "41=Tabela FST\n"
                         "43=Numer seryjny\n44=Protok\xF3\xB3\n45=Numer testu\n46=Wynik\n"
                         "47=Data i czas\n48=Typ testu\n49=Status testu\n"
                         "61=FST - Test\n62=FST - Pami\xEA\xE6\n"
                         "63=Pasywny\n64=Ilo\x9C"
                         "ciowy\n65=Blokada drogowa\n66=Kalibracja\n67=Test dok\xB3"
                         "adno\x9C"
                         "ci\n"
                         "68=Spe\xB3niono kryteria\n69=Przerwane przez operatora\n"
                         "150=Port zamkni\xEAty\n151=Port otwarty, czekam na przyrz\xB9"
                         "d\n152=Czekam na FST\n153=Odbieranie danych\n"
                         "154=FST odpowiedzia\xB3\n155=Pobieranie: %1 / %2\n"
                         "156=Pobrano %1 / %2 o %3\n"
                         "157=Pobieranie niepe\xB3ne: %1 z %2, brakuje %3\n"
                         "158=Pobieranie niepe\xB3ne: otrzymano %1 z %2 test\xF3w, brakuje %3.\n"
                         "159=Brak danych od %1 s\n160=Urz\xB9"
                         "dzenie od\xB3\xB9"
                         "czone\n161=Ponowne \xB3\xB9"
                         "czenie...\n162=Po\xB3\xB9"
                         "cz ponownie\n"
                         "400=U\xBFytkownik musi nale\xBF"
                         "e\xE6 do grupy dialout (sudo usermod -aG dialout $USER) "
                         "i zalogowa\xE6 si\xEA ponownie.\n"
                         "401=Port jest zaj\xEAty przez inny program.\n"
                         "402=Urz\xB9"
                         "dzenie nie jest pod\xB3\xB9"
                         "czone; wybierz port w %1.\n"
                         "416=Nie mo\xBFna zapisa\xE6 ustawienia %1.\n";
    std::string cesky =
        "[\xC8"
        "esky]\n"
        "1=Soubor\n10=Vymazat\n23=Chyba\n24=Chybn\xFD soubor\n36=Nelze otev\xF8\xEDt port\n"
        "43=S\xE9riov\xE9 \xE8\xEDslo\n45=\xC8\xEDslo testu\n46=V\xFDsledek\n"
        "47=Datum a \xE8"
        "as\n48=Typ testu\n49=Stav testu\n63=Pasivn\xED\n"
        "68=Spln\xECno\n";
    std::string slovensky = "[Slovensky]\n"
                            "10=Vymaza\x9D\n23=Chyba\n36=Nemo\xBEno otvori\x9D port\n"
                            "70=S\xE9riov\xE9 \xE8\xEDslo\n71=Verzia\n72=V\xDDSLEDOK TESTU\n"
                            "73=\xC8\xEDslo testu\n74=Druh testu\n75=Kvantitat\xEDvny test\n"
                            "76=KVANTITAT\xCDVNY TEST\n77=Teplota\n78=D\xE1tum\n79=\xC8"
                            "as\n"
                            "80=KONTROLA \xC8ISTOTY\n81=K\xF3"
                            "d chyby\n";
    return polski + cesky + slovensky;
}

// Settings of a window whose first port (COM1) is `device`: the IV's mode, or the FST's
// memory mode.
inline std::function<void(MemorySettingsStore&)> ivOnCom1(std::string device) {
    // Selects the first port and maps COM1 to the device; fstOnCom1 also writes FST=1.
    return [device = std::move(device)](MemorySettingsStore& s) {
        s.write("CommPort", "0");
        s.write("Ports/COM1", device);
    };
}
inline std::function<void(MemorySettingsStore&)> fstOnCom1(std::string device) {
    return [device = std::move(device)](MemorySettingsStore& s) {
        s.write("CommPort", "0");
        s.write("FST", "1");
        s.write("Ports/COM1", device);
    };
}

// One window with its own settings, seam and language file.
struct WindowFixture {
    // languageFile: the fixture's own small file unless another is named.
    explicit WindowFixture(std::function<void(MemorySettingsStore&)> prepare = {},
                           bool recordingOpener = true, std::string languageFile = {},
                           std::function<void(RecordingOpener&)> prepareOpener = {}) {
        // Runs first, so the failure settings are in place before opener() copies them.
        if (prepareOpener) {
            prepareOpener(opener);
        }
        std::string path = std::move(languageFile);
        // With no file named, the generated content is written in binary mode into the fixture's
        // own directory, which keeps its bytes unchanged.
        if (path.empty()) {
            path = dir.filePath(QStringLiteral("lang.ini")).toStdString();
            std::ofstream(path, std::ios::binary) << languageFileContent();
        }
        // Runs before TfMain is built, so the settings are present when the window starts.
        if (prepare) {
            prepare(settings);
        }
        MainWindowOptions options;
        options.languageFile = path;
        // When recordingOpener is false, serialOpener keeps the default from MainWindowOptions.
        if (recordingOpener) {
            options.serialOpener = opener.opener();
        }
        window = std::make_unique<TfMain>(dispatcher, settings, dialogs, options);
    }

    QTemporaryDir dir;
    MemorySettingsStore settings;
    RecordingDialogs dialogs;
    RecordingOpener opener;
    QtDispatcher dispatcher;
    // Declared last, so it is destroyed first, while the settings, seam and dispatcher it was
    // built from still exist.
    std::unique_ptr<TfMain> window;
};

// The room the style leaves for a header's text in a section `width` wide when the section
// carries the sort indicator (the column the table is sorted by).
inline int sortedHeaderLabelWidth(QHeaderView* header, int width) {
    // A horizontal header option with a downward sort indicator, as high as the header; the
    // style's label rectangle gives the width left for text.
    QStyleOptionHeader option;
    option.initFrom(header);
    option.state |= QStyle::State_Horizontal;
    option.orientation = Qt::Horizontal;
    option.sortIndicator = QStyleOptionHeader::SortDown;
    option.rect = QRect(0, 0, width, header->height());
    return header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width();
}

// Bytes of an FST download up to and including its `records`-th record line.
inline std::size_t bytesThroughRecord(const std::string& download, int records) {
    // Finds the fixed header line, moves to its end, then to the end of one line per record;
    // records=0 returns the length through the header line, and records=2 through the second
    // record line, newline included.
    std::size_t at = download.find("I,S,I,S,D,T,F,D,T,F,S\n");
    at = download.find('\n', at);
    for (int i = 0; i < records; ++i) {
        at = download.find('\n', at + 1);
    }
    return at + 1;
}

} // namespace vorpanel::test
