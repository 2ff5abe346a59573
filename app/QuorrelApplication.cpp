/*
 * Sets the application's name and version for Qt, and shows an escaped exception's message in a
 * critical box captioned with that name.
 */
#include "app/QuorrelApplication.h"

#include "QuorrelVersion.h"
#include "app/AppDialogs.h"

namespace quorrel {

QuorrelApplication::QuorrelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Quorrel"));
    setApplicationVersion(QStringLiteral(QUORREL_VERSION));
}

void ShowException(const QString& message) {
    // Parented to whichever window is active when the exception is shown.
    AppDialogs::Current().Message(
        QApplication::activeWindow(),
        {message, QApplication::applicationName(), QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok});
}

} // namespace quorrel
