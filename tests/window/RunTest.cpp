// Whole runs from the window against the HTTPS stand-in of the site: the start button's checks, the
// hidden browser's cookie, progress, cancelling, closing during a run, the end of a run and the
// taskbar progress. Runs under xvfb-run on a private session bus (dbus-run-session).
//
// The site is this test's own stand-in, so that the last test can take it away; the test slots run
// in the order they are declared.

#include "app/SiteCookieBrowser.h"
#include "base/Cp932Text.h"
#include "tests/support/StandInSite.h"
#include "tests/window/DockListener.h"
#include "tests/window/WindowDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

using namespace quorrel;
using test::kCancelQuestionText;
using test::kCloseQuestionText;
using test::kCompletion;
using test::kConfirmNumbers;

namespace {

constexpr int kRunTimeout = 60000;

const QString kUnreachable =
    "サイトへのアクセスができませんでした。\r\nしばらく時間を置いてから再度実行してください。";

} // namespace

class RunTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::StandInSite> site_;
    std::unique_ptr<test::WindowDriver> driver_;

    // Starts a run over rows corporate numbers of the site, in column 2 of a list without a header
    // line, into out.csv. question is answered Yes when yes, the confirmation Yes, every other
    // question No.
    void StartNumbersRun(int rows, const QString& question, bool yes) {
        const QString numbers[] = {"2100000001011", "7100000001048", "2100000001085"};
        QString list;
        for (int row = 0; row < rows; ++row)
            list += ",," + numbers[row % 3] + "\r\n";
        QVERIFY(driver_->StartWindow());
        QVERIFY(driver_->LoadWithRoles(driver_->WriteList("list.csv", list), {-1, -1, 2}));
        QTest::mouseClick(driver_->Window().findChild<QCheckBox*>("chkRowHeader"),
                          Qt::LeftButton); // no header
        driver_->dialogs.answer = [question, yes](const MessageRequest& request) {
            if (request.text == question)
                return yes ? QMessageBox::Yes : QMessageBox::No;
            return request.text == kConfirmNumbers ? QMessageBox::Yes : QMessageBox::No;
        };
        driver_->ClickStart(driver_->DataFile("out.csv"));
    }

    // The output of a run started by StartNumbersRun that wrote its first rows rows, and then the row
    // that was in progress when the run was stopped: its lookup cut short, it keeps its list values.
    QByteArray StoppedNumbersRunOutput(int rows) const {
        const QString numbers[] = {"2100000001011", "7100000001048", "2100000001085"};
        return NumbersRunOutput(rows) + QByteArray("\"") + numbers[rows % 3].toLatin1() +
               QByteArray("\",\"\",\"\",\"\"\r\n");
    }

    // The output of a run started by StartNumbersRun that wrote its first rows rows.
    QByteArray NumbersRunOutput(int rows) const {
        const QString url = QString::fromStdString(site_->BaseUrl()) + "henkorireki-johoto.html?selHouzinNo=";
        const QString lines[] = {
            "\"2100000001011\",\"株式会社あおば商事\",\"東京都千代田区 丸の内１丁目１番１号\",\"" + url +
                "2100000001011\"\r\n",
            "\"7100000001048\",\"株式会社さくら物産\",\"京都府京都市中京区 烏丸通２丁目２番２号\",\"" + url +
                "7100000001048\"\r\n",
            "\"2100000001085\",\"合同会社ミナト製作所\",\"神奈川県横浜市西区 "
            "みなとみらい３丁目３番３号\",\"" +
                url + "2100000001085\"\r\n"};
        QString output = "\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n";
        for (int row = 0; row < rows; ++row)
            output += lines[row % 3];
        return QByteArray::fromStdString(cp932::FromUtf8(output.toStdString()));
    }

    // Lines of a file, CR LF ended.
    static qsizetype LineCount(const QString& path) {
        return test::WindowDriver::ReadFile(path).count("\r\n");
    }

    // The batch tool's output for the same list and columns (header line on).
    QByteArray BatchOutput(const QString& list, const QStringList& columns) {
        const QString output = driver_->DataFile("batch.csv");
        QProcess cli;
        site_->ExpectCookie(""); // the batch tool is given no cookie here
        cli.start(QUORREL_CLI, columns + QStringList{list, output});
        if (!cli.waitForFinished(kRunTimeout) || cli.exitCode() != 0)
            qWarning() << cli.readAllStandardError();
        site_->ExpectCookie("@browser");
        return driver_->ReadFile(output);
    }

    // The MyCookie text of the last search post, as the site received it.
    std::string MyCookieOfLastSearch() const {
        const std::string request = site_->LastRequest("/kensaku-kekka.html");
        const auto start = request.find("MyCookie=");
        if (start == std::string::npos)
            return {};
        const auto value = start + std::string("MyCookie=").size();
        return request.substr(value, request.find("\r\n", value) - value);
    }

    int CookiePageLoads() const {
        int loads = 0;
        const auto requests = QJsonDocument::fromJson(QByteArray::fromStdString(site_->Requests())).array();
        for (const auto& request : requests)
            if (request.toObject().value("path").toString().contains("selHouzinNo=7000012050002"))
                ++loads;
        return loads;
    }

