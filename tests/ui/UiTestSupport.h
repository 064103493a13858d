#pragma once
// Shared helpers of the window tests: messages the views would show are collected instead of
// shown, and a choice in a combo box is made the way a user makes it.
#include "ui/UDataConvertView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace uitest {

// Collects the messages of the views while it lives.
class TMessageCatcher {
public:
    TMessageCatcher()
    {
        TDataConvertView::MessageHandler = [this](const QString &text) { Messages << text; };
    }
    ~TMessageCatcher() { TDataConvertView::MessageHandler = nullptr; }
    TMessageCatcher(const TMessageCatcher &) = delete;
    TMessageCatcher &operator=(const TMessageCatcher &) = delete;

    QStringList Messages;
};

// Selects the item and reports it as a user's choice.
inline void Choose(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Puts the name into a file-name edit and presses Enter, as a user finishing a typed path does.
inline void EnterFileName(QLineEdit *edit, const QString &fileName)
{
    ASSERT_NE(edit, nullptr);
    edit->setText(fileName);
    QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace uitest
