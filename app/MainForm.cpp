#include "app/MainForm.h"

#include "app/AccessibleNames.h"
#include "app/AppDialogs.h"
#include "refdb/AreaCityStore.h"
#include "web/Cp932Text.h"
#include "engine/DataPaths.h"
#include "app/GridCellPainter.h"
#include "app/ImportThread.h"
#include "app/IniFile.h"
#include "engine/ListFile.h"
#include "engine/Messages.h"
#include "engine/StartChecks.h"
#include "app/RunCompletion.h"
#include "web/SiteAddress.h"
#include "app/SiteCookieBrowser.h"
#include "engine/Unithread.h"
#include "desktop/Vistaaltfixunit.h"
#include "desktop/W7taskbar.h"
#include "engine/WorkerThread.h"
#include "ui_MainForm.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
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

constexpr int statusRightEdge = 494;
constexpr int statusLeftLimit = 8; // a longer status is cut short, the whole text in its tool tip
constexpr int windowWidth = 507;
// The row of the local data lies between the status line and the progress bar.
constexpr int windowHeight = 435;

const QColor teal(0, 128, 128);
const QColor purple(128, 0, 128);
const QColor olive(128, 128, 0);
const std::array<QColor, 3> roleColours{teal, purple, olive};

const QString listFilter = QStringLiteral("CSVファイル (*.csv)");
const QString defaultOutputName = QStringLiteral("法人番号抽出リスト.csv");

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

std::filesystem::path ToPath(const QString& fileName) {
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

QString FromCp932(const std::string& text) {
    return QString::fromStdString(cp932::ToUtf8(text));
}

// Whether a document the hidden browser reports belongs to the site (its address names the host).
bool IsSiteDocument(const QUrl& url) {
    return url.toString().contains(QString::fromStdString(CurrentSite().host));
}

// What the user reads when the engine ended a run on a failure of its own: a sentence in the
// window's language, then the engine's detail (which file, what the system said).
QString RunFailureText(const RunOutcome& outcome) {
    const char* lead = nullptr;
    switch (outcome.end) {
    case RunEnd::ListFileUnreadable:
        lead = kListUnreadableMessage;
        break;
    case RunEnd::OutputFileFailed:
        lead = kOutputNotWritableMessage;
        break;
    case RunEnd::ScratchFileFailed:
        lead = kScratchNotWritableMessage;
        break;
    case RunEnd::ReferenceDatabaseFailed:
        lead = kDatabaseSettingMessage;
        break;
    case RunEnd::IndexFailed:
        lead = kLocalDataUnreadableMessage;
        break;
    default:
        break;
    }
    const QString detail = QString::fromStdString(outcome.message);
    return lead ? QString::fromUtf8(lead) + QStringLiteral("\n\n") + detail : detail;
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

// A NUL byte ends the text of a list: nothing after it is read, and the user is told where.
void ShowNulNotice(QWidget* parent, std::size_t line) {
    AppDialogs::Current().Message(parent, {QString::fromUtf8(kNulNotice).arg(line), QString::fromUtf8(kNoticeCaption),
                                           QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok});
}

} // namespace

TFrmMain::TFrmMain(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFrmMain>()) {
    PresentDecorationAsBlankSpace();
    ui->setupUi(this);
    setObjectName(QStringLiteral("FrmMain"));
    NameControlsByTheirCaptions(*this);
    setAcceptDrops(true);

    setFont(PixelFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    ui->txtFileName->setFont(PixelFont(QStringLiteral("ＭＳ ゴシック"), 12));
    ui->sGrid->setFont(PixelFont(QStringLiteral("ＭＳ Ｐゴシック"), 13));
    QPalette editPalette = ui->txtFileName->palette();
    editPalette.setColor(QPalette::Base, editPalette.color(QPalette::Button));
    ui->txtFileName->setPalette(editPalette);

    QLabel* const swatches[] = {ui->lblCell1, ui->lblCell2, ui->lblCell3};
    for (std::size_t i = 0; i < roleColours.size(); ++i) {
        QPalette swatch = swatches[i]->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            swatch.setColor(group, QPalette::Window, roleColours[i]);
            swatch.setColor(group, QPalette::WindowText, Qt::white);
        }
        swatches[i]->setPalette(swatch);
    }
    for (QLabel* label : {ui->lblCell1, ui->lblCell2, ui->lblCell3, ui->lblCellText0, ui->lblCellText1,
                          ui->lblCellText2, ui->lblCellText3})
        label->installEventFilter(this);
    for (QLabel* label :
         {ui->lblConfCell, ui->lblCellText0, ui->lblCellText1, ui->lblCellText2, ui->lblCellText3})
        label->adjustSize();

    // The grid's title row is its horizontal header: it stays in place, its column borders can be
    // dragged, and every cell of it is painted by sGridDrawCell like the data cells.
    const DrawCellFunction drawCell = [this](QPainter& painter, int column, int row, const QRect& rect) {
        sGridDrawCell(painter, column, row, rect);
    };
    auto* titleRow = new GridTitleRow(drawCell, ui->sGrid);
    ui->sGrid->setHorizontalHeader(titleRow);
    titleRow->setSectionsClickable(false);
    titleRow->setHighlightSections(false);
    titleRow->setStretchLastSection(false);
    titleRow->setSectionResizeMode(QHeaderView::Interactive);
    titleRow->setMinimumSectionSize(1);
    titleRow->setFixedHeight(20);
    titleRow->viewport()->installEventFilter(this);
    ui->sGrid->installEventFilter(this);
    ui->sGrid->setItemDelegate(new GridCellDelegate(drawCell, ui->sGrid));
    ui->sGrid->verticalHeader()->setMinimumSectionSize(1);
    ui->sGrid->verticalHeader()->setDefaultSectionSize(20);
    SetDefaultColumnWidth(60);
    for (int column = 0; column < ui->sGrid->columnCount(); ++column)
        SetCellText(column, 0, QString());

    connect(ui->btnSelFile, &QPushButton::clicked, this, &TFrmMain::btnSelFileClick);
    // Like the check box's click event, this also runs when the settings change the state.
    connect(ui->chkRowHeader, &QCheckBox::toggled, this, &TFrmMain::chkRowHeaderClick);
    connect(ui->btnAction, &QPushButton::clicked, this, &TFrmMain::btnActionClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(false); });
    connect(ui->btnImport, &QPushButton::clicked, this, &TFrmMain::btnImportClick);

    FormCreate();
}

