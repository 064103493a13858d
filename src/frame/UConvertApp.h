#pragma once
// The application object with the session side: the session object factory, the session manager
// and the batch-file creator. It refuses a second instance and is freed at the end of Run.
#include "frame/UApp.h"

class TConvertSessionObjectFactory;
class TSessionManager;
class TLogonBatchFileCreator;
class TDBLogonOption;

class TConvertApp : public TApp {
public:
    ~TConvertApp() override;

    // The application object as a TConvertApp; raises "TConvertApp not create." before it exists.
    static TConvertApp *GetApp();

    // Runs, then frees the application object. Nothing of it may be used afterwards.
    int Run() override;

    virtual void InitDBFactories() = 0;
    virtual void FreeDBFactories() = 0;
    virtual void NewSessionObjectFactory() = 0;
    virtual bool FormatDatesOnDBRead() { return false; }
    virtual TDBLogonOption *GetSourceLogonOption() = 0;
    virtual TDBLogonOption *GetDestLogonOption() = 0;

    TConvertSessionObjectFactory *GetSessionObjectFactory() const { return FSessionObjectFactory.get(); }
    TSessionManager *GetSessionManager() const { return FSessionManager.get(); }
    TLogonBatchFileCreator *GetBatchFileCreator() const { return FBatchFileCreator.get(); }

protected:
    // Refuses a second application object (EAbort), names the application and sets GApp.
    // The factories are made afterwards by MakeParts, once the object is complete and its
    // overrides answer.
    explicit TConvertApp(const QStringList &processArguments);

    // Makes the session object factory, the database factories, the batch-file creator and the
    // session manager. A failure is reported (error report in the windowed run; stderr and the
    // log otherwise) and the start is abandoned with EAbort.
    void MakeParts();

    // Constructs an application object of class T and makes its parts; on failure the half-made
    // object is freed again before the EAbort leaves.
    template <class T>
    static T *CreateApp(const QStringList &processArguments)
    {
        std::unique_ptr<T> app(new T(processArguments));
        app->MakeParts();
        return app.release();
    }

    // Frees the parts in their order (session object factory, database factories, session manager,
    // batch-file creator). The most derived class that implements FreeDBFactories calls it from its
    // destructor, while that override still answers; a second call does nothing.
    void FreeParts();

    std::unique_ptr<TConvertSessionObjectFactory> FSessionObjectFactory;
    std::unique_ptr<TSessionManager> FSessionManager;
    std::unique_ptr<TLogonBatchFileCreator> FBatchFileCreator;

private:
    bool FPartsFreed = false;
};

// Published by the application object while it is built; read by wizards, sessions and the
// command-line run.
extern TConvertSessionObjectFactory *GSessionObjectFactory;
extern bool GFormatDatesOnDBRead;
