#pragma once
// Shared helpers of the window tests: messages the views would show are collected instead of
// shown, and a choice in a combo box is made the way a user makes it.
#include "ui/UDataConvertView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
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

// Calls back at each paint of a widget while it lives, before the widget paints: what the
// callback reads then is what the screen gets.
class TPaintWatcher : public QObject {
public:
    TPaintWatcher(QWidget *widget, std::function<void()> onPaint) : FOnPaint(std::move(onPaint))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && FOnPaint)
            FOnPaint();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FOnPaint;
};

// Puts the name into a file-name edit and presses Enter, as a user finishing a typed path does.
inline void EnterFileName(QLineEdit *edit, const QString &fileName)
{
    ASSERT_NE(edit, nullptr);
    edit->setText(fileName);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Answers the real message boxes that open while it lives, as a user at the keyboard and mouse
// does: each box's text is kept, then the next answer's button is clicked (QMessageBox::NoButton:
// Enter is pressed instead). Boxes beyond the answers are closed with Escape.
class TMessageBoxAnswerer {
public:
    explicit TMessageBoxAnswerer(QList<QMessageBox::StandardButton> answers) : FAnswers(std::move(answers))
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { AnswerOpenBox(); });
        FTimer.start(20);
    }
    TMessageBoxAnswerer(const TMessageBoxAnswerer &) = delete;
    TMessageBoxAnswerer &operator=(const TMessageBoxAnswerer &) = delete;

    QStringList Texts;
    QList<QMessageBox::Icon> Icons;

private:
    void AnswerOpenBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == FLastBox) return;
        FLastBox = box;
        Texts << box->text();
        Icons << box->icon();
        if (FAnswers.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        const QMessageBox::StandardButton answer = FAnswers.takeFirst();
        if (answer == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Return);
        else if (QAbstractButton *button = box->button(answer))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            ADD_FAILURE() << "the box has no such button: " << box->text().toStdString();
    }

    QList<QMessageBox::StandardButton> FAnswers;
    QPointer<QMessageBox> FLastBox;
    QTimer FTimer;
};

}  // namespace uitest