TFrmMain::~TFrmMain() {
    WaitForWorker();
    if (importer) {
        // The import never waits for the window: told to stop, it ends after its current chunk and
        // leaves the index as it was.
        importer->Terminate();
        importer.reset();
    }
    // A window destroyed during a run never reaches EndRun; the busy cursor belongs to the
    // application and would outlive it.
    RestoreCursor();
}

void TFrmMain::FormCreate() {
    altFix = new TVistaAltFix(this);

    // Move, Minimize and Close only: a fixed size and no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(windowWidth, windowHeight);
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
        DeferredStartup();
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
    if (startupPosted)
        return;
    startupPosted = true;
    QCoreApplication::postEvent(this, new QEvent(UM_STARTUP));
}

void TFrmMain::DeferredStartup() {
    if (!dbFound) {
        AppDialogs::Current().Message(
            this, {QString::fromUtf8(kDatabaseSettingMessage), QString::fromUtf8(kSettingErrorCaption),
                   QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok});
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
    ui->chkRowHeader->setChecked(ReadIniInteger(file, "Config", "SetHeader", 1) != 0);
    // Without local data the box stays off: a run then asks the site.
    ui->chkOffline->setChecked(localData.info && ReadIniInteger(file, "Config", "Offline", 0) != 0);
}

void TFrmMain::SaveSettings() {
    const auto file = SettingsFile();
    WriteIniString(file, "Config", "SetHeader", ui->chkRowHeader->isChecked() ? "1" : "0");
    WriteIniString(file, "Config", "Offline", ui->chkOffline->isChecked() ? "1" : "0");
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    FormCloseQuery(event);
}

void TFrmMain::FormCloseQuery(QCloseEvent* event) {
    if (ui->btnCancel->isEnabled()) {
        // A run is active: this request never closes the window; the run ends the program later
        // through EndRun, after the worker's row in progress.
        event->ignore();
        const auto answer = AppDialogs::Current().Message(
            this, {QString::fromUtf8(kCloseQuestion), QString::fromUtf8(kCloseCaption), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes});
        if (answer != QMessageBox::Yes)
            return;
        if (runActive || importActive) {
            runResult = runResult == 5 ? 6 : 5;
            btnCancelClick(false);
            return;
        }
        // The run ended while the question was shown: the window closes the normal way.
    }
    try {
        SaveSettings();
    } catch (const std::exception&) {
        // A settings file that cannot be written does not keep the window open.
    }
    event->accept();
}

void TFrmMain::SetControlMode(int mode) {
    if (mode != cmEmpty && mode != cmReady && mode != cmRunning && mode != cmImporting)
        return;
    controlMode = mode;
    const bool ready = mode == cmReady;
    const bool busy = mode == cmRunning || mode == cmImporting;
    QWidget* const roleControls[] = {ui->grpCell,      ui->rdoCell0,     ui->rdoCell1,     ui->rdoCell2,
                                     ui->rdoCell3,     ui->lblCell1,     ui->lblCell2,     ui->lblCell3,
                                     ui->lblCellText0, ui->lblCellText1, ui->lblCellText2, ui->lblCellText3,
                                     ui->lblConfCell};
    for (QWidget* control : roleControls)
        control->setEnabled(ready);
    ui->sGrid->setEnabled(ready);
    ui->btnAction->setEnabled(ready);
    if (mode != cmEmpty) {
        ui->chkRowHeader->setEnabled(ready);
        ui->btnSelFile->setEnabled(ready);
        ui->btnCancel->setEnabled(busy);
    } else {
        SetDefaultColumnWidth(60);
        SetGridColumnCount(8);
        SetGridRowCount(2);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 8; ++column)
                SetCellText(column, row, QString());
        ui->rdoCell0->setChecked(true);
    }
    // The choice of the local data and its import change what a run reads, as the list file does.
    ui->btnImport->setEnabled(!busy);
    ui->chkOffline->setEnabled(!busy && localData.info.has_value());
    SetStatusText(QString());
    ui->prgBar->setValue(0);
}

