/*
 * Drives the workbook page from file to sheet to header guess to preview. A new file name clears
 * the page and runs OpenFile, which fills the sheet list and calls LoadSheet; that asks the reader
 * for a header guess and ends in ShowPreview, directly or through the header box. All steps share
 * FReader and take their input from the controls, so the controls must be set before a step runs.
 * FDataFile may be null, and the file name then counts as empty.
 */
#include "ui/UExcelSourceView.h"

#include "frame/base/UException.h"
#include "spreadsheet/UAdaptiveExcelReader.h"
#include "spreadsheet/UExcelSourceOptions.h"
#include "ui/UExcelSourceUIPackage.h"
#include "ui/UFileNameEdit.h"
#include "ui/UGridColumns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

TExcelSourceView::TExcelSourceView(const TExcelSourceUIPackage &package)
    : FDataFile(package.edtDataFile), FSheet(package.cbbSheet), FRows(package.lblRows), FHeader(package.chkHeader),
      FGrid(package.grdSheet), FReader(std::make_unique<TAdaptiveExcelReader>())
{
    RegisterEvent(FSheet, QStringLiteral("OnChange"));
    RegisterEvent(FHeader, QStringLiteral("OnClick"));
    SetEventHandler(FSheet, QStringLiteral("OnChange"), [this](QObject *) { LoadSheet(); });
    SetEventHandler(FHeader, QStringLiteral("OnClick"), [this](QObject *sender) { HeaderClick(sender); });
    if (FDataFile) {
        // Opening a workbook is slow and complains about a missing file: never on a half-typed path.
        FDataFile->SetChangeOnCommit(true);
        RegisterEvent(FDataFile, QStringLiteral("OnChange"));
        SetEventHandler(FDataFile, QStringLiteral("OnChange"), [this](QObject *) { DataFileChange(); });
    }
}

TExcelSourceView::~TExcelSourceView() = default;

void TExcelSourceView::Clear()
{
    // Events are switched back on only if this call switched them off, so a caller such as
    // DoLoadSessionOptions keeps them off across the nested Clear.
    const bool wereOn = !EventsDisabled();
    if (wereOn)
        DisableEvents();
    FSheet->clear();
    FHeader->setChecked(false);
    FRows->clear();
    FGrid->setRowCount(0);
    FGrid->setColumnCount(0);
    if (wereOn)
        EnableEvents();
}

QString TExcelSourceView::GetDataFile() const
{
    return FDataFile ? FDataFile->FileName() : QString();
}

QString TExcelSourceView::GetSheet() const
{
    return FSheet->currentText();
}

bool TExcelSourceView::GetHeader() const
{
    return FHeader->isChecked();
}

void TExcelSourceView::DataFileChange()
{
    if (GetDataFile().trimmed().isEmpty())
        return;
    Clear();
    OpenFile();
}

void TExcelSourceView::ShowFileMissing()
{
    ShowMessage(QStringLiteral("Excel File: \"%1\" not exists.").arg(GetDataFile()));
}

void TExcelSourceView::OpenFile()
{
    const QString fileName = GetDataFile().trimmed();
    if (fileName.isEmpty())
        return;
    if (!QFileInfo::exists(fileName)) {
        ShowFileMissing();
        return;
    }
    QStringList sheets;
    {
        THourglass hourglass;
        FReader->OpenFile(fileName);
        sheets = FReader->GetSheetNames();
    }
    FSheet->addItems(sheets);
    if (sheets.isEmpty())
        return;
    // "All" goes in front of the real sheets, so index 1 is the workbook's first sheet: "Jan",
    // "Feb" become "All", "Jan", "Feb", and "Jan" is shown. A workbook with no sheets gets no
    // "All" entry either.
    FSheet->insertItem(0, QStringLiteral("All"));
    FSheet->setCurrentIndex(1);
    LoadSheet();
}

void TExcelSourceView::LoadSheet()
{
    FRows->clear();
    FGrid->setRowCount(0);
    FGrid->setColumnCount(0);
    if (FSheet->currentIndex() < 0)
        return;
    bool guess = false;
    {
        THourglass hourglass;
        FReader->SelectSheet(FSheet->currentText());
        guess = FReader->GuessHasHeader();
    }
    // When the box already equals the guess, setting it would change nothing and no click handler
    // would run, so the preview and the notice are made here. Example: box off and guess true goes
    // to the other branch; box on and guess true stays in this one.
    if (FHeader->isChecked() == guess) {
        ShowPreview();
        if (!EventsDisabled())
            DoChange(FHeader);
    } else {
        // The header's click handler shows the preview and gives the notice.
        FHeader->setChecked(guess);
    }
}

