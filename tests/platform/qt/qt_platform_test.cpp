// The Qt side of the platform layer: the dispatcher on a real event loop's thread and
// the QString codec.

#include "platform/qt/qstring_cp1250.h"
#include "platform/qt/qt_dispatcher.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace vorpanel {

// QTEST_GUILESS_MAIN runs each private slot as its own test on the thread that owns the
// QCoreApplication, so in these tests "the UI thread" means the main test thread.
class QtPlatformTest : public QObject {
    Q_OBJECT

private slots:
    // A worker hands a lambda to invokeBlocking while the main thread delivers hand-offs with
    // serveUntil until the worker's flag shows invokeBlocking has returned. The test then expects
    // the lambda to have recorded the main thread.
    void handOffRunsOnTheUiThread() {
        QtDispatcher dispatcher;
        QThread* ranOn = nullptr;
        std::atomic<bool> returned{false};
        std::thread worker([&] {
            dispatcher.invokeBlocking([&] { ranOn = QThread::currentThread(); });
            returned = true;
            // Called only after returned is set, so a serveUntil still waiting evaluates its
            // predicate again and sees the flag.
            dispatcher.wake();
        });
        QVERIFY(dispatcher.serveUntil([&] { return returned.load(); }, 20s));
        worker.join();
        QCOMPARE(ranOn, QThread::currentThread());
    }

    // Nothing calls serveUntil here. QTRY_VERIFY_WITH_TIMEOUT spins the ordinary event loop for up
    // to 20000 ms, so the test passes only if a hand-off is also delivered as a normal event.
    void handOffIsServedByTheEventLoopToo() {
        QtDispatcher dispatcher;
        std::atomic<bool> returned{false};
        int value = 0;
        std::thread worker([&] {
            dispatcher.invokeBlocking([&] { value = 42; });
            returned = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(returned.load(), 20000);
        worker.join();
        QCOMPARE(value, 42);
    }

    // The handler throws on the main thread. The test expects the same message to come out of
    // invokeBlocking in the worker, where it is caught and compared after join.
    void handlersExceptionReachesTheWorker() {
        QtDispatcher dispatcher;
        std::string caught;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            try {
                dispatcher.invokeBlocking([] { throw std::runtime_error("handler failed"); });
            } catch (const std::runtime_error& e) {
                caught = e.what();
            }
            done = true;
            dispatcher.wake();
        });
        QVERIFY(dispatcher.serveUntil([&] { return done.load(); }, 20s));
        worker.join();
        QCOMPARE(QString::fromStdString(caught), QStringLiteral("handler failed"));
    }

    // Called on the main thread with no loop running and no serveUntil, so the callable must
    // already have run when invokeBlocking returns.
    void onTheUiThreadItRunsDirectly() {
        QtDispatcher dispatcher;
        bool ran = false;
        dispatcher.invokeBlocking([&] { ran = true; });
        QVERIFY(ran);
    }

    // A predicate that never holds gives false after 10 ms. One already true gives true even with
    // a 0 ms bound, so the predicate must be checked before the bound can end the wait.
    void serveUntilGivesUpAtItsBound() {
        QtDispatcher dispatcher;
        QVERIFY(!dispatcher.serveUntil([] { return false; }, 10ms));
        QVERIFY(dispatcher.serveUntil([] { return true; }, 0ms));
    }

    void serveUntilRunsNoOtherEvents() {
        // Only hand-offs are delivered while waiting: other queued work stays queued.
        QtDispatcher dispatcher;
        QObject other;
        bool otherRan = false;
        // Queued to an object that has nothing to do with the dispatcher, so it waits in the
        // general event queue through the serveUntil below.
        QMetaObject::invokeMethod(
            &other, [&] { otherRan = true; }, Qt::QueuedConnection);
        std::atomic<bool> returned{false};
        std::thread worker([&] {
            dispatcher.invokeBlocking([] {});
            returned = true;
            dispatcher.wake();
        });
        QVERIFY(dispatcher.serveUntil([&] { return returned.load(); }, 20s));
        worker.join();
        // Still false here, so serveUntil did not drain the general queue; the processEvents call
        // that follows delivers it.
        QVERIFY(!otherRan);
        QCoreApplication::processEvents();
        QVERIFY(otherRan);
    }

