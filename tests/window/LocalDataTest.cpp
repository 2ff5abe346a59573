// The window's local data: the check box and the date it shows, the import of the register's bulk
// files (by dialog and by drop, its progress, cancelling and closing during it, refused and invalid
// files), and runs against it, compared with the batch tool's. Runs under xvfb-run on a private session bus
// (dbus-run-session), so that the taskbar progress can be observed. The bulk files are small fictional ones
// made by the test.

#include "app/NativePath.h"
#include "base/Cp932Text.h"
#include "offline/BulkImport.h"
#include "tests/support/BulkFixture.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/window/DockListener.h"
#include "tests/window/WindowDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

using namespace quorrel;
namespace fs = std::filesystem;
using test::BulkLine;
using test::CorporateNumber;
using test::kCancelQuestionText;
using test::kCloseQuestionText;
using test::kCompletion;
using test::kConfirmNumbers;

namespace {

constexpr int kImportTimeout = 60000;

const QString kCancelled = "法人番号データの取込を中断しました。ローカルデータは元のままです。";
const QString kFailureLead = "法人番号データを取り込めませんでした。ローカルデータは元のままです。\n\n";
const QString kSource = "出典：国税庁法人番号公表サイト（国税庁）（https://www.houjin-bangou.nta.go.jp/）\n"
                        "国税庁の法人番号公表サイトのデータを加工して作成";

const std::string kMidori = CorporateNumber("000012050002");
const std::string kAozora = CorporateNumber("000012050003");
const std::string kSakura = CorporateNumber("000012050004");

// The register at the end of November: three corporations.
std::vector<BulkLine> FullLines() {
    return {
        {1, kMidori, "01", "株式会社みどり商事", "東京都", "千代田区", "丸の内１丁目１番１号", "13", "101"},
        {2, kAozora, "01", "あおぞら工業株式会社", "大阪府", "大阪市北区", "梅田２丁目２番２号", "27", "127"},
        {3, kSakura, "01", "有限会社さくら製作所", "北海道", "札幌市中央区", "北一条西３丁目", "01", "101"},
    };
}

// For the runs: the register of November with two namesakes in one ward.
std::vector<BulkLine> RunLines() {
    auto lines = FullLines();
    lines.push_back({4,
                     CorporateNumber("000012050006"),
                     "01",
                     "株式会社こだま企画",
                     "宮城県",
                     "仙台市青葉区",
                     "一番町１丁目",
                     "04",
                     "101"});
    lines.push_back({5,
                     CorporateNumber("000012050007"),
                     "01",
                     "株式会社こだま企画",
                     "宮城県",
                     "仙台市青葉区",
                     "国分町２丁目",
                     "04",
                     "101"});
    return lines;
}

// A day of December: a new corporation.
std::vector<BulkLine> DiffLines() {
    return {{1,
             CorporateNumber("000012050005"),
             "01",
             "合同会社ひかりデザイン",
             "神奈川県",
             "横浜市西区",
             "みなとみらい４丁目",
             "14",
             "103"}};
}

} // namespace

class LocalDataTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::WindowDriver> driver_;

    fs::path IndexFile() const { return driver_->DataPath("qrl_corp.db"); }
    QCheckBox* OfflineBox() const { return driver_->Control<QCheckBox>("chkOffline"); }
    QString IndexDate() const { return driver_->Control<QLabel>("lblIndexDate")->text(); }

    // A bulk zip as the register publishes it, in the test's folder.
    QString Zip(const QString& name, const std::vector<BulkLine>& lines) const {
        test::WriteBulkZip(driver_->DataPath(name), test::BulkText(lines));
        return driver_->DataFile(name);
    }
    // The index made the way the batch tool makes it, before the window starts.
    void MakeIndex(const QStringList& files) const {
        std::vector<fs::path> paths;
        for (const auto& file : files)
            paths.push_back(ToPath(file));
        ImportBulkFiles(paths, IndexFile(), {}, {});
    }
    // A full file large enough that an import of it is still reading when the test acts on it.
    QString LargeZip() const {
        return Zip("00_zenkoku_all_20261210.zip", test::Corporations(60000, 100000000001LL));
    }

    void LoadList() {
        driver_->Window().OpenListFile(driver_->WriteFile(
            "list.csv", "会社名,住所\r\n株式会社みどり商事,東京都千代田区丸の内一丁目1番1号\r\n"));
        QVERIFY(driver_->Button("btnAction")->isEnabled());
    }

    bool Importing() const {
        return driver_->Button("btnCancel")->isEnabled() && !driver_->Button("btnImport")->isEnabled();
    }

    // Right after an import has started: only Cancel can be used, drops are off, the cursor is busy.
    void ExpectImportMode() {
        QVERIFY(Importing());
        for (const char* name : {"btnSelFile",
                                 "chkRowHeader",
                                 "sGrid",
                                 "grpCell",
                                 "rdoCell1",
                                 "btnAction",
                                 "chkOffline",
                                 "btnImport"})
            QVERIFY2(!driver_->Control(name)->isEnabled(), name);
        QVERIFY(!driver_->Window().acceptDrops());
        QVERIFY(QGuiApplication::overrideCursor());
    }

    // Once the import has ended: the window is back where it was, not busy.
    void ExpectImportEnded(bool listShown) {
        QVERIFY(!driver_->Button("btnCancel")->isEnabled());
        QVERIFY(driver_->Button("btnImport")->isEnabled());
        QVERIFY(driver_->Button("btnSelFile")->isEnabled());
        QVERIFY(driver_->Control("chkRowHeader")->isEnabled());
        QCOMPARE(driver_->Button("btnAction")->isEnabled(), listShown);
        QCOMPARE(driver_->Control("sGrid")->isEnabled(), listShown);
        QVERIFY(driver_->Window().acceptDrops());
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(driver_->Status(), QString());
        QCOMPARE(driver_->Control<QProgressBar>("prgBar")->value(), 0);
    }

    void WaitForImportEnd() { QTRY_VERIFY_WITH_TIMEOUT(!Importing(), kImportTimeout); }

    // Drops LargeZip on a window whose local data is that of FullLines; question is answered Yes
    // when yes, else No. Returns the index file as it was before.
    QByteArray StartLargeImport(const QString& question, bool yes) {
        MakeIndex({Zip("00_zenkoku_all_20261130.zip", FullLines())});
        const QByteArray before = driver_->ReadFile(driver_->DataFile("qrl_corp.db"));
        const QString large = LargeZip();
        if (!driver_->StartWindow())
            qFatal("the window could not be shown");
        driver_->dialogs.answer = [question, yes](const MessageRequest& request) {
            return request.text == question ? (yes ? QMessageBox::Yes : QMessageBox::No)
                                            : QMessageBox::NoButton;
        };
        if (!driver_->Drop({large}))
            qFatal("the window took no drop");
        return before;
    }

    // The list of the runs, in cp932 as users' lists are: name, address and number columns.
    QString WriteRunList(const QString& name) const {
        const QString text = "会社名,住所,法人番号\r\n"
                             "株式会社みどり商事,東京都千代田区丸の内一丁目1番1号,\r\n"
                             "あおぞら工業(株),大阪府大阪市北区梅田二丁目2番2号,\r\n"
                             "株式会社こだま企画,宮城県仙台市青葉区一番町,\r\n"
                             "株式会社まぼろし,東京都千代田区,\r\n"
                             ",," +
                             QString::fromStdString(kSakura) + "\r\n,,1234567890123\r\n";
        return driver_->WriteList(name, text);
    }

    // The batch tool's offline output and report for the list, as {output, report}.
    QPair<QByteArray, QByteArray> BatchOffline(const QString& list) const {
        QProcess cli;
        cli.start(QUORREL_CLI,
                  {"--offline",
                   "--name-col",
                   "0",
                   "--address-col",
                   "1",
                   "--number-col",
                   "2",
                   "--report",
                   driver_->DataFile("batch_report.csv"),
                   list,
                   driver_->DataFile("batch.csv")});
        if (!cli.waitForFinished(kImportTimeout) || cli.exitCode() != 0)
            qWarning() << cli.readAllStandardError();
        return {driver_->ReadFile(driver_->DataFile("batch.csv")),
                driver_->ReadFile(driver_->DataFile("batch_report.csv"))};
    }