void TExcelSourceView::HeaderClick(QObject *sender)
{
    {
        THourglass hourglass;
        ShowPreview();
    }
    DoChange(sender);
}

void TExcelSourceView::ShowPreview()
{
    if (FSheet->count() == 0)
        return;
    FReader->SetFileName(GetDataFile().trimmed());
    FReader->SetSheetName(FSheet->currentText());
    FReader->SetHasHeader(FHeader->isChecked());
    FReader->Open();
    // The rows are first collected in a separate grid and the reader is closed on both paths. The
    // visible table is touched only after reading succeeded, so a failed read does not leave it
    // half filled.
    TExcelPreviewGrid grid;
    try {
        FRows->setText(QString::number(FReader->GetRowCount()) + QStringLiteral(" Rows"));
        FillExcelPreviewGrid(grid, *FReader, ExcelPreviewRowCount);
    } catch (...) {
        FReader->Close();
        throw;
    }
    FReader->Close();
    FGrid->clear();
    FGrid->setColumnCount(grid.ColCount);
    // Row 0 of the collected grid holds the titles and becomes the table's header, so 11 collected
    // rows give 10 table rows and row r lands in table row r - 1. The max keeps an empty grid from
    // giving -1.
    FGrid->setRowCount(std::max(0, grid.RowCount - 1));
    QStringList titles;
    for (int c = 0; c < grid.ColCount; ++c)
        titles << grid.Cell(c, 0);
    FGrid->setHorizontalHeaderLabels(titles);
    for (int r = 1; r < grid.RowCount; ++r)
        for (int c = 0; c < grid.ColCount; ++c)
            FGrid->setItem(r - 1, c, new QTableWidgetItem(grid.Cell(c, r)));
    // The widths are measured in the grid's own font: a title or value is cut only past the limit.
    FitColumnsToTexts(*FGrid, TExcelPreviewGrid::MaxColWidth);
}

void TExcelSourceView::SetDataFile(const QString &fileName)
{
    Clear();
    if (FDataFile) {
        // The edit's signals are blocked because OpenFile is called below; otherwise the name
        // change could open the workbook a second time.
        const QSignalBlocker quiet(FDataFile);
        FDataFile->SetFileName(fileName);
    }
    OpenFile();
}

void TExcelSourceView::SelectSheetByName(const QString &name)
{
    // No name means each workbook's first sheet, which OpenFile shows already.
    if (name.isEmpty())
        return;
    // MatchFixedString ignores case, so a stored "ALL" finds the "All" entry.
    int index = FSheet->findText(name, Qt::MatchFixedString);
    if (index < 0) {
        // The second try toggles the dollar sign: "Jan$" is looked up as "Jan", and "Jan" as
        // "Jan$". Only the first "$" in the name is removed.
        const QString other = name.contains(QLatin1Char('$')) ? QString(name).remove(name.indexOf(QLatin1Char('$')), 1)
                                                               : name + QLatin1Char('$');
        index = FSheet->findText(other, Qt::MatchFixedString);
    }
    if (index < 0) {
        ShowMessage(QStringLiteral("Sheet: \"%1\" not exists.").arg(name));
        FocusControl(FSheet);
        return;
    }
    FSheet->setCurrentIndex(index);
}

void TExcelSourceView::SetHeader(bool header)
{
    FHeader->setChecked(header);
    THourglass hourglass;
    // The preview is drawn here directly because setChecked gives no signal when the value stays
    // the same.
    ShowPreview();
}

bool TExcelSourceView::Validate()
{
    // With no file edit, or a disabled one, the user cannot choose the file on this page, so there
    // is nothing to check here.
    if (!FDataFile || !FDataFile->isEnabled())
        return true;
    if (GetDataFile().isEmpty()) {
        ShowMessage(QStringLiteral("Please select data file."));
        FocusControl(FDataFile);
        return false;
    }
    if (!QFileInfo::exists(GetDataFile())) {
        ShowFileMissing();
        FocusControl(FDataFile);
        return false;
    }
    return CheckReadable();
}

bool TExcelSourceView::CheckReadable()
{
    if (FSheet->count() > 0)
        return true;
    // Nothing was read from the workbook: reading it again gives the reader's reason to stay here
    // (or the sheets, when the file was mended meanwhile).
    try {
        Clear();
        OpenFile();
    } catch (const std::exception &error) {
        ShowMessage(QString::fromUtf8(error.what()));
        FocusControl(FDataFile);
        return false;
    }
    return FSheet->count() > 0;
}