    // Three workers each make 40 blocking calls that increment a plain int with no lock. The total
    // reaches 3 × 40 = 120 only if every handler runs on the main thread, one at a time.
    void manyWorkersOneAtATime() {
        QtDispatcher dispatcher;
        constexpr int kWorkers = 3;
        constexpr int kCalls = 40;
        int total = 0;
        std::atomic<int> finished{0};
        std::vector<std::thread> workers;
        for (int w = 0; w < kWorkers; ++w) {
            workers.emplace_back([&] {
                for (int i = 0; i < kCalls; ++i) {
                    dispatcher.invokeBlocking([&] { ++total; });
                }
                ++finished;
                dispatcher.wake();
            });
        }
        // finished counts the workers that are done, and each one wakes the dispatcher, so the
        // wait ends once all three have reported.
        QVERIFY(dispatcher.serveUntil([&] { return finished.load() == kWorkers; }, 20s));
        for (auto& t : workers) {
            t.join();
        }
        QCOMPARE(total, kWorkers * kCalls);
    }

    // Holds byte values 0 through 255 in order. Decoding must give exactly one character per byte,
    // and encoding must return the identical 256 bytes.
    void everyByteSurvivesTheWidgetBoundary() {
        std::string all;
        for (int b = 0; b < 256; ++b) {
            all.push_back(static_cast<char>(b));
        }
        const QString text = fromCp1250(all);
        QCOMPARE(text.size(), qsizetype(256));
        const auto back = toCp1250(text);
        QVERIFY(back.has_value());
        QVERIFY(*back == all);
    }

    void polishLettersConvert() {
        // "Pamięć" and "Błąd" in Windows-1250.
        QCOMPARE(fromCp1250("Pami\xEA\xE6"), QStringLiteral("Pamięć"));
        QCOMPARE(fromCp1250("B\xB3\xB9"
                            "d"),
                 QStringLiteral("Błąd"));
        // The encoded bytes are compared as hex through cp1250Hex, which shows only the first
        // eight bytes.
        const auto bytes = toCp1250(QStringLiteral("Žluťoučký"));
        QVERIFY(bytes.has_value());
        QCOMPARE(QString::fromStdString(cp1250Hex(*bytes)), QStringLiteral("8e6c759d6f75e86b"));
    }

    void charactersOutsideTheCodePage() {
        // toCp1250 returns an empty optional as soon as a character has no byte in the code page.
        // toCp1250Lossy puts '?' in its place, or the byte given as its second argument.
        QVERIFY(!toCp1250(QStringLiteral("日本")).has_value());
        QCOMPARE(QString::fromStdString(toCp1250Lossy(QStringLiteral("a日b"))),
                 QStringLiteral("a?b"));
        QCOMPARE(QString::fromStdString(toCp1250Lossy(QStringLiteral("😀"), '_')),
                 QStringLiteral("_"));
    }

private:
    // Writes each byte as two lowercase hex digits, high nibble first, and stops after eight
    // bytes. For example, bytes 0xAB 0x01 give "ab01".
    static std::string cp1250Hex(const std::string& bytes) {
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (const unsigned char c : bytes.substr(0, 8)) {
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
        return out;
    }
};

} // namespace vorpanel

// The GUI-less main creates a QCoreApplication so an event loop exists. The moc include provides
// the meta-object for this Q_OBJECT class, which is defined in a .cpp file.
QTEST_GUILESS_MAIN(vorpanel::QtPlatformTest)
#include "qt_platform_test.moc"
