// What the window offers to assistive technology (names, descriptions, the spoken title cells) and
// the keyboard path that gives a role to a column.

#include "tests/window/WindowDriver.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

using namespace quorrel;

namespace {

using Columns = std::array<std::int32_t, 3>;

// The descriptions announced as changed while the handler below is installed, in place of Qt's bridge.
QStringList announcedDescriptions;
void RecordDescriptionChanges(QAccessibleEvent* event) {
    if (event->type() == QAccessible::DescriptionChanged)
        announcedDescriptions << event->accessibleInterface()->text(QAccessible::Description);
}

// Every interface under root, depth first.
void CollectInterfaces(QAccessibleInterface* root, QList<QAccessibleInterface*>& found) {
    found << root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* child = root->child(i))
            CollectInterfaces(child, found);
    }
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private:
    // No dialog belongs to these tests: cleanup() fails the test when one was asked for.
    std::unique_ptr<test::WindowDriver> driver_;

    TFrmMain& Window() const { return driver_->Window(); }
    template <typename T = QWidget> T* Control(const QString& name) const {
        return driver_->Control<T>(name);
    }
    QTableWidget* Grid() const { return Control<QTableWidget>("sGrid"); }

    static QString Spoken(QObject* object, QAccessible::Text text = QAccessible::Name) {
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(object);
        return interface ? interface->text(text) : QStringLiteral("<no interface>");
    }
    QAccessibleInterface* GridCell(int column, int row) const {
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(Grid());
        return table->tableInterface()->cellAt(row - 1, column);
    }
    QString TitleCellName(int column) const {
        const auto titles = GridCell(column, 1)->tableCellInterface()->columnHeaderCells();
        return titles.size() == 1 ? titles.first()->text(QAccessible::Name) : QStringLiteral("<no title>");
    }

    void Load(const QByteArray& content) {
        driver_->Window().OpenListFile(driver_->WriteFile("list.csv", content));
        QVERIFY(Grid()->isEnabled());
    }
    // Presses Enter (or another key) on the cell of column, row, with the focus in the grid.
    void PressOnCell(int column, int row, int key = Qt::Key_Return,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Grid()->setFocus(Qt::TabFocusReason);
        Grid()->setCurrentCell(row - 1, column);
        QTest::keyClick(Grid(), static_cast<Qt::Key>(key), modifiers);
    }
    void SelectRole(int role) {
        Control<QRadioButton>(QStringLiteral("rdoCell%1").arg(role))->setChecked(true);
    }