void TFrmMain::SetAcceptDroppedFiles(bool accept) {
    setAcceptDrops(accept);
}

void TFrmMain::OpenListFile(const QString& path) {
    const QScopedValueRollback<bool> dropping(dropInProgress, true);
    ui->txtFileName->setText(path);
    btnSelFileClick();
}

void TFrmMain::btnSelFileClick() {
    if (!dropInProgress) {
        const QString chosen = AppDialogs::Current().OpenFileName(
            this, {QStringLiteral("電話番号記載のリストファイルを選択してください"), listFilter, QString()});
        if (chosen.isEmpty())
            return;
        ui->txtFileName->setText(chosen);
    }
    const QString fileName = ui->txtFileName->text();
    if (fileName.isEmpty())
        return;

    ListPreview preview;
    try {
        preview = ReadListPreview(ToPath(fileName));
    } catch (const std::exception&) {
        ShowError(this, QString::fromUtf8(kListUnreadableMessage));
        // The box goes back to the file that is shown, which is the one a run would read.
        ui->txtFileName->setText(previewFileName);
        return;
    }

    cellCol = {-1, -1, -1};
    if (const auto problem = CheckListUsable(preview); problem != StartProblem::None) {
        ShowError(this, QString::fromStdString(StartProblemText(problem)));
        SetControlMode(cmEmpty);
        previewFileName.clear();
        shownPreview = ListPreview{};
        return;
    }

    // Nothing of an earlier file may stay behind in cells that this file leaves empty.
    ui->sGrid->clearContents();
    const int columnCount = static_cast<int>(preview.columns);
    SetGridColumnCount(columnCount);
    for (int column = 0; column < columnCount; ++column)
        SetCellText(column, 0, QStringLiteral("【%1】").arg(column, 3, 10, QLatin1Char('0')));
    SetDefaultColumnWidth(columnCount >= 8 ? 60 : (ui->sGrid->width() - 6) / columnCount);
    const int rows = static_cast<int>(std::min(preview.lines.size(), kShownLines)) + 1; // and the title row
    SetGridRowCount(rows);
    for (int row = 1; row < rows; ++row) {
        const auto& fields = preview.lines[static_cast<std::size_t>(row - 1)];
        for (std::size_t column = 0; column < fields.size(); ++column)
            SetCellText(static_cast<int>(column), row, FromCp932(fields[column]));
    }
    previewFileName = fileName;
    shownPreview = std::move(preview);
    DescribeColumns();
    EnterReady();
    if (shownPreview.nulLine != 0)
        ShowNulNotice(this, shownPreview.nulLine);
}

