#pragma once

// The main window: choosing and previewing the list file, assigning column roles, and the control
// modes that the run switches between.

#include <QEvent>
#include <QString>
#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class QPainter;
class QRadioButton;

namespace Ui {
class TFrmMain;
}

namespace quorrel {

class AreaCityStore;
class WorkerThread;

enum TControlMode { cmEmpty = 0, cmReady = 1, cmRunning = 2 };

class TFrmMain : public QWidget {
    Q_OBJECT

public:
    // Posted to the window by its first show; DeferredStartup runs when it arrives.
    static constexpr QEvent::Type UM_STARTUP = static_cast<QEvent::Type>(QEvent::User + 100);

    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    void SetControlMode(int mode);

    // Loads a list file the way a dropped file is loaded: without the open dialog.
    void OpenListFile(const QString& path);

    // Drops are taken from construction on; a run switches them off while it is active.
    void SetAcceptDroppedFiles(bool accept);

    // The column of each role (company name, address, corporate number), or -1.
    const std::array<std::int32_t, 3>& CellColumns() const { return cellCol; }
    bool DatabaseFound() const { return dbFound; }

    // Text of the grid cell in column, row (row 0 the title row), and the grid's row count
    // including the title row.
    QString CellText(int column, int row) const;
    int GridRowCount() const;

    void sGridDrawCell(QPainter& painter, int column, int row, const QRect& rect);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void DeferredStartup();
    void FormCloseQuery(QCloseEvent* event);
    void LoadSettings();
    void SaveSettings();

    void btnSelFileClick();
    void chkRowHeaderClick();
    void lblCellTextClick(QObject* label);
    void sGridMouseUp(const QPoint& headerPosition);

    void SetCellText(int column, int row, const QString& text);
    void SetGridRowCount(int rows);
    void SetGridColumnCount(int columns);
    void SetDefaultColumnWidth(int width);
    void SetStatusText(const QString& text, const QColor& colour);
    void RepaintGrid();
    QRadioButton* RoleButton(int role) const;
    void TerminateApplication();

    std::unique_ptr<Ui::TFrmMain> ui;

    // Read by the worker of a run from its own thread; the window leaves them alone while a run
    // is active (mode cmRunning disables every control that changes them).
    std::unique_ptr<WorkerThread> worker;
    std::array<std::int32_t, 3> cellCol{-1, -1, -1};
    bool taskbarReady = false;
    std::atomic_bool isRunning{false}; // written by the worker
    QString saveFileName;
    std::string siteCookie; // cp932, as the HTTP client sends it

    bool dbFound = false;
    bool dropInProgress = false;
    int runResult = 0;
    Qt::CursorShape savedCursor = Qt::ArrowCursor;

    // The reference database (prefecture and city codes); opened by its first statement.
    std::unique_ptr<AreaCityStore> Adocn;

    // The file whose lines the grid shows; txtFileName returns to it when another file fails to
    // load, so that a run always reads the file that is previewed.
    QString previewFileName;
    bool startupPosted = false;
};

} // namespace quorrel
