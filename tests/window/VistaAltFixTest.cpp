// The accelerator repaint fix: watchers follow the application's windows, and a window that saw the
// user-interface state change is repainted once, at the next idle pass of the event loop.

#include "desktop/Vistaaltfixunit.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace quorrel;

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Lets the event loop wait for events, so that it goes idle, for the given time.
void RunEventLoopFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void SendUiStateChange(QWidget* form) {
    QEvent change(TVistaAltFix::UpdateUiStateEvent());
    QCoreApplication::sendEvent(form, &change);
}

struct ShownForm {
    ShownForm() : button(new QPushButton(QStringLiteral("取得開始 (&R)"), &form)) {
        // A control with a window of its own, as the platform's controls have.
        button->setAttribute(Qt::WA_NativeWindow);
        form.resize(200, 100);
        form.show();
    }
    QWidget form;
    QPushButton* button;
};

} // namespace

class VistaAltFixTest : public QObject {
    Q_OBJECT
private slots:
    void inertWhereThePlatformRepaintsItself() {
        ShownForm shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.form));
        TVistaAltFix fix(&shown.form);
        QVERIFY(!TVistaAltFix::VistaWithTheme());
        RunEventLoopFor(50);
        fix.ApplicationEventsIdle();
        QCOMPARE(fix.WatcherCount(), std::size_t(0));
    }

    void stateChangeRepaintsOnceAtNextIdle() {
        ShownForm shown;
        TVistaAltFix fix(nullptr, true);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.form));
        RunEventLoopFor(100);
        QVERIFY(fix.Watches(&shown.form));

        PaintCounter formPaints(&shown.form);
        PaintCounter buttonPaints(shown.button);
        RunEventLoopFor(100);
        QCOMPARE(formPaints.paints, 0); // idle passes alone repaint nothing

        SendUiStateChange(&shown.form);
        RunEventLoopFor(100);
        QCOMPARE(formPaints.paints, 1);
        QCOMPARE(buttonPaints.paints, 1);

        RunEventLoopFor(100);
        QCOMPARE(formPaints.paints, 1); // the mark was cleared

        SendUiStateChange(&shown.form);
        RunEventLoopFor(100);
        QCOMPARE(formPaints.paints, 2);
    }

    void otherEventsDoNotMarkTheWindow() {
        ShownForm shown;
        TVistaAltFix fix(nullptr, true);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.form));
        fix.ApplicationEventsIdle();
        RunEventLoopFor(100);
        PaintCounter formPaints(&shown.form);
        QTest::keyClick(&shown.form, Qt::Key_A);
        RunEventLoopFor(100);
        QCOMPARE(formPaints.paints, 0);
    }

    void watchersFollowTheWindows() {
        TVistaAltFix fix(nullptr, true);
        auto first = std::make_unique<QWidget>();
        fix.ApplicationEventsIdle();
        QVERIFY(fix.Watches(first.get()));
        const std::size_t withFirst = fix.WatcherCount();

        auto second = std::make_unique<QWidget>();
        QVERIFY(!fix.Watches(second.get()));
        fix.ApplicationEventsIdle();
        QVERIFY(fix.Watches(second.get()));
        QCOMPARE(fix.WatcherCount(), withFirst + 1);

        fix.ApplicationEventsIdle(); // no window twice
        QCOMPARE(fix.WatcherCount(), withFirst + 1);

        first.reset();
        fix.ApplicationEventsIdle();
        QCOMPARE(fix.WatcherCount(), withFirst);
        QVERIFY(fix.Watches(second.get()));

        // A state change that reaches a window just before it goes is harmless.
        SendUiStateChange(second.get());
        second.reset();
        fix.ApplicationEventsIdle();
        QCOMPARE(fix.WatcherCount(), withFirst - 1);
    }
};

QTEST_MAIN(VistaAltFixTest)
#include "VistaAltFixTest.moc"
