#include "app/QuorrelApplication.h"

#include "QuorrelVersion.h"
#include "app/AppDialogs.h"

#include <exception>

namespace quorrel {

QuorrelApplication::QuorrelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Quorrel"));
    setApplicationVersion(QStringLiteral(QUORREL_VERSION));
}

bool QuorrelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowException(QString());
    }
    return false;
}

void ShowException(const QString& message) {
    AppDialogs::Current().Message(
        QApplication::activeWindow(),
        {message, QApplication::applicationName(), QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok});
}

} // namespace quorrel
