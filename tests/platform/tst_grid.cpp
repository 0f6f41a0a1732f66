/*
 * Tests for Grid, a table widget whose cells are filled from tab-separated text rows, with row 0
 * as the header unless fixed rows are set to 0. Each test builds its own Grid, either through the
 * local fill helper or through fillGrid and GridFill with a GridColumn table. It then checks three
 * things: the stored text (textMatrix), what the view's model reports, and the signals raised by
 * code or by simulated mouse and key input. Subtotals and outlining, sorting, auto-sizing and
 * printing through PrintCapture are covered the same way. Many checks first call a view operation
 * such as g.row(), because row additions reach the view in batches.
 */
#include "platform/Grid.h"
#include "platform/PrintService.h"
#include "platform/core/Format.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

namespace {

// A grid built the way the windows build theirs: no rows, a header row, a row per record.
void fill(Grid &g, const QString &header, const QStringList &records)
{
    // Clearing to zero rows drops the header as well, so the same helper can rebuild a grid that
    // already holds data, as the rebuild tests do.
    g.setRows(0);
    // The column count is the number of tabs in the header plus one; for example "ID\tItem\tPrice"
    // has two tabs, so the grid gets 3 columns.
    g.setCols(int(header.count(QLatin1Char('\t'))) + 1);
    // Added first, the header text becomes row 0, and the records follow from row 1.
    g.addItem(header);
    for (const QString &r : records)
        g.addItem(r);
}

// Builds n records of three fields: the prefix with a zero-padded 3-digit number, the number, and
// twice the number. For i = 7 this gives "Item 007\t7\t14". The padding makes text order match
// numeric order up to 999, which the sort checks depend on.
QStringList numbered(int n, const QString &prefix = QStringLiteral("Item"))
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("%1 %2\t%3\t%4").arg(prefix).arg(i, 3, 10, QLatin1Char('0')).arg(i).arg(i * 2);
    return out;
}

// Takes grid row numbers, where row 0 is the header, not view row numbers; the outline and
// hidden-row tests show that a hidden row gives an invalid index.
QModelIndex cell(const Grid &g, int row, int col)
{
    return g.modelIndexAt(row, col);
}

} // namespace

// QTEST_MAIN runs these private slots in declaration order. No test relies on another, because
// each one creates its own Grid.
class tst_Grid : public QObject {
    Q_OBJECT
private slots:
    void buildsFromTabSeparatedRows();
    void gridWithoutHeaderRow();
    void rowsAddedOneByOneReachTheView();
    void insertAndRemoveRows();
    // Each _data slot fills a table that QtTest feeds to the slot of the same name without the
    // suffix, running that slot once per table row.
    void formats_data();
    void formats();
    void rowTextFiguresAsPlainTexts_data();
    void rowTextFiguresAsPlainTexts();
    void hiddenColumnsAndAlignmentSurviveRebuild();
    void editableColumnsShadedAndOthersRefuse();
    void beforeEditCanCancel();
    void userEditRaisesAfterEditButCodeDoesNot();
    void colours();
    void quickSearch_data();
    void quickSearch();
    void quickSearchLeavesCurrentRowAndSelection();
    void currentCellSignals();
    void focusWithoutCurrentCellChoosesNoRow_data();
    void focusWithoutCurrentCellChoosesNoRow();
    void listBoxRowStaysWhileTheSelectionExtends();
    void doubleClickReportsCell();
    void headerClickSortsRows();
    void subtotalsPerGroup();
    void subtotalAverageAndGrandTotal();
    void outlineCollapse();
    void hiddenRowsAreLeftOutOfTheView();
    void autoSizeFitsWidestText();
    void fillGridFromColumnTable();
    void rowKeysFollowTheirRows();
    void madeTotalRowsActAsSubtotals();
    void printsShownRowsThroughPrintService();
    void printBreaksPagesAndRepeatsHeader();
    void printDialogCancelledPrintsNothing();
};

