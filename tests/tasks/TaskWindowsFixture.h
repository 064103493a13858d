#pragma once
// Helpers for the task windows: a store with a fake crontab (TasksFixture), tasks saved straight
// into it, the application's error display captured, and modal dialogs driven without blocking.
#include "TasksFixture.h"

#include "frame/UApp.h"
#include "tasks/saTask.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <memory>

// Runs action on the first modal widget of type T that shows up; a dialog that never shows up
// fails the test, and whatever modal is open by then is closed so the test cannot hang.
template <class T>
void WhenModal(std::function<void(T *)> action, int timeoutMs = 5000)
{
    auto *timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, action, clock, timeoutMs] {
        if (auto *modal = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " appeared";
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        }
    });
    timer->start(10);
}

// Answers the next message box with button.
inline void AnswerMessage(QMessageBox::StandardButton button, QString *text = nullptr)
{
    WhenModal<QMessageBox>([button, text](QMessageBox *box) {
        if (text)
            *text = box->text();
        box->button(button)->click();
    });
}

class TaskWindowsFixture : public TasksFixture {
protected:
    void SetUp() override
    {
        TasksFixture::SetUp();
        Errors().clear();
        TApp::SetErrorReportHandler([](const QString &message) { Errors() << message; });
        FStoreScheduler = std::make_unique<TTaskScheduler>(StoreFolder());
        FStoreScheduler->SetActive(true);
    }

    void TearDown() override
    {
        TApp::SetErrorReportHandler(nullptr);
        TasksFixture::TearDown();
    }

    static QStringList &Errors()
    {
        static QStringList errors;
        return errors;
    }

    // Saves a task that runs program every day at 07:05.
    void SaveDailyTask(const QString &name, const QString &program = QStringLiteral("/usr/bin/true"),
                       const QString &parameters = {})
    {
        TTaskItem *item = FStoreScheduler->CreateNewItem(name);
        item->SetApplicationName(program);
        item->SetParameters(parameters);
        item->SetCreator(QStringLiteral("tester"));
        TTrigger *trigger = item->Triggers()->Add(ttDaily);
        trigger->SetBeginDate(QDate(2024, 3, 5));
        trigger->SetStartTime(QTime(7, 5));
        item->Triggers()->UpdateTriggers();
        item->Deactivate(true);
    }

    std::optional<TRegisteredTask> Stored(const QString &name) const { return FStoreScheduler->Store().Load(name); }

    std::unique_ptr<TTaskScheduler> FStoreScheduler;
};
