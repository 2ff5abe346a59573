// Takes the documentation's pictures of the local data, captured from the X server's screen:
//   import  <png>   an import of a full file in progress (docs/import.png)
//   offline <png>   a list run against the local data, its counts in the status line (docs/offline.png)
// Usage: quorrel_local_data_screenshot import|offline <png file>
// (run it on a virtual X server; it makes its own db folder and fictional bulk files).

#include "app/AppDialogs.h"
#include "tests/support/BulkFixture.h"
#include "offline/BulkImport.h"
#include "app/MainForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using quorrel::test::BulkLine;
using quorrel::test::CorporateNumber;

// The user's answers: No to the completion question, Yes to the others, the output in the folder.
class DemoAnswers final : public quorrel::AppDialogs {
public:
    explicit DemoAnswers(QString output) : output_(std::move(output)) {}
    QMessageBox::StandardButton Message(QWidget*, const quorrel::MessageRequest& request) override {
        return request.buttons & QMessageBox::Yes ? QMessageBox::No : QMessageBox::Ok;
    }
    QString OpenFileName(QWidget*, const quorrel::FileDialogRequest&) override { return QString(); }
    QString SaveFileName(QWidget*, const quorrel::FileDialogRequest&) override { return output_; }

private:
    QString output_;
};

fs::path PathOf(const QString& file) {
    return fs::path(QFile::encodeName(file).toStdString());
}

// The register of a fictional month-end: the demo's companies among many others.
void WriteFullFile(const QString& file, int others) {
    std::vector<BulkLine> lines{
        {1, CorporateNumber("000012050002"), "01", "株式会社みどり商事", "東京都", "千代田区",
         "丸の内１丁目１番１号", "13", "101"},
        {2, CorporateNumber("000012050003"), "01", "あおぞら工業株式会社", "大阪府", "大阪市北区",
         "梅田２丁目２番２号", "27", "127"},
        {3, CorporateNumber("000012050004"), "01", "有限会社さくら製作所", "愛知県", "名古屋市中区",
         "栄３丁目３番３号", "23", "106"},
        {4, CorporateNumber("000012050006"), "01", "合同会社ひかりデザイン", "福岡県", "福岡市博多区",
         "博多駅前４丁目４番４号", "40", "132"},
        {5, CorporateNumber("000012050007"), "01", "合同会社ひかりデザイン", "福岡県", "福岡市博多区",
         "博多駅東１丁目", "40", "132"},
    };
    for (int i = 1; i <= others; ++i)
        lines.emplace_back(
            static_cast<int>(lines.size()) + 1, CorporateNumber(std::to_string(100000000000LL + i)), "01",
            "株式会社サンプル" + std::to_string(i), "東京都", "千代田区", "丸の内１丁目", "13", "101");
    quorrel::test::WriteBulkZip(PathOf(file), quorrel::test::BulkText(lines));
}

void LoadListWithRoles(quorrel::TFrmMain& window, const QString& list) {
    window.OpenListFile(list);
    auto* titles = window.findChild<QTableWidget*>("sGrid")->horizontalHeader();
    for (int role = 1; role <= 2; ++role) {
        QTest::mouseClick(window.findChild<QRadioButton*>(QString("rdoCell%1").arg(role)), Qt::LeftButton);
        const int column = role - 1;
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(titles->sectionViewportPosition(column) + 10, titles->height() / 2));
    }
}

bool Save(QWidget& window, const char* png) {
    QTest::qWait(200);
    const QRect frame = window.frameGeometry();
    const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    return shot.save(QString::fromLocal8Bit(png));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString mode = argc == 3 ? QString::fromLatin1(argv[1]) : QString();
    if (mode != "import" && mode != "offline") {
        std::fprintf(stderr, "usage: %s import|offline <png file>\n", argv[0]);
        return 2;
    }
    QTemporaryDir dir;
    qputenv("QUORREL_DB_DIR", dir.path().toLocal8Bit());
    if (!QFile::copy(QUORREL_TEST_REFDB, dir.filePath("qrl_data.db")))
        return 1;
    const QString list = dir.filePath("顧客リスト.csv");
    QFile listFile(list);
    if (!listFile.open(QIODevice::WriteOnly))
        return 1;
    listFile.write(QString("会社名,住所,電話番号\r\n"
                           "株式会社みどり商事,東京都千代田区丸の内一丁目1番1号,03-0000-0001\r\n"
                           "あおぞら工業(株),大阪府大阪市北区梅田二丁目2番2号,06-0000-0002\r\n"
                           "有限会社さくら製作所,愛知県名古屋市中区栄三丁目3番3号,052-000-0003\r\n"
                           "合同会社ひかりデザイン,福岡県福岡市博多区,092-000-0004\r\n"
                           "株式会社こだま企画,宮城県仙台市青葉区一番町,022-000-0005\r\n")
                       .toUtf8());
    listFile.close();

    DemoAnswers answers(dir.filePath("法人番号抽出リスト.csv"));
    quorrel::AppDialogs::Replace(&answers);
    const QString full = dir.filePath("00_zenkoku_all_20261130.zip");
    if (mode == "offline") {
        WriteFullFile(full, 1000);
        quorrel::ImportBulkFiles({PathOf(full)}, PathOf(dir.filePath("qrl_corp.db")), {}, {});
    } else {
        WriteFullFile(full, 300000);
    }

    quorrel::TFrmMain window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QCoreApplication::sendPostedEvents(&window, quorrel::TFrmMain::UM_STARTUP);
    LoadListWithRoles(window, list);
    const auto* status = window.findChild<QLabel*>("lblStatus");
    auto* start = window.findChild<QPushButton*>("btnAction");

    bool saved = false;
    if (mode == "import") {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(full)});
        QDragEnterEvent enter(QPoint(250, 150), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        QDropEvent drop(QPointF(250, 150), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);
        if (!QTest::qWaitFor([status] { return status->text().contains(QRegularExpression(" [4-9]\\d% ")); },
                             60000))
            return 1;
        saved = Save(window, argv[2]);
        // Let the import end before the window goes.
        saved = QTest::qWaitFor([start] { return start->isEnabled(); }, 120000) && saved;
    } else {
        window.findChild<QCheckBox*>("chkOffline")->setChecked(true);
        QTest::mouseClick(start, Qt::LeftButton);
        if (!QTest::qWaitFor([start] { return start->isEnabled(); }, 60000))
            return 1;
        saved = Save(window, argv[2]);
    }
    quorrel::AppDialogs::Replace(nullptr);
    return saved ? 0 : 1;
}
