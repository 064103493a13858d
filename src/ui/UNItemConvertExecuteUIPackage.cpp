/*
 * Looks up a Convert page's widgets by name and keeps pointers to them, choosing between two ways
 * of showing item progress by whether the form has a grid.
 */
#include "ui/UNItemConvertExecuteUIPackage.h"

#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

void TGridBatchOutputUIPackage::Install(QWidget *form)
{
    grdTables = FindRequired<QTableWidget>(form, QStringLiteral("grdTables"));
}

void TProgressBatchOutputUIPackage::Install(QWidget *form)
{
    pbBatch = FindRequired<QProgressBar>(form, QStringLiteral("pbBatch"));
    lblBatchMessage = FindRequired<QLabel>(form, QStringLiteral("lblBatchMessage"));
    lblBatchNotify = FindRequired<QLabel>(form, QStringLiteral("lblBatchNotify"));
    lblBatchPercent = FindRequired<QLabel>(form, QStringLiteral("lblBatchPercent"));
}

void TNItemConvertExecuteUIPackage::Install(QWidget *form)
{
    TConvertExecuteUIPackage::Install(form);
    // Only the chosen part is installed; the other's widget pointers stay null, so ask UsesGrid,
    // after Install, before using either.
    if (FindOptional<QTableWidget>(form, QStringLiteral("grdTables"))) {
        GridBatch.Install(form);
        FOutputKind = QStringLiteral("grid");
    } else {
        ProgressBatch.Install(form);
        FOutputKind = QStringLiteral("progress");
    }
}
