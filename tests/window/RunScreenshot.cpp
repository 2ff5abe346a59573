// Takes the documentation's picture of a run in progress (docs/run.png): the demo list loaded, the
// three roles assigned and a run against the stand-in of the site halfway through, captured from the
// X server's screen. Usage: quorrel_run_screenshot <demo list, UTF-8> <png file>
// (run it on a virtual X server; it makes its own stand-in, CA and db folder).

#include "app/AppDialogs.h"
#include "web/Cp932Text.h"
#include "app/MainForm.h"
#include "tests/support/StandInSite.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

// The user's answers: Yes to every question, the output in the given folder.
class DemoAnswers final : public quorrel::AppDialogs {
public:
    explicit DemoAnswers(QString output) : output_(std::move(output)) {}
    QMessageBox::StandardButton Message(QWidget*, const quorrel::MessageRequest&) override {
        return QMessageBox::Yes;
    }
    QString OpenFileName(QWidget*, const quorrel::FileDialogRequest&) override { return QString(); }
    QString SaveFileName(QWidget*, const quorrel::FileDialogRequest&) override { return output_; }

private:
    QString output_;
};

} // namespace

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
    QTemporaryDir dir;
    qputenv("QUORREL_DB_DIR", dir.path().toLocal8Bit());
    if (!QFile::copy(QUORREL_TEST_REFDB, dir.filePath("qrl_data.db")))
        return 1;

    QFile demo(QString::fromLocal8Bit(argv[1]));
    QFile list(dir.filePath("顧客リスト.csv"));
    if (!demo.open(QIODevice::ReadOnly) || !list.open(QIODevice::WriteOnly))
        return 1;
    list.write(QByteArray::fromStdString(quorrel::cp932::FromUtf8(demo.readAll().toStdString())));
    list.close();

    DemoAnswers answers(dir.filePath("法人番号抽出リスト.csv"));
    quorrel::AppDialogs::Replace(&answers);

    quorrel::TFrmMain window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QCoreApplication::sendPostedEvents(&window, quorrel::TFrmMain::UM_STARTUP);
    window.OpenListFile(list.fileName());

    auto* titles = window.findChild<QTableWidget*>("sGrid")->horizontalHeader();
    for (int role = 1; role <= 3; ++role) {
        QTest::mouseClick(window.findChild<QRadioButton*>(QString("rdoCell%1").arg(role)), Qt::LeftButton);
        const int column = role - 1;
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(titles->sectionViewportPosition(column) + 10, titles->height() / 2));
    }
    QTest::mouseClick(window.findChild<QPushButton*>("btnAction"), Qt::LeftButton);

    const auto* status = window.findChild<QLabel*>("lblStatus");
    if (!QTest::qWaitFor([status] { return status->text().contains("2件/5件"); }, 60000))
        return 1;
    QTest::qWait(200);
    const QRect frame = window.frameGeometry();
    const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const bool saved = shot.save(QString::fromLocal8Bit(argv[2]));

    // Cancel the rest (the answer is Yes) and let the worker end before the window goes.
    QTest::mouseClick(window.findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    const bool ended = QTest::qWaitFor(
        [&window] { return window.findChild<QPushButton*>("btnAction")->isEnabled(); }, 60000);
    quorrel::AppDialogs::Replace(nullptr);
    return saved && ended ? 0 : 1;
}
