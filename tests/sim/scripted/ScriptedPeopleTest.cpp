/*
 * Loads the scripted customer and supervisor from their test plug-in through ClassRegistry and
 * checks what they do with scenario files named in environment variables. The fixture names the
 * plug-in folder before it creates the ScriptedPeople object; a test then writes a scenario, sets
 * its variable and asks for the customer or supervisor. The environment belongs to the whole
 * process, so TearDown clears the variables again. The last test works without the fixture and
 * checks that the plug-in is refused when its folder is not named.
 */
#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/ScriptedPeople.h"
#include "platform/ClassRegistry.h"
#include "platform/WaitUntil.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A movie on show behind the customer: it only keeps the labels it is sent.
class ShownMovie : public CustomerMovie
{
public:
    QStringList labels;

    QWidget *widget() override { return nullptr; }
    bool LoadMovie(const QString &) override { return true; }
    QString movieFile() const override { return {}; }
    void TGotoLabel(const QString &, const QString &label) override { labels << label; }
    // With no label yet the index is -1, for which value() gives an empty string instead of
    // failing.
    QString currentLabel() const override { return labels.value(labels.size() - 1); }
    void SetVariable(const QString &, const QString &) override {}
    QString GetVariable(const QString &) const override { return {}; }
};

class ScriptedPeopleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The plug-in is built beside the test programs.
        qputenv(ClassRegistry::TestPlugInFolderVariable, QFile::encodeName(QCoreApplication::applicationDirPath()));
        QString error;
        // The folder variable must be set by now, or the registry refuses to load the plug-in.
        people.reset(ClassRegistry::createAs<ScriptedPeople>(QString::fromLatin1(ScriptedPeople::ClassId), &error));
        ASSERT_TRUE(people) << error.toStdString();
    }

    // A variable left set would give the next test a scenario it did not ask for.
    void TearDown() override
    {
        qunsetenv("ZARN_CUSTOMER_SCENARIO");
        qunsetenv("ZARN_SUPERVISOR_SCENARIO");
        qunsetenv(ClassRegistry::TestPlugInFolderVariable);
    }

    // Writes the scenario file and names it in the environment variable.
    void name(const char *variable, const QByteArray &scenario)
    {
        // The file is called after the variable, so a customer and a supervisor scenario can stand
        // side by side in one test.
        const QString fileName = folder.filePath(QString::fromLatin1(variable) + QStringLiteral(".json"));
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(scenario);
        file.close();
        qputenv(variable, QFile::encodeName(fileName));
    }

    QTemporaryDir folder;
    // Declared after the folder and so destroyed before it.
    std::unique_ptr<ScriptedPeople> people;
};

TEST_F(ScriptedPeopleTest, TheCustomerOfTheScenarioAnswersTheScreenThroughTheKiosksOwnMovieClass)
{
    name("ZARN_CUSTOMER_SCENARIO", R"({ "A01B": [ { "set": { "AccFieldvar": "123" }, "command": "Confirm", "args": "ENTERACC_STA" } ] })");
    // Not deleted here: the customer becomes its parent, as checked below, and takes it along when
    // it goes.
    auto *shown = new ShownMovie;
    QString error;
    std::unique_ptr<CustomerMovie> customer(people->customerFromEnvironment(shown, &error));
    ASSERT_TRUE(customer) << error.toStdString();
    EXPECT_EQ(shown->parent(), customer.get());

    QStringList commands;
    // Connected before the label is sent, so that no command can be missed.
    QObject::connect(customer.get(), &CustomerMovie::FSCommand,
                     [&commands](const QString &command, const QString &args) { commands << command + QLatin1Char(' ') + args; });
    customer->TGotoLabel(QStringLiteral("/"), QStringLiteral("A01B"));
    // The command need not have come when TGotoLabel returns, so the event loop runs until it
    // does.
    ASSERT_TRUE(waitUntil([&] { return !commands.isEmpty(); }, 2000));
    EXPECT_EQ(commands, QStringList { QStringLiteral("Confirm ENTERACC_STA") });
    EXPECT_EQ(customer->GetVariable(QStringLiteral("AccFieldvar")), QStringLiteral("123"));
    // The label is also passed on to the movie behind the customer, and only once.
    EXPECT_EQ(shown->labels, QStringList { QStringLiteral("A01B") });
    // The cast compares meta-objects, so it fails if the plug-in carries its own copy of
    // CustomerMovie instead of sharing the kiosk's.
    EXPECT_EQ(qobject_cast<CustomerMovie *>(customer.get()), customer.get());
}

TEST_F(ScriptedPeopleTest, WithoutAScenarioThereIsNobodyAndTheShownMovieGoes)
{
    // A QPointer turns null when its object is deleted, which is how the test sees the movie go.
    QPointer<ShownMovie> shown = new ShownMovie;
    QString error;
    EXPECT_EQ(people->customerFromEnvironment(shown, &error), nullptr);
    // Having no scenario is no mistake, so the null result comes with no reason.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(shown.isNull());
    QObject parent;
    EXPECT_EQ(people->supervisorFromEnvironment(&parent, &error), nullptr);
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(ScriptedPeopleTest, AFileThatIsNoScenarioGivesNobodyAndAReason)
{
    // Valid JSON, but a list where the customer's scenario is an object keyed by screen label.
    name("ZARN_CUSTOMER_SCENARIO", "[ 1 ]");
    // A step that names a window but no button to press.
    name("ZARN_SUPERVISOR_SCENARIO", R"([ { "window": "mainMenu" } ])");
    QString error;
    EXPECT_EQ(people->customerFromEnvironment(nullptr, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    // Cleared so that the customer's reason cannot pass for the supervisor's.
    error.clear();
    QObject parent;
    EXPECT_EQ(people->supervisorFromEnvironment(&parent, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ScriptedPeopleTest, TheSupervisorOfTheScenarioBelongsToItsParent)
{
    name("ZARN_SUPERVISOR_SCENARIO", R"([ { "window": "mainMenu", "press": "00 - Exit" } ])");
    QObject parent;
    QString error;
    // The parent owns the supervisor and deletes it at the end of the test, so a plain pointer is
    // enough.
    QObject *supervisor = people->supervisorFromEnvironment(&parent, &error);
    ASSERT_NE(supervisor, nullptr) << error.toStdString();
    EXPECT_EQ(supervisor->parent(), &parent);
}

// A program finds its own libraries beside it; the test plug-in is never taken
// from there, so a copy left beside a site's programs does not run.
TEST(ScriptedPlugInTest, IsNotLoadedFromTheProgramsFolder)
{
    const QString besideTheProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/libzarnscripted.so");
    // The library must really be there, or the refusal below would prove nothing about the folder
    // rule.
    ASSERT_TRUE(QFile::exists(besideTheProgram));
    qunsetenv(ClassRegistry::TestPlugInFolderVariable);
    QString error;
    EXPECT_EQ(ClassRegistry::create(QString::fromLatin1(ScriptedPeople::ClassId), &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("libzarnscripted.so is a test plug-in, loaded only from the folder "
                                    "ZARN_TEST_PLUGIN_DIR names"));
    EXPECT_FALSE(ClassRegistry::productLibraries().contains(QStringLiteral("zarnscripted")));
}

} // namespace
