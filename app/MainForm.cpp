#include "app/MainForm.h"

#include "app/AccessibleNames.h"
#include "app/AppDialogs.h"
#include "app/GridCellPainter.h"
#include "app/ImportThread.h"
#include "app/IniFile.h"
#include "app/NativePath.h"
#include "app/QuorrelApplication.h"
#include "app/SiteCookieBrowser.h"
#include "app/WindowTexts.h"
#include "base/Cp932Text.h"
#include "desktop/Vistaaltfixunit.h"
#include "desktop/W7taskbar.h"
#include "engine/DataPaths.h"
#include "engine/Messages.h"
#include "engine/WorkerThread.h"
#include "refdb/AreaCityStore.h"
#include "ui_MainForm.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <vector>

namespace quorrel {

namespace {

constexpr int kStatusRightEdge = 494;
constexpr int kStatusLeftLimit = 8; // a longer status is cut short, the whole text in its tool tip
constexpr int kWindowWidth = 507;
// The row of the local data lies between the status line and the progress bar.
constexpr int kWindowHeight = 435;

const QColor kTeal(0, 128, 128);
const QColor kPurple(128, 0, 128);
const QColor kOlive(128, 128, 0);
const std::array<QColor, 3> kRoleColours{kTeal, kPurple, kOlive};

// The window's fonts are those of Japanese Windows; where they are missing the metric-compatible
// IPA fonts take their place.
QFont PixelFont(const QString& family, int pixels) {
    static const bool substitutesInstalled = [] {
        QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
        QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
        return true;
    }();
    (void)substitutesInstalled;
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

QString FromCp932(const std::string& text) {
    return QString::fromStdString(cp932::ToUtf8(text));
}

// Tells assistive technology that the description of a cell of grid changed.
void TellDescriptionChanged(QTableWidget& grid, const QModelIndex& cell) {
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
    if (!table || !table->tableInterface())
        return;
    if (QAccessibleInterface* interface = table->tableInterface()->cellAt(cell.row(), cell.column())) {
        QAccessibleEvent changed(interface, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

} // namespace

TFrmMain::TFrmMain(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TFrmMain>()) {
    PresentDecorationAsBlankSpace();
    ui_->setupUi(this);
    setObjectName(QStringLiteral("FrmMain"));
    NameControlsByTheirCaptions(*this);
    setAcceptDrops(true);

    setFont(PixelFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    ui_->txtFileName->setFont(PixelFont(QStringLiteral("ＭＳ ゴシック"), 12));
    ui_->sGrid->setFont(PixelFont(QStringLiteral("ＭＳ Ｐゴシック"), 13));
    QPalette editPalette = ui_->txtFileName->palette();
    editPalette.setColor(QPalette::Base, editPalette.color(QPalette::Button));
    ui_->txtFileName->setPalette(editPalette);

    QLabel* const swatches[] = {ui_->lblCell1, ui_->lblCell2, ui_->lblCell3};
    for (std::size_t i = 0; i < kRoleColours.size(); ++i) {
        QPalette swatch = swatches[i]->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            swatch.setColor(group, QPalette::Window, kRoleColours[i]);
            swatch.setColor(group, QPalette::WindowText, Qt::white);
        }
        swatches[i]->setPalette(swatch);
    }
    for (QLabel* label : {ui_->lblCell1,
                          ui_->lblCell2,
                          ui_->lblCell3,
                          ui_->lblCellText0,
                          ui_->lblCellText1,
                          ui_->lblCellText2,
                          ui_->lblCellText3})
        label->installEventFilter(this);
    for (QLabel* label :
         {ui_->lblConfCell, ui_->lblCellText0, ui_->lblCellText1, ui_->lblCellText2, ui_->lblCellText3})
        label->adjustSize();

    // The grid's title row is its horizontal header: it stays in place, its column borders can be
    // dragged, and every cell of it is painted by sGridDrawCell like the data cells.
    const DrawCellFunction drawCell = [this](QPainter& painter, int column, int row, const QRect& rect) {
        sGridDrawCell(painter, column, row, rect);
    };
    auto* titleRow = new GridTitleRow(drawCell, ui_->sGrid);
    ui_->sGrid->setHorizontalHeader(titleRow);
    titleRow->setSectionsClickable(false);
    titleRow->setHighlightSections(false);
    titleRow->setStretchLastSection(false);
    titleRow->setSectionResizeMode(QHeaderView::Interactive);
    titleRow->setMinimumSectionSize(1);
    titleRow->setFixedHeight(20);
    titleRow->viewport()->installEventFilter(this);
    ui_->sGrid->installEventFilter(this);
    ui_->sGrid->setItemDelegate(new GridCellDelegate(drawCell, ui_->sGrid));
    ui_->sGrid->verticalHeader()->setMinimumSectionSize(1);
    ui_->sGrid->verticalHeader()->setDefaultSectionSize(20);
    SetDefaultColumnWidth(60);
    for (int column = 0; column < ui_->sGrid->columnCount(); ++column)
        SetCellText(column, 0, QString());

    // Every handler runs under ShowingExceptions, the edge between the window's code and Qt's loop.
    connect(ui_->btnSelFile, &QPushButton::clicked, this, GuardedSlot(this, &TFrmMain::btnSelFileClick));
    // Like the check box's click event, this also runs when the settings change the state.
    connect(ui_->chkRowHeader, &QCheckBox::toggled, this, GuardedSlot(this, &TFrmMain::chkRowHeaderClick));
    connect(ui_->btnAction, &QPushButton::clicked, this, GuardedSlot(this, &TFrmMain::btnActionClick));
    connect(ui_->btnCancel, &QPushButton::clicked, this, GuardedSlot(this, &TFrmMain::btnCancelClick));
    connect(ui_->btnImport, &QPushButton::clicked, this, GuardedSlot(this, &TFrmMain::btnImportClick));

    FormCreate();
}

TFrmMain::~TFrmMain() {
    // A run or an import that the window's end cuts short never reaches its own end: the busy cursor,
    // which belongs to the application, goes now, and the worker's last step only joins it.
    EnterPhase(WindowPhase::Destroying);
    if (worker) {
        worker->Terminate();
        // The worker may be waiting for a step of the window's thread; those run here until it ends.
        // Its last step is always a posted FinishRun, so waiting for events never waits forever; that
        // step joins the thread and clears worker.
        while (worker)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::WaitForMoreEvents);
    }
    if (importer_) {
        // The import never waits for the window: told to stop, it ends after its current piece and
        // leaves the index as it was.
        importer_->Terminate();
        importer_.reset();
    }
}

void TFrmMain::FormCreate() {
    altFix_ = new TVistaAltFix(this);

    // Move, Minimize and Close only: a fixed size and no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(kWindowWidth, kWindowHeight);
    move(0, 0);

    // Taskbar progress wherever the desktop's launcher integration can be reached.
    taskbarReady = InitializeTaskbarAPI();

    const auto database = ReferenceDatabase();
    std::error_code error;
    if (std::filesystem::is_regular_file(database, error)) {
        dbFound = true;
        Adocn = std::make_unique<AreaCityStore>(database);
    }
    RefreshLocalData();
}

bool TFrmMain::event(QEvent* event) {
    if (event->type() == UM_STARTUP) {
        ShowingExceptions([this] { DeferredStartup(); });
        return true;
    }
    return QWidget::event(event);
}

void TFrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TFrmMain::FormShow() {
    // Only the first show starts up; a window restored from the taskbar is shown again too.
    if (startupPosted_)
        return;
    startupPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(UM_STARTUP));
}

void TFrmMain::DeferredStartup() {
    if (!dbFound) {
        ShowNotice(this, QString::fromUtf8(kDatabaseSettingMessage), QString::fromUtf8(kSettingErrorCaption));
        TerminateApplication();
        return;
    }
    cellCol = {-1, -1, -1};
    update();
    LoadSettings();
}

void TFrmMain::TerminateApplication() {
    // Ends the event loop without closing the window, so that no settings are written.
    QCoreApplication::exit(0);
}

void TFrmMain::LoadSettings() {
    const auto file = SettingsFile();
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return;
    ui_->chkRowHeader->setChecked(ReadIniInteger(file, "Config", "SetHeader", 1) != 0);
    // Without local data the box stays off: a run then asks the site.
    ui_->chkOffline->setChecked(localData_.info && ReadIniInteger(file, "Config", "Offline", 0) != 0);
}

void TFrmMain::SaveSettings() {
    const auto file = SettingsFile();
    WriteIniString(file, "Config", "SetHeader", ui_->chkRowHeader->isChecked() ? "1" : "0");
    WriteIniString(file, "Config", "Offline", ui_->chkOffline->isChecked() ? "1" : "0");
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    ShowingExceptions([this, event] { FormCloseQuery(event); });
}

void TFrmMain::SetControlMode(TControlMode mode) {
    if (mode != cmEmpty && mode != cmReady && mode != cmRunning && mode != cmImporting)
        return;
    const bool ready = mode == cmReady;
    const bool busy = mode == cmRunning || mode == cmImporting;
    QWidget* const roleControls[] = {ui_->grpCell,
                                     ui_->rdoCell0,
                                     ui_->rdoCell1,
                                     ui_->rdoCell2,
                                     ui_->rdoCell3,
                                     ui_->lblCell1,
                                     ui_->lblCell2,
                                     ui_->lblCell3,
                                     ui_->lblCellText0,
                                     ui_->lblCellText1,
                                     ui_->lblCellText2,
                                     ui_->lblCellText3,
                                     ui_->lblConfCell};
    for (QWidget* control : roleControls)
        control->setEnabled(ready);
    ui_->sGrid->setEnabled(ready);
    ui_->btnAction->setEnabled(ready);
    if (mode != cmEmpty) {
        ui_->chkRowHeader->setEnabled(ready);
        ui_->btnSelFile->setEnabled(ready);
        ui_->btnCancel->setEnabled(busy);
    } else {
        SetDefaultColumnWidth(60);
        SetGridColumnCount(8);
        SetGridRowCount(2);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 8; ++column)
                SetCellText(column, row, QString());
        ui_->rdoCell0->setChecked(true);
    }
    // The choice of the local data and its import change what a run reads, as the list file does.
    ui_->btnImport->setEnabled(!busy);
    ui_->chkOffline->setEnabled(!busy && localData_.info.has_value());
    SetStatusText(QString());
    ui_->prgBar->setValue(0);
}

void TFrmMain::SetAcceptDroppedFiles(bool accept) {
    setAcceptDrops(accept);
}

void TFrmMain::OpenListFile(const QString& path) {
    const QScopedValueRollback<bool> dropping(dropInProgress, true);
    ui_->txtFileName->setText(path);
    btnSelFileClick();
}

void TFrmMain::btnSelFileClick() {
    if (!dropInProgress) {
        const QString chosen = AppDialogs::Current().OpenFileName(
            this, {QString::fromUtf8(kListDialogTitle), QString::fromUtf8(kListFilter), QString()});
        if (chosen.isEmpty())
            return;
        ui_->txtFileName->setText(chosen);
    }
    const QString fileName = ui_->txtFileName->text();
    if (fileName.isEmpty())
        return;

    ListPreview preview;
    try {
        preview = ReadListPreview(ToPath(fileName));
    } catch (const std::exception&) {
        ShowError(this, QString::fromUtf8(kListUnreadableMessage));
        // The box goes back to the file that is shown, which is the one a run would read.
        ui_->txtFileName->setText(previewFileName_);
        return;
    }

    cellCol = {-1, -1, -1};
    if (const auto problem = CheckListUsable(preview); problem != StartProblem::None) {
        ShowError(this, QString::fromStdString(StartProblemText(problem)));
        SetControlMode(cmEmpty);
        previewFileName_.clear();
        preview_ = ListPreview{};
        return;
    }

    // Nothing of an earlier file may stay behind in cells that this file leaves empty.
    ui_->sGrid->clearContents();
    const int columnCount = static_cast<int>(preview.columns);
    SetGridColumnCount(columnCount);
    for (int column = 0; column < columnCount; ++column)
        SetCellText(column, 0, QStringLiteral("【%1】").arg(column, 3, 10, QLatin1Char('0')));
    SetDefaultColumnWidth(columnCount >= 8 ? 60 : (ui_->sGrid->width() - 6) / columnCount);
    const int rows = static_cast<int>(std::min(preview.lines.size(), kShownLines)) + 1; // and the title row
    SetGridRowCount(rows);
    for (int row = 1; row < rows; ++row) {
        const auto& fields = preview.lines[static_cast<std::size_t>(row - 1)];
        for (std::size_t column = 0; column < fields.size(); ++column)
            SetCellText(static_cast<int>(column), row, FromCp932(fields[column]));
    }
    previewFileName_ = fileName;
    preview_ = std::move(preview);
    DescribeColumns();
    EnterReady();
    if (preview_.nulLine != 0)
        ShowNulNotice(preview_.nulLine);
}

void TFrmMain::EnterReady() {
    SetControlMode(cmReady);
    if (ui_->chkRowHeader->isChecked() && GridRowCount() == 2)
        ui_->btnAction->setEnabled(false); // the only line is the header: nothing to look up
}

void TFrmMain::chkRowHeaderClick() {
    RepaintGrid();
    if (GridRowCount() > 2)
        return;
    ui_->btnAction->setEnabled(!ui_->chkRowHeader->isChecked() && ui_->sGrid->isEnabled());
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptDrops() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFrmMain::dropEvent(QDropEvent* event) {
    ShowingExceptions([this, event] { FilesDropped(*event); });
}

void TFrmMain::FilesDropped(QDropEvent& event) {
    if (!acceptDrops())
        return;
    activateWindow();
    raise();
    QStringList paths;
    for (const QUrl& url : event.mimeData()->urls())
        paths << url.toLocalFile();
    const QString path = paths.value(0);
    ui_->txtFileName->clear();
    event.acceptProposedAction();
    if (!path.isEmpty() && path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        OpenListFile(path);
        return;
    }
    ui_->txtFileName->setText(previewFileName_); // the shown file stays the one a run reads
    if (path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) {
        // The register's bulk files: a full file and its diffs may be dropped together.
        QStringList bulkFiles;
        for (const QString& dropped : paths)
            if (dropped.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
                bulkFiles << dropped;
        StartImport(bulkFiles);
    }
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    bool handled = false;
    ShowingExceptions([&] {
        if (event->type() == QEvent::KeyPress && watched == ui_->sGrid) {
            handled = sGridKeyDown(*static_cast<QKeyEvent*>(event));
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (watched == ui_->sGrid->horizontalHeader()->viewport()) {
                // After the header has finished its own handling, such as a column resize.
                sGridMouseUp(mouse->position().toPoint());
            } else if (auto* label = qobject_cast<QLabel*>(watched);
                       label && mouse->button() == Qt::LeftButton &&
                       label->rect().contains(mouse->position().toPoint())) {
                lblCellTextClick(label);
            }
        }
    });
    return handled || QWidget::eventFilter(watched, event);
}

void TFrmMain::lblCellTextClick(QObject* label) {
    const int tag = label->property("tag").toInt();
    if (auto* radio = RoleButton(tag))
        radio->setChecked(true);
}

QRadioButton* TFrmMain::RoleButton(int role) const {
    return findChild<QRadioButton*>(QStringLiteral("rdoCell%1").arg(role));
}

void TFrmMain::sGridMouseUp(const QPoint& headerPosition) {
    const int column = ui_->sGrid->horizontalHeader()->logicalIndexAt(headerPosition);
    if (column < 0)
        return; // beside the last column: no title cell under the pointer
    AssignSelectedRole(column);
}

bool TFrmMain::sGridKeyDown(const QKeyEvent& key) {
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    const bool space = key.key() == Qt::Key_Space;
    const auto modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const QModelIndex cell = ui_->sGrid->currentIndex();
    if (!(enter || space) || modifiers != Qt::NoModifier || !cell.isValid())
        return false;
    AssignSelectedRole(cell.column());
    // The focus stays on the cell: its description (the column's role) is what tells a screen
    // reader's user that the role was given.
    TellDescriptionChanged(*ui_->sGrid, cell);
    return true;
}

void TFrmMain::AssignSelectedRole(int column) {
    if (ui_->rdoCell0->isChecked()) {
        for (auto& entry : cellCol) {
            if (entry == column) {
                entry = -1;
                RepaintGrid();
                return;
            }
        }
        return;
    }
    for (int role = 1; role <= 3; ++role) {
        const auto* radio = RoleButton(role);
        if (!radio || !radio->isChecked())
            continue;
        const auto index = static_cast<std::size_t>(role - 1);
        cellCol[index] = column;
        for (std::size_t other = 0; other < cellCol.size(); ++other) {
            if (other != index && cellCol[other] == column) {
                cellCol[other] = -1; // a column has one role at most
                break;
            }
        }
        break;
    }
    RepaintGrid();
}

void TFrmMain::sGridDrawCell(QPainter& painter, int column, int row, const QRect& rect) {
    const QPalette& colours = ui_->sGrid->palette();
    const QColor fontColour = colours.color(QPalette::Active, QPalette::Text);
    const QString text = CellText(column, row);
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.left() + rect.width(); // exclusive, as the cell's grid line
    const int bottom = rect.top() + rect.height();

    if (row == 0) {
        const QColor buttonFace = colours.color(QPalette::Active, QPalette::Button);
        painter.setPen(QPen(buttonFace, 1, Qt::SolidLine));
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawLine(left, bottom, right, bottom);
        painter.drawLine(right, bottom, right, top - 1);
        painter.fillRect(rect, buttonFace);
        painter.setPen(fontColour);
        painter.drawText(rect.adjusted(2, 3, -2, -3), Qt::AlignCenter | Qt::TextSingleLine, text);
        return;
    }

    QColor background = colours.color(QPalette::Active, QPalette::Base);
    QColor foreground = fontColour;
    if (ui_->chkRowHeader->isChecked() && row == 1) {
        background = colours.color(QPalette::Active, QPalette::Midlight); // the header line
    } else if (const int role = ColumnRole(column); role != 0) {
        background = kRoleColours[static_cast<std::size_t>(role - 1)];
        foreground = Qt::white;
    }
    painter.fillRect(rect, background);
    const QRect textRect = rect.adjusted(2, 2, -2, -2);
    painter.setPen(foreground);
    painter.drawText(textRect,
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
}

QString TFrmMain::CellText(int column, int row) const {
    const QTableWidgetItem* item =
        row == 0 ? ui_->sGrid->horizontalHeaderItem(column) : ui_->sGrid->item(row - 1, column);
    return item ? item->text() : QString();
}

void TFrmMain::SetCellText(int column, int row, const QString& text) {
    if (row == 0) {
        ui_->sGrid->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
        return;
    }
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    ui_->sGrid->setItem(row - 1, column, item);
}

int TFrmMain::GridRowCount() const {
    return ui_->sGrid->rowCount() + 1;
}

void TFrmMain::SetGridRowCount(int rows) {
    ui_->sGrid->setRowCount(std::max(rows - 1, 0));
}

void TFrmMain::SetGridColumnCount(int columns) {
    const int before = ui_->sGrid->columnCount();
    ui_->sGrid->setColumnCount(columns);
    for (int column = before; column < columns; ++column)
        SetCellText(column, 0, QString()); // an untitled column, not Qt's column number
}

void TFrmMain::SetDefaultColumnWidth(int width) {
    auto* header = ui_->sGrid->horizontalHeader();
    header->setDefaultSectionSize(width);
    for (int column = 0; column < header->count(); ++column)
        header->resizeSection(column, width);
}

void TFrmMain::SetStatusText(const QString& text) {
    QPalette statusPalette = ui_->lblStatus->palette();
    statusPalette.setColor(QPalette::WindowText, palette().color(QPalette::Active, QPalette::WindowText));
    ui_->lblStatus->setPalette(statusPalette);
    // Sized to its text, right edge fixed; a text longer than the window is cut short.
    const QFontMetrics metrics = ui_->lblStatus->fontMetrics();
    const QString shown = metrics.elidedText(text, Qt::ElideRight, kStatusRightEdge - kStatusLeftLimit);
    ui_->lblStatus->setText(shown);
    ui_->lblStatus->setToolTip(shown == text ? QString() : text);
    const int width = metrics.horizontalAdvance(shown);
    ui_->lblStatus->setGeometry(
        kStatusRightEdge - width, ui_->lblStatus->y(), width, ui_->lblStatus->height());
}

void TFrmMain::RepaintGrid() {
    ui_->sGrid->viewport()->update();
    ui_->sGrid->horizontalHeader()->viewport()->update();
    DescribeColumns(); // what is spoken follows what is shown
}

int TFrmMain::ColumnRole(int column) const {
    const auto role = std::find(cellCol.begin(), cellCol.end(), column);
    return role == cellCol.end() ? 0 : static_cast<int>(role - cellCol.begin()) + 1;
}

QString TFrmMain::TitleCellName(int column) const {
    QString name = CellText(column, 0);
    if (ui_->chkRowHeader->isChecked()) {
        if (const QString header = CellText(column, 1).trimmed(); !header.isEmpty())
            name += QLatin1Char(' ') + header;
    }
    if (const int role = ColumnRole(column); role != 0)
        name += QStringLiteral(" — ") + RoleButton(role)->accessibleName();
    return name;
}

void TFrmMain::DescribeColumns() {
    for (int column = 0; column < ui_->sGrid->columnCount(); ++column) {
        if (QTableWidgetItem* title = ui_->sGrid->horizontalHeaderItem(column))
            title->setData(Qt::AccessibleTextRole, TitleCellName(column));
        const int role = ColumnRole(column);
        const QString roleName = role != 0 ? RoleButton(role)->accessibleName() : QString();
        for (int row = 0; row < ui_->sGrid->rowCount(); ++row) {
            if (QTableWidgetItem* cell = ui_->sGrid->item(row, column))
                cell->setData(Qt::AccessibleDescriptionRole, roleName);
        }
    }
}

void TFrmMain::ShowNulNotice(std::size_t line) {
    ShowNotice(this, QString::fromUtf8(kNulNotice).arg(line), QString::fromUtf8(kNoticeCaption));
}

void TFrmMain::RefreshLocalData() {
    localData_ = ReadLocalDataState(CorpIndexFile());
    const QString description = LocalDataDescription(localData_);
    ui_->lblIndexDate->setText(LocalDataDateText(localData_));
    ui_->lblIndexDate->setToolTip(description);
    ui_->chkOffline->setToolTip(description);
    if (!localData_.info)
        ui_->chkOffline->setChecked(false);
    ui_->chkOffline->setEnabled(localData_.info && phase_ == WindowPhase::Idle);
}

} // namespace quorrel