void tst_Grid::buildsFromTabSeparatedRows()
{
    Grid g;
    fill(g, QStringLiteral("ID\tItem\tPrice"),
        {QStringLiteral("1\tChair\t12.5"), QStringLiteral("2\tTable"), QStringLiteral("3\tLamp\t4\textra")});
    // One header row plus three records gives 4 rows, including the short and the over-long
    // record.
    QCOMPARE(g.rows(), 4);
    QCOMPARE(g.cols(), 3);
    QCOMPARE(g.textMatrix(0, 1), QStringLiteral("Item"));
    QCOMPARE(g.textMatrix(1, 1), QStringLiteral("Chair"));
    QCOMPARE(g.textMatrix(2, 2), QString());           // a short row leaves the rest empty
    QCOMPARE(g.textMatrix(3, 2), QStringLiteral("4")); // fields past the last column are dropped
    // Reading past the last row gives an empty string rather than failing.
    QCOMPARE(g.textMatrix(9, 0), QString());
    // The view shows the header row as its header and the data rows as its rows.
    g.row(); // any view operation brings the view up to date
    // The model counts only the 3 data rows, because row 0 is shown as the horizontal header.
    QCOMPARE(g.model()->rowCount(), 3);
    QCOMPARE(g.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Price"));
    // Grid row 3 maps to the third view row, so column 1 there is the "Lamp" record.
    QCOMPARE(g.model()->data(cell(g, 3, 1)).toString(), QStringLiteral("Lamp"));

    // Rebuilding from nothing drops the old rows, header included.
    g.setRows(0);
    QCOMPARE(g.rows(), 0);
    QCOMPARE(g.model()->rowCount(), 0);
    // With no header row at all, the horizontal header is hidden; adding a header row and syncing
    // the view shows it again.
    QVERIFY(g.horizontalHeader()->isHidden());
    g.addItem(QStringLiteral("A\tB\tC"));
    g.row();
    QVERIFY(!g.horizontalHeader()->isHidden());
    QCOMPARE(g.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("A"));
}

void tst_Grid::gridWithoutHeaderRow()
{
    // Hidden copies of a grid keep their rows from row 0 on.
    Grid g;
    // With no fixed rows, row 0 is an ordinary data row and the model shows both added rows.
    g.setFixedRows(0);
    g.setCols(2);
    g.addItem(QStringLiteral("a\t1"));
    g.addItem(QStringLiteral("b\t2"));
    QCOMPARE(g.rows(), 2);
    QCOMPARE(g.textMatrix(0, 0), QStringLiteral("a"));
    g.setRow(0);
    QCOMPARE(g.row(), 0);
    QCOMPARE(g.model()->rowCount(), 2);
    // The search finds "b" at grid row 1, since row 0 holds "a" here.
    QCOMPARE(g.findRow(QStringLiteral("b"), 0), 1);
}

void tst_Grid::rowsAddedOneByOneReachTheView()
{
    Grid g;
    // 500 records plus the header makes 501 grid rows, but the view learns of them only when the
    // queued batch runs.
    fill(g, QStringLiteral("Item\tA\tB"), numbered(500));
    // Row by row additions are told to the view in one batch at the next event-loop turn.
    QCoreApplication::processEvents();
    QCOMPARE(g.model()->rowCount(), 500);
    g.addItem(QStringLiteral("Last\t1\t2"));
    // Scrolling is a view operation, so it pulls in the row just added without another event-loop
    // turn.
    g.setTopRow(501); // view operations see every row added so far
    QCOMPARE(g.model()->rowCount(), 501);
    QCOMPARE(g.textMatrix(501, 0), QStringLiteral("Last"));

    // The same through a bulk batch.
    g.setRows(1);
    g.beginBulk();
    g.addItems(numbered(10));
    g.addItem(QStringLiteral("x\t1\t2"));
    // Inside the batch the grid already counts 1 + 10 + 1 = 12 rows, while the model is updated
    // only at endBulk, which then reports 11.
    QCOMPARE(g.rows(), 12);
    g.endBulk();
    QCOMPARE(g.model()->rowCount(), 11);

    // Rows given as cells; cells past the columns are dropped.
    g.addRows({{QStringLiteral("y"), QStringLiteral("3")},
        {QStringLiteral("z"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")}});
    // Two more rows make 13 view rows; the grid has three columns, so the "6" of the second row is
    // dropped and column 3 does not exist.
    QCOMPARE(g.model()->rowCount(), 13);
    QCOMPARE(g.textMatrix(12, 1), QStringLiteral("3"));
    QCOMPARE(g.textMatrix(12, 2), QString());
    QCOMPARE(g.textMatrix(13, 2), QStringLiteral("5"));
    QCOMPARE(g.textMatrix(13, 3), QString());
}

void tst_Grid::insertAndRemoveRows()
{
    Grid g;
    fill(g, QStringLiteral("Item\tA\tB"), numbered(3));
    // Inserting at index 2 puts the new row before the record that was there, so "Item 002" moves
    // down to row 3.
    g.addItem(QStringLiteral("New\t0\t0"), 2);
    QCOMPARE(g.rows(), 5);
    QCOMPARE(g.textMatrix(2, 0), QStringLiteral("New"));
    QCOMPARE(g.textMatrix(3, 0), QStringLiteral("Item 002"));
    // Removing row 1 drops "Item 001", and every later row moves up by one.
    g.removeItem(1);
    QCOMPARE(g.textMatrix(1, 0), QStringLiteral("New"));
    QCOMPARE(g.rows(), 4);
    QCOMPARE(g.model()->rowCount(), 3);
    // Shrinking then growing again leaves the new row 3 empty rather than bringing back the old
    // record.
    g.setRows(2);
    QCOMPARE(g.rows(), 2);
    g.setRows(4);
    QCOMPARE(g.rows(), 4);
    QCOMPARE(g.textMatrix(3, 0), QString());
    QCOMPARE(g.model()->rowCount(), 3);
}

// A row written as UTF-8 shows its figures as the plain texts of the string fills.
void tst_Grid::rowTextFiguresAsPlainTexts_data()
{
    // Each value is written through GridRowText and must come out as the same text that
    // plainNumber produces for it.
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << 1500.0;
    QTest::newRow("decimals") << 3.25;
    QTest::newRow("binary fraction") << 0.1;
    QTest::newRow("negative") << -12.125;
    QTest::newRow("past ten decimals") << 1.0 / 3.0;
    QTest::newRow("below the tenth decimal") << 4e-12;
    QTest::newRow("negative below the tenth decimal") << -4e-12;
    QTest::newRow("halfway at the tenth decimal") << 1.0 / 2048.0;
    QTest::newRow("halfway, whole part") << 7.0 + 3.0 / 2048.0;
    QTest::newRow("negative halfway") << -5.0 / 2048.0;
    QTest::newRow("ten decimals") << 0.0000000001;
    QTest::newRow("below 2^19") << 524287.9;
    QTest::newRow("above 2^19") << 600000.1;
    QTest::newRow("large with a half") << 1e15 + 0.5;
    QTest::newRow("large whole") << 3e15;
}

void tst_Grid::rowTextFiguresAsPlainTexts()
{
    QFETCH(double, value);
    Grid g;
    const QList<GridColumn> columns{{.caption = QStringLiteral("Measure")}, {.caption = QStringLiteral("Amount")}};
    GridFill fill(&g, columns);
    GridRowText text;
    // fmod keeps the amount within plus or minus 1e9 for the large cases. For example, 1e15 + 0.5
    // gives 0.5, and 3e15 gives 0.
    const Money amount = Money::fromDouble(std::fmod(value, 1e9));
    text.measure(value).amount(amount);
    // The expected texts below come from plainNumber and Money::toPlainText, so the check is that
    // the grid stores exactly what those formatters produce, whatever that text is.
    fill.add(text, 1);
    fill.finish();
    QCOMPARE(g.textMatrix(1, 0), plainNumber(value));
    QCOMPARE(g.textMatrix(1, 1), amount.toPlainText());
}

void tst_Grid::formats_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    // With this money pattern, whole numbers and zero still get two decimals, and a minus sign
    // goes before the currency sign.
    QTest::newRow("money") << "$#,###.##"
                           << "1234.5"
                           << "$1,234.50";
    QTest::newRow("money rounds") << "$#,###.##"
                                  << "1234567.899"
                                  << "$1,234,567.90";
    QTest::newRow("money whole") << "$#,###.##"
                                 << "12"
                                 << "$12.00";
    QTest::newRow("money zero") << "$#,###.##"
                                << "0"
                                << "$0.00";
    QTest::newRow("money negative whole") << "$#,###.##"
                                          << "-3"
                                          << "-$3.00";
    QTest::newRow("money negative") << "$#,###.##"
                                    << "-12.25"
                                    << "-$12.25";
    // Text that is not a number, and an empty cell, pass through the money pattern unchanged.
    QTest::newRow("money text stays") << "$#,###.##"
                                      << "n/a"
                                      << "n/a";
    QTest::newRow("money empty stays") << "$#,###.##"
                                       << ""
                                       << "";
    // 2500.125 rounds up at the second decimal to 2,500.13 under this pattern.
    QTest::newRow("weight") << "#,###.##"
                            << "2500.125"
                            << "2,500.13";
    QTest::newRow("weight zero") << "#,###.##"
                                 << "0"
                                 << "0.00";
    QTest::newRow("weight tenths") << "#,###.##"
                                   << "12.5"
                                   << "12.50";
    // The pattern "0" rounds to a whole number, so 12.6 shows as 13.
    QTest::newRow("whole") << "0"
                           << "12.6"
                           << "13";
    QTest::newRow("standard") << "#,##0.00"
                              << "1234.5"
                              << "1,234.50";
    // Both ISO and month/day/year input are accepted and rewritten with two-digit month and day;
    // text that is not a date stays as it is.
    QTest::newRow("date from iso") << "mm/dd/yyyy"
                                   << "2024-03-05"
                                   << "03/05/2024";
    QTest::newRow("date from short") << "mm/dd/yyyy"
                                     << "3/5/2024"
                                     << "03/05/2024";
    QTest::newRow("not a date") << "mm/dd/yyyy"
                                << "ASAP"
                                << "ASAP";
    // With no pattern, the stored text is shown as written.
    QTest::newRow("no format") << ""
                               << "1234.5"
                               << "1234.5";
}

void tst_Grid::formats()
{
    QFETCH(QString, pattern);
    QFETCH(QString, raw);
    QFETCH(QString, shown);
    Grid g;
    fill(g, QStringLiteral("Item\tValue"), {QStringLiteral("x\t") + raw});
    g.setColFormat(1, pattern);
    // Formatting affects only what is shown: textMatrix and the edit role give the stored text,
    // while displayText and the display role give the formatted one, so an editor starts from the
    // stored value.
    QCOMPARE(g.textMatrix(1, 1), raw); // the cell keeps what was written
    QCOMPARE(g.displayText(1, 1), shown);
    g.row();
    QCOMPARE(g.model()->data(cell(g, 1, 1), Qt::DisplayRole).toString(), shown);
    QCOMPARE(g.model()->data(cell(g, 1, 1), Qt::EditRole).toString(), raw);
}

void tst_Grid::hiddenColumnsAndAlignmentSurviveRebuild()
{
    Grid g;
    fill(g, QStringLiteral("Item\tID\tQty"), numbered(3));
    // Three column settings are made before a rebuild, and each must still hold after fill runs
    // again.
    g.setColHidden(1, true);
    g.setColAlignment(2, Qt::AlignRight);
    g.setColWidth(0, 77);
    // Cells and headers are centred unless set otherwise.
    QCOMPARE(Qt::Alignment(g.model()->data(cell(g, 1, 0), Qt::TextAlignmentRole).toInt()), Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(
        Qt::Alignment(g.model()->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt()), Qt::Alignment(Qt::AlignCenter));
    // The right alignment set for column 2 is a flag within the role's value, so the check tests
    // the bit rather than the whole value.
    QVERIFY(g.model()->data(cell(g, 1, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);

    fill(g, QStringLiteral("Item\tID\tQty"), numbered(2));
    g.row();
    // isColHidden is the grid's own setting and isColumnHidden is the table view's state; both
    // must still say hidden after the rebuild.
    QVERIFY(g.isColHidden(1));
    QVERIFY(g.isColumnHidden(1));
    QVERIFY(!g.isColumnHidden(0));
    QCOMPARE(g.columnWidth(0), 77);
    QVERIFY(g.model()->data(cell(g, 1, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    g.setColHidden(1, false);
    QVERIFY(!g.isColumnHidden(1));
}

void tst_Grid::editableColumnsShadedAndOthersRefuse()
{
    Grid g;
    fill(g, QStringLiteral("Item\tOn Hand\tAdjustment"), {QStringLiteral("Chair\t12\t0"), QStringLiteral("Desk\t3\t0")});
    // Only column 2 takes edits; the checks below show that such a column is shaded grey (238,
    // 238, 238) while other cells report no background at all.
    g.setColEditable(2, true);
    g.row();
    QVERIFY(g.model()->flags(cell(g, 1, 2)) & Qt::ItemIsEditable);
    QVERIFY(!(g.model()->flags(cell(g, 1, 1)) & Qt::ItemIsEditable));
    QCOMPARE(g.model()->data(cell(g, 2, 2), Qt::BackgroundRole).value<QColor>(), QColor(238, 238, 238));
    QVERIFY(!g.model()->data(cell(g, 2, 1), Qt::BackgroundRole).isValid());
    QCOMPARE(g.cellBackColor(1, 2), QColor(238, 238, 238));

    // A write through the model to a column that takes no edit is refused, and the stored text
    // stays "12".
    QVERIFY(!g.model()->setData(cell(g, 1, 1), QStringLiteral("99"), Qt::EditRole));
    QCOMPARE(g.textMatrix(1, 1), QStringLiteral("12"));
    // The view opens no editor on a column that takes no edit.
    g.show();
    QVERIFY(!g.editCell(1, 1));
    QVERIFY(!g.isEditing());
}

void tst_Grid::beforeEditCanCancel()
{
    Grid g;
    fill(g, QStringLiteral("Item\tOn Hand\tAdjustment"), {QStringLiteral("Chair\t12\t0")});
    g.setColEditable(2, true);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    bool refuse = true;
    QList<QPair<int, int>> asked;
    // The handler records each request and vetoes it through the bool reference while refuse is
    // true. This works because a connection in the same thread runs directly, so the reference is
    // still valid.
    connect(&g, &Grid::beforeEdit, &g, [&](int row, int col, bool &cancel) {
        asked.append({row, col});
        cancel = refuse;
    });
    // A vetoed request opens no editor and returns false, but the handler was still asked once for
    // (1, 2).
    QVERIFY(!g.editCell(1, 2));
    QCOMPARE(asked, (QList<QPair<int, int>>{{1, 2}}));
    QVERIFY(!g.isEditing());

    refuse = false;
    // Once the handler allows it, the editor opens, and the handler has been asked a second time.
    QVERIFY(g.editCell(1, 2));
    QCOMPARE(asked.size(), 2);
    QVERIFY(g.isEditing());
}

void tst_Grid::userEditRaisesAfterEditButCodeDoesNot()
{
    Grid g;
    fill(g, QStringLiteral("Item\tOn Hand\tAdjustment"), {QStringLiteral("Chair\t12\t0"), QStringLiteral("Desk\t3\t0")});
    g.setColEditable(2, true);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QSignalSpy after(&g, &Grid::afterEdit);
    QList<QString> textWhenRaised;
    // Reading the cell inside the handler shows that afterEdit comes after the new text is stored.
    connect(&g, &Grid::afterEdit, &g, [&](int row, int col) { textWhenRaised.append(g.textMatrix(row, col)); });

    // Writing a cell from code raises no afterEdit.
    g.setTextMatrix(1, 2, QStringLiteral("4"));
    QCOMPARE(after.count(), 0);

    // Type into the cell editor and press Enter, as a user does.
    QVERIFY(g.editCell(2, 2));
    // The open cell editor is a QLineEdit that holds the focus, so it is found through the focus
    // widget.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    // Selecting all first makes the typed "-5" replace the old "0" instead of being appended to
    // it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("-5"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(after.count(), 1); // the editor commits at the next event-loop turn
    QCOMPARE(after.at(0).at(0).toInt(), 2);
    QCOMPARE(after.at(0).at(1).toInt(), 2);
    QCOMPARE(textWhenRaised, QList<QString>{QStringLiteral("-5")});
    QVERIFY(!g.isEditing());

    // An editor left with Escape changes nothing and raises nothing.
    QVERIFY(g.editCell(2, 2));
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("7"));
    QTest::keyClick(editor, Qt::Key_Escape);
    // Escape discards the typed "7": the count stays 1 and the cell keeps "-5".
    QCOMPARE(after.count(), 1);
    QCOMPARE(g.textMatrix(2, 2), QStringLiteral("-5"));

    // The model's edit role is the user's path too.
    QVERIFY(g.model()->setData(cell(g, 1, 2), QStringLiteral("8"), Qt::EditRole));
    QCOMPARE(after.count(), 2);
    QCOMPARE(g.textMatrix(1, 2), QStringLiteral("8"));
}

void tst_Grid::colours()
{
    Grid g;
    fill(g, QStringLiteral("A\tB\tC"), numbered(3));
    g.setColEditable(2, true);
    const QColor blue(0, 100, 200), red(240, 0, 0), green(230, 250, 230);
    // A colour given to row 1 wins over the editable-column shading at (1, 2), while row 2 keeps
    // the shading there.
    g.setRowBackColor(1, 0, 2, blue); // a loaded row: its own colour over the shading
    QCOMPARE(g.cellBackColor(1, 2), blue);
    QCOMPARE(g.cellBackColor(2, 2), QColor(238, 238, 238));
    g.setRowForeColor(2, red);
    QCOMPARE(g.cellForeColor(2, 0), red);
    g.setCellForeColor(2, 1, Qt::black);
    QCOMPARE(g.cellForeColor(2, 1), QColor(Qt::black));
    // The order matters: a cell colour set after the row colour overrides it, and setting the row
    // colour again resets that cell to the row colour.
    g.setRowBackColor(3, green);
    QCOMPARE(g.cellBackColor(3, 0), green);
    g.setCellBackColor(3, 0, Qt::yellow);
    QCOMPARE(g.cellBackColor(3, 0), QColor(Qt::yellow));
    g.setRowBackColor(3, green); // the row's colour replaces its cells' colours
    QCOMPARE(g.cellBackColor(3, 0), green);
    g.row();
    QCOMPARE(g.model()->data(cell(g, 2, 0), Qt::ForegroundRole).value<QColor>(), red);
    // Bold rows report a bold font through the font role.
    g.setRowBold(3, true);
    QVERIFY(g.model()->data(cell(g, 3, 0), Qt::FontRole).value<QFont>().bold());
}

void tst_Grid::quickSearch_data()
{
    // Each case scrolls to topBefore, searches column 0, and expects the found grid row (or -1)
    // and the top row afterwards.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("topBefore");
    QTest::addColumn<int>("found");
    QTest::addColumn<int>("topAfter");
    // Rows: 1..40 "Apple nn", 41..80 "Banana nn", 81..120 "cherry nn".
    QTest::newRow("prefix") << "Ban" << 1 << 41 << 41;
    // Cherry rows start at 81, so "cherry 05" is row 80 + 5 = 85, found in spite of the case
    // difference.
    QTest::newRow("letter case ignored") << "CHERRY 05" << 1 << 85 << 85;
    // Banana rows start at 41, so "banana 10" is row 50; it is found although the list starts at
    // row 90, below the match.
    QTest::newRow("lower case finds upper") << "banana 10" << 90 << 50 << 50;
    QTest::newRow("no match leaves the list") << "Kiwi" << 60 << -1 << 60;
    // "nana" appears only inside names, and matching is by prefix, so nothing is found and the
    // list stays at row 30.
    QTest::newRow("inside the name is no match") << "nana" << 30 << -1 << 30;
    QTest::newRow("empty goes back to the top") << "" << 70 << 1 << 1;
}

void tst_Grid::quickSearch()
{
    QFETCH(QString, text);
    QFETCH(int, topBefore);
    QFETCH(int, found);
    QFETCH(int, topAfter);
    Grid g;
    QStringList recs;
    // 40 rows per fruit with a two-digit number, in the order Apple, Banana, cherry.
    for (const char *fruit : {"Apple", "Banana", "cherry"})
        for (int i = 1; i <= 40; ++i)
            recs << QStringLiteral("%1 %2\t%3").arg(QLatin1String(fruit)).arg(i, 2, 10, QLatin1Char('0')).arg(i);
    fill(g, QStringLiteral("Item\tQty"), recs);
    // A small window means only some rows fit, so the change of top row can be seen.
    g.resize(300, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.setTopRow(topBefore);
    QCOMPARE(g.topRow(), topBefore);
    QCOMPARE(g.quickSearch(text, 0), found);
    QCOMPARE(g.topRow(), topAfter);
}

void tst_Grid::quickSearchLeavesCurrentRowAndSelection()
{
    Grid g;
    fill(g, QStringLiteral("Item\tA\tB"), numbered(100));
    g.setSelectionMode(Grid::Selection::ByRow);
    g.resize(300, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.setRow(3);
    QSignalSpy moved(&g, &Grid::rowColChanged);
    // The search scrolls to row 80 but moves neither the current row nor the selection, and raises
    // no rowColChanged.
    QCOMPARE(g.quickSearch(QStringLiteral("item 080"), 0), 80);
    QCOMPARE(g.topRow(), 80);
    QCOMPARE(g.row(), 3);
    QCOMPARE(g.selectedRows(), QList<int>{3});
    QCOMPARE(moved.count(), 0);
    // A hidden row is passed over: the search only scrolls to rows that are shown.
    g.setRowHiddenAt(50, true);
    QCOMPARE(g.quickSearch(QStringLiteral("Item 05"), 0), 51);
}

void tst_Grid::currentCellSignals()
{
    Grid g;
    fill(g, QStringLiteral("Item\tA\tB"), numbered(5));
    g.setSelectionMode(Grid::Selection::ByRow);
    // A freshly filled grid has no current row.
    QCOMPARE(g.row(), -1); // no current cell until one is chosen
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QSignalSpy moved(&g, &Grid::rowColChanged);
    g.setRow(2);
    QCOMPARE(moved.count(), 1);
    // In rowColChanged, argument 2 is the new row and argument 0 the previous one, as the later
    // click check shows.
    QCOMPARE(moved.last().at(2).toInt(), 2);
    QCOMPARE(g.row(), 2);
    QCOMPARE(g.rowSel(), 2);
    QVERIFY(g.isSelected(2));
    QVERIFY(!g.isSelected(1));

    // A click moves the current cell.
    const QRect r = g.visualRect(cell(g, 4, 1));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(g.row(), 4);
    QCOMPARE(g.col(), 1);
    QCOMPARE(moved.count(), 2);
    QCOMPARE(moved.last().at(0).toInt(), 2);

    // A rebuild clears the current cell without raising the event; row 0 or less means none.
    g.setRows(0);
    QCOMPARE(moved.count(), 2);
    QVERIFY(g.row() <= 0);
    fill(g, QStringLiteral("Item\tA\tB"), numbered(5));
    QVERIFY(g.row() <= 0);
    QVERIFY(g.selectedRows().isEmpty());
}

// A grid rebuilt while its window was elsewhere takes the focus back (its window active again,
// or Tab): it makes no cell current by itself and reports no row choice; the keyboard still
// chooses the first row.
void tst_Grid::focusWithoutCurrentCellChoosesNoRow_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("reason");
    QTest::newRow("by row, window active again") << int(Grid::Selection::ByRow) << int(Qt::ActiveWindowFocusReason);
    QTest::newRow("by row, Tab") << int(Grid::Selection::ByRow) << int(Qt::TabFocusReason);
    QTest::newRow("list box, window active again") << int(Grid::Selection::ListBox) << int(Qt::ActiveWindowFocusReason);
    QTest::newRow("cell, Tab") << int(Grid::Selection::Cell) << int(Qt::TabFocusReason);
}

void tst_Grid::focusWithoutCurrentCellChoosesNoRow()
{
    QFETCH(int, mode);
    QFETCH(int, reason);
    QWidget window;
    // The line edit takes the focus first, so that the grid then gains it with the chosen focus
    // reason.
    auto *other = new QLineEdit(&window);
    auto *g = new Grid(&window);
    g->setGeometry(0, 30, 300, 200);
    g->setSelectionMode(Grid::Selection(mode));
    fill(*g, QStringLiteral("Item\tA\tB"), numbered(5));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QSignalSpy moved(g, &Grid::rowColChanged);

    // Gaining focus with no current cell picks no row and raises nothing, in each selection mode
    // tried.
    g->setFocus(Qt::FocusReason(reason));
    QVERIFY(g->hasFocus());
    QCOMPARE(moved.count(), 0);
    QCOMPARE(g->row(), -1);
    QVERIFY(g->selectedRows().isEmpty());

    // From no current row, the Down key chooses row 1 and reports it.
    QTest::keyClick(g, Qt::Key_Down);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.last().at(2).toInt(), 1);
    QCOMPARE(g->row(), 1);
}

void tst_Grid::listBoxRowStaysWhileTheSelectionExtends()
{
    Grid g;
    fill(g, QStringLiteral("Item\tA\tB"), numbered(8));
    g.setSelectionMode(Grid::Selection::ListBox);
    g.setHeaderSorting(true);
    g.resize(300, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QSignalSpy moved(&g, &Grid::rowColChanged);
    // Clicks the centre of column 0 in the given grid row, with the given modifier keys.
    auto click = [&g](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(g.viewport(), Qt::LeftButton, modifiers, g.visualRect(cell(g, row, 0)).center());
    };
    click(2, {});
    QCOMPARE(moved.count(), 1);
    // A Shift+click extends the selection from the anchor: row() stays 2 while rowSel follows the
    // moving end to 4, and no new rowColChanged is raised.
    click(4, Qt::ShiftModifier);
    QCOMPARE(g.row(), 2);
    QCOMPARE(g.rowSel(), 4);
    QCOMPARE(g.selectedRows(), (QList<int>{2, 3, 4}));
    QCOMPARE(moved.count(), 1); // only the moving end moved
    // Shift+Down moves only the selection end, from 4 to 5.
    QTest::keyClick(&g, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(g.row(), 2);
    QCOMPARE(g.rowSel(), 5);

    // A Ctrl+click adds a row and makes it the current one.
    click(7, Qt::ControlModifier);
    QCOMPARE(g.row(), 7);
    QCOMPARE(g.rowSel(), 7);
    QCOMPARE(moved.count(), 2);
    QCOMPARE(moved.last().at(0).toInt(), 2);
    QCOMPARE(g.selectedRows(), (QList<int>{2, 3, 4, 5, 7}));

    // The current row follows its record when sorted.
    g.sortByCol(0, Qt::DescendingOrder);
    QCOMPARE(g.textMatrix(g.row(), 0), QStringLiteral("Item 007"));
    // Choosing a row in code replaces the extended selection with that single row.
    g.setRow(1);
    QCOMPARE(g.row(), 1);
    QCOMPARE(g.selectedRows(), QList<int>{1});
}

void tst_Grid::doubleClickReportsCell()
{
    Grid g;
    fill(g, QStringLiteral("Item\tA\tB"), numbered(3));
    g.resize(400, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QSignalSpy dbl(&g, &Grid::dblClick);
    const QRect r = g.visualRect(cell(g, 2, 0));
    // A double click on grid row 2, column 0 reports that cell.
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(dbl.count(), 1);
    QCOMPARE(dbl.last().at(0).toInt(), 2);
    QCOMPARE(dbl.last().at(1).toInt(), 0);
    // Below the last row the event still comes, without a cell.
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, QPoint(5, g.viewport()->height() - 3));
    QCOMPARE(dbl.count(), 2);
    QCOMPARE(dbl.last().at(0).toInt(), -1);
}

void tst_Grid::headerClickSortsRows()
{
    Grid g;
    fill(g, QStringLiteral("Name\tQty\tDate"),
        {QStringLiteral("pear\t10\t1/15/2024"), QStringLiteral("Apple\t9\t12/1/2023"), QStringLiteral("fig\t100\t2/3/2024")});
    g.setSelectionMode(Grid::Selection::ByRow);
    g.setHeaderSorting(true);
    g.setColumnsMovable(true);
    g.resize(400, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QCOMPARE(g.textMatrix(1, 0), QStringLiteral("pear")); // no sort before a click
    g.setRow(1);                                          // "pear"

    auto clickHeader = [&](int col) {
        QHeaderView *h = g.horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
            QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2));
    };
    // Sorting as numbers gives 9, 10, 100, whereas sorting as text would put "10" and "100" before
    // "9".
    clickHeader(1); // numbers as numbers
    QCOMPARE(g.textMatrix(1, 1), QStringLiteral("9"));
    QCOMPARE(g.textMatrix(2, 1), QStringLiteral("10"));
    QCOMPARE(g.textMatrix(3, 1), QStringLiteral("100"));
    QCOMPARE(g.textMatrix(g.row(), 0), QStringLiteral("pear")); // the chosen row follows its record
    clickHeader(1);                                             // the other way
    QCOMPARE(g.textMatrix(1, 1), QStringLiteral("100"));
    // Sorting as dates gives 12/1/2023 (Apple), 1/15/2024 (pear), 2/3/2024 (fig).
    clickHeader(2); // dates as dates
    QCOMPARE(g.textMatrix(1, 0), QStringLiteral("Apple"));
    QCOMPARE(g.textMatrix(3, 0), QStringLiteral("fig"));
    clickHeader(0); // text without letter case
    QCOMPARE(g.textMatrix(1, 0), QStringLiteral("Apple"));
    QCOMPARE(g.textMatrix(2, 0), QStringLiteral("fig"));

    // A moved column is still read at its own number; a rebuild puts columns back.
    g.horizontalHeader()->moveSection(0, 2);
    QCOMPARE(g.textMatrix(1, 0), QStringLiteral("Apple"));
    // The refill puts logical column 0 back at visual position 0.
    fill(g, QStringLiteral("Name\tQty\tDate"), {QStringLiteral("b\t1\t"), QStringLiteral("a\t2\t")});
    QCOMPARE(g.horizontalHeader()->visualIndex(0), 0);
    QCOMPARE(g.textMatrix(1, 0), QStringLiteral("b"));
}

void tst_Grid::subtotalsPerGroup()
{
    Grid g;
    // Stock rows of two items: on hand, committed, on order, item number.
    fill(g, QStringLiteral("Item\tLocation\tOn Hand\tCommitted\tOn Order\tID"),
        {QStringLiteral("Chair\tMain\t10\t4\t\t7"), QStringLiteral("Chair\tNorth\t2\t5\t3\t7"),
            QStringLiteral("Desk\tMain\t1\t0\t0\t9")});
    g.setSubtotalPosition(Grid::SubtotalPosition::Below);
    Grid::SubtotalStyle style;
    style.format = QStringLiteral("0");
    style.backColor = QColor(238, 238, 238);
    style.bold = true;
    // Groups by the text in column 0 and sums columns 2 to 4 with the given style; the next call
    // adds an average of column 5 to the same total rows.
    g.subtotal(Grid::SubtotalKind::Sum, 0, {2, 3, 4}, style);
    g.subtotal(Grid::SubtotalKind::Average, 0, {5});

    // The rows are the header, Chair's two rows and its total, then Desk's row and its total, 6 in
    // all, with totals below their groups.
    QCOMPARE(g.rows(), 6); // header, 2 + total, 1 + total
    QVERIFY(!g.isSubtotal(1) && !g.isSubtotal(2) && g.isSubtotal(3) && !g.isSubtotal(4) && g.isSubtotal(5));
    QCOMPARE(g.textMatrix(3, 0), QStringLiteral("Chair")); // the group's value as caption
    // Chair on hand is 10 + 2 = 12, and committed is 4 + 5 = 9.
    QCOMPARE(g.textMatrix(3, 2), QStringLiteral("12"));
    QCOMPARE(g.textMatrix(3, 3), QStringLiteral("9"));
    QCOMPARE(g.textMatrix(3, 4), QStringLiteral("3")); // an empty cell counts as 0
    QCOMPARE(g.textMatrix(3, 5), QStringLiteral("7")); // the average of one number is that number
    // Desk's group has a single row, so its total on hand is 1 and its average ID is 9.
    QCOMPARE(g.textMatrix(5, 2), QStringLiteral("1"));
    QCOMPARE(g.textMatrix(5, 5), QStringLiteral("9"));
    // Column 1 is not totalled, so it stays empty in the total row.
    QCOMPARE(g.textMatrix(3, 1), QString());
    QVERIFY(g.isRowBold(3));
    // The style's back colour covers the whole total row, including columns that are not totalled.
    QCOMPARE(g.cellBackColor(5, 1), QColor(238, 238, 238));
    // Total rows take no edit.
    g.setColEditable(2, true);
    // Syncing the view first lets the model flags reflect the new editable column.
    g.row();
    QVERIFY(!(g.model()->flags(cell(g, 3, 2)) & Qt::ItemIsEditable));
    QVERIFY(g.model()->flags(cell(g, 2, 2)) & Qt::ItemIsEditable);

    // Totals again after new rows: the old total rows go first.
    g.subtotal(Grid::SubtotalKind::Clear);
    QCOMPARE(g.rows(), 4);
    QVERIFY(!g.isSubtotal(3));
    // With totals above their groups, each total row comes first: Chair's total at row 1 and
    // Desk's at row 4.
    g.setSubtotalPosition(Grid::SubtotalPosition::Above);
    g.subtotal(Grid::SubtotalKind::Sum, 0, {2}, style);
    QVERIFY(g.isSubtotal(1));
    QCOMPARE(g.textMatrix(1, 2), QStringLiteral("12"));
    QCOMPARE(g.textMatrix(2, 0), QStringLiteral("Chair"));
    QVERIFY(g.isSubtotal(4));
    QCOMPARE(g.textMatrix(5, 0), QStringLiteral("Desk"));
}

void tst_Grid::subtotalAverageAndGrandTotal()
{
    Grid g;
    fill(g, QStringLiteral("Location\tQty\tPrice"),
        {QStringLiteral("A\t3\t10.10"), QStringLiteral("B\t\t0.20"), QStringLiteral("C\t-1\t0.05")});
    g.setSubtotalPosition(Grid::SubtotalPosition::Below);
    Grid::SubtotalStyle money;
    money.format = QStringLiteral("$#,##0.00");
    // Group column -1 makes a single grand total row at the end, captioned "Total". The style
    // fields given are format "0" and a green back colour.
    g.subtotal(Grid::SubtotalKind::Sum, -1, {1}, {QStringLiteral("0"), QColor(230, 250, 230), {}, false, {}});
    g.subtotal(Grid::SubtotalKind::Sum, -1, {2}, money);
    QCOMPARE(g.rows(), 5);
    QVERIFY(g.isSubtotal(4));
    QCOMPARE(g.textMatrix(4, 0), QStringLiteral("Total"));
    // 3, plus 0 for the empty cell, plus -1 gives 2.
    QCOMPARE(g.textMatrix(4, 1), QStringLiteral("2"));
    QCOMPARE(g.textMatrix(4, 2), QStringLiteral("$10.35")); // summed exactly, not in binary floating point
    // The second Sum call uses the same grand-total row, so the row stays 5 rows in all; column 2
    // is green because the first call's colour covers the whole row.
    QCOMPARE(g.cellBackColor(4, 2), QColor(230, 250, 230));

    g.subtotal(Grid::SubtotalKind::Clear);
    g.subtotal(Grid::SubtotalKind::Average, -1, {2});
    // The average of 10.10, 0.20 and 0.05 is 10.35 / 3 = 3.45.
    QCOMPARE(g.textMatrix(4, 2), QStringLiteral("3.45"));
}

void tst_Grid::outlineCollapse()
{
    Grid g;
    fill(g, QStringLiteral("Item\tLocation\tQty"),
        {QStringLiteral("Chair\tMain\t1"), QStringLiteral("Chair\tNorth\t2"), QStringLiteral("Desk\tMain\t3"),
            QStringLiteral("Lamp\tMain\t4"), QStringLiteral("Lamp\tSouth\t5")});
    g.resize(400, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    // No position is set here, and the resulting layout puts the totals above their groups.
    g.subtotal(Grid::SubtotalKind::Sum, 0, {2});
    g.setOutlineBar(true);
    g.setOutlineCollapsed(true);
    // Above their groups: 1 total Chair, 2-3, 4 total Desk, 5, 6 total Lamp, 7-8.
    // The view shows only the totals: a hidden row is not one of its rows.
    QList<int> shown;
    for (int r = 1; r < g.rows(); ++r)
        if (!g.isRowHiddenAt(r)) {
            shown.append(r);
            QVERIFY(cell(g, r, 0).isValid());
        } else {
            QVERIFY(!cell(g, r, 0).isValid());
        }
    QCOMPARE(shown, (QList<int>{1, 4, 6}));
    QCOMPARE(g.model()->rowCount(), 3);
    // Lamp's total is 4 + 5 = 9.
    QCOMPARE(g.textMatrix(6, 2), QStringLiteral("9"));
    // Another total on the same rows keeps the groups closed.
    g.subtotal(Grid::SubtotalKind::Average, 0, {1});
    QCOMPARE(g.rows(), 9);
    QVERIFY(g.isRowHiddenAt(2) && !cell(g, 2, 0).isValid());

    // A click on the +/- box opens one group.
    const QRect box = g.visualRect(cell(g, 6, 0));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, QPoint(box.left() + 6, box.center().y()));
    QVERIFY(!g.isGroupCollapsed(6));
    QVERIFY(!g.isRowHiddenAt(7) && !g.isRowHiddenAt(8));
    QVERIFY(g.isRowHiddenAt(2));
    QCOMPARE(g.row(), -1); // the box click only opens the group

    // Closing one group again hides its rows; opening the whole outline then shows every row.
    g.setGroupCollapsed(6, true);
    QVERIFY(g.isRowHiddenAt(8));
    g.setOutlineCollapsed(false);
    for (int r = 1; r < g.rows(); ++r)
        QVERIFY(!g.isRowHiddenAt(r));
}

// What the view shows of a grid with hidden rows, as the grid's own rows: what the view says
// is under the cursor, selected or current is always the grid row the user sees there.
void tst_Grid::hiddenRowsAreLeftOutOfTheView()
{
    Grid g;
    fill(g, QStringLiteral("Item\tA\tB"), numbered(8));
    g.setSelectionMode(Grid::Selection::ByRow);
    g.resize(400, 400);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    // Lists the first-column text of each view row, after letting queued updates run.
    auto shownItems = [&] {
        QCoreApplication::processEvents(); // the view learns of hidden rows at the next turn
        QStringList out;
        for (int v = 0; v < g.model()->rowCount(); ++v)
            out << g.model()->data(g.model()->index(v, 0)).toString();
        return out;
    };
    g.setRowHiddenAt(2, true);
    g.setRowHiddenAt(3, true);
    g.setRowHiddenAt(6, true);
    QCOMPARE(shownItems(), (QStringList{"Item 001", "Item 004", "Item 005", "Item 007", "Item 008"}));

    // The keys pass over hidden rows; the row reported is the grid's.
    g.setFocus();
    g.setRow(1);
    QSignalSpy moved(&g, &Grid::rowColChanged);
    // Down from row 1 passes over hidden rows 2 and 3 and lands on grid row 4, which is also the
    // row reported and selected.
    QTest::keyClick(&g, Qt::Key_Down);
    QCOMPARE(g.row(), 4);
    QCOMPARE(moved.last().at(2).toInt(), 4);
    QCOMPARE(g.selectedRows(), QList<int>{4});
    QVERIFY(g.isSelected(4) && !g.isSelected(2));
    // Row 6 is hidden, so the cell clicked is in the view row that shows grid row 7.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(cell(g, 7, 1)).center());
    QCOMPARE(g.row(), 7);

    // Rows inserted and removed around hidden ones, and a sort, keep each row's state.
    g.addItem(QStringLiteral("New\t0\t0"), 3); // before the hidden row that was 3
    // The insert shifts hidden rows 3 and 6 to 4 and 7, and the current row from 7 to 8, while row
    // 2 keeps its hidden state.
    QVERIFY(g.isRowHiddenAt(2) && !g.isRowHiddenAt(3) && g.isRowHiddenAt(4) && g.isRowHiddenAt(7));
    QCOMPARE(g.row(), 8);
    // Removing hidden row 2 moves the current row up from 8 to 7.
    g.removeItem(2); // a hidden row
    QCOMPARE(g.row(), 7);
    QCOMPARE(shownItems(), (QStringList{"Item 001", "New", "Item 004", "Item 005", "Item 007", "Item 008"}));
    // Sorted in descending order, "New" comes first, and the hidden "Item 006" stays hidden at its
    // new grid row 4.
    g.sortByCol(0, Qt::DescendingOrder);
    QCOMPARE(shownItems(), (QStringList{"New", "Item 008", "Item 007", "Item 005", "Item 004", "Item 001"}));
    QCOMPARE(g.textMatrix(g.row(), 0), QStringLiteral("Item 007"));
    QVERIFY(g.isRowHiddenAt(4) && g.textMatrix(4, 0) == QStringLiteral("Item 006"));

    // Shown again, a row is back in its place.
    g.setRowHiddenAt(4, false);
    QCOMPARE(g.topRow(), 1);
    g.setTopRow(4);
    QCOMPARE(shownItems().at(3), QStringLiteral("Item 006"));
    QCOMPARE(g.textMatrix(g.row(), 0), QStringLiteral("Item 007"));
}

void tst_Grid::autoSizeFitsWidestText()
{
    Grid g;
    QStringList recs = numbered(3000);
    // Index 1234 of the list becomes grid row 1235; its price is shown formatted in the money
    // pattern.
    recs[1234] = QStringLiteral("A much longer item name than all others\t1\t1234567.5");
    fill(g, QStringLiteral("Item\tA\tPrice"), recs);
    g.setColFormat(2, QStringLiteral("$#,###.##"));
    g.autoSize();
    const QFontMetrics fm(g.font());
    // Column 0 must fit the long record's first field, and column 2 must fit the formatted price,
    // not the stored one.
    QVERIFY(g.colWidth(0) >= fm.horizontalAdvance(recs[1234].section(QLatin1Char('\t'), 0, 0)));
    QVERIFY(g.colWidth(2) >= fm.horizontalAdvance(QStringLiteral("$1,234,567.50")));
    QVERIFY(g.colWidth(1) < g.colWidth(0));
    // Bold rows are measured in bold, also when there are many of them.
    for (int r = 1; r < g.rows(); r += 2)
        g.setRowBold(r, true);
    g.setTextMatrix(2001, 0, QStringLiteral("An even longer bold item name than every other one"));
    g.autoSize();
    QFont boldFont = g.font();
    boldFont.setBold(true);
    QVERIFY(g.colWidth(0) >= QFontMetrics(boldFont).horizontalAdvance(g.textMatrix(2001, 0)));
    // Widths stay through a rebuild until the next fit.
    const int w = g.colWidth(0);
    // The rebuild with short texts keeps the fitted width, because only autoSize changes it.
    fill(g, QStringLiteral("Item\tA\tPrice"), numbered(2));
    g.row();
    QCOMPARE(g.colWidth(0), w);

    // A grid of a thousand rows is fitted to its widest texts too, a bold one among them.
    recs = numbered(1000);
    recs[777] = QStringLiteral("The widest item name of this grid\t1\t98765.5");
    fill(g, QStringLiteral("Item\tA\tPrice"), recs);
    g.setRowBold(500, true);
    g.setTextMatrix(500, 0, QStringLiteral("A bold name wider than every other one"));
    g.autoSize();
    QVERIFY(g.colWidth(0) >= QFontMetrics(boldFont).horizontalAdvance(g.textMatrix(500, 0)));
    QVERIFY(g.colWidth(2) >= fm.horizontalAdvance(QStringLiteral("$98,765.50")));
}

void tst_Grid::fillGridFromColumnTable()
{
    const QList<GridColumn> columns = {
        {.caption = QStringLiteral("Order")},
        {.caption = QStringLiteral("Total"), .format = QStringLiteral("$#,###.##"), .align = Qt::AlignRight},
        {.caption = QStringLiteral("Qty"), .editable = true},
        {.caption = QStringLiteral("ID"), .hidden = true},
        {.caption = QStringLiteral("Memo"), .width = 40},
    };
    Grid g;
    // Whatever the grid showed before goes: rows, columns, hidden columns, formats.
    fill(g, QStringLiteral("A	B	C	D	E	F	G"), numbered(5));
    g.setColHidden(0, true);
    g.setColFormat(2, QStringLiteral("0"));
    const QString longMemo = QStringLiteral("a memo far wider than forty pixels in any font");
    // Each row is a list of cells plus a record key; the second row gives only two cells.
    fillGrid(&g, columns,
        {{{QStringLiteral("A-1"), QStringLiteral("1234.5"), QStringLiteral("2"), QStringLiteral("7"), longMemo}, 7},
            {{QStringLiteral("A-2"), QStringLiteral("0")}, 9}});
    QCOMPARE(g.cols(), 5);
    QCOMPARE(g.rows(), 3);
    QCOMPARE(g.fixedRows(), 1);
    g.row();
    QCOMPARE(g.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Total"));
    QCOMPARE(g.textMatrix(0, 3), QStringLiteral("ID"));
    QCOMPARE(g.displayText(1, 1), QStringLiteral("$1,234.50"));
    QCOMPARE(g.displayText(2, 1), QStringLiteral("$0.00"));
    QCOMPARE(g.textMatrix(2, 4), QString()); // a short row leaves the rest empty
    // The old format of column 2 is dropped, because the Qty column defines none.
    QCOMPARE(g.colFormat(2), QString());
    // Right alignment from the column table comes back with vertical centring added.
    QCOMPARE(g.colAlignment(1), Qt::AlignRight | Qt::AlignVCenter);
    QVERIFY(!g.isColHidden(0) && g.isColHidden(3));
    QVERIFY(g.isColEditable(2) && !g.isColEditable(1));
    QCOMPARE(g.rowKey(1), qint64(7));
    QCOMPARE(g.rowKey(2), qint64(9));
    // The header row, and any row past the end, have key 0; an unknown key is not found, giving
    // -1.
    QCOMPARE(g.rowKey(0), qint64(0)); // the header row shows no record
    QCOMPARE(g.rowKey(3), qint64(0));
    QCOMPARE(g.findRowByKey(9), 2);
    QCOMPARE(g.findRowByKey(4), -1);
    // Fitted to the texts, except a column of a fixed width.
    QVERIFY(g.colWidth(0) >= g.fontMetrics().horizontalAdvance(QStringLiteral("A-1")));
    QVERIFY(g.colWidth(1) >= g.fontMetrics().horizontalAdvance(QStringLiteral("$1,234.50")));
    // The Memo column keeps its fixed width of 40, although its text is wider.
    QCOMPARE(g.colWidth(4), 40);

    // Nothing but the header when there are no rows.
    fillGrid(&g, columns, {});
    QCOMPARE(g.rows(), 1);
    QCOMPARE(g.textMatrix(0, 0), QStringLiteral("Order"));
}

void tst_Grid::rowKeysFollowTheirRows()
{
    Grid g;
    const QList<GridColumn> columns = {{.caption = QStringLiteral("Item")}, {.caption = QStringLiteral("Qty")}};
    fillGrid(&g, columns,
        {{{QStringLiteral("pear"), QStringLiteral("10")}, 30}, {{QStringLiteral("apple"), QStringLiteral("9")}, 10},
            {{QStringLiteral("fig"), QStringLiteral("100")}, 20}});
    // An ascending sort by column 0 gives apple, fig, pear, and each key follows its row: 10, 20,
    // 30.
    g.sortByCol(0);
    QCOMPARE(g.textMatrix(1, 0), QStringLiteral("apple"));
    QCOMPARE(g.rowKey(1), qint64(10));
    QCOMPARE(g.rowKey(3), qint64(30));
    // Sorted by Qty in descending order, fig (100, key 20) comes first.
    g.sortByCol(1, Qt::DescendingOrder);
    QCOMPARE(g.rowKey(1), qint64(20));
    // A total row stands for its rows' record when they share one, else for none.
    g.setRowKey(2, 20);
    g.subtotal(Grid::SubtotalKind::Sum, -1, {1});
    QCOMPARE(g.rowKey(1), qint64(0));
    g.subtotal(Grid::SubtotalKind::Clear);
    // Now all three rows share key 20, so the total row at row 1 takes key 20.
    g.setRowKey(3, 20);
    g.subtotal(Grid::SubtotalKind::Sum, -1, {1});
    QVERIFY(g.isSubtotal(1));
    QCOMPARE(g.rowKey(1), qint64(20));
    // Inserted and removed rows keep the keys of the others in place.
    g.addItem(QStringLiteral("kiwi\t1"), 2);
    QCOMPARE(g.rowKey(2), qint64(0));
    QCOMPARE(g.rowKey(3), qint64(20));
    g.removeItem(2);
    QCOMPARE(g.rowKey(2), qint64(20));
    // A rebuild drops them.
    fill(g, QStringLiteral("Item\tQty"), {QStringLiteral("x\t1")});
    QCOMPARE(g.rowKey(1), qint64(0));
}

void tst_Grid::madeTotalRowsActAsSubtotals()
{
    // Totals summed by the caller while reading, placed above their groups.
    Grid g;
    g.resize(400, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    const QList<GridColumn> columns = {
        {.caption = QStringLiteral("Item")}, {.caption = QStringLiteral("Location")}, {.caption = QStringLiteral("Qty")}};
    // Builds a caller-made total row, bold and shaded, with totalOf set, so that the grid reports
    // it as a subtotal and gives it an outline box.
    auto total = [](const QString &item, const QString &qty, qint64 key) {
        GridRow r{{item, QString(), qty}, key};
        r.backColor = QColor(238, 238, 238);
        r.bold = true;
        r.totalOf = 0;
        return r;
    };
    fillGrid(&g, columns,
        {total(QStringLiteral("Chair"), QStringLiteral("3"), 7),
            {{QStringLiteral("Chair"), QStringLiteral("Main"), QStringLiteral("1")}, 7},
            {{QStringLiteral("Chair"), QStringLiteral("North"), QStringLiteral("2")}, 7},
            total(QStringLiteral("Desk"), QStringLiteral("3"), 9),
            {{QStringLiteral("Desk"), QStringLiteral("Main"), QStringLiteral("3")}, 9}},
        GridFit::KeepWidths);
    g.setOutlineBar(true);
    g.setOutlineCollapsed(true);
    QVERIFY(g.isSubtotal(1) && !g.isSubtotal(2) && g.isSubtotal(4));
    QVERIFY(g.isRowBold(1));
    QCOMPARE(g.cellBackColor(4, 2), QColor(238, 238, 238));
    // Collapsing the outline hides every group row under the caller-made totals, and leaves the
    // totals shown.
    QVERIFY(g.isRowHiddenAt(2) && g.isRowHiddenAt(3) && g.isRowHiddenAt(5));
    QVERIFY(!g.isRowHiddenAt(1) && !g.isRowHiddenAt(4));
    g.row();
    QVERIFY(!(g.model()->data(cell(g, 1, 0), Qt::DecorationRole).isNull())); // the +/- box
    // Opening Desk's group shows its row 5, while Chair's rows stay hidden.
    g.setGroupCollapsed(4, false);
    QVERIFY(!g.isRowHiddenAt(5) && g.isRowHiddenAt(2));
    // Printed as shown: the open group's rows, the closed group's total only.
    PrintCapture capture;
    // Printing follows the rows shown: Chair's closed group prints as its total only, Desk's open
    // group as its total and its row.
    QVERIFY(printGridWithDialog(&g, QStringLiteral("Stock")));
    QCOMPARE(capture.documents().first().lines(), (QStringList{QStringLiteral("Item\tLocation\tQty"), QStringLiteral("Chair\t\t3"),
                                                      QStringLiteral("Desk\t\t3"), QStringLiteral("Desk\tMain\t3")}));
}

void tst_Grid::printsShownRowsThroughPrintService()
{
    Grid g;
    fill(g, QStringLiteral("Item\tOn Hand\tAdjustment\tNew\tID"),
        {QStringLiteral("Chair\t12\t5\t17\t7"), QStringLiteral("Desk\t3\t0\t0\t8"),
            QStringLiteral("Lamp\t1234\t-4.5\t1229.5\t9")});
    // The hidden ID column is left out of every printed line.
    g.setColHidden(4, true);
    // This format shows 12 as 12.00 and 1234 as 1,234.00; the other columns print their text as
    // stored.
    g.setColFormat(1, QStringLiteral("#,###.##"));
    g.autoSize();
    g.setRowHiddenAt(2, true); // a row without an adjustment is left out

    PrintCapture capture;
    QVERIFY(printGridWithDialog(&g, QStringLiteral("3/5/2024  - Year end"), QPageLayout::Portrait));
    // One dialog was shown and one document was printed, under the given name and orientation.
    QCOMPARE(capture.dialogsShown(), 1);
    QCOMPARE(capture.documents().size(), 1);
    const PrintedDocument &doc = capture.documents().first();
    QCOMPARE(doc.name, QStringLiteral("3/5/2024  - Year end"));
    QCOMPARE(doc.orientation, QPageLayout::Portrait);
    QCOMPARE(doc.pages.size(), 1);
    QCOMPARE(doc.lines(), (QStringList{QStringLiteral("Item\tOn Hand\tAdjustment\tNew"), QStringLiteral("Chair\t12.00\t5\t17"),
                              QStringLiteral("Lamp\t1,234.00\t-4.5\t1229.5")}));
    // The captured output is PDF data, which begins with the "%PDF" header.
    QVERIFY(doc.pdf.startsWith("%PDF"));
}

void tst_Grid::printBreaksPagesAndRepeatsHeader()
{
    Grid g;
    fill(g, QStringLiteral("Item\tA\tB"), numbered(300));
    g.autoSize();
    PrintCapture capture;
    QVERIFY(printGridWithDialog(&g, QStringLiteral("Long"), QPageLayout::Landscape));
    const PrintedDocument &doc = capture.documents().first();
    QCOMPARE(doc.orientation, QPageLayout::Landscape);
    // 300 rows need more than one page; each page begins with the header line and holds at least
    // one record.
    QVERIFY(doc.pages.size() > 1);
    QStringList rows;
    for (const QStringList &page : doc.pages) {
        QCOMPARE(page.first(), QStringLiteral("Item\tA\tB"));
        QVERIFY(page.size() > 1);
        rows += page.mid(1);
    }
    // Joined together, the pages hold all 300 records once each, in order.
    QCOMPARE(rows.size(), 300);
    QCOMPARE(rows.first(), QStringLiteral("Item 001\t1\t2"));
    QCOMPARE(rows.last(), QStringLiteral("Item 300\t300\t600"));
}

void tst_Grid::printDialogCancelledPrintsNothing()
{
    Grid g;
    fill(g, QStringLiteral("Item\tA\tB"), numbered(3));
    // The capture cancels its dialog, so the print call returns false and no document is made.
    PrintCapture capture(false);
    QVERIFY(!printGridWithDialog(&g, QStringLiteral("x")));
    QCOMPARE(capture.dialogsShown(), 1);
    QVERIFY(capture.documents().isEmpty());
}

// Widget tests need a QApplication, which QTEST_MAIN creates when the widgets module is in use;
// the .moc include provides the meta-object code for the slots.
QTEST_MAIN(tst_Grid)
#include "tst_grid.moc"
