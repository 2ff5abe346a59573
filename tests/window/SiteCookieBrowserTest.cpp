// The hidden browser against the stand-in of the site: it runs the detail page's script and reports
// the cookie the document sees, trusts the stand-in's throw-away CA only through the given bundle,
// and reports nothing once stopped.

#include "app/SiteCookieBrowser.h"

#include "app/NativePath.h"
#include "tests/support/StandInSite.h"
#include "tests/support/TemporaryFolder.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace quorrel;

namespace {

QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

class SiteCookieBrowserTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        site_ = std::make_unique<test::StandInSite>();
        // A second throw-away CA that never signed the stand-in's certificate.
        QProcess make;
        make.start(
            "sh",
            {QStringLiteral(QUORREL_SOURCE_DIR "/tests/site/make_test_ca.sh"), FromPath(otherCa_.Path())});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
    }

    void cookiePageOfTheSite() {
        QCOMPARE(SiteCookieBrowser::CookiePageUrl("https://example.org/"),
                 QUrl("https://example.org/henkorireki-johoto.html?selHouzinNo=7000012050002"));
    }

    void reportsTheCookieSetByThePageScript() {
        SiteCookieBrowser browser(PathText(site_->CaBundle()));
        QSignalSpy complete(&browser, &SiteCookieBrowser::documentComplete);
        const QUrl page = SiteCookieBrowser::CookiePageUrl(site_->BaseUrl());
        browser.Navigate(page);
        QTRY_VERIFY_WITH_TIMEOUT(complete.count() >= 1, 60000);

        QCOMPARE(complete.first().at(0).toUrl(), page);
        const QJsonArray issued =
            QJsonDocument::fromJson(QByteArray::fromStdString(site_->Fetch("__test/issued-cookies"))).array();
        QVERIFY(!issued.isEmpty());
        QCOMPARE(complete.first().at(1).toString(), issued.last().toString());
    }

    void refusesACertificateOfAnotherCa() {
        site_->Reset();
        SiteCookieBrowser browser(FromPath(otherCa_ / "ca.pem"));
        QSignalSpy complete(&browser, &SiteCookieBrowser::documentComplete);
        QSignalSpy failed(&browser, &SiteCookieBrowser::loadFailed);
        browser.Navigate(SiteCookieBrowser::CookiePageUrl(site_->BaseUrl()));
        QTRY_VERIFY_WITH_TIMEOUT(failed.count() >= 1, 60000);
        QCOMPARE(complete.count(), 0);
        QCOMPARE(QByteArray::fromStdString(site_->Requests()).trimmed(), QByteArray("[]"));
    }

    void reportsNothingOnceStopped() {
        SiteCookieBrowser browser(PathText(site_->CaBundle()));
        QSignalSpy complete(&browser, &SiteCookieBrowser::documentComplete);
        QSignalSpy failed(&browser, &SiteCookieBrowser::loadFailed);
        const QUrl page = SiteCookieBrowser::CookiePageUrl(site_->BaseUrl());
        browser.Navigate(page);
        browser.Stop();
        // A second browser loads the same page from the same site to its end; what the stopped one
        // still had under way (the request, the page's script, the cookie read) comes before that.
        SiteCookieBrowser later(PathText(site_->CaBundle()));
        QSignalSpy laterComplete(&later, &SiteCookieBrowser::documentComplete);
        later.Navigate(page);
        QTRY_VERIFY_WITH_TIMEOUT(laterComplete.count() >= 1, 60000);
        QCOMPARE(complete.count(), 0);
        QCOMPARE(failed.count(), 0);
    }

    void chainCheckAgainstTheBundle_data() {
        QTest::addColumn<QString>("chainFile");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<bool>("trusted");
        // The test's own CA and the server certificate it signed; the stand-in's CA is another one.
        const QString ownCa = FromPath(otherCa_ / "ca.pem");
        const QString server = FromPath(otherCa_ / "server.pem");
        const QString standInCa = PathText(site_->CaBundle());
        QTest::newRow("issued by the bundle's CA, IP address") << server << "127.0.0.1" << ownCa << true;
        QTest::newRow("issued by the bundle's CA, host name") << server << "localhost" << ownCa << true;
        QTest::newRow("another host") << server << "www.houjin-bangou.example" << ownCa << false;
        QTest::newRow("another address") << server << "127.0.0.2" << ownCa << false;
        QTest::newRow("CA not in the bundle") << server << "127.0.0.1" << standInCa << false;
        QTest::newRow("no bundle") << server << "127.0.0.1" << QString() << false;
        QTest::newRow("bundle file missing")
            << server << "127.0.0.1" << FromPath(otherCa_ / "none.pem") << false;
        QTest::newRow("the CA certificate itself as the server's") << ownCa << "127.0.0.1" << ownCa << false;
    }
    void chainCheckAgainstTheBundle() {
        QFETCH(QString, chainFile);
        QFETCH(QString, host);
        QFETCH(QString, bundle);
        QFETCH(bool, trusted);
        const QList<QSslCertificate> chain = QSslCertificate::fromPath(chainFile);
        QVERIFY(!chain.isEmpty());
        QCOMPARE(SiteCookieBrowser::ChainTrustedByBundle(chain, host, bundle), trusted);
    }

    void cleanupTestCase() { site_.reset(); }

private:
    std::unique_ptr<test::StandInSite> site_;
    const test::TemporaryFolder otherCa_;
};

int main(int argc, char** argv) {
    // Qt WebEngine shares OpenGL contexts with the application; it must be set before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    SiteCookieBrowserTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SiteCookieBrowserTest.moc"