void TFrmMain::EnterReady() {
    SetControlMode(cmReady);
    if (ui->chkRowHeader->isChecked() && GridRowCount() == 2)
        ui->btnAction->setEnabled(false); // the only line is the header: nothing to look up
}

void TFrmMain::chkRowHeaderClick() {
    RepaintGrid();
    if (GridRowCount() > 2)
        return;
    ui->btnAction->setEnabled(!ui->chkRowHeader->isChecked() && ui->sGrid->isEnabled());
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptDrops() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFrmMain::dropEvent(QDropEvent* event) {
    if (!acceptDrops())
        return;
    activateWindow();
    raise();
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        paths << url.toLocalFile();
    const QString path = paths.value(0);
    ui->txtFileName->clear();
    event->acceptProposedAction();
    if (!path.isEmpty() && path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        OpenListFile(path);
        return;
    }
    ui->txtFileName->setText(previewFileName); // the shown file stays the one a run reads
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
    if (event->type() == QEvent::KeyPress && watched == ui->sGrid) {
        if (sGridKeyDown(*static_cast<QKeyEvent*>(event)))
            return true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == ui->sGrid->horizontalHeader()->viewport()) {
            // After the header has finished its own handling, such as a column resize.
            sGridMouseUp(mouse->position().toPoint());
        } else if (auto* label = qobject_cast<QLabel*>(watched);
                   label && mouse->button() == Qt::LeftButton &&
                   label->rect().contains(mouse->position().toPoint())) {
            lblCellTextClick(label);
        }
    }
    return QWidget::eventFilter(watched, event);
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
    const int column = ui->sGrid->horizontalHeader()->logicalIndexAt(headerPosition);
    if (column < 0)
        return; // beside the last column: no title cell under the pointer
    AssignSelectedRole(column);
}

bool TFrmMain::sGridKeyDown(const QKeyEvent& key) {
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    const bool space = key.key() == Qt::Key_Space;
    const auto modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const QModelIndex cell = ui->sGrid->currentIndex();
    if (!(enter || space) || modifiers != Qt::NoModifier || !cell.isValid())
        return false;
    AssignSelectedRole(cell.column());
    // The focus stays on the cell: its description (the column's role) is what tells a screen
    // reader's user that the role was given.
    TellDescriptionChanged(*ui->sGrid, cell);
    return true;
}

