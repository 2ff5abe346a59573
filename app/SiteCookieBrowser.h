#pragma once

// The hidden browser that fetches the site's cookie once per program run: it loads a page of the
// site the way a browser does, scripts included, and reports the cookie text that the page's
// document sees. No view, an off-the-record profile (nothing is kept on disk) and no sound.
//
// The site's certificate must chain to the system's store, or to the CA bundle given here (the
// test and staging setups of QUORREL_CA_BUNDLE); every other certificate error is refused.

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <memory>
#include <string>

class QWebEngineCertificateError;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineProfile;

namespace quorrel {

class SiteCookieBrowser : public QObject {
    Q_OBJECT
public:
    // A corporation that exists on the site (the National Tax Agency itself); its change-history
    // page is the one loaded for the cookie.
    static constexpr const char* kCookiePageCorporateNumber = "7000012050002";

    // caBundle: PEM file of CA certificates trusted in addition to the system's; empty for none.
    explicit SiteCookieBrowser(const QString& caBundle, QObject* parent = nullptr);
    ~SiteCookieBrowser() override;

    // The change-history page of kCookiePageCorporateNumber under the site's base URL
    // ("https://host/").
    static QUrl CookiePageUrl(const std::string& baseUrl);

    void Navigate(const QUrl& url);
    // Stops the navigation; a document that completes afterwards is not reported.
    void Stop();

    // Whether the chain (leaf first) is valid for host and leads to a CA of the bundle file.
    static bool ChainTrustedByBundle(const QList<QSslCertificate>& chain, const QString& host,
                                     const QString& caBundle);

signals:
    // A document of the page finished loading; cookieText is its document.cookie ("a=1; b=2").
    void documentComplete(QUrl url, QString cookieText);
    // The page could not be loaded at all (no connection, a refused certificate); not reported for
    // a navigation that Stop ended.
    void loadFailed(QUrl url);

private:
    void OnLoadingChanged(const QWebEngineLoadingInfo& loading);
    void OnCertificateError(const QWebEngineCertificateError& error);

    QString caBundle_;
    // Bumped by Stop and Navigate so that a cookie read still under way for an earlier load is
    // dropped.
    quint64 generation_ = 0;
    bool stopped_ = false;
    // Declared in this order so that the page goes before its profile.
    std::unique_ptr<QWebEngineProfile> profile_;
    std::unique_ptr<QWebEnginePage> page_;
};

} // namespace quorrel
