// Taskbar progress as a dock sees it: the launcher signals on a private session bus.

#include "desktop/W7taskbar.h"
#include "tests/window/DockListener.h"

#include <QtTest>

using namespace quorrel;
using test::DockListener;

// Each slot starts its own DockListener on the session bus, and the unit's connection outlives a
// slot, so the slots depend on the order Qt Test runs them in, which is the order they are
// declared.
class TaskbarTest : public QObject {
    Q_OBJECT
private slots:
    // Runs first: the unit keeps its connection once it has one.
    void callsBeforeInitialisationReturnFalse() {
        // No InitializeTaskbarAPI has been called in this process yet, so both setters report
        // failure instead of sending anything.
        QVERIFY(!SetTaskbarProgressValue(1, 3));
        QVERIFY(!SetTaskbarProgressState(tbpsNone));
    }

    // Meant for a run without a session bus (window.TaskbarWithoutBus in CMakeLists.txt).
    void withoutSessionBusNothingIsShown() {
        // InitializeTaskbarAPI could succeed whenever a bus answers, so the slot skips rather than
        // fails in an ordinary run.
        if (QDBusConnection::sessionBus().isConnected())
            QSKIP("a session bus is reachable");
        QVERIFY(!InitializeTaskbarAPI());
        QVERIFY(!SetTaskbarProgressValue(1, 3));
        QVERIFY(!SetTaskbarProgressState(tbpsNone));
    }

    void threeRowRunShowsThirdsThenHides() {
        DockListener dock;
        QVERIFY(dock.connected);
        QVERIFY(InitializeTaskbarAPI());
        // A second initialisation also returns true, so calling it twice is allowed.
        QVERIFY(InitializeTaskbarAPI());

        // As the progress steps after each row and the end of the run clear it.
        QVERIFY(SetTaskbarProgressValue(1, 3));
        QVERIFY(SetTaskbarProgressValue(2, 3));
        QVERIFY(SetTaskbarProgressValue(3, 3));
        QVERIFY(SetTaskbarProgressState(tbpsNone));

        // The signals travel over the bus and arrive later, hence the waiting compare; four
        // updates are expected: three values and the one that hides the bar.
        QTRY_COMPARE(dock.updates.size(), 4);
        for (const QString& uri : dock.uris)
            QCOMPARE(uri, QStringLiteral("application://quorrel.desktop"));
        // Progress is completed divided by total, here 1/3, 2/3 and 3/3 = 1.0; QCOMPARE compares
        // doubles with a fuzzy tolerance.
        const double expected[] = {1.0 / 3.0, 2.0 / 3.0, 1.0};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(dock.updates[i].value("progress").toDouble(), expected[i]);
            QCOMPARE(dock.updates[i].value("progress-visible").toBool(), true);
        }
        QCOMPARE(dock.updates[3].value("progress-visible").toBool(), false);
        // The hiding update carries only the visibility, with no progress key at all.
        QVERIFY(!dock.updates[3].contains("progress"));
    }

    void stateSelectsVisibility_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("visible");
        QTest::newRow("none") << int(tbpsNone) << false;
        QTest::newRow("indeterminate") << int(tbpsIndeterminate) << true;
        QTest::newRow("normal") << int(tbpsNormal) << true;
        QTest::newRow("error") << int(tbpsError) << true;
        QTest::newRow("paused") << int(tbpsPaused) << true;
        // The value 7 is cast into the enumeration below; it hides the bar, just as none does.
        QTest::newRow("outside the enumeration") << 7 << false;
    }
    void stateSelectsVisibility() {
        QFETCH(int, state);
        QFETCH(bool, visible);
        DockListener dock;
        QVERIFY(dock.connected);
        QVERIFY(InitializeTaskbarAPI());
        QVERIFY(SetTaskbarProgressState(static_cast<TTaskBarProgressState>(state)));
        QTRY_COMPARE(dock.updates.size(), 1);
        QCOMPARE(dock.updates[0].value("progress-visible").toBool(), visible);
    }

    void valueStaysWithinRange_data() {
        QTest::addColumn<qint64>("completed");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("progress");
        // 0 of 0 gives 0 rather than a division by zero, 5 of 3 is clamped to 1, and -1 of 3 is
        // clamped to 0; 2^40 of 2^41 gives 0.5, which shows that totals beyond 32 bits are not cut
        // short.
        QTest::newRow("empty run") << qint64(0) << qint64(0) << 0.0;
        QTest::newRow("more than the total") << qint64(5) << qint64(3) << 1.0;
        QTest::newRow("negative") << qint64(-1) << qint64(3) << 0.0;
        QTest::newRow("beyond 32 bits") << (qint64(1) << 40) << (qint64(1) << 41) << 0.5;
    }
    void valueStaysWithinRange() {
        QFETCH(qint64, completed);
        QFETCH(qint64, total);
        QFETCH(double, progress);
        DockListener dock;
        QVERIFY(dock.connected);
        QVERIFY(InitializeTaskbarAPI());
        QVERIFY(SetTaskbarProgressValue(completed, total));
        QTRY_COMPARE(dock.updates.size(), 1);
        QCOMPARE(dock.updates[0].value("progress").toDouble(), progress);
    }
};

// Only a QCoreApplication is made, since these slots show no widgets.
QTEST_GUILESS_MAIN(TaskbarTest)
#include "TaskbarTest.moc"
