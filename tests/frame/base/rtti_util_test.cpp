// The class registry: making objects by unit-qualified name, its failures, and the checked cast.
#include "frame/base/ULog.h"
#include "frame/base/URttiUtil.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A miniature of the hierarchies the factories make by name.
class TDBWriter : public TObject {};
class TRttiWriter : public TDBWriter {};
// A second branch beside TDBWriter, used as the target of casts that must fail.
class TDBHelper : public TObject {};
class TRttiHelper : public TDBHelper {};

// Descends from QObject and takes its owner in the constructor, so it is made through
// CreateComponent and not CreateObject.
class TRttiProvider : public QObject {
public:
    explicit TRttiProvider(QObject *owner = nullptr) : QObject(owner) {}
};
// Not registered; it only serves as the wrong type to ask for.
class TOtherProvider : public QObject {
public:
    explicit TOtherProvider(QObject *owner = nullptr) : QObject(owner) {}
};

// Keeps log lines in memory, so a test can compare their number and exact text.
class TCapturingAppender : public TLogAppender {
public:
    void Append(const QString &text) override { Lines << text; }
    QStringList Lines;
};

// Classes are registered once for the suite, while the appender is attached for each test. The
// global logger gets the address of a member of the fixture, so TearDown must detach it before the
// fixture is destroyed.
class RttiUtilTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TRttiUtil::RegisterClassType<TRttiWriter>();
        // The unit given here takes the place of the derived one: the class is found under
        // UDBHelperUnit and not under URttiHelper.
        TRttiUtil::RegisterClassType<TRttiHelper>(QStringLiteral("UDBHelperUnit"));
        TRttiUtil::RegisterClassType<TRttiProvider>();
    }
    void SetUp() override { TLog::GetGlobalLogger()->AddAppender(&Captured); }
    void TearDown() override { TLog::GetGlobalLogger()->RemoveAppender(&Captured); }

    TCapturingAppender Captured;
};

TEST_F(RttiUtilTest, UnitNameIsClassNameWithUInPlaceOfT)
{
    EXPECT_TRUE(TRttiUtil::IsRegistered(QStringLiteral("URttiWriter.TRttiWriter")));
    EXPECT_TRUE(TRttiUtil::IsRegistered(QStringLiteral("UDBHelperUnit.TRttiHelper")));
    EXPECT_FALSE(TRttiUtil::IsRegistered(QStringLiteral("URttiHelper.TRttiHelper")));
    // Works on the text alone; no class of this name needs to be registered.
    EXPECT_EQ(TRttiUtil::DefaultUnitName(QStringLiteral("TMysqlWriter")), QStringLiteral("UMysqlWriter"));
}

TEST_F(RttiUtilTest, CreatesRegisteredClassByName)
{
    std::unique_ptr<TObject> object = TRttiUtil::CreateObject(QStringLiteral("URttiWriter.TRttiWriter"));
    ASSERT_NE(object, nullptr);
    EXPECT_NE(dynamic_cast<TRttiWriter *>(object.get()), nullptr);

    // The typed form makes the same object but hands it back as the asked base class, after a
    // checked cast.
    std::unique_ptr<TDBWriter> typed = TRttiUtil::CreateObject<TDBWriter>(QStringLiteral("URttiWriter.TRttiWriter"));
    EXPECT_NE(dynamic_cast<TRttiWriter *>(typed.get()), nullptr);
    // Two calls give two objects.
    EXPECT_NE(object.get(), static_cast<TObject *>(typed.get()));
}

TEST_F(RttiUtilTest, RegisteringTwiceIsHarmless)
{
    // SetUpTestSuite has already registered this class, so this is the second time.
    TRttiUtil::RegisterClassType<TRttiWriter>();
    EXPECT_NE(TRttiUtil::CreateObject(QStringLiteral("URttiWriter.TRttiWriter")), nullptr);
}

