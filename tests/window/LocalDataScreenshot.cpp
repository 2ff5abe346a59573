// Takes the documentation's pictures of the local data, captured from the X server's screen:
//   import  <png>   an import of a full file in progress (docs/import.png)
//   offline <png>   a list run against the local data, its counts in the status line (docs/offline.png)
// Usage: quorrel_local_data_screenshot import|offline <png file>
// (run it on a virtual X server; it makes its own db folder and fictional bulk files).

#include "app/NativePath.h"
#include "offline/BulkImport.h"
#include "tests/support/BulkFixture.h"
#include "tests/window/WindowDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using quorrel::test::BulkLine;
using quorrel::test::CorporateNumber;

// The register of a fictional month-end: the demo's companies among many others.
void WriteFullFile(const fs::path& file, int others) {
    std::vector<BulkLine> lines{
        {1,
         CorporateNumber("000012050002"),
         "01",
         "株式会社みどり商事",
         "東京都",
         "千代田区",
         "丸の内１丁目１番１号",
         "13",
         "101"},
        {2,
         CorporateNumber("000012050003"),
         "01",
         "あおぞら工業株式会社",
         "大阪府",
         "大阪市北区",
         "梅田２丁目２番２号",
         "27",
         "127"},
        {3,
         CorporateNumber("000012050004"),
         "01",
         "有限会社さくら製作所",
         "愛知県",
         "名古屋市中区",
         "栄３丁目３番３号",
         "23",
         "106"},
        {4,
         CorporateNumber("000012050006"),
         "01",
         "合同会社ひかりデザイン",
         "福岡県",
         "福岡市博多区",
         "博多駅前４丁目４番４号",
         "40",
         "132"},
        {5,
         CorporateNumber("000012050007"),
         "01",
         "合同会社ひかりデザイン",
         "福岡県",
         "福岡市博多区",
         "博多駅東１丁目",
         "40",
         "132"},
    };
    for (int i = 1; i <= others; ++i)
        lines.emplace_back(static_cast<int>(lines.size()) + 1,
                           CorporateNumber(std::to_string(100000000000LL + i)),
                           "01",
                           "株式会社サンプル" + std::to_string(i),
                           "東京都",
                           "千代田区",
                           "丸の内１丁目",
                           "13",
                           "101");
    quorrel::test::WriteBulkZip(file, quorrel::test::BulkText(lines));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString mode = argc == 3 ? QString::fromLatin1(argv[1]) : QString();
    if (mode != "import" && mode != "offline") {
        std::fprintf(stderr, "usage: %s import|offline <png file>\n", argv[0]);
        return 2;
    }
    quorrel::test::WindowDriver driver(QUORREL_TEST_REFDB);
    // No to the question of the run's end (whether to open the output), OK to the notices.
    driver.dialogs.answer = [](const quorrel::MessageRequest& request) {
        return request.buttons & QMessageBox::Yes ? QMessageBox::No : QMessageBox::Ok;
    };
    const QString list =
        driver.WriteList("顧客リスト.csv",
                         "会社名,住所,電話番号\r\n"
                         "株式会社みどり商事,東京都千代田区丸の内一丁目1番1号,03-0000-0001\r\n"
                         "あおぞら工業(株),大阪府大阪市北区梅田二丁目2番2号,06-0000-0002\r\n"
                         "有限会社さくら製作所,愛知県名古屋市中区栄三丁目3番3号,052-000-0003\r\n"
                         "合同会社ひかりデザイン,福岡県福岡市博多区,092-000-0004\r\n"
                         "株式会社こだま企画,宮城県仙台市青葉区一番町,022-000-0005\r\n");
    const fs::path full = driver.DataPath("00_zenkoku_all_20261130.zip");
    if (mode == "offline") {
        WriteFullFile(full, 1000);
        quorrel::ImportBulkFiles({full}, driver.DataPath("qrl_corp.db"), {}, {});
    } else {
        WriteFullFile(full, 300000);
    }
    if (!driver.StartWindow() || !driver.LoadWithRoles(list, {0, 1, -1}))
        return 1;

    const QString png = QString::fromLocal8Bit(argv[2]);
    if (mode == "import") {
        if (!driver.Drop({quorrel::FromPath(full)}))
            return 1;
        if (!QTest::qWaitFor(
                [&driver] { return driver.Status().contains(QRegularExpression(" [4-9]\\d% ")); }, 60000))
            return 1;
        const bool saved = driver.SaveScreenshot(png);
        // Let the import end before the window goes.
        return QTest::qWaitFor([&driver] { return driver.Button("btnAction")->isEnabled(); }, 120000) && saved
                   ? 0
                   : 1;
    }
    driver.Control<QCheckBox>("chkOffline")->setChecked(true);
    driver.ClickStart(driver.DataFile("法人番号抽出リスト.csv"));
    if (!QTest::qWaitFor([&driver] { return driver.Button("btnAction")->isEnabled(); }, 60000))
        return 1;
    return driver.SaveScreenshot(png) ? 0 : 1;
}