void TFrmMain::AssignSelectedRole(int column) {
    if (ui->rdoCell0->isChecked()) {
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
    const QPalette& colours = ui->sGrid->palette();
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
    if (ui->chkRowHeader->isChecked() && row == 1) {
        background = colours.color(QPalette::Active, QPalette::Midlight); // the header line
    } else if (const int role = ColumnRole(column); role != 0) {
        background = roleColours[static_cast<std::size_t>(role - 1)];
        foreground = Qt::white;
    }
    painter.fillRect(rect, background);
    const QRect textRect = rect.adjusted(2, 2, -2, -2);
    painter.setPen(foreground);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
}

QString TFrmMain::CellText(int column, int row) const {
    const QTableWidgetItem* item =
        row == 0 ? ui->sGrid->horizontalHeaderItem(column) : ui->sGrid->item(row - 1, column);
    return item ? item->text() : QString();
}

void TFrmMain::SetCellText(int column, int row, const QString& text) {
    if (row == 0) {
        ui->sGrid->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
        return;
    }
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    ui->sGrid->setItem(row - 1, column, item);
}

int TFrmMain::GridRowCount() const {
    return ui->sGrid->rowCount() + 1;
}

void TFrmMain::SetGridRowCount(int rows) {
    ui->sGrid->setRowCount(std::max(rows - 1, 0));
}

void TFrmMain::SetGridColumnCount(int columns) {
    const int before = ui->sGrid->columnCount();
    ui->sGrid->setColumnCount(columns);
    for (int column = before; column < columns; ++column)
        SetCellText(column, 0, QString()); // an untitled column, not Qt's column number
}

void TFrmMain::SetDefaultColumnWidth(int width) {
    auto* header = ui->sGrid->horizontalHeader();
    header->setDefaultSectionSize(width);
    for (int column = 0; column < header->count(); ++column)
        header->resizeSection(column, width);
}

void TFrmMain::SetStatusText(const QString& text) {
    QPalette statusPalette = ui->lblStatus->palette();
    statusPalette.setColor(QPalette::WindowText, palette().color(QPalette::Active, QPalette::WindowText));
    ui->lblStatus->setPalette(statusPalette);
    // Sized to its text, right edge fixed; a text longer than the window is cut short.
    const QFontMetrics metrics = ui->lblStatus->fontMetrics();
    const QString shown = metrics.elidedText(text, Qt::ElideRight, statusRightEdge - statusLeftLimit);
    ui->lblStatus->setText(shown);
    ui->lblStatus->setToolTip(shown == text ? QString() : text);
    const int width = metrics.horizontalAdvance(shown);
    ui->lblStatus->setGeometry(statusRightEdge - width, ui->lblStatus->y(), width, ui->lblStatus->height());
}

void TFrmMain::RepaintGrid() {
    ui->sGrid->viewport()->update();
    ui->sGrid->horizontalHeader()->viewport()->update();
    DescribeColumns(); // what is spoken follows what is shown
}

int TFrmMain::ColumnRole(int column) const {
    const auto role = std::find(cellCol.begin(), cellCol.end(), column);
    return role == cellCol.end() ? 0 : static_cast<int>(role - cellCol.begin()) + 1;
}

QString TFrmMain::TitleCellName(int column) const {
    QString name = CellText(column, 0);
    if (ui->chkRowHeader->isChecked()) {
        if (const QString header = CellText(column, 1).trimmed(); !header.isEmpty())
            name += QLatin1Char(' ') + header;
    }
    if (const int role = ColumnRole(column); role != 0)
        name += QStringLiteral(" — ") + RoleButton(role)->accessibleName();
    return name;
}

void TFrmMain::DescribeColumns() {
    for (int column = 0; column < ui->sGrid->columnCount(); ++column) {
        if (QTableWidgetItem* title = ui->sGrid->horizontalHeaderItem(column))
            title->setData(Qt::AccessibleTextRole, TitleCellName(column));
        const int role = ColumnRole(column);
        const QString roleName = role != 0 ? RoleButton(role)->accessibleName() : QString();
        for (int row = 0; row < ui->sGrid->rowCount(); ++row) {
            if (QTableWidgetItem* cell = ui->sGrid->item(row, column))
                cell->setData(Qt::AccessibleDescriptionRole, roleName);
        }
    }
}

void TFrmMain::btnActionClick() {
    // Read before anything changes, so that a wrong site address leaves the window as it was.
    const SiteAddress& site = CurrentSite();

    // The roles, on the lines the grid shows.
    if (const auto problem = CheckRoles(shownPreview, cellCol, ui->chkRowHeader->isChecked());
        problem != StartProblem::None) {
        ShowError(this, QString::fromStdString(StartProblemText(problem)));
        return;
    }
    if (cellCol[2] >= 0) {
        const auto answer = AppDialogs::Current().Message(
            this, {QString::fromUtf8(kConfirmNumbersQuestion), QString::fromUtf8(kConfirmCaption),
                   QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
        if (answer != QMessageBox::Yes)
            return;
    }

    // The local data must be there and readable before the user chooses where the run writes.
    const bool offline = ui->chkOffline->isChecked();
    if (offline) {
        RefreshLocalData();
        if (!localData.info) {
            ShowError(this, LocalDataMissingText(localData));
            return;
        }
    }

    saveFileName = defaultOutputName;
    const QString chosen = AppDialogs::Current().SaveFileName(
        this, {QStringLiteral("取得情報の保存先を指定してください"), listFilter, saveFileName});
    if (chosen.isEmpty())
        return;
    // An offline run also writes what became of every row, beside the output.
    OutputFiles files;
    files.output = WithCsvExtension(ToPath(chosen));
    files.report = offline ? ReportFileBeside(files.output) : std::filesystem::path();
    saveFileName = QFile::decodeName(QByteArray::fromStdString(files.output.string()));
    auto problem = CheckOutputNames(files, ToPath(ui->txtFileName->text()));
    if (problem == StartProblem::None)
        problem = ClearOutputFiles(files);
    if (problem != StartProblem::None) {
        ShowError(this, QString::fromStdString(StartProblemText(problem)));
        return;
    }
    offlineRun = offline;
    reportFileName = files.report;

    runResult = 0;
    runOutcome = RunOutcome{};
    ShowBusyCursor();

    SetControlMode(cmRunning);
    SetAcceptDroppedFiles(false);
    runActive = true;

    SetStatusText(QString::fromUtf8(kPreparingStatus));
    repaint();

    // Offline nothing of the site is needed: no cookie, no page.
    if (offline || !siteCookie.empty()) {
        StartWorker();
        return;
    }
    // The first run of the program: the site's cookie comes from its own page, loaded the way a
    // browser loads it. The browser is muted and makes no navigation sounds.
    if (!webBrowser) {
        webBrowser = std::make_unique<SiteCookieBrowser>(QString::fromStdString(site.caBundle));
        connect(webBrowser.get(), &SiteCookieBrowser::documentComplete, this,
                &TFrmMain::webBrowserDocumentComplete);
        connect(webBrowser.get(), &SiteCookieBrowser::loadFailed, this, &TFrmMain::webBrowserLoadFailed);
    }
    waitingForCookie = true;
    webBrowser->Navigate(SiteCookieBrowser::CookiePageUrl(site.baseUrl));
}

void TFrmMain::webBrowserDocumentComplete(const QUrl& url, const QString& cookieText) {
    if (!IsSiteDocument(url))
        return;
    siteCookie = cp932::FromUtf8(cookieText.toStdString());
    // Frames and later documents of the site replace the cookie, but only a run that still waits
    // for it starts: the run may have been cancelled while the page was loading.
    if (!waitingForCookie)
        return;
    waitingForCookie = false;
    StartWorker();
}

void TFrmMain::webBrowserLoadFailed(const QUrl& url) {
    // Without the page the site cannot be reached now; the run ends with that message rather than
    // waiting for a document that never comes.
    if (!waitingForCookie || !IsSiteDocument(url))
        return;
    waitingForCookie = false;
    EndRun(9);
}

void TFrmMain::StartWorker() {
    if (worker)
        return;
    RunSettings settings;
    settings.cellCol = cellCol;
    settings.saveFileName = ToPath(saveFileName);
    settings.listFileName = ToPath(ui->txtFileName->text());
    settings.rowHeader = ui->chkRowHeader->isChecked();
    settings.siteCookie = siteCookie; // the worker's own copy
    settings.offline = offlineRun;
    settings.reportFileName = reportFileName;
    worker = std::make_unique<TMyThread>(dispatcher, *this, std::move(settings));
    worker->Start();
}

void TFrmMain::BeginProgress(int rowTotal) {
    ui->prgBar->setMinimum(0);
    // A maximum of 0 would turn the bar into a busy indicator; a run without rows never steps.
    ui->prgBar->setMaximum(std::max(rowTotal, 1));
    ui->prgBar->setValue(0);
    SetStatusText(QString::fromUtf8(kPreparingStatus));
}

void TFrmMain::StepProgress(int rowsDone, int) {
    // Online every row steps the bar; offline the worker reports a few times a second.
    ui->prgBar->setValue(rowsDone);
    const int position = ui->prgBar->value();
    const int maximum = ui->prgBar->maximum();
    if (taskbarReady)
        SetTaskbarProgressValue(position, maximum);
    SetStatusText(QString::fromStdString(ProgressStatusText(position, maximum)));
}

void TFrmMain::FinishRun(const RunOutcome& outcome) {
    // The worker posts this as its very last action, so its thread is about to return: destroying it
    // joins the thread at once, and the window never forgets a worker that still runs.
    worker.reset();
    if (destroying)
        return;
    runOutcome = outcome;
    btnCancelClick(true);
}

AreaCityStore& TFrmMain::Store() {
    if (!Adocn)
        throw std::runtime_error("The reference database db/qrl_data.db is missing.");
    return *Adocn;
}

void TFrmMain::btnCancelClick(bool fromWorker) {
    if (importActive) {
        ImportCancelClick();
        return;
    }
    // worker is set from its start until its last step (FinishRun) has joined it, so it also covers
    // a worker that has not yet set isRunning, and one that has cleared it but not yet ended.
    const bool running = worker != nullptr;
    if (runResult == 0 && running) {
        // The run may have ended while the question was shown.
        if (!CancelConfirmed() || !runActive)
            return;
        runResult = 2;
        if (worker)
            worker->Terminate();
        return;
    }
    if (runResult == 5 && running) {
        if (worker)
            worker->Terminate();
        runResult = 6;
        return;
    }
    if (running) {
        // A cancel or a close is already pending: the worker's last step ends the run, so a further
        // click must neither end it early nor let a new run start beside the worker.
        return;
    }
    if (!runActive)
        return;
    int result = runResult;
    if (!fromWorker && result == 0)
        result = 2; // cancelled while the cookie page was loading: nothing has run
    else if (result == 0 && runOutcome.end == RunEnd::SiteUnreachable)
        result = 9;
    EndRun(result);
}

bool TFrmMain::CancelConfirmed() {
    return AppDialogs::Current().Message(this, {QString::fromUtf8(kCancelQuestion), QString::fromUtf8(kCancelCaption),
                                                QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                                                QMessageBox::Yes}) == QMessageBox::Yes;
}

void TFrmMain::EndRun(int result) {
    runResult = result;
    RestoreCursor();
    if (waitingForCookie) {
        // Ends the navigation. A stopped page may still report its load, and could then start or
        // end the next run: the next run gets a browser of its own.
        waitingForCookie = false;
        webBrowser.reset();
    }

    // The engine's own failures (list unreadable, output not writable, reference data) end the run
    // with their message in place of the completion question.
    const bool failed = runOutcome.end != RunEnd::Normal && runOutcome.end != RunEnd::SiteUnreachable;
    // After an offline run the status line tells how its rows fared, from the completion question on.
    const QString counts = offlineRun && result == 0 && !failed
                               ? QString::fromStdString(StateCountsText(runOutcome.stateCounts))
                               : QString();
    if (!counts.isEmpty())
        SetStatusText(counts);
    if (result == 0 && !failed) {
        // A NUL byte beyond the previewed lines: only the run has seen it.
        if (runOutcome.nulLine != 0 && runOutcome.nulLine != shownPreview.nulLine)
            ShowNulNotice(this, runOutcome.nulLine);
        RunCompletion::Current().Signal(this);
        const auto answer = AppDialogs::Current().Message(
            this, {QString::fromUtf8(kCompletionQuestion), QString::fromUtf8(kConfirmCaption), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
        if (answer == QMessageBox::Yes) {
            std::error_code error;
            if (std::filesystem::is_regular_file(ToPath(saveFileName), error))
                RunCompletion::Current().OpenWithAssociatedApplication(saveFileName);
            else
                ShowError(this, QString::fromUtf8(kOutputMissingMessage));
        }
    }
    if (result == 5 || result == 6) {
        ui->btnCancel->setEnabled(false);
        SaveSettings(); // an error is shown by the application and the program goes on
        runActive = false;
        TerminateApplication();
        return;
    }
    if (result == 9) {
        ShowError(this, QString::fromUtf8(kSiteUnreachableMessage));
    } else if (failed && result != 2) {
        ShowError(this, RunFailureText(runOutcome));
    }
    if (runOutcome.end == RunEnd::IndexFailed)
        RefreshLocalData(); // the date and the check box tell that the local data is gone

    runActive = false;
    if (taskbarReady)
        SetTaskbarProgressState(tbpsNone);
    SetAcceptDroppedFiles(true);
    SetControlMode(cmReady);
    if (!counts.isEmpty()) {
        SetStatusText(counts); // SetControlMode has cleared the line
        ui->lblStatus->setToolTip(counts + QLatin1Char('\n') + DataSourceText());
    }
}

void TFrmMain::WaitForWorker() {
    if (!worker)
        return;
    destroying = true;
    worker->Terminate();
    // The worker may be waiting for a step of the window's thread; those run here until it ends.
    // Its last step is always a posted FinishRun, so waiting for events never waits forever; that
    // step joins the thread and clears worker.
    while (worker)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace quorrel