private slots:
    void initTestCase() {
        // No site at all: a run that asked it anything would end with the unreachable message.
        qputenv("QUORREL_SITE_URL", "https://127.0.0.1:9/");
    }

    void init() { driver_ = std::make_unique<test::WindowDriver>(QUORREL_TEST_REFDB); }
    void cleanup() {
        driver_.reset(); // the window stops an import that still runs
    }

    // What the window shows of the local data at start, and the setting it keeps.
    void checkBoxStates_data() {
        // none, full, diff (full and a later diff), interrupted (a diff import killed after it), broken
        QTest::addColumn<QString>("index");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("described");
        QTest::newRow("no index") << "none" << QByteArray("[Config]\nOffline=1\n") << "ローカルデータなし"
                                  << false << false << "ローカルデータがありません。";
        QTest::newRow("broken index")
            << "broken" << QByteArray("[Config]\nOffline=1\n") << "ローカルデータなし" << false << false
            << "ローカルデータを読み込めません。";
        QTest::newRow("full file, setting on")
            << "full" << QByteArray("[Config]\nOffline=1\n") << "2026-11-30 現在" << true << true
            << "2026-11-30 現在の法人番号データ（3法人）で照会します。";
        QTest::newRow("full file, setting off")
            << "full" << QByteArray("[Config]\nSetHeader=1\nOffline=0\n") << "2026-11-30 現在" << true
            << false << "2026-11-30 現在の法人番号データ（3法人）";
        QTest::newRow("full file, no settings file")
            << "full" << QByteArray() << "2026-11-30 現在" << true << false << "2026-11-30 現在";
        // The last diff brings the data up to its own day.
        QTest::newRow("full file and a diff")
            << "diff" << QByteArray("[Config]\nOffline=1\n") << "2026-12-02 現在" << true << true
            << "2026-12-02 現在の法人番号データ（4法人）";
        // What a killed import left is rolled back before the window reads the index.
        QTest::newRow("an import killed after a diff")
            << "interrupted" << QByteArray("[Config]\nOffline=1\n") << "2026-12-02 現在" << true << true
            << "2026-12-02 現在の法人番号データ（4法人）";
    }
    void checkBoxStates() {
        QFETCH(QString, index);
        QFETCH(QByteArray, ini);
        QFETCH(QString, date);
        QFETCH(bool, enabled);
        QFETCH(bool, checked);
        QFETCH(QString, described);
        if (index == "full" || index == "diff" || index == "interrupted")
            MakeIndex({Zip("00_zenkoku_all_20261130.zip", FullLines())});
        if (index == "diff" || index == "interrupted")
            MakeIndex({Zip("diff_20261202.zip", DiffLines())});
        if (index == "interrupted")
            test::LeaveAnInterruptedImport(IndexFile());
        if (index == "broken")
            test::WriteBytes(IndexFile(), "not an index");
        if (!ini.isNull())
            driver_->WriteFile("qrl.ini", ini);
        QVERIFY(driver_->StartWindow());
        QCOMPARE(IndexDate(), date);
        QCOMPARE(OfflineBox()->isEnabled(), enabled);
        QCOMPARE(OfflineBox()->isChecked(), checked);
        const QString toolTip = OfflineBox()->toolTip();
        QVERIFY2(toolTip.startsWith(described), qPrintable(toolTip));
        QVERIFY2(toolTip.endsWith(kSource), qPrintable(toolTip));
        QCOMPARE(driver_->Control("lblIndexDate")->toolTip(), toolTip);
        QVERIFY(driver_->dialogs.messages.empty());

        // Closing keeps the box's state beside SetHeader.
        QVERIFY(driver_->Window().close());
        QVERIFY(driver_->ReadFile(driver_->DataFile("qrl.ini"))
                    .contains(checked ? "\nOffline=1\n" : "\nOffline=0\n"));
    }

    void settingKeptFromRunToRun() {
        MakeIndex({Zip("00_zenkoku_all_20261130.zip", FullLines())});
        QVERIFY(driver_->StartWindow());
        QVERIFY(!OfflineBox()->isChecked());
        QTest::mouseClick(OfflineBox(), Qt::LeftButton);
        QVERIFY(driver_->Window().close());
        QCOMPARE(driver_->ReadFile(driver_->DataFile("qrl.ini")),
                 QByteArray("[Config]\nSetHeader=1\nOffline=1\n"));
        QVERIFY(driver_->StartWindow());
        QVERIFY(OfflineBox()->isChecked());
        QTest::mouseClick(OfflineBox(), Qt::LeftButton);
        QVERIFY(driver_->Window().close());
        QCOMPARE(driver_->ReadFile(driver_->DataFile("qrl.ini")),
                 QByteArray("[Config]\nSetHeader=1\nOffline=0\n"));
    }

    // No list shown yet: the button's dialog, the import's progress in the bar, the status line and
    // the taskbar, then the new date and a message with the number of corporations.
    void importByDialog() {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus (the test runs under dbus-run-session)");
        test::DockListener dock;
        QVERIFY(dock.connected);
        QVERIFY(driver_->StartWindow());
        QVERIFY(driver_->Window().TaskbarReady());
        QVERIFY(!OfflineBox()->isEnabled());
        auto* bar = driver_->Control<QProgressBar>("prgBar");
        QList<QPair<int, QString>> shown; // the bar's value with the status line of the moment
        connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
            if (bar->maximum() > 0)
                shown << qMakePair(value * 1000 / bar->maximum(), driver_->Status());
        });

        driver_->dialogs.openAnswer = {Zip("00_zenkoku_all_20261130.zip", FullLines())};
        QTest::mouseClick(driver_->Button("btnImport"), Qt::LeftButton);
        QCOMPARE(driver_->dialogs.openRequests.size(), std::size_t(1));
        QCOMPARE(driver_->dialogs.openRequests[0].filter, QString("法人番号データ (*.zip *.csv)"));
        QCOMPARE(driver_->dialogs.openRequests[0].title, QString("取り込む法人番号データを選択してください"));
        ExpectImportMode();
        WaitForImportEnd();

        QCOMPARE(
            driver_->dialogs.Texts(),
            QStringList{
                "法人番号データを取り込みました。\n2026-11-30 現在のローカルデータに 3件の法人があります。"});
        QCOMPARE(driver_->dialogs.messages[0].caption, QString("データ取込"));
        QCOMPARE(driver_->dialogs.messages[0].icon, QMessageBox::Information);
        ExpectImportEnded(false);
        QCOMPARE(IndexDate(), QString("2026-11-30 現在"));
        QVERIFY(OfflineBox()->isEnabled());
        QVERIFY(!OfflineBox()->isChecked()); // the user chooses the local data
        QVERIFY(driver_->Window().LocalData().info);
        QCOMPARE(driver_->Window().LocalData().info->corporations, 3);

        // The whole file read, shown with the lines read so far.
        QStringList seen;
        for (const auto& [permille, status] : shown)
            seen << QString("%1 %2").arg(permille).arg(status);
        QVERIFY2(seen.contains("1000 データ取込中 100% 3件"), qPrintable(seen.join(" | ")));
        QTRY_VERIFY(!dock.updates.isEmpty() && !dock.updates.last().value("progress-visible").toBool());
        QVERIFY(std::any_of(dock.updates.begin(), dock.updates.end(), [](const QVariantMap& update) {
            return update.value("progress").toDouble() == 1.0 && update.value("progress-visible").toBool();
        }));

        // A cancelled dialog starts nothing.
        driver_->dialogs.openAnswer.clear();
        QTest::mouseClick(driver_->Button("btnImport"), Qt::LeftButton);
        QVERIFY(!Importing());
        QCOMPARE(driver_->dialogs.messages.size(), std::size_t(1));
    }

    // Dropped zips are imported together (a full file and its diff); a list shown stays shown and
    // ready, and a dropped CSV file is still a list.
    void importByDrop() {
        QVERIFY(driver_->StartWindow());
        LoadList();
        const QString list = driver_->Control<QLineEdit>("txtFileName")->text();
        QVERIFY(driver_->Drop(
            {Zip("diff_20261201.zip", DiffLines()), Zip("00_zenkoku_all_20261130.zip", FullLines())}));
        ExpectImportMode();
        QCOMPARE(driver_->Control<QLineEdit>("txtFileName")->text(), list);
        WaitForImportEnd();
        QCOMPARE(
            driver_->dialogs.Texts(),
            QStringList{
                "法人番号データを取り込みました。\n2026-12-01 現在のローカルデータに 4件の法人があります。"});
        ExpectImportEnded(true);
        QCOMPARE(IndexDate(), QString("2026-12-01 現在"));
        QCOMPARE(driver_->Window().CellText(0, 2), QString("株式会社みどり商事"));

        // A list whose only line is its header stays without a start after an import.
        QFile header(driver_->DataFile("header.csv"));
        QVERIFY(header.open(QIODevice::WriteOnly));
        header.write("会社名,住所\r\n");
        header.close();
        QVERIFY(driver_->Drop({header.fileName()}));
        QCOMPARE(driver_->Control<QLineEdit>("txtFileName")->text(), header.fileName());
        QVERIFY(!driver_->Button("btnAction")->isEnabled());
        QVERIFY(driver_->Drop({Zip("diff_20261202.zip", DiffLines())}));
        WaitForImportEnd();
        QCOMPARE(IndexDate(), QString("2026-12-02 現在"));
        QVERIFY(driver_->Control("sGrid")->isEnabled());
        QVERIFY(!driver_->Button("btnAction")->isEnabled());
    }

    // Cancel asks as during a run; Yes stops the import and leaves the index as it was, No lets it go
    // on to its end.
    void cancelTheImport_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void cancelTheImport() {
        QFETCH(bool, yes);
        const QByteArray before = StartLargeImport(kCancelQuestionText, yes);
        QTest::mouseClick(driver_->Button("btnCancel"), Qt::LeftButton);
        if (yes) {
            // A second click while the cancel is pending asks nothing.
            QTest::mouseClick(driver_->Button("btnCancel"), Qt::LeftButton);
        }
        WaitForImportEnd();
        QCOMPARE(driver_->dialogs.messages[0].caption, QString("中断確認"));
        QCOMPARE(driver_->dialogs.messages[0].defaultButton, QMessageBox::Yes);
        ExpectImportEnded(false);
        if (yes) {
            QCOMPARE(driver_->dialogs.Texts(), (QStringList{kCancelQuestionText, kCancelled}));
            QCOMPARE(driver_->ReadFile(driver_->DataFile("qrl_corp.db")), before);
            QVERIFY(!QFile::exists(driver_->DataFile("qrl_corp.db.new")));
            QCOMPARE(IndexDate(), QString("2026-11-30 現在"));
        } else {
            QCOMPARE(driver_->dialogs.Texts().size(), 2);
            QVERIFY(driver_->dialogs.Texts()[1].contains("2026-12-10 現在のローカルデータに 60,000件の法人"));
            QCOMPARE(IndexDate(), QString("2026-12-10 現在"));
        }
    }

    // Closing the window during an import asks as during a run: Yes ends the program once the
    // import has stopped, with the settings written and the index as it was.
    void closeDuringTheImport_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void closeDuringTheImport() {
        QFETCH(bool, yes);
        const QByteArray before = StartLargeImport(kCloseQuestionText, yes);
        // The application's event loop, as the program runs it: the end of the import ends it (code 0)
        // when the program closes; the timer ends it otherwise.
        QTimer::singleShot(0, &driver_->Window(), [this] { QVERIFY(!driver_->Window().close()); });
        QTimer::singleShot(
            yes ? kImportTimeout : 3000, &driver_->Window(), [] { QCoreApplication::exit(1); });
        const bool programEnded = QCoreApplication::exec() == 0;
        QCOMPARE(driver_->dialogs.messages[0].text, kCloseQuestionText);
        QCOMPARE(driver_->dialogs.messages[0].caption, QString("終了確認"));
        if (yes) {
            QVERIFY(programEnded);
            QCOMPARE(driver_->dialogs.Texts(), QStringList{kCloseQuestionText});
            QVERIFY(!driver_->Button("btnCancel")->isEnabled());
            QCOMPARE(driver_->ReadFile(driver_->DataFile("qrl_corp.db")), before);
            QVERIFY(!QFile::exists(driver_->DataFile("qrl_corp.db.new")));
            QVERIFY(driver_->ReadFile(driver_->DataFile("qrl.ini")).contains("SetHeader=1"));
        } else {
            QVERIFY(!programEnded);
            WaitForImportEnd();
            QCOMPARE(driver_->dialogs.Texts().size(), 2);
            QCOMPARE(IndexDate(), QString("2026-12-10 現在"));
            QVERIFY(!QFile::exists(driver_->DataFile("qrl.ini")));
        }
    }

    // Full files that cover fewer prefectures than the local data: the window asks first, No being
    // the default; No leaves the local data as it was, Yes imports them, and the tool tip then says
    // what the local data covers.
    void fewerPrefecturesAskFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void fewerPrefecturesAskFirst() {
        QFETCH(bool, yes);
        MakeIndex({Zip("00_zenkoku_all_20261130.zip", FullLines())});
        const QByteArray before = driver_->ReadFile(driver_->DataFile("qrl_corp.db"));
        QVERIFY(driver_->StartWindow());
        QVERIFY2(OfflineBox()->toolTip().contains(u"\n対象は全国です。\n"_s),
                 qPrintable(OfflineBox()->toolTip()));
        driver_->dialogs.answer = [yes](const MessageRequest& request) {
            return request.icon == QMessageBox::Question ? (yes ? QMessageBox::Yes : QMessageBox::No)
                                                         : QMessageBox::NoButton;
        };
        QVERIFY(driver_->Drop({Zip("13_tokyo_all_20261201.zip", {FullLines()[0]})}));
        WaitForImportEnd();

        const auto& question = driver_->dialogs.messages.at(0);
        QCOMPARE(
            question.text,
            u"取り込む全件データの対象は東京都ですが、今のローカルデータの対象は全国です。\n取り込むと、ロー"
            u"カ"
            "ルデータから北海道、青森県、岩手県ほか44件のデータがなくなり、その行は照会されません（対象外）。"
            "\n\n取り込みますか？"_s);
        QCOMPARE(question.caption, u"処理確認"_s);
        QCOMPARE(question.defaultButton, QMessageBox::No);
        if (yes) {
            QCOMPARE(driver_->dialogs.Texts().size(), 2);
            QVERIFY(driver_->dialogs.Texts()[1].contains(u"2026-12-01 現在のローカルデータに 1件の法人"_s));
            QVERIFY2(OfflineBox()->toolTip().contains(
                         u"\n対象は東京都のみです。ほかの都道府県の行は照会しません（対象外）。\n"_s),
                     qPrintable(OfflineBox()->toolTip()));
        } else {
            QCOMPARE(driver_->dialogs.Texts().size(), 1);
            QCOMPARE(driver_->ReadFile(driver_->DataFile("qrl_corp.db")), before);
            QCOMPARE(IndexDate(), u"2026-11-30 現在"_s);
        }
        ExpectImportEnded(false);
    }

    // Files that cannot be imported: a clear message naming the reason in Japanese, the index byte for
    // byte as it was, the window as before.
    void filesThatCannotBeImported_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // a piece of the message
        QTest::newRow("a zip not named as the register names it")
            << u"unnamed"_s
            << u"「customers.zip」が全件データか差分データか、ファイル名から判断できません。"_s;
        QTest::newRow("a diff no newer than the index")
            << u"old diff"_s
            << u"差分データ「diff_20261201.zip」（2026-12-01）は、ローカルデータ（2026-12-02 現在）より新しくない"_s;
        QTest::newRow("a truncated zip")
            << u"truncated"_s << u"「00_zenkoku_all_20261210.zip」は途中で切れているか、壊れています。"_s;
        QTest::newRow("a line without 30 fields, by the dialog")
            << u"short line"_s << u"「diff_20261203.csv」の2行目が法人番号データの形式ではありません。"_s;
        QTest::newRow("a folder, by the dialog")
            << u"folder"_s << u"通常のファイルではありません（フォルダー、パイプなど）。"_s;
        QTest::newRow("a day that does not exist")
            << u"no such day"_s
            << u"「diff_20270230.zip」のファイル名の日付（2027-02-30）は、法人番号データの日付としてありえません。"_s;
        QTest::newRow("an empty zip")
            << u"empty zip"_s
            << u"「diff_20261204.zip」は空のzipファイルです（ファイルが1つも入っていません）。"_s;
        QTest::newRow("a UTF-8 line in a Shift_JIS file")
            << u"mixed encodings"_s
            << u"「diff_20261205.csv」の2行目の文字コードが、Shift_JIS（JIS第1・第2水準）またはUTF-8として正しくない"_s;
    }
    void filesThatCannotBeImported() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        MakeIndex({Zip("00_zenkoku_all_20261130.zip", FullLines()), Zip("diff_20261202.zip", DiffLines())});
        const QByteArray before = driver_->ReadFile(driver_->DataFile("qrl_corp.db"));
        QVERIFY(driver_->StartWindow());
        LoadList();
        if (kind == "unnamed") {
            test::WriteZip(driver_->DataPath("customers.zip"),
                           {{"customers.csv", test::BulkText(FullLines())}});
            QVERIFY(driver_->Drop({driver_->DataFile("customers.zip")}));
        } else if (kind == "old diff") {
            QVERIFY(driver_->Drop({Zip("diff_20261201.zip", DiffLines())}));
        } else if (kind == "truncated") {
            const QByteArray whole = driver_->ReadFile(LargeZip());
            QFile cut(driver_->DataFile("00_zenkoku_all_20261210.zip"));
            QVERIFY(cut.open(QIODevice::WriteOnly));
            cut.write(whole.left(whole.size() / 2));
            cut.close();
            QVERIFY(driver_->Drop({cut.fileName()}));
        } else if (kind == "no such day") {
            QVERIFY(driver_->Drop({Zip("diff_20270230.zip", DiffLines())}));
        } else if (kind == "empty zip") {
            test::WriteBytes(driver_->DataPath("diff_20261204.zip"), test::EmptyZip());
            QVERIFY(driver_->Drop({driver_->DataFile("diff_20261204.zip")}));
        } else if (kind == "mixed encodings") {
            test::WriteBytes(driver_->DataPath("diff_20261205.csv"),
                             test::Encoded(test::BulkText(DiffLines()), test::Encoding::Cp932) +
                                 test::BulkText(FullLines()));
            driver_->dialogs.openAnswer = {driver_->DataFile("diff_20261205.csv")};
            QTest::mouseClick(driver_->Button("btnImport"), Qt::LeftButton);
        } else if (kind == "folder") {
            QVERIFY(QDir(driver_->DataFolder()).mkdir("diff_20261203.zip"));
            driver_->dialogs.openAnswer = {driver_->DataFile("diff_20261203.zip")};
            QTest::mouseClick(driver_->Button("btnImport"), Qt::LeftButton);
        } else {
            test::WriteBytes(driver_->DataPath("diff_20261203.csv"),
                             test::BulkText(DiffLines()) + "1,2,3\r\n");
            driver_->dialogs.openAnswer = {driver_->DataFile("diff_20261203.csv")};
            QTest::mouseClick(driver_->Button("btnImport"), Qt::LeftButton);
        }
        WaitForImportEnd();
        QCOMPARE(driver_->dialogs.messages.size(), std::size_t(1));
        const auto& message = driver_->dialogs.messages[0];
        QCOMPARE(message.caption, QString("Error"));
        QCOMPARE(message.icon, QMessageBox::Information);
        QVERIFY2(message.text.startsWith(kFailureLead), qPrintable(message.text));
        QVERIFY2(message.text.contains(reason), qPrintable(message.text));
        QCOMPARE(driver_->ReadFile(driver_->DataFile("qrl_corp.db")), before);
        QVERIFY(!QFile::exists(driver_->DataFile("qrl_corp.db.new")));
        ExpectImportEnded(true);
        QCOMPARE(IndexDate(), QString("2026-12-02 現在"));
    }

    // A run with the local data chosen: no cookie page, no site; the output and the report beside it
    // equal the batch tool's offline run on the same list; the status line tells how the rows fared,
    // from the completion question on.
    void offlineRunEqualsTheBatchTool() {
        MakeIndex({Zip("00_zenkoku_all_20261130.zip", RunLines())});
        driver_->WriteFile("qrl.ini", "[Config]\nOffline=1\n");
        QVERIFY(driver_->StartWindow());
        QVERIFY(OfflineBox()->isChecked());
        const QString list = WriteRunList("顧客リスト.csv");
        QVERIFY(driver_->LoadWithRoles(list, {0, 1, 2}));
        const QString counts = "一致 2件 / 複数候補 1件 / 該当なし 1件 / 番号一致 1件 / 番号なし 1件";
        QString statusAtTheQuestion;
        driver_->dialogs.answer = [&](const MessageRequest& request) {
            if (request.text == kCompletion)
                statusAtTheQuestion = driver_->Status();
            return request.text == kConfirmNumbers ? QMessageBox::Yes : QMessageBox::No;
        };
        driver_->dialogs.saveAnswer = driver_->DataFile("法人番号抽出リスト.csv");
        QTest::mouseClick(driver_->Button("btnAction"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(driver_->Button("btnAction")->isEnabled(), kImportTimeout);

        QCOMPARE(driver_->dialogs.Texts(), (QStringList{kConfirmNumbers, kCompletion}));
        QCOMPARE(driver_->completion.signalled, std::vector<QWidget*>{&driver_->Window()});
        QCOMPARE(statusAtTheQuestion, counts);
        QCOMPARE(driver_->Status(), counts);
        QCOMPARE(driver_->Control("lblStatus")->toolTip(),
                 counts + "\n" + kSource); // where the data came from
        QCOMPARE(driver_->Control<QProgressBar>("prgBar")->value(), 0);
        QVERIFY(!QFile::exists(driver_->DataFile("tmp.dat")));

        const QByteArray output = driver_->ReadFile(driver_->DataFile("法人番号抽出リスト.csv"));
        const QByteArray report = driver_->ReadFile(driver_->DataFile("法人番号抽出リスト_照会状況.csv"));
        QCOMPARE(output.count("\r\n"), 7);
        QCOMPARE(report.count("\r\n"), 7);
        const auto [batchOutput, batchReport] = BatchOffline(list);
        QCOMPARE(output, batchOutput);
        QCOMPARE(report, batchReport);

        // Loading another list clears the counts, as it clears the status line.
        QVERIFY(driver_->LoadWithRoles(list, {0, 1, 2}));
        QCOMPARE(driver_->Status(), QString());
    }

    // The local data gone or broken by the time of the run: a clear error, nothing started, and the
    // window shows that there is none.
    void offlineRunWithoutTheLocalData_data() {
        QTest::addColumn<bool>("broken");
        QTest::newRow("gone") << false;
        QTest::newRow("broken") << true;
    }
    void offlineRunWithoutTheLocalData() {
        QFETCH(bool, broken);
        MakeIndex({Zip("00_zenkoku_all_20261130.zip", RunLines())});
        driver_->WriteFile("qrl.ini", "[Config]\nOffline=1\n");
        QVERIFY(driver_->StartWindow());
        QVERIFY(driver_->LoadWithRoles(WriteRunList("list.csv"), {0, 1, 2}));
        QVERIFY(OfflineBox()->isChecked());
        if (broken)
            test::WriteBytes(IndexFile(), "no longer an index");
        else
            QVERIFY(QFile::remove(driver_->DataFile("qrl_corp.db")));
        driver_->dialogs.answer = [](const MessageRequest& request) {
            return request.text == kConfirmNumbers ? QMessageBox::Yes : QMessageBox::NoButton;
        };
        driver_->dialogs.saveAnswer = driver_->DataFile("out.csv");
        QTest::mouseClick(driver_->Button("btnAction"), Qt::LeftButton);

        QCOMPARE(driver_->dialogs.messages.size(), std::size_t(2));
        const auto& error = driver_->dialogs.messages[1];
        QCOMPARE(error.caption, QString("Error"));
        QVERIFY2(error.text.startsWith(
                     "ローカルデータを読み込めませんでした。\n"
                     "「データ取込…」で法人番号データを取り込んでから、もう一度実行してください。"),
                 qPrintable(error.text));
        QCOMPARE(error.text.contains(driver_->DataFile("qrl_corp.db")), broken); // what is wrong with it
        QVERIFY(driver_->dialogs.saveRequests.empty());
        QVERIFY(driver_->Button("btnAction")->isEnabled());
        QVERIFY(!driver_->Button("btnCancel")->isEnabled());
        QVERIFY(!QFile::exists(driver_->DataFile("out.csv")));
        QCOMPARE(IndexDate(), QString("ローカルデータなし"));
        QVERIFY(!OfflineBox()->isEnabled());
        QVERIFY(!OfflineBox()->isChecked());
    }

    // The output and the report are checked together before either is deleted: a report that cannot
    // be replaced leaves the earlier output as it was, and neither may be one of Quorrel's own files.
    void runFilesAreCheckedTogether() {
        MakeIndex({Zip("00_zenkoku_all_20261130.zip", RunLines())});
        driver_->WriteFile("qrl.ini", "[Config]\nOffline=1\n");
        QVERIFY(driver_->StartWindow());
        QVERIFY(driver_->LoadWithRoles(WriteRunList("list.csv"), {0, 1, 2}));
        driver_->dialogs.answer = [](const MessageRequest& request) {
            return request.text == kConfirmNumbers ? QMessageBox::Yes : QMessageBox::NoButton;
        };
        const auto start = [this](const QString& output) {
            driver_->dialogs.messages.clear();
            driver_->dialogs.saveAnswer = driver_->DataFile(output);
            QTest::mouseClick(driver_->Button("btnAction"), Qt::LeftButton);
            return driver_->dialogs.Texts().value(1);
        };

        driver_->WriteFile("out.csv", "an earlier output");
        driver_->WriteFile("out_照会状況.csv", "an earlier report");
        driver_->WriteFile(".~lock.out_照会状況.csv#", "an office program has the report open");
        QCOMPARE(start("out.csv"),
                 "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。\n\n"
                 "ファイルが他のアプリケーションで使用中です。\n" +
                     driver_->DataFile("out_照会状況.csv"));
        QCOMPARE(driver_->ReadFile(driver_->DataFile("out.csv")), QByteArray("an earlier output"));

        const std::string index = test::ReadBytes(IndexFile());
        fs::create_symlink(IndexFile(), driver_->DataPath("index.csv"));
        QCOMPARE(start("index.csv"),
                 "Quorrelのデータファイルと同じファイル名は指定できません。\n別のファイル名を指定してください"
                 "。\n\n" +
                     FromPath(IndexFile()));
        QVERIFY(test::ReadBytes(IndexFile()) == index);
        QVERIFY(driver_->Button("btnAction")->isEnabled());
    }

    // A pipe in the place of the local index or the settings would hold an open() for good: the window
    // starts all the same, shows no local data and the settings' defaults, and closes.
    void pipesInTheDataFolderNeverHoldTheWindow() {
        for (const char* pipe : {"qrl_corp.db", "qrl.ini"})
            QCOMPARE(::mkfifo(driver_->DataPath(pipe).c_str(), 0600), 0);
        QVERIFY(driver_->StartWindow());
        QCOMPARE(IndexDate(), QString("ローカルデータなし"));
        QVERIFY(!OfflineBox()->isEnabled());
        QVERIFY(driver_->Control<QCheckBox>("chkRowHeader")->isChecked());
        QVERIFY(driver_->Window().close()); // the settings cannot be written, which closing ignores
        QVERIFY(!QFileInfo(driver_->DataFile("qrl.ini")).isFile());

        // Nor does the settings' new content, written beside them, wait on a pipe.
        driver_->DestroyWindow();
        QVERIFY(QFile::remove(driver_->DataFile("qrl.ini")));
        QCOMPARE(::mkfifo(driver_->DataPath("qrl.ini.new").c_str(), 0600), 0);
        QVERIFY(driver_->StartWindow());
        QVERIFY(driver_->Window().close());
        QVERIFY(!QFile::exists(driver_->DataFile("qrl.ini")));
    }

    // The report may not replace the list any more than the output may.
    void reportNamedLikeTheList() {
        MakeIndex({Zip("00_zenkoku_all_20261130.zip", RunLines())});
        driver_->WriteFile("qrl.ini", "[Config]\nOffline=1\n");
        QVERIFY(driver_->StartWindow());
        const QString list = WriteRunList("out_照会状況.csv");
        QVERIFY(driver_->LoadWithRoles(list, {0, 1, 2}));
        driver_->dialogs.answer = [](const MessageRequest& request) {
            return request.text == kConfirmNumbers ? QMessageBox::Yes : QMessageBox::NoButton;
        };
        driver_->dialogs.saveAnswer = driver_->DataFile("out.csv");
        QTest::mouseClick(driver_->Button("btnAction"), Qt::LeftButton);
        QCOMPARE(
            driver_->dialogs.Texts(),
            (QStringList{
                kConfirmNumbers,
                "リストファイルと同じファイル名は指定できません。\n別のファイル名を指定してください。"}));
        QVERIFY(driver_->Button("btnAction")->isEnabled());
        QVERIFY(!QFile::exists(driver_->DataFile("out.csv")));
        QVERIFY(driver_->ReadFile(list).startsWith(QByteArray::fromStdString(cp932::FromUtf8("会社名"))));
    }
};

QTEST_MAIN(LocalDataTest)
#include "LocalDataTest.moc"
