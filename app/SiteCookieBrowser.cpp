#include "app/SiteCookieBrowser.h"

#include "engine/PageLines.h"

#include <QHostAddress>
#include <QPointer>
#include <QWebEngineCertificateError>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace quorrel {
namespace {

struct X509Free {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct X509StoreFree {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct X509StoreCtxFree {
    void operator()(X509_STORE_CTX* ctx) const { X509_STORE_CTX_free(ctx); }
};
struct X509StackFree {
    void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

X509Ptr ToX509(const QSslCertificate& certificate) {
    const QByteArray der = certificate.toDer();
    auto data = reinterpret_cast<const unsigned char*>(der.constData());
    return X509Ptr(d2i_X509(nullptr, &data, der.size()));
}

} // namespace

SiteCookieBrowser::SiteCookieBrowser(const QString& caBundle, QObject* parent)
    : QObject(parent), caBundle_(caBundle), profile_(std::make_unique<QWebEngineProfile>()),
      page_(std::make_unique<QWebEnginePage>(profile_.get())) {
    // The browser makes no navigation sounds; muting covers anything the page itself would play.
    page_->setAudioMuted(true);
    connect(page_.get(), &QWebEnginePage::loadingChanged, this, &SiteCookieBrowser::OnLoadingChanged);
    connect(page_.get(), &QWebEnginePage::certificateError, this, &SiteCookieBrowser::OnCertificateError);
}

SiteCookieBrowser::~SiteCookieBrowser() {
    ++generation_; // the page may answer pending script calls while it is destroyed
    page_.reset();
}

QUrl SiteCookieBrowser::CookiePageUrl(const std::string& baseUrl) {
    return QUrl(QString::fromStdString(DetailPageUrl(baseUrl, kCookiePageCorporateNumber)));
}

void SiteCookieBrowser::Navigate(const QUrl& url) {
    ++generation_;
    stopped_ = false;
    page_->load(url);
}

void SiteCookieBrowser::Stop() {
    ++generation_;
    stopped_ = true;
    page_->triggerAction(QWebEnginePage::Stop);
}

void SiteCookieBrowser::OnLoadingChanged(const QWebEngineLoadingInfo& loading) {
    // A page the server sent with an error status is still a loaded document whose scripts ran;
    // a failed connection, a refused certificate or the browser's own error page is not.
    const bool documentLoaded =
        loading.status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
        (loading.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
         loading.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && !loading.isErrorPage());
    if (!documentLoaded) {
        if (loading.status() == QWebEngineLoadingInfo::LoadFailedStatus && !stopped_)
            emit loadFailed(loading.url());
        return;
    }
    const QUrl url = loading.url();
    const quint64 generation = generation_;
    // The application's own script world: a page script cannot replace the getter it reads.
    page_->runJavaScript(QStringLiteral("document.cookie"),
                         QWebEngineScript::ApplicationWorld,
                         [self = QPointer<SiteCookieBrowser>(this), generation, url](const QVariant& cookie) {
                             if (self && self->generation_ == generation)
                                 emit self->documentComplete(url, cookie.toString());
                         });
}

void SiteCookieBrowser::OnCertificateError(const QWebEngineCertificateError& error) {
    QWebEngineCertificateError decision = error;
    // Only an unknown issuer can be vouched for by the bundle; a wrong host name, an expired or
    // revoked certificate and the like are refused whatever the bundle holds.
    if (error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid && error.isOverridable() &&
        !caBundle_.isEmpty() && ChainTrustedByBundle(error.certificateChain(), error.url().host(), caBundle_))
        decision.acceptCertificate();
    else
        decision.rejectCertificate();
}

bool SiteCookieBrowser::ChainTrustedByBundle(const QList<QSslCertificate>& chain, const QString& host,
                                             const QString& caBundle) {
    if (chain.isEmpty() || host.isEmpty() || caBundle.isEmpty())
        return false;

    std::unique_ptr<X509_STORE, X509StoreFree> store(X509_STORE_new());
    if (!store || X509_STORE_load_file(store.get(), caBundle.toLocal8Bit().constData()) != 1)
        return false;

    X509Ptr leaf = ToX509(chain.front());
    std::unique_ptr<STACK_OF(X509), X509StackFree> intermediates(sk_X509_new_null());
    if (!leaf || !intermediates)
        return false;
    for (qsizetype i = 1; i < chain.size(); ++i) {
        X509Ptr cert = ToX509(chain[i]);
        if (!cert || sk_X509_push(intermediates.get(), cert.get()) == 0)
            return false;
        cert.release(); // now owned by the stack
    }

    std::unique_ptr<X509_STORE_CTX, X509StoreCtxFree> ctx(X509_STORE_CTX_new());
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), leaf.get(), intermediates.get()) != 1)
        return false;
    X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_SSL_SERVER);
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx.get());
    const QByteArray hostBytes = host.toUtf8();
    const bool hostSet =
        QHostAddress(host).isNull()
            ? X509_VERIFY_PARAM_set1_host(param, hostBytes.constData(), hostBytes.size()) == 1
            : X509_VERIFY_PARAM_set1_ip_asc(param, hostBytes.constData()) == 1;
    return hostSet && X509_verify_cert(ctx.get()) == 1;
}

} // namespace quorrel
