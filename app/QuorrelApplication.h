#pragma once

// The application object: shows an exception that escapes an event handler in a message box (its
// message, or an empty text for a thrown object that is not an exception) and goes on running.

#include <QApplication>

namespace quorrel {

class QuorrelApplication final : public QApplication {
public:
    QuorrelApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

void ShowException(const QString& message);

} // namespace quorrel
