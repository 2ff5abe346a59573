// Takes the picture of the window for the documentation: a sample list loaded and the three roles
// assigned, captured from the X server's screen. Usage: quorrel_window_screenshot <png file>
// (run it on a virtual X server, with QUORREL_DB_DIR naming a folder that holds qrl_data.db).

#include "app/MainForm.h"

#include <QApplication>
#include <QHeaderView>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <png file>\n", argv[0]);
        return 2;
    }
    QTemporaryDir dir;
    const QString list = dir.filePath("顧客リスト.csv");
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QString("会社名,住所,法人番号,電話番号\r\n"
                       "株式会社みどり商事,東京都千代田区丸の内一丁目1番1号,,03-0000-0001\r\n"
                       "あおぞら工業株式会社,大阪府大阪市北区梅田二丁目2番2号,,06-0000-0002\r\n"
                       "有限会社さくら製作所,愛知県名古屋市中区栄三丁目3番3号,,052-000-0003\r\n"
                       "合同会社ひかりデザイン,福岡県福岡市博多区博多駅前四丁目4番4号,,092-000-0004\r\n")
                   .toUtf8());
    file.close();

    quorrel::TFrmMain window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    QCoreApplication::sendPostedEvents(&window, quorrel::TFrmMain::UM_STARTUP);
    window.OpenListFile(list);

    auto* grid = window.findChild<QTableWidget*>("sGrid");
    auto* titles = grid->horizontalHeader();
    for (int role = 1; role <= 3; ++role) {
        QTest::mouseClick(window.findChild<QRadioButton*>(QString("rdoCell%1").arg(role)), Qt::LeftButton);
        const int column = role - 1;
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(titles->sectionViewportPosition(column) + 10, titles->height() / 2));
    }
    QTest::qWait(300);
    const QRect frame = window.frameGeometry();
    const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    return shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
