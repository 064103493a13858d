#pragma once
// The field map of the Target page: one grid row per source column with Include, the source
// column's name, the destination field (a choice from the table's fields), a date format and the
// text that is written as NULL.
#include "ui/UDataConvertView.h"
#include "ui/UUIPackage.h"

#include <QList>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;

class TFieldMapUIPackage : public TPartUIPackage {
public:
    void Install(QWidget *form) override;
    QCheckBox *cbMapColumns = nullptr;  // optional
    QTableWidget *grdFields = nullptr;
    QPushButton *btnSelectAll = nullptr;
    QPushButton *btnSelectNone = nullptr;
};

class TFieldMapView : public TDataConvertView {
public:
    // What one grid row shows.
    struct TRowState {
        bool Included = false;
        QString SourceField;
        QString DestField;
        QString Format;
        QString NullText;
        bool KeyFlag = false;
        bool operator==(const TRowState &) const = default;
    };

    enum TColumn { clmInclude = 0, clmFileData = 1, clmFieldName = 2, clmDataFormat = 3, clmNullIf = 4 };

    explicit TFieldMapView(const TFieldMapUIPackage &package);

    bool Validate() override;
    virtual void FormatListChanged() {}
    virtual QString GetDestField(int row) const = 0;
    virtual void SetDestField(int row, const QString &name) = 0;
    virtual bool GetKeyFlag(int row) const { return false; }
    virtual void SetKeyFlag(int row, bool flag) {}

    bool GetIncluded(int row) const;
    void SetIncluded(int row, bool included);
    QString GetSourceField(int row) const;
    void SetSourceField(int row, const QString &name);
    QString GetFormat(int row) const;
    void SetFormat(int row, const QString &format);
    QString GetNullText(int row) const;
    void SetNullText(int row, const QString &text);
    int RowCount() const;
    void SetRowCount(int count);
    int SelectedRow() const;
    void SelectRow(int row);
    void SetAllIncluded(bool included);
    void ClearDestField(int row);
    void SetDestFieldWithNull(int row, const QString &name);
    bool GetMapColumns() const;
    void SetMapColumns(bool mapColumns);
    QList<int> GetIncludedRows() const;
    QList<TRowState> GetRowStates() const;
    void SetFormatList(const QStringList &names);

    QTableWidget *Grid() const { return FGrid; }

protected:
    // A new row's cells; subclasses add their own cell controls.
    virtual void InitRow(int row);
    QComboBox *FormatCombo(int row) const;

    QTableWidget *FGrid;
    QStringList FFormatNames;

private:
    QCheckBox *FMapColumns;
};

// The field map for a table: the destination field is an index into the table's field list.
class TTableFieldMapView : public TFieldMapView {
public:
    explicit TTableFieldMapView(const TFieldMapUIPackage &package) : TFieldMapView(package) {}

    QString GetDestField(int row) const override;
    void SetDestField(int row, const QString &name) override;
    void SetDestFieldList(const QStringList &names);
    const QStringList &DestFieldList() const { return FDestFields; }
    // The user picked a field in a row.
    std::function<void(int row)> OnDestFieldChanged;

protected:
    void InitRow(int row) override;

private:
    QComboBox *FieldCombo(int row) const;

    QStringList FDestFields;
};