TEST_F(RttiUtilTest, UnknownNameIsLoggedAtErrorLevelAndRaised)
{
    // An unknown unit and class, a class without its unit, a registered name with one letter too
    // many, and an empty name. Together they show that only the full name matches.
    const QStringList unknownNames = {QStringLiteral("UNothing.TNothing"), QStringLiteral("TRttiWriter"),
                                      QStringLiteral("URttiWriter.TRttiWriterX"), QString()};
    for (const QString &name : unknownNames) {
        SCOPED_TRACE(name.toStdString());
        // The lines of the name before would otherwise add up and break the count of one.
        Captured.Lines.clear();
        const QString expected = QStringLiteral("Can not find class type: ") + name;
        try {
            TRttiUtil::CreateObject(name);
            ADD_FAILURE() << "no error raised";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), expected);
        }
        ASSERT_EQ(Captured.Lines.size(), 1);
        // The log holds the exception's text behind the level and a tab, so the failure can be
        // found even if a caller swallows the exception.
        EXPECT_EQ(Captured.Lines.first(), QStringLiteral("[error]\t") + expected);
    }
}

TEST_F(RttiUtilTest, TypedCreationOfWrongClassRaisesCastErrorNamingRootClass)
{
    try {
        TRttiUtil::CreateObject<TDBHelper>(QStringLiteral("URttiWriter.TRttiWriter"));
        ADD_FAILURE() << "no error raised";
    } catch (const Exception &e) {
        // The object is held as TObject when the cast is tried, so that is the source type named,
        // although the writer's direct base is TDBWriter.
        EXPECT_EQ(e.Message(), QStringLiteral("Cast Error: TObject to TDBHelper, Real type: TRttiWriter"));
    }
}

TEST_F(RttiUtilTest, CheckedCast)
{
    TRttiWriter writer;
    TObject *heldAsObject = &writer;
    EXPECT_EQ(TRttiUtil::Cast<TDBWriter>(heldAsObject), &writer);
    EXPECT_EQ(TRttiUtil::Cast<TRttiWriter>(heldAsObject), &writer);
    // Null passes through without an error. The static_cast gives the template a source type,
    // which a bare nullptr lacks.
    EXPECT_EQ(TRttiUtil::Cast<TDBWriter>(static_cast<TObject *>(nullptr)), nullptr);

    // The message names the static type held, not the object's own class, then the real type.
    const struct {
        // Wrapping the cast delays it until the try block below; run while the table is built, it
        // would throw outside it.
        std::function<void()> cast;
        const char *message;
    } failures[] = {
        {[&] { TRttiUtil::Cast<TDBHelper>(heldAsObject); },
         "Cast Error: TObject to TDBHelper, Real type: TRttiWriter"},
        {[&] { TRttiUtil::Cast<TRttiHelper>(static_cast<TDBWriter *>(&writer)); },
         "Cast Error: TDBWriter to TRttiHelper, Real type: TRttiWriter"},
    };
    for (const auto &failure : failures) {
        try {
            failure.cast();
            ADD_FAILURE() << "no error raised for " << failure.message;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(failure.message));
        }
    }
}

TEST_F(RttiUtilTest, ComponentsAreMadeWithTheirOwner)
{
    // The owner deletes its component at the end of the test. The typed one further down has no
    // owner and is deleted by hand.
    QObject owner;
    QObject *component = TRttiUtil::CreateComponent(QStringLiteral("URttiProvider.TRttiProvider"), &owner);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->parent(), &owner);

    TRttiProvider *typed = TRttiUtil::CreateComponent<TRttiProvider>(QStringLiteral("URttiProvider.TRttiProvider"), nullptr);
    ASSERT_NE(typed, nullptr);
    delete typed;

    EXPECT_THROW(TRttiUtil::CreateComponent<TOtherProvider>(QStringLiteral("URttiProvider.TRttiProvider"), nullptr),
                 Exception);
}

TEST_F(RttiUtilTest, PlainClassAndComponentAreNotInterchangeable)
{
    // Both names are registered, so the lookup succeeds and the error is one of type,
    // EInvalidCast, in either direction.
    EXPECT_THROW(TRttiUtil::CreateComponent(QStringLiteral("URttiWriter.TRttiWriter"), nullptr), EInvalidCast);
    EXPECT_THROW(TRttiUtil::CreateObject(QStringLiteral("URttiProvider.TRttiProvider")), EInvalidCast);
}

TEST_F(RttiUtilTest, ClassNamesDropNamespaces)
{
    // These classes sit in an unnamed namespace, whose qualifier must not show up in the name.
    EXPECT_EQ(TRttiUtil::ClassNameOf<TRttiWriter>(), QStringLiteral("TRttiWriter"));
    EXPECT_EQ(TRttiUtil::ClassNameOf<TObject>(), QStringLiteral("TObject"));
}

} // namespace
