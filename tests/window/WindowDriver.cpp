/*
 * Gives each test a window in a world of its own. The constructor points the application at a
 * temporary folder through QUORREL_DB_DIR, puts qrl_data.db there, and installs the scripted
 * dialogs and the recording completion in place of the real ones; the destructor removes them
 * after the window is gone. Tests feed the window by writing files into the folder, then opening
 * or dropping them or answering the save dialog, and find its widgets by object name. The window
 * methods dereference window_ without a check, so MakeWindow or StartWindow must come first.
 */
#include "tests/window/WindowDriver.h"

#include "app/NativePath.h"
#include "base/Cp932Text.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

namespace quorrel::test {

// The request is recorded before any answer, so Texts also lists the questions that answer
// settled; a NoButton from answer falls back to the request's default button.
QMessageBox::StandardButton ScriptedDialogs::Message(QWidget*, const MessageRequest& request) {
    messages.push_back(request);
    if (answer) {
        if (const auto button = answer(request); button != QMessageBox::NoButton)
            return button;
    }
    return request.defaultButton;
}

QString ScriptedDialogs::OpenFileName(QWidget*, const FileDialogRequest& request) {
    openRequests.push_back(request);
    // With no answer set, value(0) gives an empty name, as a dismissed dialog does.
    return openAnswer.value(0);
}

QStringList ScriptedDialogs::OpenFileNames(QWidget*, const FileDialogRequest& request) {
    openRequests.push_back(request);
    return openAnswer;
}

QString ScriptedDialogs::SaveFileName(QWidget*, const FileDialogRequest& request) {
    saveRequests.push_back(request);
    return saveAnswer;
}

QStringList ScriptedDialogs::Texts() const {
    QStringList texts;
    for (const auto& message : messages)
        texts << message.text;
    return texts;
}

WindowDriver::WindowDriver(const std::filesystem::path& referenceDatabase) {
    // This is set in the constructor, before any window exists to read it.
    qputenv("QUORREL_DB_DIR", QFile::encodeName(FromPath(folder_.Path())));
    if (referenceDatabase.empty())
        WriteFile("qrl_data.db", "reference data stand-in: only its presence is checked at start");
    else if (!QFile::copy(FromPath(referenceDatabase), DataFile("qrl_data.db")))
        qFatal("cannot copy the reference database %s", referenceDatabase.c_str());
    // The replacements point at members of this driver, so the destructor must clear them before
    // those members go.
    AppDialogs::Replace(&dialogs);
    RunCompletion::Replace(&completion);
}

WindowDriver::~WindowDriver() {
    // The window goes while the scripted dialogs are still installed, so anything it asks while
    // closing is still answered and recorded.
    window_.reset();
    AppDialogs::Replace(nullptr);
    RunCompletion::Replace(nullptr);
}

QString WindowDriver::DataFolder() const {
    return FromPath(folder_.Path());
}

QString WindowDriver::DataFile(const QString& name) const {
    return FromPath(DataPath(name));
}

std::filesystem::path WindowDriver::DataPath(const QString& name) const {
    return folder_ / ToPath(name);
}

QString WindowDriver::WriteFile(const QString& name, const QByteArray& bytes) const {
    QFile file(DataFile(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    return file.fileName();
}

QString WindowDriver::WriteList(const QString& name, const QString& utf8) const {
    return WriteFile(name, QByteArray::fromStdString(cp932::FromUtf8(utf8.toStdString())));
}

QByteArray WindowDriver::ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TFrmMain& WindowDriver::MakeWindow() {
    // The old window is destroyed before the new one is built, so the two never exist side by
    // side.
    window_.reset(); // one window at a time, as the program has
    window_ = std::make_unique<TFrmMain>();
    return *window_;
}

bool WindowDriver::StartWindow() {
    MakeWindow().show();
    if (!QTest::qWaitForWindowExposed(window_.get()))
        return false;
    // This delivers the queued start-up event at once, so the caller sees the window after its
    // start-up work without running the event loop.
    QCoreApplication::sendPostedEvents(window_.get(), TFrmMain::UM_STARTUP);
    return true;
}

void WindowDriver::Missing(const QString& name) {
    qFatal("the window has no control %s", qPrintable(name));
}

QPushButton* WindowDriver::Button(const QString& name) const {
    return Control<QPushButton>(name);
}

QTableWidget* WindowDriver::Grid() const {
    return Control<QTableWidget>("sGrid");
}

QHeaderView* WindowDriver::TitleRow() const {
    return Grid()->horizontalHeader();
}

QString WindowDriver::Status() const {
    return Control<QLabel>("lblStatus")->text();
}

bool WindowDriver::Ready() const {
    return Button("btnAction")->isEnabled() && !Button("btnCancel")->isEnabled();
}

void WindowDriver::SelectRole(int role) const {
    // The radio buttons are named rdoCell0 to rdoCell3.
    QTest::mouseClick(Control<QRadioButton>(QStringLiteral("rdoCell%1").arg(role)), Qt::LeftButton);
}

void WindowDriver::ClickTitle(int column) const {
    // This finds the centre of the section in viewport coordinates: a section at x 100 that is 80
    // wide, in a header 24 high, is clicked at (140, 12).
    const QPoint centre(TitleRow()->sectionViewportPosition(column) + TitleRow()->sectionSize(column) / 2,
                        TitleRow()->height() / 2);
    QTest::mouseClick(TitleRow()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

bool WindowDriver::LoadWithRoles(const QString& list, const std::array<int, 3>& columns) const {
    window_->OpenListFile(list);
    for (int role = 1; role <= 3; ++role) {
        // Roles 1 to 3 map to columns[0..2]; with {0, 1, -1}, role 1 takes column 0, role 2 takes
        // column 1, and role 3 is skipped.
        const int column = columns[static_cast<std::size_t>(role - 1)];
        if (column < 0)
            continue;
        SelectRole(role);
        ClickTitle(column);
    }
    // The result is read back from the window, so a click it ignored makes this false.
    return window_->CellColumns() == columns;
}

bool WindowDriver::Drop(const QStringList& files) const {
    QMimeData mime;
    QList<QUrl> urls;
    for (const auto& file : files)
        urls << QUrl::fromLocalFile(file);
    mime.setUrls(urls);
    const QPoint at(250, 150);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &drop);
    // The drop is sent even when the enter event was refused; only the enter event's acceptance is
    // reported.
    return enter.isAccepted();
}

void WindowDriver::ClickStart(const QString& output) {
    // The answer is set before the click, because the click may ask for the save dialog before
    // mouseClick returns.
    dialogs.saveAnswer = output;
    QTest::mouseClick(Button("btnAction"), Qt::LeftButton);
}

bool WindowDriver::SaveScreenshot(const QString& png) const {
    QTest::qWait(200); // the last repaint reaches the screen
    const QRect frame = window_->frameGeometry();
    // Window id 0 grabs from the whole screen, so the rectangle of the frame geometry includes the
    // window's decorations.
    return window_->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(png);
}

} // namespace quorrel::test
