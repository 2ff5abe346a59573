// Takes the documentation's picture of a run in progress (docs/run.png): the demo list loaded, the
// three roles assigned and a run against the stand-in of the site two rows in, captured from the
// X server's screen. Usage: quorrel_run_screenshot <demo list, UTF-8> <png file>
// (run it on a virtual X server; it makes its own stand-in, CA and data folder).

#include "tests/support/StandInSite.h"
#include "tests/window/WindowDriver.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <demo list, UTF-8> <png file>\n", argv[0]);
        return 2;
    }
    quorrel::test::StandInSite site;
    qputenv("QUORREL_SITE_URL", QByteArray::fromStdString(site.BaseUrl()));
    qputenv("QUORREL_CA_BUNDLE", QByteArray::fromStdString(site.CaBundle().string()));

    QFile demo(QString::fromLocal8Bit(argv[1]));
    if (!demo.open(QIODevice::ReadOnly))
        return 1;
    quorrel::test::WindowDriver driver(QUORREL_TEST_REFDB);
    driver.dialogs.answer = [](const quorrel::MessageRequest&) { return QMessageBox::Yes; };
    const QString list = driver.WriteList("顧客リスト.csv", QString::fromUtf8(demo.readAll()));
    if (!driver.StartWindow() || !driver.LoadWithRoles(list, {0, 1, 2}))
        return 1;
    driver.ClickStart(driver.DataFile("法人番号抽出リスト.csv"));
    // Two rows done, however many the demo list holds.
    if (!QTest::qWaitFor([&driver] { return driver.Status().contains("より 2件/"); }, 60000))
        return 1;
    const bool saved = driver.SaveScreenshot(QString::fromLocal8Bit(argv[2]));

    // Cancel the rest (the answer is Yes) and let the worker end before the window goes.
    QTest::mouseClick(driver.Button("btnCancel"), Qt::LeftButton);
    const bool ended = QTest::qWaitFor([&driver] { return driver.Ready(); }, 60000);
    return saved && ended ? 0 : 1;
}
