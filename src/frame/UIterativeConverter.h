#pragma once
// The record loop and its stop rules: row after row until the source ends, the user stops, the
// error limit is passed or the row window is done. Subclasses say what a row is.
#include "frame/UConvertStatus.h"
#include "frame/base/UObject.h"

#include <QElapsedTimer>
#include <QString>
#include <exception>
#include <memory>

class TIterativeConverter : public TObject {
public:
    TIterativeConverter();
    ~TIterativeConverter() override;

    // Init, StartConvert, the loop, EndConvert; Cleanup runs exactly once afterwards, also when
    // one of them raises, and the error then passes on to the caller.
    bool Execute();
    void Stop() { FStopped = true; }
    bool IsStopped() const { return FStopped; }

    TConvertStatus &GetStatus() { return *FStatus; }
    // The loop's current step ("HasNext", "ConvertOneRecord", "DoAfterConvertOneRecord", "Next"),
    // for the executor's message when the loop raises.
    const QString &GetStepName() const { return FStepName; }
    // Rows passed through the loop in this run, from 0.
    int GetDataIndex() const { return FDataIndex; }

    // "On record index <n>, <message>": error event and an error line on "Global" (no limit).
    void ReportError(const QString &message);
    // text + CR LF + message: error event and an error line for the first five of the item.
    void ReportRowError(const QString &text, const QString &message);
    void LogErrorLimited(const QString &message);

    // Pending events are processed after a row at most this often, so the progress view stays
    // live and a Stop button is seen between rows, while millions of rows pay nothing for it.
    static constexpr int kMessageIntervalMs = 50;
    static constexpr int kLoggedRowErrorLimit = 5;

protected:
    virtual void Init() {}
    virtual void StartConvert();
    virtual void EndConvert();
    virtual void Cleanup() {}
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual void ConvertOneRecord() = 0;
    virtual bool IsTotalUnknown();
    virtual void CalcTotalRows() = 0;
    virtual int GetCurrentIndex() = 0;

    void SetErrorsToAllow(int errorsToAllow) { FErrorsToAllow = errorsToAllow; }

private:
    void RunLoop();
    bool ShouldStop();
    void AfterRecord();
    void ProcessPendingMessages();

    bool FStopped = false;
    int FErrorsToAllow = 0;
    std::unique_ptr<TConvertStatus> FStatus;
    int FLoggedErrorCount = 0;
    int FDataIndex = 0;
    QString FStepName;
    QElapsedTimer FMessageClock;
};

// The text of a caught error: the system's message, or what the standard library says.
QString ErrorMessageOf(const std::exception &error);
