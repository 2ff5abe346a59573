// Takes the picture of the window for the documentation: a sample list loaded and the three roles
// assigned, captured from the X server's screen. Usage: quorrel_window_screenshot <png file>
// (run it on a virtual X server; it makes its own data folder).

#include "tests/window/WindowDriver.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <png file>\n", argv[0]);
        return 2;
    }
    quorrel::test::WindowDriver driver(QUORREL_TEST_REFDB);
    const QString list =
        driver.WriteList("顧客リスト.csv",
                         "会社名,住所,法人番号,電話番号\r\n"
                         "株式会社みどり商事,東京都千代田区丸の内一丁目1番1号,,03-0000-0001\r\n"
                         "あおぞら工業株式会社,大阪府大阪市北区梅田二丁目2番2号,,06-0000-0002\r\n"
                         "有限会社さくら製作所,愛知県名古屋市中区栄三丁目3番3号,,052-000-0003\r\n"
                         "合同会社ひかりデザイン,福岡県福岡市博多区博多駅前四丁目4番4号,,092-000-0004\r\n");
    if (!driver.StartWindow() || !driver.LoadWithRoles(list, {0, 1, 2}))
        return 1;
    return driver.SaveScreenshot(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
