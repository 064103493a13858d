#pragma once
// The base of session object factories: which files are sessions, and the session, executor and
// log outputer a saved session runs with.
#include "frame/base/UObject.h"

#include <QString>
#include <memory>

class TTaskSession;
class TSessionExecutor;
class TOutputer;

class TSessionObjectFactory : public TObject {
public:
    // The file's extension (with its dot) is a registered one, letter case significant.
    virtual bool IsSessionFileExt(const QString &fileName) = 0;
    virtual std::unique_ptr<TTaskSession> NewSessionFromFile(const QString &fileName) = 0;
    virtual std::unique_ptr<TSessionExecutor> NewExecutor(const QString &fileName) = 0;
    // An outputer writing the run's lines to logFileName.
    virtual std::unique_ptr<TOutputer> NewLogOutputer(const QString &fileName, const QString &logFileName) = 0;
};
