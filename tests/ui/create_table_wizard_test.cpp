// The target page's "Create New Table": a table proposed from the sheet's columns, created in the
// MariaDB test server and then chosen on the page.
#include "WizardFixture.h"

#include "ui/UCreateTableDlg.h"
#include "ui/USqlMessageForm.h"
#include "ui/UUserPrompts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

using uitest::WizardTest;

TEST_F(WizardTest, ANewTableFromTheSheetsColumnsIsCreatedAndChosen)
{
    // The sheet's name is also the expected table name, so it has to pass through the dialog's
    // normalising unchanged.
    const QString sheet = uitest::UniqueName(QStringLiteral("wzn"));
    Tables << sheet;
    // "Code" and "code" differ by case alone and must be told apart in the proposal. The 300
    // characters in Label are too long for a varchar(255), which pushes that column to a text
    // type.
    const QString book = WriteWorkbook(
        QStringLiteral("new.xlsx"),
        QStringLiteral("ws = wb.active\nws.title = '%1'\nws.append(['Code', 'Label', 'code'])\n"
                       "ws.append([1, 'x' * 300, 1.5])\nws.append([2, 'two', 2.5])\n")
            .arg(sheet));
    NewWizard();
    uitest::EnterFileName(Find<QLineEdit>(Wizard->Pages()[0].get(), "edtDataFile"), book);
    Find<QPushButton>(Wizard->Pages()[0].get(), "btnNext")->click();
    QWidget *target = Wizard->DestPage();
    ASSERT_EQ(Wizard->VisiblePage(), target);
    auto *tables = Find<QComboBox>(target, "cbbDestTable");
    EXPECT_TRUE(tables->currentText().isEmpty());

    QStringList names, types, forms;
    // The handler captures locals by reference and the hook is static, so it is reset right after
    // the click. Names and types are copied before OK, and the message form shown during OK comes
    // back through this same handler.
    TUserPrompts::ExecDialog = [&](QDialog &dialog) {
        if (auto *form = dynamic_cast<TSqlMessageForm *>(&dialog)) {
            forms << form->txtMessage->text();
            return 0;
        }
        auto *design = dynamic_cast<TCreateTableDlg *>(&dialog);
        // Any other dialog is dismissed with 0; the empty lists would then fail the checks below.
        if (!design) return 0;
        for (int row = 0; row < design->grdColumns->rowCount(); ++row) {
            names << design->grdColumns->item(row, TCreateTableDlg::clmFieldName)->text();
            types << design->grdColumns->item(row, TCreateTableDlg::clmDataType)->text();
        }
        EXPECT_EQ(design->GetTableName(), sheet);
        design->OKBtnClick();
        return design->result();
    };
    Find<QToolButton>(target, "btnNewTable")->click();
    TUserPrompts::RestoreDefaults();

    EXPECT_EQ(names, (QStringList{"code", "label", "code_001"}));
    ASSERT_EQ(types.size(), 3);
    EXPECT_FALSE(types[0].isEmpty());
    // Matching the ending accepts text as well as its larger variants such as mediumtext.
    EXPECT_TRUE(types[1].endsWith(QStringLiteral("text"))) << "a long text proposes a text column, got "
                                                            << types[1].toStdString();
    EXPECT_FALSE(types[2].isEmpty());
    EXPECT_EQ(forms, QStringList{"Table created."});
    EXPECT_EQ(tables->currentText(), sheet) << "the new table is chosen on the page";
    // Counting columns in the server confirms that the table exists with all three, independently
    // of what the page shows.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from information_schema.columns where table_schema = database() "
                                  "and table_name = '%1'")
                       .arg(sheet)),
              QStringList{"3"});
}
