// The window itself: its layout and start-up, the settings file, loading and previewing a list (by
// dialog and by drop), the column roles, the painting of the grid, and the single instance.

#include "app/NativePath.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/window/WindowDriver.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace quorrel;

namespace {

// Whether another process holds the flock of file.
bool LockedByAnotherProcess(const QString& file) {
    // A file that cannot be opened, missing or not writable, counts as not locked, so polling
    // callers simply keep waiting until it appears.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // flock locks belong to the open file description, so a lock held through any other descriptor
    // blocks this non-blocking try. Any failure of flock, not only a conflict, is reported as
    // held.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd); // releases the lock this test may just have taken
    return held;
}

// Exact fills expected in the data cells of the columns given roles 1, 2 and 3, compared pixel for
// pixel against the grabbed grid.
const QRgb kTeal = qRgb(0, 128, 128);
const QRgb kPurple = qRgb(128, 0, 128);
const QRgb kOlive = qRgb(128, 128, 0);

} // namespace

// init builds a fresh driver and cleanup drops it, so no window, file or dialog answer carries
// over from one test function, or from one data row, to the next.
class MainFormTest : public QObject {
    Q_OBJECT

private:
    // Owns the window under test, its data folder and the recorded dialog requests and messages;
    // replaced for every test function and data row.
    std::unique_ptr<test::WindowDriver> driver_;

    // Writes the bytes into the driver's data folder under the given name and opens the returned
    // path exactly as a chosen or dropped file would be, but without any dialog.
    void Load(const QString& name, const QByteArray& bytes) {
        driver_->Window().OpenListFile(driver_->WriteFile(name, bytes));
    }

    // The colour painted near the right end of a data cell, away from its text.
    QRgb PaintedCellColour(int column, int row) const {
        // grab() images the whole table, headers included, so viewport points must be mapped into
        // grid coordinates before reading a pixel.
        const QImage image = driver_->Grid()->grab().toImage();
        const QRect cell = driver_->Grid()->visualRect(driver_->Grid()->model()->index(row - 1, column));
        // Three pixels in from the right edge at mid height, where short cell text does not reach,
        // so the pixel shows the cell's fill.
        const QPoint inViewport(cell.right() - 3, cell.center().y());
        return image.pixel(driver_->Grid()->viewport()->mapTo(driver_->Grid(), inViewport));
    }

    // These controls follow the load state together. btnCancel, btnSelFile, chkRowHeader and
    // btnImport follow other rules and are checked one by one. QVERIFY2 names the control that
    // failed.
    void ExpectControls(bool ready) {
        for (const char* name : {"sGrid",
                                 "grpCell",
                                 "rdoCell0",
                                 "rdoCell1",
                                 "rdoCell2",
                                 "rdoCell3",
                                 "lblCell1",
                                 "lblCell2",
                                 "lblCell3",
                                 "lblCellText0",
                                 "lblCellText1",
                                 "lblCellText2",
                                 "lblCellText3",
                                 "lblConfCell",
                                 "btnAction"})
            QVERIFY2(driver_->Control(name)->isEnabled() == ready, name);
    }

private slots:
    void init() { driver_ = std::make_unique<test::WindowDriver>(); }
    void cleanup() { driver_.reset(); }

