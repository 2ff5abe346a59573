/*
 * Tests the INI helpers: integer parsing with a fallback, lookups by section and key, rewriting
 * one value while keeping the rest of the file byte for byte, and a write that fails. Each write
 * case sets up the file in a temporary folder, writes Config/SetHeader=1, compares the exact bytes
 * and reads the value back.
 */
#include "app/IniFile.h"

#include "tests/support/TemporaryFolder.h"

#include <QTest>

using namespace quorrel;

using test::ReadBytes;
using test::WriteBytes;

class IniFileTest : public QObject {
    Q_OBJECT

private slots:
    void integers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<long>("value");
        QTest::newRow("one") << "1" << 1L;
        QTest::newRow("zero") << "0" << 0L;
        QTest::newRow("negative") << "-3" << -3L;
        QTest::newRow("plus") << "+7" << 7L;
        QTest::newRow("hex zero") << "0x0" << 0L;
        QTest::newRow("hex upper") << "0X1F" << 31L;
        // Rows expecting 99 get the fallback passed below: a bare or bad hex prefix, words,
        // trailing text, empty text or a number too large for long.
        QTest::newRow("hex prefix only") << "0x" << 99L;
        QTest::newRow("not hex digits") << "0xZ" << 99L;
        QTest::newRow("text") << "yes" << 99L;
        QTest::newRow("trailing text") << "1a" << 99L;
        QTest::newRow("empty") << "" << 99L;
        QTest::newRow("out of range") << "99999999999999999999999" << 99L;
    }
    void integers() {
        QFETCH(QString, text);
        QFETCH(long, value);
        QCOMPARE(ParseIniInteger(text.toStdString(), 99), value);
    }

    void readsNamesWithoutRegardToCase() {
        const test::TemporaryFolder folder;
        const auto file = folder / "qrl.ini";
        // SetHeader also sits in an earlier section and the wanted key has spaces around it, so
        // "0" proves the section is matched without regard to case and the value is trimmed.
        WriteBytes(file, "[Other]\r\nSetHeader=5\r\n[config]\r\n ; note\r\n setheader = 0 \r\n");
        QCOMPARE(ReadIniString(file, "Config", "SetHeader").value_or("missing"), std::string("0"));
        QVERIFY(!ReadIniString(file, "Config", "Absent"));
        // A file that does not exist yields an empty result, not an exception.
        QVERIFY(!ReadIniString(file / "none", "Config", "SetHeader"));
    }

    void writes_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // A null array means no file is written at all (see writes()), unlike the empty file of
        // the next row.
        QTest::newRow("no file") << QByteArray() << QByteArray("[Config]\nSetHeader=1\n");
        QTest::newRow("empty file") << QByteArray("") << QByteArray("[Config]\nSetHeader=1\n");
        // The file's CRLF endings and header case stay; only the key's line takes the written
        // spelling.
        QTest::newRow("value replaced, rest kept")
            << QByteArray(
                   "; settings\r\n[A]\r\nx = 1\r\n\r\n[CONFIG]\r\nsetheader = 0 \r\nKeep=2\r\n[B]\r\ny=3")
            << QByteArray(
                   "; settings\r\n[A]\r\nx = 1\r\n\r\n[CONFIG]\r\nSetHeader=1\r\nKeep=2\r\n[B]\r\ny=3");
        // The key goes after Keep=2, ahead of the blank line.
        QTest::newRow("key added after the section's last line")
            << QByteArray("[Config]\r\nKeep=2\r\n\r\n[B]\r\ny=3\r\n")
            << QByteArray("[Config]\r\nKeep=2\r\nSetHeader=1\r\n\r\n[B]\r\ny=3\r\n");
        // A last line without a newline gets one before the new section.
        QTest::newRow("section appended")
            << QByteArray("[B]\ny=3") << QByteArray("[B]\ny=3\n[Config]\nSetHeader=1\n");
        QTest::newRow("same key in another section untouched")
            << QByteArray("[B]\nSetHeader=0\n") << QByteArray("[B]\nSetHeader=0\n[Config]\nSetHeader=1\n");
    }
    void writes() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const test::TemporaryFolder folder;
        const auto file = folder / "qrl.ini";
        if (!before.isNull())
            WriteBytes(file, before.toStdString());
        WriteIniString(file, "Config", "SetHeader", "1");
        QCOMPARE(QByteArray::fromStdString(ReadBytes(file)), after);
        QCOMPARE(ReadIniInteger(file, "Config", "SetHeader", 0), 1L);
    }

    void failedWriteThrowsAndKeepsNothingBehind() {
        const test::TemporaryFolder folder;
        const auto file = folder / "missing-folder" / "qrl.ini";
        QVERIFY_THROWS_EXCEPTION(IniFileError, WriteIniString(file, "Config", "SetHeader", "1"));
        // The failed write must not create the missing folder.
        QVERIFY(!std::filesystem::exists(file.parent_path()));
    }
};

QTEST_GUILESS_MAIN(IniFileTest)
#include "IniFileTest.moc"