private slots:
    void initTestCase() {
        // As for the user of a screen reader: the accessibility bus of the session is up and Qt's
        // bridge to it is active, so the interfaces follow the grid's rows and columns as it changes.
        QDBusConnection::sessionBus().interface()->startService(QStringLiteral("org.a11y.Bus"));
        QTRY_VERIFY2_WITH_TIMEOUT(
            QAccessible::isActive(), "no accessibility bus (at-spi2-core) in this session", 10000);
    }
    void init() {
        driver_ = std::make_unique<test::WindowDriver>();
        QVERIFY(driver_->StartWindow());
    }
    void cleanup() {
        const bool dialogsAsked = driver_->dialogs.AnyAsked();
        driver_.reset();
        QVERIFY(!dialogsAsked);
    }

    void namesAndDescriptions_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description"); // a null text: no description asked for
        QTest::newRow("txtFileName") << "txtFileName" << QAccessible::EditableText << "リストファイルの選択"
                                     << QString();
        QTest::newRow("btnSelFile") << "btnSelFile" << QAccessible::Button << u"参照"_s
                                    << u"リストファイルを選ぶダイアログを開きます"_s;
        QTest::newRow("chkRowHeader")
            << "chkRowHeader" << QAccessible::CheckBox << "1行目をヘッダーとする" << QString();
        QTest::newRow("sGrid")
            << "sGrid" << QAccessible::Table << u"リストのプレビュー"_s
            << "関連付け設定で選んだ項目を列に割り当てるには、列のタイトルをクリックするか、"
               "列のセルで Enter キーまたはスペースキーを押します。";
        QTest::newRow("grpCell") << "grpCell" << QAccessible::Grouping << "関連付け設定" << QString();
        QTest::newRow("rdoCell0") << "rdoCell0" << QAccessible::RadioButton << "関連なし" << QString();
        QTest::newRow("rdoCell1") << "rdoCell1" << QAccessible::RadioButton << "企業名" << QString();
        QTest::newRow("rdoCell2") << "rdoCell2" << QAccessible::RadioButton << "住所" << QString();
        QTest::newRow("rdoCell3") << "rdoCell3" << QAccessible::RadioButton << "法人番号" << QString();
        QTest::newRow("btnAction") << "btnAction" << QAccessible::Button << "取得開始 (R)" << QString();
        QTest::newRow("btnCancel") << "btnCancel" << QAccessible::Button << "キャンセル (C)" << QString();
        QTest::newRow("prgBar") << "prgBar" << QAccessible::ProgressBar << "進行状況" << QString();
        QTest::newRow("chkOffline") << "chkOffline" << QAccessible::CheckBox << "ローカルデータで照会"
                                    << QString();
        QTest::newRow("lblIndexDate")
            << "lblIndexDate" << QAccessible::StaticText << "ローカルデータなし" << QString();
        QTest::newRow("btnImport")
            << "btnImport" << QAccessible::Button << u"データ取込…"_s
            << "法人番号公表サイトからダウンロードした法人番号データ（全件データ・差分データ）を"
               "ローカルデータに取り込みます";
    }
    void namesAndDescriptions() {
        QFETCH(QString, control);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(Control(control));
        QVERIFY(interface);
        QCOMPARE(interface->role(), role);
        QCOMPARE(interface->text(QAccessible::Name), name);
        if (!description.isNull())
            QCOMPARE(interface->text(QAccessible::Description), description);
    }

    // The check box and the date tell what the local data is and name its source, as its tool tip
    // shows them.
    void localDataDescribesItsSource() {
        for (const char* name : {"chkOffline", "lblIndexDate"}) {
            const QString description = Spoken(Control(name), QAccessible::Description);
            QVERIFY2(description.startsWith("ローカルデータがありません。"), qPrintable(description));
            QVERIFY2(description.contains("出典：国税庁法人番号公表サイト（国税庁）"
                                          "（https://www.houjin-bangou.nta.go.jp/）\n"
                                          "国税庁の法人番号公表サイトのデータを加工して作成"),
                     qPrintable(description));
        }
    }

    void captionsStayAsDrawn() {
        // The caption labels name their controls; what they show keeps its blanks and colon.
        QCOMPARE(Control<QLabel>("lblCellText1")->text(), QString(" 企業名"));
        QCOMPARE(Control<QLabel>("lblBaseFile")->text(), QString("リストファイルの選択 :"));
        QCOMPARE(Control<QLabel>("lblBaseFile")->buddy(), Control("txtFileName"));
        QVERIFY(Control<QRadioButton>("rdoCell2")->text().isEmpty());
    }

    // Any control the keyboard can reach, and any interface of an interactive kind, has a name;
    // controls added to the window later are held to the same rule.
    void everyInteractiveControlHasAName() {
        Load("会社名,住所\r\nA,B\r\n");
        for (QWidget* widget : Window().findChildren<QWidget*>()) {
            if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(&Window()) ||
                widget->focusProxy())
                continue;
            QVERIFY2(!Spoken(widget).isEmpty(), qPrintable(widget->objectName()));
        }
        QList<QAccessibleInterface*> interfaces;
        CollectInterfaces(QAccessible::queryAccessibleInterface(&Window()), interfaces);
        const QList<QAccessible::Role> interactive{QAccessible::Button,
                                                   QAccessible::CheckBox,
                                                   QAccessible::RadioButton,
                                                   QAccessible::EditableText,
                                                   QAccessible::Table,
                                                   QAccessible::ComboBox,
                                                   QAccessible::SpinBox,
                                                   QAccessible::Slider,
                                                   QAccessible::ProgressBar};
        int checked = 0;
        for (QAccessibleInterface* interface : interfaces) {
            if (!interactive.contains(interface->role()))
                continue;
            ++checked;
            QVERIFY2(!interface->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(interface->object() ? interface->object()->objectName() : QString()));
        }
        QVERIFY(checked >= 11); // the walk reached the controls
    }

    void swatchesAreDecoration() {
        for (const char* name : {"lblCell1", "lblCell2", "lblCell3"}) {
            QWidget* swatch = Control(name);
            QCOMPARE(swatch->focusPolicy(), Qt::NoFocus);
            QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(swatch);
            QVERIFY(interface);
            QCOMPARE(interface->role(), QAccessible::Whitespace);
            QVERIFY2(interface->text(QAccessible::Name).isEmpty(), name);
            QVERIFY(!interface->state().focusable);
        }
    }

    void titleCellsSpeakTheirColumn() {
        Load("No,会社名,所在地\r\n1,株式会社みどり商事,東京都千代田区\r\n");
        QCOMPARE(TitleCellName(1), QString("【001】 会社名"));
        SelectRole(1);
        announcedDescriptions.clear();
        const auto bridge = QAccessible::installUpdateHandler(RecordDescriptionChanges);
        PressOnCell(1, 2);
        QAccessible::installUpdateHandler(bridge);
        // The focused cell tells the screen reader its column's new role.
        QCOMPARE(announcedDescriptions, QStringList{"企業名"});
        QCOMPARE(TitleCellName(1), QString("【001】 会社名 — 企業名"));
        QCOMPARE(TitleCellName(0), QString("【000】 No"));
        // The data cells carry their column's role.
        QCOMPARE(GridCell(1, 2)->text(QAccessible::Name), QString("株式会社みどり商事"));
        QCOMPARE(GridCell(1, 2)->text(QAccessible::Description), QString("企業名"));
        QCOMPARE(GridCell(2, 2)->text(QAccessible::Description), QString());

        // Without a header line the first line is data, not the column's name.
        Control<QCheckBox>("chkRowHeader")->click();
        QCOMPARE(TitleCellName(1), QString("【001】 — 企業名"));
        Control<QCheckBox>("chkRowHeader")->click();

        // The role moves: the column it left says so too.
        PressOnCell(2, 1);
        QCOMPARE(TitleCellName(1), QString("【001】 会社名"));
        QCOMPARE(TitleCellName(2), QString("【002】 所在地 — 企業名"));
        QCOMPARE(GridCell(1, 2)->text(QAccessible::Description), QString());

        // A new list starts without roles.
        Load("a,b\r\n");
        QCOMPARE(TitleCellName(1), QString("【001】 b"));
    }

    // Enter or Space on any cell follows the rules of a click on the column's title cell.
    void keyboardAssignsRoles() {
        Control<QCheckBox>("chkRowHeader")->setChecked(false);
        Load("a,b,c,d\r\ne,f,g,h\r\n");

        SelectRole(1);
        PressOnCell(2, 1);
        QCOMPARE(Window().CellColumns(), (Columns{2, -1, -1}));
        SelectRole(2);
        PressOnCell(2, 2, Qt::Key_Space); // the column changes its role
        QCOMPARE(Window().CellColumns(), (Columns{-1, 2, -1}));
        SelectRole(1);
        PressOnCell(0, 1, Qt::Key_Enter, Qt::KeypadModifier);
        PressOnCell(3, 2); // the role moves
        QCOMPARE(Window().CellColumns(), (Columns{3, 2, -1}));
        SelectRole(3);
        PressOnCell(1, 1);
        QCOMPARE(Window().CellColumns(), (Columns{3, 2, 1}));

        // Other keys and modified ones change nothing; the arrows still move the current cell.
        SelectRole(1);
        PressOnCell(0, 1, Qt::Key_Return, Qt::ControlModifier);
        PressOnCell(0, 1, Qt::Key_Space, Qt::ShiftModifier);
        PressOnCell(0, 1, Qt::Key_A);
        QCOMPARE(Window().CellColumns(), (Columns{3, 2, 1}));
        PressOnCell(0, 1, Qt::Key_Right);
        QCOMPARE(Grid()->currentColumn(), 1);

        SelectRole(0);
        PressOnCell(0, 2); // no role there: nothing
        QCOMPARE(Window().CellColumns(), (Columns{3, 2, 1}));
        PressOnCell(2, 2);
        QCOMPARE(Window().CellColumns(), (Columns{3, -1, 1}));
        QCOMPARE(Grid()->currentRow(), 1); // the current cell stays where it was
        QCOMPARE(Grid()->currentColumn(), 2);
    }

    // A keyboard-only user: Tab reaches the grid's cells and Tab moves between them as before, the
    // arrows pick a role among the radio buttons, and Enter gives it to the current cell's column.
    void keyboardOnly() {
        Load("a,b,c\r\nd,e,f\r\n");
        Window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Window()));
        Control("chkRowHeader")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Grid());
        QCOMPARE(Grid()->currentColumn(), 0);
        QTest::keyClick(Grid(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Grid());
        QCOMPARE(Grid()->currentColumn(), 1);

        Control("rdoCell0")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(Control<QRadioButton>("rdoCell2")->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), Grid());
        QTest::keyClick(Grid(), Qt::Key_Return);
        QCOMPARE(Window().CellColumns(), (Columns{-1, 1, -1}));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