    // A null QRect() or QString() in a row skips that check. An empty literal "" is not null, so
    // it still requires the shown text to be empty. rdoCell0 and the other controls inside grpCell
    // are given in the group's coordinates.
    void layoutAndInitialState_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("lblBaseFile") << "lblBaseFile" << QRect(10, 12, 111, 12)
                                     << "リストファイルの選択 :" << true;
        QTest::newRow("txtFileName") << "txtFileName" << QRect(8, 27, 283, 20) << "" << true;
        QTest::newRow("btnSelFile") << "btnSelFile" << QRect(292, 25, 26, 22) << "..." << true;
        QTest::newRow("chkRowHeader")
            << "chkRowHeader" << QRect(351, 28, 145, 17) << "1行目をヘッダーとする" << true;
        QTest::newRow("sGrid") << "sGrid" << QRect(8, 56, 492, 210) << "" << false;
        QTest::newRow("grpCell") << "grpCell" << QRect(8, 278, 492, 42) << "" << false;
        QTest::newRow("rdoCell0") << "rdoCell0" << QRect(111, 12, 16, 22) << "" << false;
        QTest::newRow("rdoCell3") << "rdoCell3" << QRect(390, 12, 16, 22) << "" << false;
        QTest::newRow("lblCell2") << "lblCell2" << QRect(312, 16, 16, 12) << "　　" << false;
        QTest::newRow("lblCellText1") << "lblCellText1" << QRect() << " 企業名" << false;
        QTest::newRow("lblCellText3") << "lblCellText3" << QRect() << " 法人番号" << false;
        QTest::newRow("btnAction") << "btnAction" << QRect(8, 332, 98, 35) << "取得開始 (&R)" << false;
        QTest::newRow("btnCancel") << "btnCancel" << QRect(107, 332, 98, 35) << "キャンセル (&C)" << false;
        QTest::newRow("lblMsg1") << "lblMsg1" << QRect(222, 333, 271, 12)
                                 << "※関連付け設定は、お持ちのリストファイルを選択後、" << true;
        QTest::newRow("lblMsg2") << "lblMsg2" << QRect(234, 352, 240, 12)
                                 << "セルのタイトル列をクリックすることで行えます。" << true;
        // The row of the local data, between the status line and the progress bar, which stays docked
        // at the bottom of a window 28 pixels taller. Without local data the check box is off.
        QTest::newRow("chkOffline") << "chkOffline" << QRect(8, 396, 137, 19) << "ローカルデータで照会"
                                    << false;
        // With no local data imported, this label says so, while chkOffline beside it stays
        // disabled.
        QTest::newRow("lblIndexDate")
            << "lblIndexDate" << QRect(149, 399, 104, 12) << "ローカルデータなし" << true;
        QTest::newRow("btnImport") << "btnImport" << QRect(257, 394, 80, 22) << "データ取込…" << true;
        // 419 plus 16 puts the bar's bottom at 435, the fixed window height checked in
        // windowAfterStartup. Its text is not checked.
        QTest::newRow("prgBar") << "prgBar" << QRect(0, 419, 507, 16) << QString() << true;
    }
    void layoutAndInitialState() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QVERIFY(driver_->StartWindow());
        auto* control = driver_->Window().findChild<QWidget*>(name);
        QVERIFY(control);
        // QRect() has zero width and height and so is null; the two caption labels are placed at
        // run time and only their text is compared.
        if (!geometry.isNull())
            QCOMPARE(control->geometry(), geometry);
        // Widgets without a "text" property, such as the grid and the group, give an invalid
        // QVariant. Its toString() is empty, which is what the "" rows expect.
        const QVariant shown = control->property("text");
        if (!text.isNull())
            QCOMPARE(shown.toString(), text);
        QCOMPARE(control->isEnabled(), enabled);
    }

    void windowAfterStartup() {
        QVERIFY(driver_->StartWindow());
        QCOMPARE(driver_->Window().windowTitle(), QString("Quorrel"));
        QCOMPARE(driver_->Window().size(), QSize(507, 435));
        // Equal minimum and maximum sizes fix the window at 507 by 435, and the maximize button is
        // absent as well.
        QCOMPARE(driver_->Window().minimumSize(), driver_->Window().maximumSize());
        QVERIFY(!(driver_->Window().windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(driver_->Window().windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(driver_->Window().windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(driver_->Window().geometry().topLeft(), QPoint(0, 0));
        QVERIFY(driver_->Window().acceptDrops());
        // The default data folder holds the database, so start-up shows no message.
        QVERIFY(driver_->Window().DatabaseFound());
        QVERIFY(driver_->dialogs.messages.empty());

        QCOMPARE(QFontInfo(driver_->Window().font()).pixelSize(), 12);
        // Either of two Japanese Gothic families passes, whichever is installed. The file name box
        // uses the fixed-pitch family of the same pair.
        QVERIFY(QStringList({"ＭＳ Ｐゴシック", "IPAPGothic"})
                    .contains(QFontInfo(driver_->Window().font()).family()));
        QVERIFY(QStringList({"ＭＳ ゴシック", "IPAGothic"})
                    .contains(QFontInfo(driver_->Control<QLineEdit>("txtFileName")->font()).family()));
        QCOMPARE(QFontInfo(driver_->Grid()->font()).pixelSize(), 13);

        QVERIFY(driver_->Control<QCheckBox>("chkRowHeader")->isChecked());
        QVERIFY(driver_->Control<QRadioButton>("rdoCell0")->isChecked());
        QVERIFY(driver_->Control<QLineEdit>("txtFileName")->isReadOnly());
        // The empty grid has 8 columns of 60 pixels and 2 rows: the title row and one blank line.
        // -1 in CellColumns means that role has no column.
        QCOMPARE(driver_->Grid()->columnCount(), 8);
        QCOMPARE(driver_->Window().GridRowCount(), 2);
        QCOMPARE(driver_->TitleRow()->sectionSize(0), 60);
        QCOMPARE(driver_->Grid()->rowHeight(0), 20);
        QCOMPARE(driver_->TitleRow()->height(), 20);
        QCOMPARE(driver_->Window().CellText(0, 0), QString());
        QCOMPARE(driver_->Window().CellColumns(), (std::array<std::int32_t, 3>{-1, -1, -1}));
        const auto* status = driver_->Control<QLabel>("lblStatus");
        // right() is inclusive, so adding 1 gives the pixel just past the label, 494.
        QCOMPARE(status->geometry().right() + 1, 494);
        // At start-up the status line holds three full-width spaces; cmEmpty later clears it to an
        // empty string.
        QCOMPARE(status->text(), QString("　　　"));

        // The keyboard visits the controls in this order.
        const QStringList expected{"txtFileName",
                                   "btnSelFile",
                                   "chkRowHeader",
                                   "sGrid",
                                   "rdoCell0",
                                   "btnAction",
                                   "btnCancel",
                                   "chkOffline",
                                   "btnImport"};
        // Walks the focus chain from txtFileName. Each listed name is recorded on its first visit
        // and every other widget is skipped, so only the relative order of the listed controls is
        // compared. The walk stops when the chain wraps back to the start.
        QStringList order;
        for (QWidget* w = driver_->Control<QWidget>("txtFileName"); order.size() < 10;
             w = w->nextInFocusChain()) {
            const QString name = w->objectName();
            if (expected.contains(name) && !order.contains(name))
                order << name;
            if (w->nextInFocusChain() == driver_->Control<QWidget>("txtFileName"))
                break;
        }
        QCOMPARE(order, expected);
    }

    void controlModes() {
        QVERIFY(driver_->StartWindow());
        // A header line plus one data line is enough to make the window ready.
        Load("list.csv", "a,b,c\r\n1,2,3\r\n");
        ExpectControls(true);
        // In the ready mode only the cancel button of the run controls stays disabled.
        QVERIFY(!driver_->Control<QPushButton>("btnCancel")->isEnabled());

        // cmRunning turns off the loaded controls, the file choice, the header box and the import,
        // and turns on cancel.
        driver_->Window().SetControlMode(cmRunning);
        ExpectControls(false);
        QVERIFY(driver_->Control<QPushButton>("btnCancel")->isEnabled());
        QVERIFY(!driver_->Control<QCheckBox>("chkRowHeader")->isEnabled());
        QVERIFY(!driver_->Control<QPushButton>("btnSelFile")->isEnabled());
        QCOMPARE(driver_->Grid()->columnCount(), 3); // only cmEmpty resets the grid
        QVERIFY(!driver_->Control<QPushButton>("btnImport")->isEnabled());

        // An import of the local data disables what a run does, and the run's start as well.
        driver_->Window().SetControlMode(cmReady);
        QVERIFY(driver_->Control<QPushButton>("btnImport")->isEnabled());
        driver_->Window().SetControlMode(cmImporting);
        ExpectControls(false);
        QVERIFY(driver_->Control<QPushButton>("btnCancel")->isEnabled());
        QVERIFY(!driver_->Control<QCheckBox>("chkRowHeader")->isEnabled());
        QVERIFY(!driver_->Control<QPushButton>("btnSelFile")->isEnabled());
        QVERIFY(!driver_->Control<QPushButton>("btnImport")->isEnabled());
        QCOMPARE(driver_->Grid()->columnCount(), 3);

        driver_->Window().SetControlMode(static_cast<TControlMode>(7)); // not a mode: nothing changes
        QVERIFY(driver_->Control<QPushButton>("btnCancel")->isEnabled());

        // The bar is set beforehand so that resetting it to 0 can be seen.
        driver_->Control<QProgressBar>("prgBar")->setValue(40);
        // cmEmpty clears the progress, the status text and the grid back to 8 blank columns in 2
        // rows, but leaves btnCancel as cmImporting set it.
        driver_->Window().SetControlMode(cmEmpty);
        ExpectControls(false);
        QVERIFY(driver_->Control<QPushButton>("btnCancel")->isEnabled()); // unchanged by cmEmpty
        QCOMPARE(driver_->Control<QProgressBar>("prgBar")->value(), 0);
        QCOMPARE(driver_->Control<QLabel>("lblStatus")->text(), QString());
        QCOMPARE(driver_->Grid()->columnCount(), 8);
        QCOMPARE(driver_->Window().GridRowCount(), 2);
        QCOMPARE(driver_->TitleRow()->sectionSize(2), 60);
        QCOMPARE(driver_->Window().CellText(0, 1), QString());
        QCOMPARE(driver_->Window().CellText(1, 0), QString());
    }

    void missingDatabaseEndsWithoutSettings() {
        // The database is removed before the window is built, so the window finds none while
        // starting.
        QVERIFY(QFile::remove(driver_->DataFile("qrl_data.db")));
        driver_->MakeWindow();
        QVERIFY(!driver_->Window().DatabaseFound());
        // The start-up message arrives once the window is up; the program then ends its event loop.
        QEventLoop loop;
        bool timedOut = false;
        QTimer::singleShot(10000, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        driver_->Window().show();
        loop.exec();
        QVERIFY(!timedOut);
        QCOMPARE(driver_->dialogs.messages.size(), std::size_t(1));
        const auto& message = driver_->dialogs.messages.front();
        QCOMPARE(message.text, QString("DBファイルの設定が正しくありません。\n管理者に確認してください。"));
        QCOMPARE(message.caption, QString("設定エラー"));
        QCOMPARE(message.icon, QMessageBox::Information);
        QCOMPARE(message.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // A start that failed on the database writes no settings file when the window is
        // destroyed.
        driver_->DestroyWindow();
        QVERIFY(!QFile::exists(driver_->DataFile("qrl.ini")));
    }

    // SetHeader turns the header box off only for a number equal to zero, written in decimal or as
    // 0x0. Any other number turns it on. Text, a missing key, a key in another section or no file
    // leave the default, on. Section and key names match in any case, and both CRLF and LF line
    // endings are read.
    void settingsRead_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("checked");
        QTest::newRow("0") << QByteArray("[Config]\r\nSetHeader=0\r\n") << false;
        QTest::newRow("0x0") << QByteArray("[Config]\nSetHeader=0x0\n") << false;
        QTest::newRow("1") << QByteArray("[Config]\nSetHeader=1\n") << true;
        QTest::newRow("other number") << QByteArray("[Config]\nSetHeader=-2\n") << true;
        QTest::newRow("names in other case") << QByteArray("[CONFIG]\nsetheader=0\n") << false;
        QTest::newRow("not a number") << QByteArray("[Config]\nSetHeader=no\n") << true;
        QTest::newRow("missing key") << QByteArray("[Config]\nOther=0\n") << true;
        QTest::newRow("key of another section") << QByteArray("[Other]\nSetHeader=0\n") << true;
        QTest::newRow("no file") << QByteArray() << true;
    }
    void settingsRead() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, checked);
        // A null QByteArray() writes no file at all; an empty but non-null array would write an
        // empty one.
        if (!ini.isNull())
            driver_->WriteFile("qrl.ini", ini);
        QVERIFY(driver_->StartWindow());
        QCOMPARE(driver_->Control<QCheckBox>("chkRowHeader")->isChecked(), checked);
    }

    void settingsWrittenOnClose() {
        QVERIFY(driver_->StartWindow());
        // Without a settings file, closing creates one with LF endings, holding the header state
        // and Offline=0 for the unchecked local data box.
        QVERIFY(driver_->Window().close());
        QCOMPARE(driver_->ReadFile(driver_->DataFile("qrl.ini")),
                 QByteArray("[Config]\nSetHeader=1\nOffline=0\n"));

        // Comments, other sections, unknown keys and CRLF endings survive the rewrite. SetHeader
        // is changed in place and Offline, which was missing, is added at the end of [Config].
        driver_->WriteFile("qrl.ini", "; kept\r\n[Other]\r\nA = x\r\n[Config]\r\nSetHeader=1\r\nMore=2\r\n");
        QVERIFY(driver_->StartWindow());
        // The file says 1, so the box starts checked and this click unchecks it, which is why 0 is
        // written.
        driver_->Control<QCheckBox>("chkRowHeader")->click();
        QVERIFY(driver_->Window().close());
        QCOMPARE(
            driver_->ReadFile(driver_->DataFile("qrl.ini")),
            QByteArray("; kept\r\n[Other]\r\nA = x\r\n[Config]\r\nSetHeader=0\r\nMore=2\r\nOffline=0\r\n"));
    }

    void settingsWriteFailureStillCloses() {
        // The write fails on a folder of that name, yet close() still returns true and no message
        // is shown.
        QVERIFY(QDir(driver_->DataFolder()).mkdir("qrl.ini")); // a folder where the file should be
        QVERIFY(driver_->StartWindow());
        QVERIFY(driver_->Window().close());
        QVERIFY(driver_->dialogs.messages.empty());
    }

    void loadByDialog() {
        QVERIFY(driver_->StartWindow());
        driver_->WriteFile("list.csv", "name,address\r\nACME,Tokyo\r\n");
        // The driver answers the next open dialog with this list; an empty list stands for a
        // cancelled dialog.
        driver_->dialogs.openAnswer = {driver_->DataFile("list.csv")};
        QTest::mouseClick(driver_->Control<QPushButton>("btnSelFile"), Qt::LeftButton);
        QCOMPARE(driver_->dialogs.openRequests.size(), std::size_t(1));
        // The request carries a title, a CSV filter and no proposed name.
        QCOMPARE(driver_->dialogs.openRequests[0].title,
                 QString("電話番号記載のリストファイルを選択してください"));
        QCOMPARE(driver_->dialogs.openRequests[0].filter, QString("CSVファイル (*.csv)"));
        QCOMPARE(driver_->dialogs.openRequests[0].proposedName, QString());
        QCOMPARE(driver_->Control<QLineEdit>("txtFileName")->text(), driver_->DataFile("list.csv"));
        // The header line stays in the preview: row 1 shows "name,address" and row 2 shows ACME.
        QCOMPARE(driver_->Window().CellText(0, 2), QString("ACME"));
        QVERIFY(driver_->Control<QPushButton>("btnAction")->isEnabled());

        // A cancelled dialog changes nothing.
        driver_->dialogs.openAnswer.clear();
        QTest::mouseClick(driver_->Control<QPushButton>("btnSelFile"), Qt::LeftButton);
        QCOMPARE(driver_->dialogs.openRequests.size(), std::size_t(2));
        QCOMPARE(driver_->Control<QLineEdit>("txtFileName")->text(), driver_->DataFile("list.csv"));
        QCOMPARE(driver_->Window().CellText(1, 2), QString("Tokyo"));
        QVERIFY(driver_->dialogs.messages.empty());
    }

    void loadByDrop() {
        QVERIFY(driver_->StartWindow());
        driver_->WriteFile("first.CSV", "x,y\r\n");
        driver_->WriteFile("second.csv", "p,q,r\r\n");
        driver_->WriteFile("notes.txt", "u,v\r\n");
        // Maps the names to paths in the data folder and returns whether the window took the drop.
        const auto drop = [this](const QStringList& names) {
            QStringList files;
            for (const auto& name : names)
                files << driver_->DataFile(name);
            return driver_->Drop(files);
        };

        // Only the first file counts; upper-case CSV is a list file; no dialog is shown.
        QVERIFY(drop({"first.CSV", "second.csv"}));
        QCOMPARE(driver_->Control<QLineEdit>("txtFileName")->text(), driver_->DataFile("first.CSV"));
        QCOMPARE(driver_->Grid()->columnCount(), 2);
        QCOMPARE(driver_->Window().CellText(1, 1), QString("y"));
        QVERIFY(driver_->dialogs.openRequests.empty());

        // A file that is not a list file loads nothing and leaves the shown file named in the box.
        drop({"notes.txt"});
        QCOMPARE(driver_->Control<QLineEdit>("txtFileName")->text(), driver_->DataFile("first.CSV"));
        QCOMPARE(driver_->Window().CellText(1, 1), QString("y"));
        // first.CSV holds only a header line with the header box on, so the action button stays
        // off, as it was before the drop.
        QVERIFY(driver_->Control<QPushButton>("btnAction")->isEnabled() == false); // header only, as before
        QVERIFY(driver_->dialogs.messages.empty());

        // While drops are switched off (a run is active) nothing is taken.
        driver_->Window().SetAcceptDroppedFiles(false);
        // The refused drop returns false and the grid keeps first.CSV's 2 columns.
        QVERIFY(!drop({"second.csv"}));
        QCOMPARE(driver_->Grid()->columnCount(), 2);
        driver_->Window().SetAcceptDroppedFiles(true);
        drop({"second.csv"});
        QCOMPARE(driver_->Grid()->columnCount(), 3);
    }

    void unreadableFileKeepsTheShownFile() {
        QVERIFY(driver_->StartWindow());
        Load("good.csv", "a,b\r\nc,d\r\n");
        // Column 1 gets role 1 before the failed open, so the test can show that the roles survive
        // it.
        driver_->SelectRole(1);
        driver_->ClickTitle(1);
        driver_->Window().OpenListFile(driver_->DataFile("missing.csv"));
        QCOMPARE(driver_->dialogs.messages.size(), std::size_t(1));
        QCOMPARE(driver_->dialogs.messages[0].text, QString("選択したファイルを開けませんでした。"));
        QCOMPARE(driver_->dialogs.messages[0].caption, QString("Error"));
        QCOMPARE(driver_->dialogs.messages[0].icon, QMessageBox::Information);
        QCOMPARE(driver_->Control<QLineEdit>("txtFileName")->text(), driver_->DataFile("good.csv"));
        QCOMPARE(driver_->Window().CellText(0, 2), QString("c"));
        // Index 0 of CellColumns is role 1; it still points at column 1.
        QCOMPARE(driver_->Window().CellColumns()[0], 1);
        QVERIFY(driver_->Control<QPushButton>("btnAction")->isEnabled());

        // With nothing shown yet, the box goes back to empty.
        driver_->MakeWindow();
        driver_->Window().OpenListFile(driver_->DataFile("missing.csv"));
        QCOMPARE(driver_->Control<QLineEdit>("txtFileName")->text(), QString());
    }

    void listThatIsAPipe() {
        QVERIFY(driver_->StartWindow());
        Load("good.csv", "a,b\r\nc,d\r\n");
        // A FIFO created with mode 0600 in the data folder. Nothing ever writes to it, so a
        // blocking open of it would hang.
        QVERIFY(::mkfifo(QFile::encodeName(driver_->DataFile("pipe.csv")).constData(), 0600) == 0);
        driver_->Window().OpenListFile(
            driver_->DataFile("pipe.csv")); // returns at once: no writer is waited for
        // The pipe is refused with the same message as a missing file, and the earlier list stays
        // shown.
        QCOMPARE(driver_->dialogs.messages.size(), std::size_t(1));
        QCOMPARE(driver_->dialogs.messages[0].text, QString("選択したファイルを開けませんでした。"));
        QCOMPARE(driver_->Control<QLineEdit>("txtFileName")->text(), driver_->DataFile("good.csv"));
        QCOMPARE(driver_->Window().CellText(0, 2), QString("c"));
    }

    // A NUL byte ends the list: the preview says so when its lines hold one.
    void nulByteEndsTheList() {
        QVERIFY(driver_->StartWindow());
        Load("nul.csv", QByteArray("a,b\r\nc,d\r\ne\0f\r\ng,h\r\n", 20));
        QCOMPARE(driver_->dialogs.messages.size(), std::size_t(1));
        const auto& message = driver_->dialogs.messages[0];
        QCOMPARE(message.text,
                 QString("選択したファイルの3行目にNUL文字（0x00）があります。\n"
                         "この文字より後ろの内容は読み込まれません。"));
        QCOMPARE(message.caption, QString("注意"));
        QCOMPARE(message.icon, QMessageBox::Information);
        QCOMPARE(driver_->Window().GridRowCount(), 4);
        QCOMPARE(driver_->Window().CellText(0, 3), QString("e"));
        QVERIFY(driver_->Control<QPushButton>("btnAction")->isEnabled());

        // Beyond the lines the preview reads, only a run sees it.
        driver_->dialogs.messages.clear();
        Load("late.csv", QByteArray("a\r\n").repeated(12) + QByteArray("b\0c\r\n", 5));
        QVERIFY(driver_->dialogs.messages.empty());
    }

    void unusableFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("only empty lines") << QByteArray("\r\n\r\n\n\r");
    }
    void unusableFile() {
        QFETCH(QByteArray, content);
        QVERIFY(driver_->StartWindow());
        // A 10-column list and role 2 selected first, so the reset that follows the failed load
        // can be seen on both.
        Load("good.csv", "a,b,c,d,e,f,g,h,i,j\r\n1\r\n");
        driver_->Control<QRadioButton>("rdoCell2")->setChecked(true);
        Load("unusable.csv", content);
        QCOMPARE(driver_->dialogs.messages.size(), std::size_t(1));
        QCOMPARE(driver_->dialogs.messages[0].text,
                 QString("選択したファイルはリストファイルとして使用できません。"));
        QCOMPARE(driver_->dialogs.messages[0].caption, QString("Error"));
        ExpectControls(false);
        QCOMPARE(driver_->Grid()->columnCount(), 8);
        QCOMPARE(driver_->Window().GridRowCount(), 2);
        for (int column = 0; column < 8; ++column) {
            QCOMPARE(driver_->Window().CellText(column, 0), QString());
            QCOMPARE(driver_->Window().CellText(column, 1), QString());
        }
        // After an unusable file the role choice falls back to role 0.
        QVERIFY(driver_->Control<QRadioButton>("rdoCell0")->isChecked());
    }

    void oneHeaderLine() {
        QVERIFY(driver_->StartWindow());
        Load("header.csv", "会社名,住所\r\n");
        QCOMPARE(driver_->Grid()->columnCount(), 2);
        QCOMPARE(driver_->Window().GridRowCount(), 2);
        // Row 0 of the grid is the title row, with the 3-digit column numbers in brackets; file
        // lines start at row 1.
        QCOMPARE(driver_->Window().CellText(0, 0), QString("【000】"));
        QCOMPARE(driver_->Window().CellText(1, 0), QString("【001】"));
        // Two columns share 486 pixels, 243 each.
        QCOMPARE(driver_->TitleRow()->sectionSize(0), 243);
        QVERIFY(driver_->Grid()->isEnabled());
        QVERIFY(!driver_->Control<QPushButton>("btnAction")->isEnabled());
        // Unchecking the box turns the single line into data, which is enough to start a run;
        // checking it again takes that away.
        driver_->Control<QCheckBox>("chkRowHeader")->click();
        QVERIFY(driver_->Control<QPushButton>("btnAction")->isEnabled());
        driver_->Control<QCheckBox>("chkRowHeader")->click();
        QVERIFY(!driver_->Control<QPushButton>("btnAction")->isEnabled());
    }

    void twentyLinesWithAWideTenth() {
        QVERIFY(driver_->StartWindow());
        QByteArray content;
        for (int line = 1; line <= 20; ++line)
            content += line == 10 ? QByteArray("1,2,3,4,5,6,7,8,9,10,11,12\r\n")
                                  : QString("L%1,b,c\r\n").arg(line).toLatin1();
        Load("twenty.csv", content);
        QCOMPARE(driver_->Grid()->columnCount(), 12);
        QCOMPARE(driver_->Window().GridRowCount(), 9);
        for (int column = 0; column < 12; ++column)
            QCOMPARE(driver_->TitleRow()->sectionSize(column), 60);
        QCOMPARE(driver_->Window().CellText(11, 0), QString("【011】"));
        QCOMPARE(driver_->Window().CellText(0, 1), QString("L1"));
        QCOMPARE(driver_->Window().CellText(0, 8), QString("L8"));
        QVERIFY(driver_->Control<QPushButton>("btnAction")->isEnabled());
    }

    void columnWidthsFollowTheColumnCount() {
        QVERIFY(driver_->StartWindow());
        // The width is 486 divided by the column count, rounded down, and never below 60. For
        // example 486 / 7 is 69, and 486 / 8 is 60.75, which gives 60.
        const int widths[] = {486, 243, 162, 121, 97, 81, 69, 60};
        for (int columns = 1; columns <= 8; ++columns) {
            // n−1 commas give a header line of n empty fields, followed by one data line.
            Load(QString("w%1.csv").arg(columns), QByteArray(",").repeated(columns - 1) + "\r\nx\r\n");
            QCOMPARE(driver_->Grid()->columnCount(), columns);
            for (int column = 0; column < columns; ++column)
                QCOMPARE(driver_->TitleRow()->sectionSize(column), widths[columns - 1]);
        }
    }

    void newFileLeavesNothingOfTheEarlierOne() {
        QVERIFY(driver_->StartWindow());
        // A 3 by 3 file, and then a ragged one, so that any leftover cells from the first would
        // show.
        Load("wide.csv", "h1,h2,h3\r\na,b,c\r\nd,e,f\r\n");
        Load("ragged.csv", "x,y,z\r\none\r\n");
        QCOMPARE(driver_->Window().CellText(0, 2), QString("one"));
        // The short line's missing fields are blank, not the e and f of the earlier file.
        QCOMPARE(driver_->Window().CellText(1, 2), QString());
        QCOMPARE(driver_->Window().CellText(2, 2), QString());
        QCOMPARE(driver_->Window().GridRowCount(), 3);
    }

    void textOfBothEncodingsAndQuotedFields() {
        QVERIFY(driver_->StartWindow());
        // Quoted fields keep their commas, doubled quotes become one quote, and a quote never
        // closed ends at the end of the line, giving "open".
        Load("utf8.csv", QString("会社,\"東京都千代田区1,2\",\"say \"\"hi\"\"\",\"open\r\n").toUtf8());
        QCOMPARE(driver_->Window().CellText(0, 1), QString("会社"));
        QCOMPARE(driver_->Window().CellText(1, 1), QString("東京都千代田区1,2"));
        QCOMPARE(driver_->Window().CellText(2, 1), QString("say \"hi\""));
        QCOMPARE(driver_->Window().CellText(3, 1), QString("open"));
        // cp932 bytes of "表示" followed by a field whose trail byte is 0x5C.
        Load("sjis.csv", QByteArray("\x95\x5c\x8e\xa6,\x83\x5c\x83\x74\x83\x67\r\n"));
        QCOMPARE(driver_->Window().CellText(0, 1), QString("表示"));
        QCOMPARE(driver_->Window().CellText(1, 1), QString("ソフト"));
    }

    void roleAssignment() {
        QVERIFY(driver_->StartWindow());
        // With the header box off, both lines are data lines.
        driver_->Control<QCheckBox>("chkRowHeader")->setChecked(false);
        Load("roles.csv", "a,b,c,d\r\ne,f,g,h\r\n");
        using Columns = std::array<std::int32_t, 3>;

        // Each step picks a role radio and then clicks a title. Role r is stored at CellColumns[r
        // − 1].
        driver_->SelectRole(1);
        driver_->ClickTitle(2);
        QCOMPARE(driver_->Window().CellColumns(), (Columns{2, -1, -1}));
        driver_->SelectRole(2);
        driver_->ClickTitle(2); // the column changes its role
        QCOMPARE(driver_->Window().CellColumns(), (Columns{-1, 2, -1}));
        driver_->SelectRole(1);
        driver_->ClickTitle(0);
        // Role 1 leaves column 0 when it is given to column 3, so each role holds at most one
        // column.
        driver_->ClickTitle(3); // the role moves
        QCOMPARE(driver_->Window().CellColumns(), (Columns{3, 2, -1}));
        driver_->SelectRole(3);
        driver_->ClickTitle(1);
        QCOMPARE(driver_->Window().CellColumns(), (Columns{3, 2, 1}));

        // A click on a data cell changes nothing.
        QTest::mouseClick(driver_->Grid()->viewport(),
                          Qt::LeftButton,
                          Qt::NoModifier,
                          driver_->Grid()->visualRect(driver_->Grid()->model()->index(0, 0)).center());
        QCOMPARE(driver_->Window().CellColumns(), (Columns{3, 2, 1}));

        driver_->SelectRole(0);
        driver_->ClickTitle(0); // no role there: nothing
        QCOMPARE(driver_->Window().CellColumns(), (Columns{3, 2, 1}));
        // Role 0 clears whatever role the clicked column has; here role 2 leaves column 2.
        driver_->ClickTitle(2);
        QCOMPARE(driver_->Window().CellColumns(), (Columns{3, -1, 1}));

        // A new file starts without roles.
        Load("roles.csv", "a,b,c,d\r\n");
        QCOMPARE(driver_->Window().CellColumns(), (Columns{-1, -1, -1}));
    }

    void labelsSelectTheirRole_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("radio");
        QTest::newRow("swatch 1") << u"lblCell1"_s << u"rdoCell1"_s;
        QTest::newRow("swatch 2") << u"lblCell2"_s << u"rdoCell2"_s;
        QTest::newRow("swatch 3") << u"lblCell3"_s << u"rdoCell3"_s;
        QTest::newRow("caption 3") << u"lblCellText3"_s << u"rdoCell3"_s;
        QTest::newRow("caption 2") << u"lblCellText2"_s << u"rdoCell2"_s;
        QTest::newRow("caption 1") << u"lblCellText1"_s << u"rdoCell1"_s;
        QTest::newRow("caption 0") << u"lblCellText0"_s << u"rdoCell0"_s;
    }
    void labelsSelectTheirRole() {
        QFETCH(QString, label);
        QFETCH(QString, radio);
        QVERIFY(driver_->StartWindow());
        Load("list.csv", "a,b\r\nc,d\r\n");
        // The starting radio is always a different one from the expected radio, so the click must
        // change the selection.
        driver_->Control<QRadioButton>(radio == "rdoCell0" ? "rdoCell2" : "rdoCell0")->setChecked(true);
        QTest::mouseClick(driver_->Window().findChild<QLabel*>(label), Qt::LeftButton);
        QVERIFY(driver_->Window().findChild<QRadioButton*>(radio)->isChecked());
    }

    void releaseAfterDraggingABorderAssigns() {
        QVERIFY(driver_->StartWindow());
        Load("list.csv", "a,b,c\r\nd,e,f\r\n");
        driver_->SelectRole(2);
        // The last pixel of column 0. Three columns share 486 pixels, so column 1 starts at 162
        // and the border pixel is 161.
        const int border = driver_->TitleRow()->sectionViewportPosition(1) - 1;
        const int y = driver_->TitleRow()->height() / 2;
        QTest::mousePress(driver_->TitleRow()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(border, y));
        QTest::mouseMove(driver_->TitleRow()->viewport(), QPoint(border - 40, y));
        QTest::mouseRelease(
            driver_->TitleRow()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(border - 40, y));
        // 162 minus 40 gives 122, so column 0 now covers pixels 0 to 121, the release point
        // included.
        QCOMPARE(driver_->TitleRow()->sectionSize(0), 162 - 40);
        // The pointer ends on the last pixel of the narrowed column 0.
        QCOMPARE(driver_->TitleRow()->logicalIndexAt(border - 40), 0);
        // Even after a border drag, role 2 lands on column 0.
        QCOMPARE(driver_->Window().CellColumns(), (std::array<std::int32_t, 3>{-1, 0, -1}));
    }

    void paintedColours() {
        QVERIFY(driver_->StartWindow());
        Load("colours.csv", "h,h,h,h\r\na,b,c,d\r\ne,f,g,h\r\n");
        driver_->SelectRole(1);
        driver_->ClickTitle(0);
        driver_->SelectRole(2);
        driver_->ClickTitle(1);
        driver_->SelectRole(3);
        driver_->ClickTitle(2);
        const QPalette& palette = driver_->Grid()->palette();
        const QRgb window3dLight = palette.color(QPalette::Active, QPalette::Midlight).rgb();
        const QRgb windowColour = palette.color(QPalette::Active, QPalette::Base).rgb();
        // Midlight and Base must differ, or the header shading could not be told from plain cells.
        QVERIFY(window3dLight != windowColour);

        // Data cells take their role's colour: column 0 has role 1, column 1 role 2, column 2 role
        // 3. Column 3 has no role and keeps the window colour.
        QCOMPARE(PaintedCellColour(0, 2), kTeal);
        QCOMPARE(PaintedCellColour(1, 3), kPurple);
        QCOMPARE(PaintedCellColour(2, 2), kOlive);
        QCOMPARE(PaintedCellColour(3, 2), windowColour);
        for (int column = 0; column < 4; ++column)
            QCOMPARE(PaintedCellColour(column, 1), window3dLight); // the header line, roles or not

        // The title row in the button colour.
        const QImage image = driver_->Grid()->grab().toImage();
        // Three pixels into column 1 of the title row, 4 pixels down.
        const QPoint title(driver_->TitleRow()->sectionViewportPosition(1) + 3, 4);
        QCOMPARE(image.pixel(driver_->TitleRow()->viewport()->mapTo(driver_->Grid(), title)),
                 palette.color(QPalette::Active, QPalette::Button).rgb());

        // White text on the role colour (anti-aliased, so near white).
        bool whiteText = false;
        const QImage cells = driver_->Grid()->grab().toImage();
        // Model row 0 is CellText row 1, the header line. Model row 1 is the first data line, in
        // role 1's teal column, scanned over its first 20 pixels for a bright text pixel.
        const QRect cell = driver_->Grid()->visualRect(driver_->Grid()->model()->index(1, 0));
        for (int x = cell.left(); x < cell.left() + 20; ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                whiteText |=
                    qGray(cells.pixel(driver_->Grid()->viewport()->mapTo(driver_->Grid(), QPoint(x, y)))) >
                    220;
        QVERIFY(whiteText);

        // The shading follows the check box.
        driver_->Control<QCheckBox>("chkRowHeader")->click();
        QCOMPARE(PaintedCellColour(0, 1), kTeal);
        QCOMPARE(PaintedCellColour(3, 1), windowColour);
    }

    void longTextEndsInAnEllipsis() {
        QVERIFY(driver_->StartWindow());
        // With the header box off, the single line is a data row, painted without header shading.
        driver_->Control<QCheckBox>("chkRowHeader")->setChecked(false);
        const QString longText = QString("株式会社").repeated(20);
        Load("long.csv", (QString("a,") + longText + "\r\n").toUtf8());
        // The model keeps the whole text; only the painting is cut short.
        QCOMPARE(driver_->Window().CellText(1, 1), longText);

        // The cell as it should look: the longest beginning of the text that fits with "…" after it,
        // painted on the cell's background in the cell's text area.
        const QRect cell = driver_->Grid()->visualRect(driver_->Grid()->model()->index(0, 1));
        // The text area is the cell inset by 2 pixels on every side, in the cell's own coordinates
        // starting at 0,0.
        const QRect textArea = QRect(QPoint(0, 0), cell.size()).adjusted(2, 2, -2, -2);
        const QFontMetrics metrics(driver_->Grid()->font());
        QString expected;
        // Searches from the full length downwards for the longest prefix that, followed by U+2026,
        // fits the text area width.
        for (qsizetype length = longText.size(); length > 0 && expected.isEmpty(); --length)
            if (metrics.horizontalAdvance(longText.left(length) + QChar(0x2026)) <= textArea.width())
                expected = longText.left(length) + QChar(0x2026);
        // The expected text must really be shortened, with at least one character before the
        // ellipsis.
        QVERIFY(expected.size() > 1 && expected.size() < longText.size());

        const QImage grabbed = driver_->Grid()->grab().toImage();
        // A reference cell drawn with the grid's font, base colour and text colour, which the
        // grabbed cell must match pixel for pixel.
        QImage painted(cell.size(), grabbed.format());
        painted.fill(driver_->Grid()->palette().color(QPalette::Active, QPalette::Base));
        QPainter painter(&painted);
        painter.setFont(driver_->Grid()->font());
        painter.setPen(driver_->Grid()->palette().color(QPalette::Active, QPalette::Text));
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, expected);
        painter.end();
        const QImage shown = grabbed.copy(
            QRect(driver_->Grid()->viewport()->mapTo(driver_->Grid(), cell.topLeft()), cell.size()));
        QCOMPARE(shown, painted);
    }

    void realMessageBoxesAreTopMost() {
        // The fields are the text, caption, icon, buttons and default button, in that order.
        const auto box = MakeMessageBox(nullptr,
                                        {"本当に？",
                                         "処理確認",
                                         QMessageBox::Question,
                                         QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No});
        QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(box->windowTitle(), QString("処理確認"));
        QCOMPARE(box->icon(), QMessageBox::Question);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
    }

    void secondInstanceEndsWithOne() {
        // A private runtime folder, so the instance lock lives there and no other running copy can
        // interfere.
        const test::TemporaryFolder runtimeDir;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", FromPath(runtimeDir.Path()));
        environment.insert("QUORREL_DB_DIR", driver_->DataFolder());
        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(QUORREL_BINARY, {});
        QVERIFY(first.waitForStarted());
        // Until the first one holds its lock, a second one could take it.
        QTRY_VERIFY_WITH_TIMEOUT(LockedByAnotherProcess(FromPath(runtimeDir / "Quorrel_to_csv.lock")), 10000);

        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(QUORREL_BINARY, {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        // The second copy ends normally with exit code 1 and prints nothing on standard output,
        // while the first keeps running.
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(second.readAllStandardOutput().isEmpty());
        QCOMPARE(first.state(), QProcess::Running);

        // The first copy is stopped explicitly, so it does not outlive the test.
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }

    // The window holds its data folder for its whole life: the batch tool on the same folder is
    // refused (exit 1) and says why, on another folder it runs beside the window.
    void theWindowHoldsItsDataFolder() {
        const test::TemporaryFolder runtimeDir;
        const test::TemporaryFolder otherFolder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", FromPath(runtimeDir.Path()));
        environment.insert("QUORREL_DB_DIR", driver_->DataFolder());
        QProcess window;
        window.setProcessEnvironment(environment);
        window.start(QUORREL_BINARY, {});
        QVERIFY(window.waitForStarted());
        // The window's hold on the data folder is a flock on qrl.lock inside it.
        QTRY_VERIFY_WITH_TIMEOUT(LockedByAnotherProcess(driver_->DataFile("qrl.lock")), 10000);

        // Runs the batch tool with --index-info on the given data folder, keeping the rest of the
        // window's environment, and returns its exit code and standard error. The wait's result is
        // not checked.
        const auto batch = [&environment](const QString& dataFolder) {
            QProcess cli;
            QProcessEnvironment cliEnvironment = environment;
            cliEnvironment.insert("QUORREL_DB_DIR", dataFolder);
            cli.setProcessEnvironment(cliEnvironment);
            cli.start(QUORREL_CLI, {"--index-info"});
            cli.waitForFinished(10000);
            return std::pair(cli.exitCode(), QString::fromUtf8(cli.readAllStandardError()));
        };
        const auto [sameCode, sameMessage] = batch(driver_->DataFolder());
        QCOMPARE(sameCode, 1);
        QVERIFY2(sameMessage.contains("is using the data folder " + driver_->DataFolder()),
                 qPrintable(sameMessage));
        const auto [otherCode, otherMessage] = batch(FromPath(otherFolder.Path()));
        // Exit 3 together with the no-index message shows that the tool got past the folder lock.
        QCOMPARE(otherCode, 3); // it ran: there is no index there
        QVERIFY2(otherMessage.contains("There is no index"), qPrintable(otherMessage));
        QCOMPARE(window.state(), QProcess::Running);

        window.terminate();
        QVERIFY(window.waitForFinished(10000));
        // Once the window process ends, its lock goes with it, which the poll waits for.
        QTRY_VERIFY_WITH_TIMEOUT(!LockedByAnotherProcess(driver_->DataFile("qrl.lock")), 10000);
    }
};

// QTEST_MAIN creates the application object and runs each private slot in turn. The moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