private slots:
    void initTestCase() {
        site_ = std::make_unique<test::StandInSite>();
        qputenv("QUORREL_SITE_URL", QByteArray::fromStdString(site_->BaseUrl()));
        qputenv("QUORREL_CA_BUNDLE", QByteArray::fromStdString(site_->CaBundle().string()));
    }

    void init() {
        driver_ = std::make_unique<test::WindowDriver>(QUORREL_TEST_REFDB);
        if (site_) {
            site_->Reset();
            site_->ExpectCookie("@browser");
        }
    }

    void cleanup() {
        driver_.reset(); // the window waits for a worker that still runs
    }

    void startChecks_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QList<int>>("roles");
        QTest::addColumn<QString>("saveAnswer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("saveDialogShown");
        const QString list = "会社名,住所,法人番号\r\n株式会社あおば商事,東京都千代田区,\r\n"
                             "名前だけ,,2100000001011\r\n";
        const QString inUse =
            "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。";
        QTest::newRow("number column holds only its title")
            << "会社名,住所,法人番号\r\nあおば,東京都,\r\n"
            << QList<int>{-1, -1, 2} << QString()
            << QStringList{"法人番号項目の関連付け設定が正しくありません。"} << false;
        QTest::newRow("number column, confirmation answered No")
            << list << QList<int>{-1, -1, 2} << QString() << QStringList{kConfirmNumbers} << false;
        QTest::newRow("name without address") << list << QList<int>{0, -1, -1} << QString()
                                              << QStringList{"企業名または住所項目の関連付けが未設定です。\n"
                                                             "各列の関連付け設定を行ってください。"}
                                              << false;
        QTest::newRow("save dialog cancelled")
            << list << QList<int>{0, 1, -1} << QString() << QStringList{} << true;
        QTest::newRow("the list file itself, in other letter case")
            << list << QList<int>{0, 1, -1} << "LIST.CSV"
            << QStringList{"リストファイルと同じファイル名は指定できません。\n別のファイル名を指定してくださ"
                           "い。"}
            << true;
        QTest::newRow("output open in an office program")
            << list << QList<int>{0, 1, -1} << "locked.csv" << QStringList{inUse} << true;
        QTest::newRow("output name that is a folder")
            << list << QList<int>{0, 1, -1} << "folder.csv" << QStringList{inUse} << true;
    }
    void startChecks() {
        QFETCH(QString, list);
        QFETCH(QList<int>, roles);
        QFETCH(QString, saveAnswer);
        QFETCH(QStringList, messages);
        QFETCH(bool, saveDialogShown);
        QFile(driver_->DataFile("locked.csv")).open(QIODevice::WriteOnly);
        QFile(driver_->DataFile(".~lock.locked.csv#")).open(QIODevice::WriteOnly);
        QVERIFY(QDir(driver_->DataFolder()).mkdir("folder.csv"));
        QVERIFY(driver_->StartWindow());
        QVERIFY(driver_->LoadWithRoles(driver_->WriteList("list.csv", list), {roles[0], roles[1], roles[2]}));

        driver_->ClickStart(saveAnswer.isEmpty() ? QString() : driver_->DataFile(saveAnswer));
        QCOMPARE(driver_->dialogs.Texts(), messages);
        QCOMPARE(driver_->dialogs.saveRequests.size(), std::size_t(saveDialogShown ? 1 : 0));
        if (saveDialogShown) {
            const auto& request = driver_->dialogs.saveRequests.front();
            QCOMPARE(request.proposedName, QString("法人番号抽出リスト.csv"));
            QCOMPARE(request.title, QString("取得情報の保存先を指定してください"));
            QCOMPARE(request.filter, QString("CSVファイル (*.csv)"));
        }
        for (const auto& message : driver_->dialogs.messages)
            QCOMPARE(message.caption,
                     message.text == kConfirmNumbers ? QString("処理確認") : QString("Error"));
        QVERIFY(driver_->Ready());
        QVERIFY(driver_->Window().acceptDrops());
        QVERIFY(QFile::exists(driver_->DataFile("locked.csv")));
        QVERIFY(QFileInfo(driver_->DataFile("folder.csv")).isDir());
    }

    // The run starts with these names and then waits for the cookie page; Cancel then ends it at
    // once, without a question, and nothing starts when the page would have arrived.
    void outputNameAndCancelWhileTheCookieLoads_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("output");
        QTest::newRow("upper-case extension") << u"out.CSV"_s << u"out.CSV"_s;
        QTest::newRow("no extension") << u"out"_s << u"out.csv"_s;
        QTest::newRow("another extension") << u"out.txt"_s << u"out.txt.csv"_s;
    }
    void outputNameAndCancelWhileTheCookieLoads() {
        QFETCH(QString, chosen);
        QFETCH(QString, output);
        QFile earlier(driver_->DataFile(output));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier output");
        earlier.close();
        QVERIFY(driver_->StartWindow());
        QVERIFY(driver_->LoadWithRoles(
            driver_->WriteList("list.csv", "会社名,住所\r\n株式会社あおば商事,東京都千代田区\r\n"),
            {0, 1, -1}));

        driver_->ClickStart(driver_->DataFile(chosen));
        QCOMPARE(driver_->Window().SaveFileName(), driver_->DataFile(output));
        QVERIFY(!QFile::exists(driver_->DataFile(output))); // the earlier file is deleted before the run
        QVERIFY(driver_->Button("btnCancel")->isEnabled());
        QCOMPARE(driver_->Status(), QString("データ取得の準備中です。しばらくお待ちください。"));

        QTest::mouseClick(driver_->Button("btnCancel"), Qt::LeftButton);
        QVERIFY(driver_->Ready());
        QCOMPARE(driver_->Status(), QString());
        // By the time a browser of the test's own has loaded the same page, the window's would have
        // reported it too.
        SiteCookieBrowser probe(QString::fromStdString(site_->CaBundle().string()));
        QSignalSpy loaded(&probe, &SiteCookieBrowser::documentComplete);
        probe.Navigate(SiteCookieBrowser::CookiePageUrl(site_->BaseUrl()));
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), kRunTimeout);
        QVERIFY(driver_->Ready());
        QVERIFY(driver_->dialogs.messages.empty());
        QVERIFY(driver_->completion.signalled.empty());
        QVERIFY(!QFile::exists(driver_->DataFile(output)));
    }

    // A run started right after one was cancelled on its cookie page gets its own page and runs.
    void startAgainWhileTheCancelledPageLoads() {
        QVERIFY(driver_->StartWindow());
        QVERIFY(driver_->LoadWithRoles(driver_->WriteList("list.csv", "法人番号\r\n2100000001011\r\n"),
                                       {-1, -1, 0}));
        driver_->dialogs.answer = [](const MessageRequest& request) {
            return request.text == kConfirmNumbers ? QMessageBox::Yes : QMessageBox::No;
        };
        driver_->ClickStart(driver_->DataFile("out.csv"));
        QTest::mouseClick(driver_->Button("btnCancel"), Qt::LeftButton);
        QVERIFY(driver_->Ready());
        driver_->ClickStart(driver_->DataFile("out.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(driver_->Ready(), kRunTimeout);
        QCOMPARE(driver_->dialogs.Texts(), (QStringList{kConfirmNumbers, kConfirmNumbers, kCompletion}));
        QCOMPARE(LineCount(driver_->DataFile("out.csv")), 2);
    }

    // The first run loads the cookie page and hands its cookie to the worker; the output equals the
    // batch tool's; a second run of the same window starts at once with the same cookie.
    void firstRunFetchesTheCookieSecondStartsAtOnce() {
        const QString list = driver_->WriteList("list.csv",
                                                "会社名,住所,法人番号\r\n"
                                                "(株)さくら物産,大阪府大阪市北区梅田,\r\n"
                                                ",,7100000001048\r\n");
        QVERIFY(driver_->StartWindow());
        QVERIFY(driver_->LoadWithRoles(list, {0, 1, 2}));
        driver_->dialogs.answer = [](const MessageRequest& request) {
            return request.text == kConfirmNumbers ? QMessageBox::Yes : QMessageBox::NoButton;
        };

        driver_->ClickStart(driver_->DataFile("first.csv"));
        QVERIFY(driver_->Button("btnCancel")->isEnabled());
        QVERIFY(!driver_->Window().acceptDrops());
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        QTRY_COMPARE_WITH_TIMEOUT(
            driver_->Status(), QString("電話番号リストより 1件/2件 処理中..."), kRunTimeout);
        QCOMPARE(driver_->Control<QProgressBar>("prgBar")->maximum(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(driver_->Ready(), kRunTimeout);

        QCOMPARE(driver_->dialogs.Texts(), (QStringList{kConfirmNumbers, kCompletion}));
        QCOMPARE(driver_->dialogs.messages.back().caption, QString("処理確認"));
        QCOMPARE(driver_->dialogs.messages.back().defaultButton, QMessageBox::No);
        QCOMPARE(driver_->completion.signalled, std::vector<QWidget*>{&driver_->Window()});
        QVERIFY(driver_->completion.opened.isEmpty());
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(driver_->Window().acceptDrops());
        QCOMPARE(driver_->Status(), QString());
        QCOMPARE(driver_->Control<QProgressBar>("prgBar")->value(), 0);
        QCOMPARE(CookiePageLoads(), 1);
        const auto issued = site_->IssuedCookies();
        QVERIFY(!issued.empty());
        // Every request of the run carried the cookie that the page's script set in the browser.
        QCOMPARE(site_->Violations(), std::vector<std::string>{});
        const std::string cookie = MyCookieOfLastSearch();
        QVERIFY(std::find(issued.begin(), issued.end(), cookie) != issued.end());

        const QByteArray first = driver_->ReadFile(driver_->DataFile("first.csv"));
        QCOMPARE(LineCount(driver_->DataFile("first.csv")), 3);
        QCOMPARE(first, BatchOutput(list, {"--name-col", "0", "--address-col", "1", "--number-col", "2"}));
        // A run on the site writes no report beside its output.
        QCOMPARE(QDir(driver_->DataFolder()).entryList({"*_照会状況*"}), QStringList());

        // The second run: no page load, the same cookie; Yes opens the output.
        driver_->dialogs.messages.clear();
        driver_->dialogs.answer = [](const MessageRequest&) { return QMessageBox::Yes; };
        driver_->ClickStart(driver_->DataFile("second.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(driver_->Ready(), kRunTimeout);
        QCOMPARE(driver_->dialogs.Texts(), (QStringList{kConfirmNumbers, kCompletion}));
        QCOMPARE(CookiePageLoads(), 1);
        QCOMPARE(site_->Violations(), std::vector<std::string>{});
        QCOMPARE(MyCookieOfLastSearch(), cookie);
        QCOMPARE(driver_->completion.opened, QStringList{driver_->DataFile("second.csv")});
        QCOMPARE(driver_->ReadFile(driver_->DataFile("second.csv")), first);
    }

    void completionYesWithTheOutputGone() {
        QVERIFY(driver_->StartWindow());
        QVERIFY(driver_->LoadWithRoles(driver_->WriteList("list.csv", "法人番号\r\n2100000001011\r\n"),
                                       {-1, -1, 0}));
        driver_->dialogs.answer = [this](const MessageRequest& request) {
            if (request.text == kCompletion)
                QFile::remove(driver_->DataFile("out.csv"));
            return QMessageBox::Yes;
        };
        driver_->ClickStart(driver_->DataFile("out.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(driver_->Ready(), kRunTimeout);
        QCOMPARE(driver_->dialogs.Texts(),
                 (QStringList{kConfirmNumbers, kCompletion, "該当するファイルが見つかりませんでした。"}));
        QVERIFY(driver_->completion.opened.isEmpty());
    }

    void cancelDuringTheRun_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void cancelDuringTheRun() {
        QFETCH(bool, yes);
        StartNumbersRun(3, kCancelQuestionText, yes);
        QTRY_COMPARE_WITH_TIMEOUT(
            driver_->Status(), QString("電話番号リストより 1件/3件 処理中..."), kRunTimeout);
        QTest::mouseClick(driver_->Button("btnCancel"), Qt::LeftButton);
        // A second click while the cancel is pending changes nothing.
        QTest::mouseClick(driver_->Button("btnCancel"), Qt::LeftButton);
        QVERIFY(driver_->Button("btnCancel")->isEnabled());
        QVERIFY(!driver_->Button("btnAction")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(driver_->Ready(), kRunTimeout);

        const QStringList questions{kConfirmNumbers, kCancelQuestionText};
        if (yes) {
            // After the row in progress (the second); no further row, no message.
            QCOMPARE(driver_->dialogs.Texts(), questions);
            QVERIFY(driver_->completion.signalled.empty());
            QCOMPARE(driver_->ReadFile(driver_->DataFile("out.csv")), StoppedNumbersRunOutput(1));
        } else {
            // The run went on; the second click asked again and was answered No as well.
            QCOMPARE(driver_->dialogs.Texts(), (questions + QStringList{kCancelQuestionText, kCompletion}));
            QCOMPARE(driver_->ReadFile(driver_->DataFile("out.csv")), NumbersRunOutput(3));
        }
        QCOMPARE(driver_->dialogs.messages[1].caption, QString("中断確認"));
        QCOMPARE(driver_->dialogs.messages[1].defaultButton, QMessageBox::Yes);
        QCOMPARE(driver_->Status(), QString());
        QVERIFY(!QFile::exists(driver_->DataFile("tmp.dat")));
    }

    void closeDuringTheRun_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void closeDuringTheRun() {
        QFETCH(bool, yes);
        StartNumbersRun(3, kCloseQuestionText, yes);
        QTRY_COMPARE_WITH_TIMEOUT(
            driver_->Status(), QString("電話番号リストより 1件/3件 処理中..."), kRunTimeout);

        // The application's event loop, as the program runs it: EndRun ends it (code 0) when the
        // program closes; the timer ends it otherwise.
        QTimer::singleShot(0, &driver_->Window(), [this] { QVERIFY(!driver_->Window().close()); });
        QTimer::singleShot(yes ? kRunTimeout : 6000, &driver_->Window(), [] { QCoreApplication::exit(1); });
        const bool programEnded = QCoreApplication::exec() == 0;

        QVERIFY(driver_->dialogs.messages.size() >= 2);
        QCOMPARE(driver_->dialogs.messages[1].text, kCloseQuestionText);
        QCOMPARE(driver_->dialogs.messages[1].caption, QString("終了確認"));
        QCOMPARE(driver_->dialogs.messages[1].defaultButton, QMessageBox::Yes);
        if (yes) {
            QVERIFY(programEnded);
            QCOMPARE(driver_->dialogs.Texts(), (QStringList{kConfirmNumbers, kCloseQuestionText}));
            QVERIFY(!driver_->Button("btnCancel")->isEnabled());
            QCOMPARE(driver_->ReadFile(driver_->DataFile("out.csv")), StoppedNumbersRunOutput(1));
            QVERIFY(driver_->ReadFile(driver_->DataFile("qrl.ini")).contains("SetHeader=0"));
        } else {
            QVERIFY(!programEnded);
            QTRY_VERIFY_WITH_TIMEOUT(driver_->Ready(), kRunTimeout);
            QCOMPARE(driver_->dialogs.Texts(),
                     (QStringList{kConfirmNumbers, kCloseQuestionText, kCompletion}));
            QCOMPARE(driver_->ReadFile(driver_->DataFile("out.csv")), NumbersRunOutput(3));
            QVERIFY(!QFile::exists(driver_->DataFile("qrl.ini")));
        }
    }

    // The window destroyed while its worker runs (the program's event loop has ended under it): the
    // worker is stopped after its row in progress, its steps still run meanwhile, and it has ended
    // by the time the window is gone; the run is neither completed nor reported.
    void destroyedDuringTheRun() {
        StartNumbersRun(60, QString(), false);
        QTRY_VERIFY_WITH_TIMEOUT(driver_->Control<QProgressBar>("prgBar")->value() >= 1, kRunTimeout);
        driver_->DestroyWindow(); // the worker has ended when this returns: nothing writes to the output any
                                  // more
        QCOMPARE(driver_->ReadFile(driver_->DataFile("out.csv")), StoppedNumbersRunOutput(1));
        QCOMPARE(driver_->dialogs.Texts(), QStringList{kConfirmNumbers});
        QVERIFY(driver_->completion.signalled.empty());
        QVERIFY(!QFile::exists(driver_->DataFile("tmp.dat")));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A close asked for while the window tells how the run ended: the completion question keeps its
    // answer (the output is opened), then the program ends with the settings written.
    void closeWhileTheCompletionQuestionIsShown() {
        StartNumbersRun(1, QString(), false);
        bool closed = true;
        driver_->dialogs.answer = [this, &closed](const MessageRequest& request) {
            if (request.text == kCompletion)
                closed = driver_->Window().close(); // asks the close question in turn
            return QMessageBox::Yes;
        };
        QTimer::singleShot(kRunTimeout, &driver_->Window(), [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!closed);
        QCOMPARE(driver_->dialogs.Texts(), (QStringList{kConfirmNumbers, kCompletion, kCloseQuestionText}));
        QCOMPARE(driver_->completion.opened, QStringList{driver_->DataFile("out.csv")});
        QVERIFY(driver_->ReadFile(driver_->DataFile("qrl.ini")).contains("SetHeader=0"));
        QCOMPARE(driver_->ReadFile(driver_->DataFile("out.csv")), NumbersRunOutput(1));
    }

    // Closing during the run with a settings file that cannot be written: the application's
    // exception display says so and the program goes on; a further close request closes the window.
    void closeDuringTheRunWithSettingsThatCannotBeWritten() {
        QVERIFY(QDir(driver_->DataFolder()).mkdir("qrl.ini")); // a folder in the file's place
        StartNumbersRun(3, kCloseQuestionText, true);
        QTRY_COMPARE_WITH_TIMEOUT(
            driver_->Status(), QString("電話番号リストより 1件/3件 処理中..."), kRunTimeout);
        QVERIFY(!driver_->Window().close());
        QTRY_COMPARE_WITH_TIMEOUT(driver_->dialogs.messages.size(), std::size_t(3), kRunTimeout);
        const auto& shown = driver_->dialogs.messages[2];
        QCOMPARE(shown.icon, QMessageBox::Critical);
        QCOMPARE(shown.caption, QCoreApplication::applicationName());
        QVERIFY2(shown.text.startsWith("設定ファイルに書き込めませんでした。\n\n"), qPrintable(shown.text));
        QVERIFY2(shown.text.contains(driver_->DataFile("qrl.ini")), qPrintable(shown.text));
        QVERIFY(!driver_->Button("btnCancel")->isEnabled());
        QVERIFY(!driver_->Button("btnAction")->isEnabled());
        QVERIFY(!driver_->Window().acceptDrops());
        QCOMPARE(driver_->ReadFile(driver_->DataFile("out.csv")), StoppedNumbersRunOutput(1));

        QVERIFY(driver_->Window().close());
        QCOMPARE(driver_->dialogs.messages.size(), std::size_t(3)); // nothing asked the second time
    }

    void listGoneBeforeTheRun() {
        QVERIFY(driver_->StartWindow());
        const QString list =
            driver_->WriteList("list.csv", "会社名,住所\r\n株式会社あおば商事,東京都千代田区\r\n");
        QVERIFY(driver_->LoadWithRoles(list, {0, 1, -1}));
        QVERIFY(QFile::remove(list));
        driver_->ClickStart(driver_->DataFile("out.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(driver_->Ready(), kRunTimeout);
        QCOMPARE(driver_->dialogs.messages.size(), std::size_t(1));
        QCOMPARE(driver_->dialogs.messages[0].caption, QString("Error"));
        // The lead, then the cause in Japanese and the file.
        QCOMPARE(driver_->dialogs.messages[0].text.section('\n', 0, 3),
                 "選択したファイルを開けませんでした。\n\nファイルまたはフォルダーが見つかりません。\n" +
                     list);
        QVERIFY(driver_->completion.signalled.empty());
    }

    void scratchFileThatCannotBeWritten() {
        QVERIFY(QDir(driver_->DataFolder()).mkpath("tmp.dat/in-the-way"));
        QVERIFY(driver_->StartWindow());
        QVERIFY(driver_->LoadWithRoles(
            driver_->WriteList("list.csv", "会社名,住所\r\n株式会社あおば商事,東京都千代田区\r\n"),
            {0, 1, -1}));
        driver_->ClickStart(driver_->DataFile("out.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(driver_->Ready(), kRunTimeout);
        QCOMPARE(driver_->dialogs.messages.size(), std::size_t(1));
        QCOMPARE(driver_->dialogs.messages[0].caption, QString("Error"));
        QCOMPARE(driver_->dialogs.messages[0].text.section('\n', 0, 3),
                 "作業用ファイルに書き込めませんでした。\n\n通常のファイルではありません（フォルダー、パイプ"
                 "など）。\n" +
                     driver_->DataFile("tmp.dat"));
        QVERIFY(driver_->completion.signalled.empty());
        QCOMPARE(driver_->Status(), QString());
    }

    // A NUL byte after the previewed lines: the run tells where the list ended, before the end.
    void nulByteBeyondThePreview() {
        QVERIFY(driver_->StartWindow());
        QFile list(driver_->DataFile("list.csv"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(QByteArray("name,address\r\n") + QByteArray("x,\r\n").repeated(11) +
                   QByteArray("y\0z,\r\nw,\r\n", 10));
        list.close();
        QVERIFY(driver_->LoadWithRoles(list.fileName(), {0, 1, -1}));
        QVERIFY(driver_->dialogs.messages.empty());
        driver_->ClickStart(driver_->DataFile("out.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(driver_->Ready(), kRunTimeout);
        QCOMPARE(driver_->dialogs.Texts(),
                 (QStringList{"選択したファイルの13行目にNUL文字（0x00）があります。\n"
                              "この文字より後ろの内容は読み込まれません。",
                              kCompletion}));
        QCOMPARE(LineCount(driver_->DataFile("out.csv")), 13); // the header and the rows x (11) and y
    }

    void taskbarShowsThirdsThenHides() {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus (the test runs under dbus-run-session)");
        test::DockListener dock;
        QVERIFY(dock.connected);
        QVERIFY(driver_->StartWindow());
        QVERIFY(driver_->Window().TaskbarReady());
        QVERIFY(driver_->LoadWithRoles(
            driver_->WriteList("list.csv", "法人番号\r\n2100000001011\r\n7100000001048\r\n2100000001085\r\n"),
            {-1, -1, 0}));
        driver_->dialogs.answer = [](const MessageRequest& request) {
            return request.text == kConfirmNumbers ? QMessageBox::Yes : QMessageBox::No;
        };
        driver_->ClickStart(driver_->DataFile("out.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(driver_->Ready(), kRunTimeout);
        QTRY_COMPARE(dock.updates.size(), 4);
        const double expected[] = {1.0 / 3.0, 2.0 / 3.0, 1.0};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(dock.updates[i].value("progress").toDouble(), expected[i]);
            QVERIFY(dock.updates[i].value("progress-visible").toBool());
        }
        QVERIFY(!dock.updates[3].value("progress-visible").toBool());
    }

    // Last: takes the stand-in away. A run whose rows get no answer ends with the unreachable
    // message; so does a first run whose cookie page cannot be loaded.
    void siteUnreachable() {
        QVERIFY(driver_->StartWindow());
        QVERIFY(driver_->LoadWithRoles(driver_->WriteList("list.csv", "法人番号\r\n2100000001011\r\n"),
                                       {-1, -1, 0}));
        driver_->dialogs.answer = [](const MessageRequest& request) {
            return request.text == kConfirmNumbers ? QMessageBox::Yes : QMessageBox::No;
        };
        driver_->ClickStart(driver_->DataFile("out.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(driver_->Ready(), kRunTimeout); // the cookie is known from here on
        site_.reset();
        driver_->dialogs.messages.clear();

        QVERIFY(driver_->LoadWithRoles(
            driver_->WriteList("list.csv",
                               "法人番号\r\n2100000001011\r\n7100000001048\r\n2100000001085\r\n"
                               "2100000001011\r\n"),
            {-1, -1, 0}));
        driver_->ClickStart(driver_->DataFile("out.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(driver_->Ready(), kRunTimeout);
        QCOMPARE(driver_->dialogs.Texts(), (QStringList{kConfirmNumbers, kUnreachable}));
        QCOMPARE(driver_->dialogs.messages.back().caption, QString("Error"));
        QCOMPARE(LineCount(driver_->DataFile("out.csv")), 4); // three rows without an answer, then the end

        driver_->DestroyWindow();
        driver_->dialogs.messages.clear();
        QVERIFY(driver_->StartWindow());
        QVERIFY(driver_->LoadWithRoles(driver_->DataFile("list.csv"), {-1, -1, 0}));
        driver_->ClickStart(driver_->DataFile("out.csv"));
        QTRY_VERIFY_WITH_TIMEOUT(driver_->Ready(), kRunTimeout);
        QCOMPARE(driver_->dialogs.Texts(), (QStringList{kConfirmNumbers, kUnreachable}));
        QVERIFY(!QFile::exists(driver_->DataFile("out.csv")));
    }
};

int main(int argc, char** argv) {
    // Qt WebEngine shares OpenGL contexts with the application; it must be set before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    RunTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RunTest.moc"
